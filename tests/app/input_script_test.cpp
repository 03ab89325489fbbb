// Headless input scripts: the parser's refusals line by line, and playback through the pointer
// dispatch at the scripted game times.
#include "app/input_script.h"

#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

#include <gtest/gtest.h>

#include <vector>

namespace lt::app {
namespace {

TEST(InputScriptParser, ReadsEveryActionAndSkipsCommentsAndBlankLines) {
  const InputScriptResult r = ParseInputScript(
      "# a run\n"
      "\n"
      "0 click AddCar\n"
      "0.5 tap 270 480\n"
      "1 drag 100 400 300 400 12\n"
      "  2   key r  \n"
      "2 hold S 30\n");
  ASSERT_TRUE(r.ok()) << r.error;
  // A reference into the result, so `r` must outlive it.
  const std::vector<ScriptAction>& a = r.value->actions;
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a[0].kind, ScriptAction::Kind::Click);
  EXPECT_EQ(a[0].button, "AddCar");
  EXPECT_EQ(a[0].line, 3);
  EXPECT_EQ(a[1].kind, ScriptAction::Kind::Tap);
  EXPECT_DOUBLE_EQ(a[1].at, 0.5);
  EXPECT_EQ(a[1].from, Vec2(270, 480));
  EXPECT_EQ(a[2].kind, ScriptAction::Kind::Drag);
  EXPECT_EQ(a[2].to, Vec2(300, 400));
  EXPECT_EQ(a[2].frames, 12);
  EXPECT_EQ(a[3].kind, ScriptAction::Kind::Key);
  EXPECT_EQ(a[3].key, Key::R);
  EXPECT_EQ(a[4].kind, ScriptAction::Kind::Hold);
  EXPECT_EQ(a[4].key, Key::S);
  EXPECT_EQ(a[4].frames, 30);
}

TEST(InputScriptParser, RefusesABadLineWithItsNumberAndReason) {
  struct Case {
    const char* line;
    const char* error;
  };
  // The messages are compared whole, so any change to the parser's wording must be made here too.
  // Arguments are counted before they are read: "Add Car" is two words and is refused as two
  // arguments.
  const Case cases[] = {
      {"click", "line 2: expected \"<game-seconds> <action> ...\", got one word"},
      {"soon click AddCar", "line 2: \"soon\" is not a number (game seconds)"},
      {"-1 click AddCar", "line 2: game seconds must be from 0 to 604800, got -1"},
      {"nan click AddCar", "line 2: \"nan\" is not a number (game seconds)"},
      {"3 jump", "line 2: unknown action \"jump\" (expected click, tap, drag, key or hold)"},
      {"3 click", "line 2: click takes 1 argument (the button's name), got 0"},
      {"3 click Add Car", "line 2: click takes 1 argument (the button's name), got 2"},
      {"3 tap 10", "line 2: tap takes 2 arguments (x y), got 1"},
      {"3 tap 10 y", "line 2: \"y\" is not a number (y in pixels)"},
      {"3 tap 541 10", "line 2: point (541, 10) lies outside the 540 x 960 screen"},
      {"3 tap 10 -1", "line 2: point (10, -1) lies outside the 540 x 960 screen"},
      {"3 drag 0 0 10 10", "line 2: drag takes 5 arguments (x1 y1 x2 y2 frames), got 4"},
      {"3 drag 0 0 10 10 0", "line 2: \"0\" is not a whole number of frames from 1 to 5184000"},
      {"3 drag 0 0 10 10 2.5", "line 2: \"2.5\" is not a whole number of frames from 1 to 5184000"},
      {"3 key Hyper", "line 2: unknown key \"Hyper\""},
      {"3 hold M", "line 2: hold takes 2 arguments (the key and frames), got 1"},
      {"0.5 key M", "line 2: time goes backwards: 0.5 s after an action at 1 s"},
  };
  for (const Case& c : cases) {
    const InputScriptResult r = ParseInputScript(std::string("1 key M\n") + c.line + "\n5 key M\n");
    EXPECT_FALSE(r.ok()) << c.line;
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(InputScriptParser, KeyNames) {
  EXPECT_EQ(KeyFromScriptName("a"), Key::A);
  EXPECT_EQ(KeyFromScriptName("7"), Key::Alpha7);
  EXPECT_EQ(KeyFromScriptName("f12"), Key::F12);
  EXPECT_EQ(KeyFromScriptName("Space"), Key::Space);
  // Names match whatever their case; an unknown or empty name gives Key::None instead of an error.
  EXPECT_EQ(KeyFromScriptName("LEFTSHIFT"), Key::LeftShift);
  EXPECT_EQ(KeyFromScriptName("f13"), Key::None);
  EXPECT_EQ(KeyFromScriptName(""), Key::None);
}

// A canvas with one button named "Buy" in the middle of the screen, and a recorder of what the
// game sees each frame.
class ScriptPlayback : public ::testing::Test {
 protected:
  ScriptPlayback() {
    GameObject* canvasObject = engine.scene().CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<RectTransform>()->StretchToParent();
    GameObject* b = engine.scene().CreateObject("Buy", canvasObject);
    b->AddComponent<RectTransform>()->sizeDelta = Vec2(300, 300);
    b->AddComponent<Image>();
    // Stores the frame number of each click, so a test can check when it arrived as well as that
    // it did.
    b->AddComponent<Button>()->onClick.AddListener([this] { clicks.push_back(engine.time().frameCount()); });
    // Samples the input once at the end of each frame, so heldFrames counts frames, and the
    // pointer records of all frames gather in one list in order.
    engine.onFrameEnd = [this] {
      const Input& input = engine.input();
      if (input.GetKey(Key::S)) heldFrames++;
      if (input.GetKeyDown(Key::R)) keyDowns++;
      for (const PointerRecord& p : input.pointerEvents()) pointer.push_back(p);
    };
  }
  void Run(const char* text, int frames) {
    InputScriptResult r = ParseInputScript(text);
    // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
    ASSERT_TRUE(r.ok()) << r.error;
    // The script is moved out of `r`. The player is a member because the tests still ask it for
    // results after Run returns, and it must be attached before the frames run.
    player.emplace(std::move(*r.value));
    player->Attach(engine);
    engine.RunFrames(clock, frames);
  }

  Engine engine;
  ManualClock clock;
  std::optional<ScriptPlayer> player;
  std::vector<uint64_t> clicks;
  std::vector<PointerRecord> pointer;
  int heldFrames = 0;
  int keyDowns = 0;
};

TEST_F(ScriptPlayback, ActionsReachTheGameInTheFrameAfterTheirTime) {
  // At 60 frames a second, frame 59 ends at about 0.983 s, short of 0.99, and frame 60 ends at 1
  // s. The actions are queued then and the game sees them in frame 61. The 90 frames leave room
  // for the five-frame hold.
  Run("0 click Buy\n0.99 click Buy\n0.99 key r\n0.99 hold S 5\n", 90);
  // Queued before the first frame and after the frame that reached 1 game second.
  EXPECT_EQ(clicks, (std::vector<uint64_t>{1, 61}));
  // GetKeyDown reports only the press itself, so one key action counts once.
  EXPECT_EQ(keyDowns, 1);
  EXPECT_EQ(heldFrames, 5);
  EXPECT_TRUE(player->finished());
}

TEST_F(ScriptPlayback, ADragMovesOverItsFramesAndAClickOnAMissingButtonIsLogged) {
  // Must exist before Run, since the missed click is logged while the frames run.
  LogCapture cap;
  Run("0 drag 100 100 100 400 3\n0.5 click Sell\n", 60);
  ASSERT_EQ(pointer.size(), 5u);  // down, three moves, up
  EXPECT_EQ(pointer[0].kind, PointerRecord::Kind::Down);
  EXPECT_EQ(pointer[0].position, Vec2(100, 100));
  // The 300 pixels are split over 3 frames, 100 each: y is 200, 300 and 400. The first move is
  // already one step on, the last reaches the end point, and the release follows as its own event.
  EXPECT_EQ(pointer[1].position, Vec2(100, 200));
  EXPECT_EQ(pointer[3].position, Vec2(100, 400));
  EXPECT_EQ(pointer[4].kind, PointerRecord::Kind::Up);
  // A missing button does not stop playback; it is counted and logged with its script line and
  // time.
  EXPECT_EQ(player->missedClicks(), 1);
  EXPECT_TRUE(cap.Contains("Input script line 2: no active button named \"Sell\" at 0.5 s", LogLevel::Error));
}

TEST_F(ScriptPlayback, ATapPressesAndReleasesAtItsPoint) {
  Run("0 tap 270 480\n", 3);
  // Unlike a drag, a tap sends no move between press and release.
  ASSERT_EQ(pointer.size(), 2u);
  EXPECT_EQ(pointer[0].kind, PointerRecord::Kind::Down);
  EXPECT_EQ(pointer[1].kind, PointerRecord::Kind::Up);
  EXPECT_EQ(pointer[1].position, Vec2(270, 480));
  EXPECT_EQ(clicks.size(), 1u);  // the button lies under the middle of the screen
}

}  // namespace
}  // namespace lt::app

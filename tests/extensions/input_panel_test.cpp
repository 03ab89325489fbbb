// The input panel: reference units, event order per notification, and its on/off switch.
#include "extensions/input/input_panel.h"

#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lt::ext {
namespace {

// A 1080 x 1920 screen: the panel fills the canvas, a button lies on top of it in the middle.
class InputPanelTest : public ::testing::Test {
 protected:
  // Children created later under the canvas lie above earlier ones, so the button must come after
  // the panel to cover it. Listen comes last because it needs the finished panel.
  InputPanelTest() {
    engine.screen().width = 1080;
    engine.screen().height = 1920;
    GameObject* canvasObject = engine.scene().CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    panel = InputPanel::CreateUnder(*canvasObject);
    GameObject* b = engine.scene().CreateObject("Button", canvasObject);
    b->AddComponent<RectTransform>()->sizeDelta = {300, 300};
    b->AddComponent<Image>();
    button = b->AddComponent<Button>();
    Listen();
  }

  // Every panel event appends its name and argument to `trace`.
  void Listen() {
    // Each helper builds a listener that keeps only the pointer to the name, which is fine for
    // string literals because they live for the whole program.
    auto full = [this](const char* name) {
      return [this, name](const PointerEventData& d) {
        trace.push_back(fmt::format("{} ({}, {})", name, d.position.x, d.position.y));
      };
    };
    auto pos = [this](const char* name) {
      return [this, name](Vec2 v) { trace.push_back(fmt::format("{} ({}, {})", name, v.x, v.y)); };
    };
    auto bare = [this](const char* name) { return [this, name] { trace.push_back(name); }; };
    panel->OnDragFullInfo.AddListener(full("DragFull"));
    panel->OnPointerDownFullInfo.AddListener(full("DownFull"));
    panel->OnPointerUpFullInfo.AddListener(full("UpFull"));
    panel->OnPointerExitFullInfo.AddListener(full("ExitFull"));
    panel->OnDragDelta.AddListener(pos("DragDelta"));
    panel->OnDragPosition.AddListener(pos("DragPosition"));
    panel->OnPointDownPosition.AddListener(pos("DownPosition"));
    panel->OnPointerUpPosition.AddListener(pos("UpPosition"));
    panel->OnPointerExitPosition.AddListener(pos("ExitPosition"));
    panel->OnPointerDownEvent.AddListener(bare("Down"));
    panel->OnPointerUpEvent.AddListener(bare("Up"));
    panel->OnPointerExitEvent.AddListener(bare("Exit"));
  }

  // Queued pointer input takes effect when a frame runs, so tests queue first and then call this.
  void Frame() { engine.RunFrames(clock, 1); }

  Engine engine;
  ManualClock clock;
  InputPanel* panel;
  Button* button;
  std::vector<std::string> trace;
};

// Positions are multiplied by 1.4222223 on both axes: 100 becomes 142.22223 and 960 becomes
// 1365.3334. The full-info event keeps the raw pixels. A press reports position, then the bare
// event, then the full record.
TEST_F(InputPanelTest, DownConvertsToReferenceUnitsAndPassesTheRecordUntouched) {
  EXPECT_FLOAT_EQ(panel->ReferenceFactor(), 1.4222223f);
  EXPECT_EQ(InputPanel::Instance(), panel);
  Vec2 reported{0, 0};
  panel->OnPointDownPosition.AddListener([&](Vec2 v) { reported = v; });
  // Beside the button, at the height of the screen's middle.
  engine.input().QueuePointerDown(0, {100, 960});
  Frame();
  EXPECT_FLOAT_EQ(reported.x, 142.22223f);
  EXPECT_FLOAT_EQ(reported.y, 1365.3334f);
  EXPECT_EQ(trace,
            (std::vector<std::string>{"DownPosition (142.22223, 1365.3334)", "Down", "DownFull (100, 960)"}));

  // The exact screen centre, through the notification itself (the button covers it on screen).
  trace.clear();
  PointerEventData centre;
  centre.position = {540, 960};
  // Calling the handler directly skips the hit test, which would have given this point to the
  // button.
  panel->OnPointerDown(centre);
  EXPECT_EQ(trace,
            (std::vector<std::string>{"DownPosition (768, 1365.3334)", "Down", "DownFull (540, 960)"}));
}

TEST_F(InputPanelTest, DragStepsRaiseThreeEventsDeltaFirstAndLiftingExits) {
  engine.input().QueuePointerDown(0, {100, 100});
  Frame();
  // Drops the events of the press, so that the trace holds the drag step alone.
  trace.clear();
  engine.input().QueuePointerMove(0, {100, 130});  // past the 10-pixel threshold
  Frame();
  // The delta is scaled like a position: 30 pixels become 42.666668. It comes first, before the
  // new position and the full record.
  EXPECT_EQ(trace, (std::vector<std::string>{"DragDelta (0, 42.666668)", "DragPosition (142.22223, 184.8889)",
                                             "DragFull (100, 130)"}));
  trace.clear();
  engine.input().QueuePointerUp(0, {100, 130});
  Frame();
  // Lifting the pointer also makes it leave the panel, so the three exit events follow the three
  // up events.
  EXPECT_EQ(trace,
            (std::vector<std::string>{"UpPosition (142.22223, 184.8889)", "Up", "UpFull (100, 130)",
                                      "ExitPosition (142.22223, 184.8889)", "Exit", "ExitFull (100, 130)"}));
}

TEST_F(InputPanelTest, ButtonOnTopTakesThePointerAndDisableSilencesThePanel) {
  int speedUps = 0;
  panel->OnPointerDownEvent.AddListener([&] { ++speedUps; });
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  // Press and release are queued together and handled in a single frame.
  auto tap = [&](Vec2 p) {
    engine.input().QueuePointerDown(0, p);
    engine.input().QueuePointerUp(0, p);
    Frame();
  };
  tap({540, 960});
  EXPECT_EQ(clicks, 1);
  // The button takes the pointer completely: the panel underneath hears neither the press nor the
  // release.
  EXPECT_EQ(speedUps, 0);
  EXPECT_TRUE(trace.empty());

  tap({100, 100});
  EXPECT_EQ(speedUps, 1);

  panel->Disable();
  EXPECT_FALSE(panel->IsEnabled());
  trace.clear();
  tap({100, 100});
  EXPECT_EQ(speedUps, 1);
  EXPECT_TRUE(trace.empty());

  panel->Enable();
  tap({100, 100});
  EXPECT_EQ(speedUps, 2);

  // Switched off in the middle of a drag: the drag keeps its target, but the panel stays silent.
  engine.input().QueuePointerDown(0, {100, 100});
  Frame();
  panel->Disable();
  // Clears the press, so an empty trace at the end means that move, release and exit all stayed
  // silent.
  trace.clear();
  engine.input().QueuePointerMove(0, {100, 200});
  engine.input().QueuePointerUp(0, {100, 200});
  Frame();
  EXPECT_TRUE(trace.empty());
}

// With no panel in the scene, Instance still returns one, on an object named T. That panel has no
// input image to switch, so Disable logs an error instead of failing silently.
TEST(InputPanelStandalone, SwitchingWithoutAnImageIsReported) {
  Engine engine;
  LogCapture cap;
  InputPanel* panel = InputPanel::Instance();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->gameObject().name, "T");
  panel->Disable();
  EXPECT_TRUE(cap.Contains("InputPanel on \"T\" has no input image to switch off", LogLevel::Error));
}

}  // namespace
}  // namespace lt::ext

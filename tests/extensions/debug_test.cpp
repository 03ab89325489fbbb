// Debug overlays through the recording GUI: value debugger, debug panel, frame counter, settings file.
#include "extensions/debug/debug_manager.h"
#include "extensions/debug/debug_overlays.h"
#include "extensions/debug/fps_counter.h"
#include "extensions/debug/gui_debug_settings.h"
#include "extensions/debug/gui_debugger.h"

#include "platform/debug_gui.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store/key_value_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lt::ext {
namespace {

using Kind = RecordingDebugGui::Kind;

// Runs the debug overlays against a GUI that records calls instead of drawing, then checks the
// recording and the engine state. Input is queued with Press or DragSlider and takes effect in the
// next Pass, so a test presses, passes and then checks; controls revealed by that input are looked
// for one pass later. The scene, store and time scale belong to the fixture's engine and start
// afresh for each test. The settings tests at the end need no fixture and check parsed values and
// exact error texts.
class DebugOverlayTest : public ::testing::Test {
 protected:
  DebugOverlayTest() { Log::SetConsole(false); }

  // One immediate-mode pass; returns what it drew.
  RecordingDebugGui& Pass() {
    // Clears the recording so that it holds this pass alone. The returned reference is to the gui
    // member itself, so the next Pass replaces its contents; copy whatever has to last longer.
    gui.ClearCalls();
    DrawDebugGui(engine.scene(), gui);
    EXPECT_EQ(gui.openScopes(), 0) << "every window and row is closed";
    return gui;
  }

  Engine engine;
  ManualClock clock;
  RecordingDebugGui gui;
};

// Ids come from a running count, not from the list's size. After 0 and 1 are handed out, neither
// Remove nor Clear takes the count back, so the next id is 2 and an old id can't point at a newer
// entry.
TEST_F(DebugOverlayTest, ValueDebuggerNumbersEntriesWithoutReuse) {
  GUIDebugger* debugger = GUIDebugger::Instance();
  EXPECT_EQ(debugger->AddInt("a", [] { return 1; }), 0);
  EXPECT_EQ(debugger->AddInt("b", [] { return 2; }), 1);
  debugger->Remove(0);
  debugger->Remove(7);  // unknown: nothing
  EXPECT_EQ(debugger->debugValues.size(), 1u);
  debugger->isOpened = true;
  // Clear also closes the list, so isOpened is set beforehand to make that visible.
  debugger->Clear();
  EXPECT_FALSE(debugger->isOpened);
  EXPECT_TRUE(debugger->debugValues.empty());
  EXPECT_EQ(debugger->AddInt("c", [] { return 3; }), 2);
}

TEST_F(DebugOverlayTest, ValueDebuggerOpensFromItsCornerAndReadsGettersEveryPass) {
  engine.screen().width = 1080;
  GUIDebugger* debugger = GUIDebugger::Instance();
  int money = 1200;
  // The getter captures money by reference, so the later change to 1500 must show up without
  // registering the value again.
  debugger->AddInt("Money", [&] { return money; });
  debugger->AddBool("Tutorial", [] { return true; });
  debugger->AddFloat("Density", [] { return 0.1f; });
  debugger->AddString("Level", [] { return std::string("Town"); });
  debugger->AddVector2("Drag", [] { return Vec2(1.5f, -2); });
  debugger->AddVector3("Camera", [] { return Vec3(0.25f, 3, -0.5f); });
  // Too large for 32 bits, so the custom getter's type must be kept all the way to the text.
  debugger->AddCustom<long long>("Ticks", [] { return 9000000000LL; });

  // Copies the call, because the recording it comes from is cleared by the next Pass. The button
  // sits in the top right corner: 1080 - 63 = 1017 from the left.
  const RecordingDebugGui::Call corner = Pass().calls().front();
  EXPECT_EQ(corner.kind, Kind::ButtonAt);
  EXPECT_FLOAT_EQ(corner.rect.x, 1080 - 63);
  EXPECT_FLOAT_EQ(corner.rect.y, 0);
  EXPECT_FLOAT_EQ(corner.rect.width, 63);
  EXPECT_FLOAT_EQ(corner.rect.height, 63);
  EXPECT_EQ(corner.fill, Color::Black());
  EXPECT_TRUE(gui.Labels().empty()) << "closed at start";

  gui.Press("GUIDebugger");
  Pass();  // the click lands in this pass; the list shows from the next
  money = 1500;
  // Labels alternate between name and value in the order of registration. Booleans read "True",
  // and numbers drop needless decimals, so -2 stays "-2".
  EXPECT_EQ(Pass().Labels(), (std::vector<std::string>{"Money", "1500", "Tutorial", "True", "Density", "0.1",
                                                       "Level", "Town", "Drag", "X:1.5 Y:-2", "Camera",
                                                       "X:0.25 Y:3 Z:-0.5", "Ticks", "9000000000"}));
  // Every label uses the settings' style and item size.
  const GUIDebugSettings& settings = debugger->guiDebugSettings;
  // The recording still holds the pass made for the label check above.
  for (const RecordingDebugGui::Call& c : gui.calls()) {
    if (c.kind != Kind::Label) continue;
    EXPECT_EQ(c.style, settings.guiStyle);
    EXPECT_FLOAT_EQ(c.size.width, settings.guiItemWidth);
    EXPECT_FLOAT_EQ(c.size.height, settings.guiItemHeight);
  }
  gui.Press("GUIDebugger");
  Pass();
  EXPECT_TRUE(Pass().Labels().empty());
}

// Builds a panel wired to its text fields and slider, with the panel object inactive to match the
// closed state. The base constructor runs first, so the engine and its scene are ready for this
// one.
class DebugPanelTest : public DebugOverlayTest {
 protected:
  DebugPanelTest() {
    GameObject* holder = engine.scene().CreateObject("Debug");
    panel = holder->AddComponent<DebugManager>();
    panel->debugPanel = engine.scene().CreateObject("Panel");
    panel->debugPanel->SetActive(false);
    panel->lastActionText = engine.scene().CreateObject("Last")->AddComponent<Text>();
    panel->timeScaleText = engine.scene().CreateObject("Scale")->AddComponent<Text>();
    panel->gizmosText = engine.scene().CreateObject("Gizmos")->AddComponent<Text>();
    slider = engine.scene().CreateObject("Slider")->AddComponent<Slider>();
    // Leaves room for the values 4 and 6 that a test sets on the widget.
    slider->maxValue = 10;
    panel->timeScaleSlider = slider;
  }

  DebugManager* panel = nullptr;
  Slider* slider = nullptr;
};

// While closed, the panel draws its opening button but not its slider. Opening and closing must
// each change the open flag, the panel object and the last-action text together.
TEST_F(DebugPanelTest, OpeningFromItsButtonShowsThePanelAndItsControls) {
  EXPECT_TRUE(Pass().Drew(Kind::ButtonAt, "Open Debug Panel"));
  EXPECT_FALSE(gui.Drew(Kind::Slider, "Time Scale"));
  gui.Press("Open Debug Panel");
  Pass();
  EXPECT_TRUE(panel->isOpen());
  EXPECT_TRUE(panel->debugPanel->activeSelf());
  EXPECT_EQ(panel->lastActionText->text, "Last Action\nDebug Panel Opened");
  EXPECT_TRUE(Pass().Drew(Kind::Slider, "Time Scale"));

  gui.Press("Close");
  Pass();
  EXPECT_FALSE(panel->isOpen());
  EXPECT_FALSE(panel->debugPanel->activeSelf());
  EXPECT_EQ(panel->lastActionText->text, "Last Action\nDebug Panel Closed");
}

TEST_F(DebugPanelTest, ResetSavedDataDeletesEveryKeyAndSaysSo) {
  engine.store().SetInt("Gold", 500);
  engine.store().SetInt("CarLevel0", 3);
  int resets = 0;
  // The check inside the listener fixes the order: the keys are deleted first and the event is
  // raised after, so listeners already see an empty store.
  panel->onDataReset.AddListener([&] {
    EXPECT_FALSE(engine.store().HasKey("Gold")) << "raised after the wipe";
    ++resets;
  });
  panel->OpenDebugMenu();
  LogCapture log;
  gui.Press("Reset Saved Data");
  Pass();
  EXPECT_TRUE(engine.store().Snapshot().empty());
  EXPECT_EQ(resets, 1);
  EXPECT_TRUE(log.Contains("Reset saved data", LogLevel::Info));
  EXPECT_EQ(panel->lastActionText->text, "Last Action\nReset saved data");
}

// Two inputs lead to the time scale, the drawn slider and the scene's slider widget. Both have to
// work while the panel is open, and the widget must lose its effect on closing.
TEST_F(DebugPanelTest, TimeScaleFollowsTheSlidersOnlyWhileOpen) {
  panel->OpenDebugMenu();
  gui.DragSlider("Time Scale", 2.5f);
  Pass();
  EXPECT_FLOAT_EQ(engine.time().timeScale, 2.5f);
  EXPECT_EQ(panel->timeScaleText->text, "Current Time Scale : 2.5");
  EXPECT_EQ(panel->lastAction(), "Time Scale set to : 2.5");

  slider->SetValue(4);  // the scene's slider widget, connected while open
  EXPECT_FLOAT_EQ(engine.time().timeScale, 4);
  panel->CloseDebugMenu();
  EXPECT_FALSE(slider->interactable);
  // The widget still accepts a value set from code although it is not interactable, so the scale
  // staying at 4 shows that the panel has disconnected its listener.
  slider->SetValue(6);
  EXPECT_FLOAT_EQ(engine.time().timeScale, 4);

  panel->OpenDebugMenu();
  panel->OpenDebugMenu();  // opening twice must not connect twice
  int changes = 0;
  // Added after the panel has opened, so it counts only what the reset causes. A count of 1 means
  // the reset changes the widget's value once.
  slider->onValueChanged.AddListener([&](float) { ++changes; });
  gui.Press("Reset Time Scale");
  Pass();
  EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
  EXPECT_FLOAT_EQ(slider->value(), 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(panel->timeScaleText->text, "Current Time Scale : 1.0");
  EXPECT_EQ(panel->lastAction(), "Time Scale reset to : 1.0");
}

TEST_F(DebugPanelTest, TimeScaleValuesAreClampedAndShownWithOneDecimal) {
  struct Case {
    float value;
    float scale;
    const char* shown;
  };
  // Negative values become 0, while 12 passes unchanged although the widget stops at 10. Rounding
  // affects the text only: 1.04 is applied as it is and shown as "1.0". The tie 0.25 is shown as
  // "0.3", rounded up and not to the even digit.
  for (const Case& c :
       {Case{-3, 0, "0.0"}, Case{0.25f, 0.25f, "0.3"}, Case{1.04f, 1.04f, "1.0"}, Case{12, 12, "12.0"}}) {
    panel->OnTimeScaleValueChanged(c.value);
    EXPECT_FLOAT_EQ(engine.time().timeScale, c.scale) << c.value;
    EXPECT_EQ(panel->timeScaleText->text, std::string("Current Time Scale : ") + c.shown) << c.value;
  }
}

TEST_F(DebugPanelTest, TogglingGizmosFromOffShowsThemAndTellsListeners) {
  std::vector<Ref<GameObject>> gizmos;
  for (const char* name : {"Lane probes", "Trigger boxes", "Gone"}) {
    GameObject* g = engine.scene().CreateObject(name);
    g->SetActive(false);
    gizmos.emplace_back(g);
  }
  // Destroyed before the list is handed over, so the panel holds one absent reference and has to
  // skip it when toggling.
  engine.scene().Destroy(gizmos[2].Get());
  panel->gizmoObjects = gizmos;
  std::vector<DebugState> told;
  panel->onGizmosVisibilityChange.AddListener([&](DebugState s) { told.push_back(s); });

  panel->OpenDebugMenu();
  EXPECT_FALSE(gizmos[0]->activeSelf()) << "opening applies the saved Off state";
  gui.Press("Toggle Gizmos");
  Pass();
  EXPECT_EQ(panel->gizmosVisibility, DebugState::On);
  EXPECT_EQ(panel->gizmosText->text, "Gizmos\nON");
  // One entry only, although the listener was added before the panel opened: applying the saved
  // Off state on opening does not notify listeners.
  EXPECT_EQ(told, std::vector<DebugState>{DebugState::On});
  EXPECT_TRUE(gizmos[0]->activeSelf());
  EXPECT_TRUE(gizmos[1]->activeSelf());
  EXPECT_EQ(panel->lastAction(), "Toggle Gizmos Visibility to <b>On</b>");

  panel->ToggleGizmosVisibility();
  EXPECT_EQ(panel->gizmosText->text, "Gizmos\nOFF");
  EXPECT_FALSE(gizmos[1]->activeSelf());
}

TEST_F(DebugOverlayTest, FrameCounterSmoothsFromZeroAndColoursByRate) {
  FPSCounter* counter = AddDebugOverlays(engine.scene()).fpsCounter;
  counter->fpsText = engine.scene().CreateObject("Fps")->AddComponent<Text>();
  engine.RunFrames(clock, 1);
  // The smoothed time starts at 0 and moves a tenth of the way to each frame's time. One frame of
  // 16.7 ms gives 1.67 ms, shown as 1.7, and 1 / 0.00167 s is 600 frames a second.
  EXPECT_EQ(counter->fpsText->text, "MS: 1.7\nFPS:  600") << "a tenth of the first frame time";
  EXPECT_EQ(counter->fpsText->color, FPSCounter::GreenColor);
  const std::vector<std::string> labels = Pass().Labels();
  EXPECT_NE(std::find(labels.begin(), labels.end(), "MS: 1.7\nFPS:  600"), labels.end());

  // Each frame leaves nine tenths of the remaining gap, so after 200 more the start from zero no
  // longer shows in the rounded figures.
  engine.RunFrames(clock, 200);
  EXPECT_EQ(counter->fpsText->text, "MS: 16.7\nFPS:  60");

  struct Case {
    float fps;
    Color color;
  };
  // Each limit belongs to the better colour: exactly 25 is already orange and exactly 35 already
  // green.
  for (const Case& c : {Case{24.9f, FPSCounter::RedColor}, Case{25, FPSCounter::OrangeColor},
                        Case{34.9f, FPSCounter::OrangeColor}, Case{35, FPSCounter::GreenColor}})
    EXPECT_EQ(FPSCounter::ColorForFps(c.fps), c.color) << c.fps;
}

// Reads the real asset, so changing its item size or font size means changing these numbers too.
TEST(GUIDebugSettingsTest, ShippedAssetLoads) {
  const GUIDebugSettingsResult loaded = LoadGUIDebugSettings(AssetPath(kGUIDebugSettingsAsset));
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  EXPECT_FLOAT_EQ(loaded.value->guiItemHeight, 72);
  EXPECT_FLOAT_EQ(loaded.value->guiItemWidth, 144);
  EXPECT_EQ(loaded.value->guiStyle.fontSize, 24);
}

TEST(GUIDebugSettingsTest, MissingFieldsKeepDefaults) {
  const GUIDebugSettingsResult parsed =
      ParseGUIDebugSettings(R"({"guiStyle": {"margin": {"top": 3}}})", "s.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_FLOAT_EQ(parsed.value->guiItemWidth, 144);
  EXPECT_EQ(parsed.value->guiStyle.fontSize, 24);
  // Setting one side of the margin leaves the other three at 0; top is the third of the four
  // values.
  EXPECT_EQ(parsed.value->guiStyle.margin, (DebugGuiOffsets{0, 0, 3, 0}));
}

// An error reads as file name, dotted path of the field, then the reason with the offending value.
// An unknown field is an error too, so a misspelt key is reported instead of silently leaving the
// default in place.
TEST(GUIDebugSettingsTest, BadFilesNameTheFileTheFieldAndTheReason) {
  Log::SetConsole(false);
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {
           Case{R"({"guiItemHeight": "tall"})", R"(s.json: guiItemHeight: expected a number, got "tall")"},
           Case{R"({"guiItemWidth": -5})",
                "s.json: guiItemWidth: expected a positive number of pixels up to 100000, got -5"},
           Case{R"({"guiStyle": {"fontSize": 2.5}})",
                "s.json: guiStyle.fontSize: expected an integer, got 2.5"},
           Case{R"({"guiStyle": {"fontSize": 0}})",
                "s.json: guiStyle.fontSize: expected an integer from 1 to 1000, got 0"},
           Case{R"({"guiStyle": {"padding": {"left": "4"}}})",
                R"(s.json: guiStyle.padding.left: expected an integer, got "4")"},
           Case{R"({"guiStyle": {"border": [0, 0, 0, 0]}})",
                "s.json: guiStyle.border: expected an object, got [0,0,0,0]"},
           Case{R"({"guiItemHieght": 72})", "s.json: guiItemHieght: unknown field"},
           Case{"[1, 2]", "s.json: (top level): expected an object, got [1,2]"},
       }) {
    const GUIDebugSettingsResult parsed = ParseGUIDebugSettings(c.text, "s.json");
    EXPECT_FALSE(parsed.ok()) << c.text;
    EXPECT_EQ(parsed.error, c.error);
  }
  const GUIDebugSettingsResult truncated = ParseGUIDebugSettings(R"({"guiItemHeight": )", "s.json");
  // Compares only the beginning, as rfind with position 0 matches at the start alone. The rest of
  // the text describes the syntax error and is not fixed here.
  EXPECT_EQ(truncated.error.rfind("s.json: (top level): not valid JSON: ", 0), 0u) << truncated.error;

  // Loading reports a failure twice, in the returned result and as an error in the log, so the
  // capture must exist before the call.
  LogCapture log;
  const GUIDebugSettingsResult missing = LoadGUIDebugSettings("/nonexistent/GUIDebugSettings.json");
  EXPECT_FALSE(missing.ok());
  EXPECT_TRUE(log.Contains("/nonexistent/GUIDebugSettings.json: (file): cannot be opened", LogLevel::Error));
}

}  // namespace
}  // namespace lt::ext

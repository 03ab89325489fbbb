// The camera gestures: taps leave the view alone, sideways drags turn the rig, vertical drags zoom
// within the limits, and the first decided drag completes the tutorial's camera step.
#include "levels/camera_controls.h"

#include "extensions/input/input_panel.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_event.h"
#include "tests/support/economy_scene.h"
#include "ui/tutorial.h"

namespace lt {
namespace {

using testing_economy::EconomyScene;

// The game scene with the main camera under a rig, the play-field panel, and the tutorial waiting
// at its camera step with that step's pointer shown.
class CameraControlsTest : public EconomyScene {
 protected:
  void SetUp() override {
    Build();
    cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    rig = engine.scene().CreateObject("Camera Rig");
    cam->gameObject().SetParent(rig, true);
    cam->fieldOfView = 50;
    controls = cam->gameObject().AddComponent<CameraControls>();
    controls->cameraFieldOfViewLimits = Vec2(40, 70);
    GameObject* canvasObject = engine.scene().CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<RectTransform>()->StretchToParent();
    panel = ext::InputPanel::CreateUnder(*canvasObject);
    for (int i = 0; i < kTutorialStepCount; ++i) {
      GameObject* hand = engine.scene().CreateObject("Hand " + std::to_string(i));
      hand->SetActive(false);
      ui().tutorialHands.emplace_back(hand);
    }
    ui().tutorialProgression = kCameraStep;
    TriggerTutorialProgression(ui(), kCameraStep);
    Frames(1);  // Start connects the controls to the panel
  }

  // The panel's full-record events, as the pointer dispatch raises them.
  void Press(Vec2 at) {
    last = at;
    PointerEventData d;
    d.position = d.pressPosition = at;
    panel->OnPointerDownFullInfo.Invoke(d);
  }
  void DragTo(Vec2 at) {
    PointerEventData d;
    d.position = at;
    d.delta = at - last;
    d.dragging = true;
    last = at;
    panel->OnDragFullInfo.Invoke(d);
  }
  void Release() {
    PointerEventData d;
    d.position = last;
    panel->OnPointerUpFullInfo.Invoke(d);
  }

  float Yaw() const { return rig->transform().localEulerAngles().y; }
  bool CameraStepDone() { return ui().tutorialProgression >= kTutorialStepCount; }

  Camera* cam = nullptr;
  GameObject* rig = nullptr;
  CameraControls* controls = nullptr;
  ext::InputPanel* panel = nullptr;
  Vec2 last{0, 0};
};

TEST_F(CameraControlsTest, MovementUpToTheThresholdIsATapThatLeavesTheViewAlone) {
  Press({200, 300});
  EXPECT_EQ(controls->state, CameraGesture::Listening);
  for (Vec2 at : {Vec2(230, 300), Vec2(200, 330), Vec2(170, 270), Vec2(230, 330)}) DragTo(at);
  EXPECT_EQ(controls->state, CameraGesture::Listening);
  Release();
  EXPECT_EQ(controls->state, CameraGesture::None);
  EXPECT_NEAR(Yaw(), 0, 1e-4f);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 50);
  EXPECT_FALSE(CameraStepDone());
  EXPECT_TRUE(ui().tutorialHands[kCameraStep]->activeSelf());
}

TEST_F(CameraControlsTest, DecidesOnceByTheFirstAxisPastTheThresholdSidewaysFirst) {
  struct Case {
    Vec2 step;
    CameraGesture decided;
  };
  for (const Case& c : {Case{{31, 0}, CameraGesture::Horizontal}, Case{{-31, 10}, CameraGesture::Horizontal},
                        Case{{40, 40}, CameraGesture::Horizontal}, Case{{0, 31}, CameraGesture::Vertical},
                        Case{{30, -31}, CameraGesture::Vertical}}) {
    SCOPED_TRACE(testing::Message() << "step (" << c.step.x << ", " << c.step.y << ")");
    Press({300, 400});
    DragTo(Vec2(300, 400) + c.step);
    EXPECT_EQ(controls->state, c.decided);
    Release();
  }
}

TEST_F(CameraControlsTest, SidewaysDragTurnsTheRigByHorizontalMovementOnly) {
  controls->slideSpeed = 0.5f;
  Press({100, 100});
  DragTo({131, 100});  // decided in this step, which already turns
  EXPECT_EQ(controls->state, CameraGesture::Horizontal);
  EXPECT_NEAR(Yaw(), 15.5f, 1e-3f);
  DragTo({131, 300});  // up and down afterwards: no zoom, no turn
  DragTo({131, 50});
  EXPECT_NEAR(Yaw(), 15.5f, 1e-3f);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 50);
  DragTo({111, 60});
  EXPECT_NEAR(Yaw(), 5.5f, 1e-3f);

  // A second finger going down does not restart the gesture.
  Press({500, 500});
  EXPECT_EQ(controls->state, CameraGesture::Horizontal);
  EXPECT_EQ(controls->position, Vec2(100, 100));
  Release();
  EXPECT_EQ(controls->state, CameraGesture::None);
  // The rig turns without limit; the camera's own pose under it is untouched.
  const Vec3 camLocal = cam->transform().localPosition();
  controls->slideSpeed = 1;
  Press({0, 0});
  DragTo({100, 0});
  DragTo({300, 0});
  EXPECT_NEAR(std::fmod(Yaw() - 305.5f + 720.0f, 360.0f), 0, 1e-2f);
  EXPECT_EQ(cam->transform().localPosition(), camLocal);
}

TEST_F(CameraControlsTest, VerticalDragZoomsWithinTheLimits) {
  Press({100, 100});
  DragTo({100, 133});  // decided: up 33 widens 50 to 70 at most
  EXPECT_EQ(controls->state, CameraGesture::Vertical);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 70);
  cam->fieldOfView = 68;
  DragTo({100, 138});
  EXPECT_FLOAT_EQ(cam->fieldOfView, 70);  // not 73
  DragTo({100, 128});
  EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
  DragTo({400, 28});  // sideways movement does not turn a zoom
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
  EXPECT_NEAR(Yaw(), 0, 1e-4f);
  controls->zoomSpeed = 0.25f;
  DragTo({400, 48});
  EXPECT_FLOAT_EQ(cam->fieldOfView, 45);
}

TEST_F(CameraControlsTest, FirstDecidedDragCompletesTheTutorialCameraStep) {
  Press({100, 100});
  DragTo({100, 120});
  EXPECT_FALSE(CameraStepDone());
  DragTo({100, 140});
  EXPECT_TRUE(CameraStepDone());
  EXPECT_FALSE(ui().tutorialHands[kCameraStep]->activeSelf());
  EXPECT_FALSE(ui().tutorialInProgress);
  EXPECT_EQ(store->GetInt("TutorialProgression"), kTutorialStepCount);
  EXPECT_TRUE(button(0).adsEnabled);
  EXPECT_TRUE(mergeButton().adsEnabled);
  Release();
  // Later drags leave the finished tutorial as it is.
  Press({100, 100});
  DragTo({200, 100});
  EXPECT_EQ(ui().tutorialProgression, kTutorialStepCount);
}

TEST_F(CameraControlsTest, RealPointerDragThroughThePanelTurnsTheRig) {
  engine.input().QueuePointerDown(0, {270, 480});
  Frames(1);
  EXPECT_EQ(controls->state, CameraGesture::Listening);
  for (float x : {290.0f, 310.0f, 330.0f, 350.0f}) {
    engine.input().QueuePointerMove(0, {x, 480});
    Frames(1);
  }
  EXPECT_EQ(controls->state, CameraGesture::Horizontal);
  EXPECT_GT(Yaw(), 0);
  EXPECT_TRUE(CameraStepDone());
  engine.input().QueuePointerUp(0, {350, 480});
  Frames(1);
  EXPECT_EQ(controls->state, CameraGesture::None);
}

TEST(CameraControlsLimits, LimitsGivenLargestFirstAreReportedAndSwapped) {
  Engine engine;
  ManualClock clock;
  LogCapture cap;
  GameObject* canvasObject = engine.scene().CreateObject("Canvas");
  canvasObject->AddComponent<Canvas>();
  ext::InputPanel::CreateUnder(*canvasObject);
  auto* controls = engine.scene().CreateObject("Main Camera")->AddComponent<CameraControls>();
  controls->cameraFieldOfViewLimits = Vec2(70, 40);
  engine.RunFrames(clock, 1);
  EXPECT_TRUE(cap.Contains(
      "CameraControls: cameraFieldOfViewLimits (70, 40) have the smallest above the largest; using (40, 70)",
      LogLevel::Error));
  EXPECT_EQ(controls->cameraFieldOfViewLimits, Vec2(40, 70));
}

}  // namespace
}  // namespace lt

// The canvas reference scaler: reference width from the screen's aspect ratio, mode and match copied.
#include "extensions/ui/canvas_scaler.h"

#include "platform/engine.h"
#include "platform/log.h"

#include <gtest/gtest.h>

namespace lt::ext {
namespace {

class CanvasScalerTest : public ::testing::Test {
 protected:
  // A canvas set up as if by some other design, then the scaler beside it wakes.
  Canvas* Scale(int width, int height) {
    engine.screen().width = width;
    engine.screen().height = height;
    GameObject* object = engine.scene().CreateObject("Interface");
    Canvas* canvas = object->AddComponent<Canvas>();
    canvas->uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas->referenceResolution = {800, 600};
    canvas->matchWidthOrHeight = 0.7f;
    object->AddComponent<CanvasReferenceScaler>();
    return canvas;
  }

  Engine engine;
};

TEST_F(CanvasScalerTest, ReferenceWidthFollowsTheAspectRatio) {
  struct Case {
    int width, height;
    float referenceWidth;  // 1536 x (width / height) / 0.4618
  };
  for (const Case& c : {Case{1080, 2340, 1535.130f},     // the design's tall phone
                        Case{540, 960, 1870.940f},       // portrait 9:16
                        Case{1000, 1000, 3326.115f},     // square
                        Case{1920, 1080, 5913.094f}}) {  // landscape
    const Canvas* canvas = Scale(c.width, c.height);
    EXPECT_NEAR(canvas->referenceResolution.x, c.referenceWidth, 0.01f) << c.width << " x " << c.height;
    EXPECT_FLOAT_EQ(canvas->referenceResolution.y, 2048);
    EXPECT_EQ(canvas->uiScaleMode, Canvas::ScaleMode::ScaleWithScreenSize);
    EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight, 0);
  }
}

TEST_F(CanvasScalerTest, NoCanvasOrNoPixelsLeavesThingsAlone) {
  GameObject* bare = engine.scene().CreateObject("Bare");
  EXPECT_FALSE(bare->AddComponent<CanvasReferenceScaler>()->canvasScaler);

  Log::SetConsole(false);
  LogCapture log;
  const Canvas* canvas = Scale(1080, 0);
  EXPECT_EQ(canvas->referenceResolution, Vec2(800, 600));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace
}  // namespace lt::ext

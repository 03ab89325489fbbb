// The frame counter: smoothed frame time and frame rate, coloured by how well the game keeps up.
#pragma once

#include "platform/debug_gui.h"
#include "platform/scene.h"
#include "platform/ui/graphic.h"

#include <string>
#include <string_view>

namespace lt::ext {

// Smooths the real frame time every frame and shows "MS: 16.7\nFPS:  60" on `fpsText` (when set)
// and in its own immediate-mode readout.
class FPSCounter : public ComponentOf<FPSCounter>, public DebugGuiHandler {
 public:
  static constexpr Color RedColor{1, 0.2f, 0.2f, 1};       // below 25 frames per second
  static constexpr Color OrangeColor{1, 0.63f, 0.18f, 1};  // 25 up to 35
  static constexpr Color GreenColor{0.23f, 1, 0.2f, 1};    // 35 and more

  float deltaTime = 0;  // smoothed real frame time, seconds
  Ref<Text> fpsText;
  Ref<Text> levelNameText;
  DebugGuiRect guiRect{8, 36, 0, 0};  // top-left corner of the immediate-mode readout

  // Shows the name on `levelNameText` when it is set.
  void UpdateLevelText(std::string_view levelName);

  [[nodiscard]] static Color ColorForFps(float fps);
  // "MS: <ms, one decimal>\nFPS:  <fps, no decimals>".
  [[nodiscard]] static std::string Readout(float smoothedSeconds, float fps);
  [[nodiscard]] const std::string& readout() const { return readout_; }
  [[nodiscard]] Color readoutColor() const { return color_; }

  void Update() override;
  void OnGUI(DebugGui& gui) override;

 private:
  std::string readout_;
  Color color_ = GreenColor;
  std::string levelName_;
};

}  // namespace lt::ext

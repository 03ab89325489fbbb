// The frame counter's smoothing, colours and readout.
#include "extensions/debug/fps_counter.h"

#include "extensions/debug/debug_text.h"
#include "platform/engine.h"

namespace lt::ext {

Color FPSCounter::ColorForFps(float fps) {
  if (fps < 25) return RedColor;
  if (fps < 35) return OrangeColor;
  return GreenColor;
}

std::string FPSCounter::Readout(float smoothedSeconds, float fps) {
  return "MS: " + FixedDecimals(smoothedSeconds * 1000.0f, 1) + "\nFPS:  " + FixedDecimals(fps, 0);
}

void FPSCounter::UpdateLevelText(std::string_view levelName) {
  levelName_ = levelName;
  if (Text* t = levelNameText.Get()) t->text = levelName_;
}

void FPSCounter::Update() {
  // An exponential average over about ten frames: steady enough to read, quick to show a stall.
  deltaTime += (engine().time().unscaledDeltaTime() - deltaTime) * 0.1f;
  const float fps = 1.0f / deltaTime;
  color_ = ColorForFps(fps);
  readout_ = Readout(deltaTime, fps);
  if (Text* t = fpsText.Get()) {
    t->color = color_;
    t->text = readout_;
  }
}

void FPSCounter::OnGUI(DebugGui& gui) {
  if (readout_.empty()) return;  // nothing measured yet
  DebugGuiWindowOptions options;
  options.titleBar = false;
  gui.BeginWindow("Frame Counter", guiRect, options);
  DebugGuiStyle coloured;
  coloured.textColor = color_;
  gui.Label(readout_, coloured, {});
  if (!levelName_.empty()) gui.Label(levelName_, {}, {});
  gui.EndWindow();
}

}  // namespace lt::ext

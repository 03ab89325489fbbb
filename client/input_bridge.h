// Turns SDL's keyboard, mouse and touch events into the engine's input queue.
#pragma once

#include "platform/math_types.h"

#include <SDL.h>

#include <cstdint>
#include <unordered_map>

namespace lt {
class Engine;
}

namespace lt::client {

class Window;

// Engine screen pixels (origin bottom-left, y up, drawable pixels) of a point that SDL reports in
// window points from the top-left.
[[nodiscard]] Vec2 WindowPointToScreen(float x, float y, const Window& window);
// The same for a touch point, which SDL reports as 0..1 of the window from the top-left.
[[nodiscard]] Vec2 TouchPointToScreen(float x, float y, const Window& window);

class InputBridge {
 public:
  explicit InputBridge(Engine& engine) : engine_(engine) {}

  // Queues the event for the engine's next frame; false for events that are not input.
  bool Handle(const SDL_Event& event, const Window& window);
  // Releases every pointer still held (the window lost the mouse or went to the background).
  void ReleaseAll();
  // Drawable pixels along the lower edge that are not the game's (the banner strip): engine points
  // are measured from above it, and a press inside it does not reach the game.
  void SetBottomInset(int pixels) { bottomInset_ = static_cast<float>(pixels); }

 private:
  enum class Source { Mouse, Touch };
  enum class Phase { Down, Move, Up };
  // A pointer of the other source is ignored while one of a source is down, so a device that
  // reports a tap both ways cannot press twice.
  [[nodiscard]] bool Accept(Source source) const;
  int TouchPointerId(SDL_FingerID finger);
  void Pointer(Phase phase, int pointerId, Vec2 screen);
  [[nodiscard]] Vec2 Inset(Vec2 drawablePoint) const {
    return {drawablePoint.x, drawablePoint.y - bottomInset_};
  }

  Engine& engine_;
  int mouseButtonsDown_ = 0;
  std::unordered_map<SDL_FingerID, int> fingers_;  // SDL finger -> engine pointer id
  Vec2 mousePosition_{0, 0};
  float bottomInset_ = 0;
};

}  // namespace lt::client

// The tween manager: eased tweens of transforms, colours and values in game or real time.
#pragma once

namespace lt {

class Engine;

class TweenManager {
 public:
  explicit TweenManager(Engine& engine) : engine_(engine) {}
  ~TweenManager();
  // Advances game-time tweens by scaledDt and real-time tweens by unscaledDt (seconds).
  void Advance(float scaledDt, float unscaledDt);
  void Clear();

 private:
  Engine& engine_;
};

}  // namespace lt

// Runs one easing curve over a duration, one time step at a time.
#pragma once

#include "extensions/easing/easing.h"

namespace lt::ext {

class Easer {
 public:
  Easer() = default;
  // `duration` in seconds of whatever clock drives Update; must be positive.
  explicit Easer(float duration, EaseType easeType = EaseType::Linear)
      : duration_(duration), easeType_(easeType) {}

  // Marks the easer initialised and takes its speed from the duration.
  void Init();
  // Back to the start: progress and value 0; the speed and the initialised flag stay.
  void Reset();
  // Advances the progress by deltaTime (seconds) × speed, clamped to [0, 1], and eases it.
  // True while the progress is still below 1. Initialises on first use.
  bool Update(float deltaTime);

  [[nodiscard]] float InterpolatedValue() const { return interpolatedValue_; }
  [[nodiscard]] float Time() const { return time_; }  // progress, 0..1
  [[nodiscard]] float Duration() const { return duration_; }
  // Seconds; also sets the speed to 1 / duration.
  void SetDuration(float duration);
  [[nodiscard]] EaseType GetEaseType() const { return easeType_; }
  void SetEaseType(EaseType easeType) { easeType_ = easeType; }
  [[nodiscard]] float Speed() const { return speed_; }  // progress per second
  [[nodiscard]] bool IsInitialized() const { return isInitialized_; }

 private:
  float interpolatedValue_ = 0;
  float time_ = 0;
  float duration_ = 1;
  EaseType easeType_ = EaseType::Linear;
  float speed_ = 0;
  bool isInitialized_ = false;
};

}  // namespace lt::ext

// The easer's step.
#include "extensions/easing/easer.h"

namespace lt::ext {

void Easer::Init() {
  isInitialized_ = true;
  speed_ = 1.0f / duration_;
}

void Easer::Reset() {
  interpolatedValue_ = 0;
  time_ = 0;
}

bool Easer::Update(float deltaTime) {
  if (!isInitialized_) Init();
  float t = time_ + speed_ * deltaTime;
  // A zero duration gives an infinite speed (and NaN for a zero step): both mean "done".
  if (!(t < 1.0f)) t = 1.0f;
  if (t < 0.0f) t = 0.0f;
  time_ = t;
  interpolatedValue_ = Easing::Interpolate(time_, easeType_);
  return time_ < 1.0f;
}

void Easer::SetDuration(float duration) {
  duration_ = duration;
  speed_ = 1.0f / duration;
}

}  // namespace lt::ext

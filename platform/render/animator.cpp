// State switching and state time of animators.
#include "platform/render/animator.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace lt {

// Looks up clips in a controller and runs the current state's clock. The four Play and CrossFade
// overloads record the request in lastCall_, resolve the clip by name or id, and hand it to Enter,
// which switches state or warns. Update then advances the time that normalizedTime divides by the
// clip length.
const AnimationClip* AnimatorController::FindByName(std::string_view name) const {
  for (const auto& c : animationClips)
    if (c.name == name) return &c;
  return nullptr;
}

const AnimationClip* AnimatorController::FindById(int id) const {
  for (const auto& c : animationClips)
    if (c.id == id) return &c;
  return nullptr;
}

void Animator::Enter(const AnimationClip* clip, std::string_view asked) {
  // Counted before the null check, so failed requests count too, just as lastCall_ already holds
  // them.
  ++callCount_;
  if (!clip) {
    LT_LOG_WARNING("Animator on '{}' has no state '{}'", gameObject().name, asked);
    return;
  }
  // A copy: the controller may be swapped or edited while this state plays.
  current_ = *clip;
  // Playing the state that is already current also restarts it from 0.
  stateTime_ = 0;
}

void Animator::Play(std::string_view stateName) {
  lastCall_ = AnimatorCall{AnimatorCall::Kind::Play, std::string(stateName), 0, 0};
  // Without a controller the lookup yields null and ends in the same warning as an unknown name.
  Enter(controller ? controller->FindByName(stateName) : nullptr, stateName);
}

void Animator::Play(int stateId) {
  lastCall_ = AnimatorCall{AnimatorCall::Kind::Play, std::string(), stateId, 0};
  Enter(controller ? controller->FindById(stateId) : nullptr, std::to_string(stateId));
}

void Animator::CrossFade(std::string_view stateName, float fadeSeconds) {
  lastCall_ = AnimatorCall{AnimatorCall::Kind::CrossFade, std::string(stateName), 0, fadeSeconds};
  Enter(controller ? controller->FindByName(stateName) : nullptr, stateName);
}

void Animator::CrossFade(int stateId, float fadeSeconds) {
  lastCall_ = AnimatorCall{AnimatorCall::Kind::CrossFade, std::string(), stateId, fadeSeconds};
  Enter(controller ? controller->FindById(stateId) : nullptr, std::to_string(stateId));
}

const AnimationClip* Animator::currentState() const {
  return current_ ? &*current_ : nullptr;
}

float Animator::normalizedTime() const {
  if (!current_ || current_->length <= 0) return 0;
  // Neither wrapped nor clamped: 5 seconds into a 2 second clip gives 2.5.
  return stateTime_ / current_->length;
}

void Animator::Update() {
  // Time stands still until a state has been entered.
  if (current_) stateTime_ += engine().time().deltaTime() * speed;
}

}  // namespace lt

// The tween handle and the per-tween timeline: cycles, yoyo, easing, start and end.
#include "platform/tween/tween.h"

#include "platform/tween/tween_state.h"

#include <cmath>
#include <limits>

namespace lt {

// Carries a tween from its first callback to its last, with every Tween handle acting on a shared
// TweenState. A position in seconds becomes a cycle and a fraction, the fraction is eased, and the
// driver receives the result. Kill and Complete both go through EndTween, which can apply the
// final value before it marks the tween inactive and drops its callbacks. Handle methods on an
// empty handle change nothing, and the setters return the handle so calls can be chained.
void InvokeTweenCallback(TweenState& s, std::function<void()>& slot) {
  if (!slot) return;
  // The callback runs from a local, so ending the tween (which clears the slots) or replacing
  // this slot from inside it never destroys the function while it runs.
  std::function<void()> fn = std::move(slot);
  // A moved-from std::function has no specified content, so the slot is emptied explicitly; the
  // test after the call can then tell whether the callback installed a replacement.
  slot = nullptr;
  fn();
  if (s.active && !slot) slot = std::move(fn);
}

// Endless tweens report infinity, so callers check loops before storing this as a position.
double TotalDuration(const TweenState& s) {
  if (s.loops < 0) return std::numeric_limits<double>::infinity();
  return s.duration * s.loops;
}

namespace {

void ApplyCycle(TweenState& s, int cycle, double fraction) {
  if (!s.driver) return;
  // The flip comes before easing, so the way back retraces the same curve: InQuad at fraction 0.25
  // of cycle 1 evaluates 0.75 and gives 0.5625.
  if (s.loopType == LoopType::Yoyo && (cycle % 2) == 1) fraction = 1.0 - fraction;
  const float eased = EvaluateEase(s.ease, static_cast<float>(fraction));
  s.driver->Apply(eased, s.loopType == LoopType::Incremental ? cycle : 0);
}

int CycleAt(const TweenState& s, double position) {
  if (s.duration <= 0.0) return 0;
  const double c = std::floor(position / s.duration);
  // Converting a double beyond int's range is undefined, so very late positions of endless tweens
  // are capped.
  return c >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() - 1 : static_cast<int>(c);
}

}  // namespace

void ApplyTweenAt(TweenState& s, double position) {
  if (s.duration <= 0.0) {
    ApplyCycle(s, 0, 1.0);
    return;
  }
  const int cycle = CycleAt(s, position);
  // The exact end belongs to the last cycle, not to a new one: three loops of 2 s at position 6
  // give cycle 3, which becomes cycle 2 at fraction 1.
  if (s.loops > 0 && cycle >= s.loops) {
    ApplyCycle(s, s.loops - 1, 1.0);
    return;
  }
  ApplyCycle(s, cycle, position / s.duration - cycle);
}

void StartTween(TweenState& s) {
  // Set before the callback runs, so completing the tween from inside onStart does not start it a
  // second time.
  s.started = true;
  if (s.driver) s.driver->Begin(s.relative);
  InvokeTweenCallback(s, s.onStart);
}

void EndTween(TweenState& s, bool complete, bool silent) {
  // The tween stays active while its final callbacks run; the ending flag makes a Kill or Complete
  // from inside them return at once.
  if (!s.active || s.ending) return;
  s.ending = true;
  if (complete && !silent && s.Bound()) {
    if (!s.started) StartTween(s);
    // Asked again after each callback, because the callback may have changed the answer.
    if (s.Bound()) {
      // An endless tween has no last cycle, so it finishes the one it is in and keeps its
      // position. A Yoyo with two loops ends on cycle 1, whose flipped fraction leaves it back at
      // the start value.
      const int lastCycle = s.loops > 0 ? s.loops - 1 : CycleAt(s, s.position);
      if (s.loops >= 0) s.position = TotalDuration(s);
      ApplyCycle(s, lastCycle, 1.0);
      InvokeTweenCallback(s, s.onUpdate);
    }
    if (s.Bound()) {
      // Completed before the callback runs, so the callback already reads the tween as complete.
      s.completed = true;
      InvokeTweenCallback(s, s.onComplete);
    }
  }
  // Cleared before onKill, so that callback sees an inactive tween and is not put back in its
  // slot. It runs after completion as well as after a plain kill.
  s.active = false;
  if (!silent) InvokeTweenCallback(s, s.onKill);
  s.onStart = nullptr;
  s.onUpdate = nullptr;
  s.onComplete = nullptr;
  s.onKill = nullptr;
}

Tween& Tween::SetEase(Ease ease) {
  if (state_) state_->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  // The comparison also turns NaN into no delay.
  if (state_) state_->delay = seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (state_) {
    // Any negative count means endless and is stored as -1; zero becomes a single cycle.
    state_->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    state_->loopType = type;
  }
  return *this;
}

Tween& Tween::SetUpdate(bool realTime) {
  if (state_) state_->realTime = realTime;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (state_) state_->relative = relative;
  return *this;
}

Tween& Tween::SetTarget(const Object* target) {
  if (state_) {
    state_->target = target;
    state_->targetLife = target ? target->LifeToken() : nullptr;
  }
  return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
  // Refused once the tween has ended, since EndTween has already emptied the slots and would not
  // release a later callback's captures.
  if (state_ && state_->active) state_->onStart = std::move(fn);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (state_ && state_->active) state_->onUpdate = std::move(fn);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (state_ && state_->active) state_->onComplete = std::move(fn);
  return *this;
}

Tween& Tween::OnKill(std::function<void()> fn) {
  if (state_ && state_->active) state_->onKill = std::move(fn);
  return *this;
}

void Tween::Kill(bool complete) {
  if (state_) EndTween(*state_, complete);
}

void Tween::Complete() {
  if (state_) EndTween(*state_, true);
}

void Tween::Pause() {
  if (state_) state_->paused = true;
}

void Tween::Play() {
  if (state_) state_->paused = false;
}

bool Tween::IsActive() const {
  return state_ && state_->active;
}
bool Tween::IsPlaying() const {
  return state_ && state_->active && !state_->paused;
}
bool Tween::IsComplete() const {
  return state_ && state_->completed;
}
float Tween::Elapsed() const {
  return state_ ? static_cast<float>(state_->position) : 0.0f;
}

float Tween::Duration(bool includeLoops) const {
  // Infinite when loops are included and the tween is endless.
  if (!state_) return 0.0f;
  return includeLoops ? static_cast<float>(TotalDuration(*state_)) : static_cast<float>(state_->duration);
}

const Object* Tween::target() const {
  return state_ ? state_->target : nullptr;
}
const Path* Tween::path() const {
  return state_ ? state_->path.get() : nullptr;
}

void Tween::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  RoutineState* self = h.promise().state;
  // The wait holds its own reference, so the state outlives the handle. It ends on a kill as well
  // as on completion, while a paused tween keeps the routine waiting.
  std::shared_ptr<TweenState> awaited = state_;
  self->scheduler->BeginWait(*self, WaitRequest{WaitKind::Until, 0, [awaited] { return !awaited->active; }});
}

}  // namespace lt

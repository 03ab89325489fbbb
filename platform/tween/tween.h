// The tween handle: fluent setup, control and awaiting of one tween owned by the TweenManager.
#pragma once

#include "platform/routine.h"
#include "platform/tween/ease.h"

#include <functional>
#include <memory>

namespace lt {

class Object;
class Path;
struct TweenState;

enum class LoopType {
  Restart,      // every cycle runs from the start value to the end value again
  Yoyo,         // odd cycles run backwards, from the end value to the start value
  Incremental,  // every cycle continues from where the last one ended, adding the same change
};

// A shared handle: copies name the same tween; the manager owns its state. Every call is a no-op
// (or reads as ended) on an empty handle or a tween that has ended, so handles may be kept freely.
// Setters return the handle for chaining and are meant for the frame the tween is created in;
// SetEase, Pause and Play also work on a running tween.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenState> state) : state_(std::move(state)) {}

  Tween& SetEase(Ease ease);
  // Seconds before the tween starts, in the tween's own time (game or real). Negative is 0.
  Tween& SetDelay(float seconds);
  // `loops` whole cycles, -1 (any negative) for endless; 0 counts as 1.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // Real time ignores the engine's time scale (pauses and speed-ups); game time follows it.
  Tween& SetUpdate(bool realTime);
  // The end value becomes an offset from the start value read when the tween starts.
  Tween& SetRelative(bool relative = true);
  // The id KillTarget finds this tween by; the tween also ends, silently, once the target is
  // destroyed. A transform tween's target is its game object until changed.
  Tween& SetTarget(const Object* target);
  // After the delay, once, just before the first value is applied.
  Tween& OnStart(std::function<void()> fn);
  // After every applied value, the last one included.
  Tween& OnUpdate(std::function<void()> fn);
  // Once, after the final value is applied (not when killed without completing).
  Tween& OnComplete(std::function<void()> fn);
  // Once, when the tween ends for any reason: completion (after OnComplete), Kill, a destroyed
  // target or KillAll. Clear (scene reload) ends tweens without any callback.
  Tween& OnKill(std::function<void()> fn);

  // Ends the tween; with complete, first jumps to its final value and fires OnComplete.
  void Kill(bool complete = false);
  // Jumps to the final value (the end of the last cycle; of the current one for endless loops) and
  // ends, firing OnComplete.
  void Complete();
  void Pause();
  void Play();

  [[nodiscard]] bool IsValid() const { return state_ != nullptr; }
  // Not yet ended (waiting out its delay, playing or paused).
  [[nodiscard]] bool IsActive() const;
  // Active and not paused.
  [[nodiscard]] bool IsPlaying() const;
  // Ended by completing (not by a kill).
  [[nodiscard]] bool IsComplete() const;
  // Seconds played since the delay ended, over every cycle so far, in the tween's own time.
  [[nodiscard]] float Elapsed() const;
  // Seconds of one cycle; with includeLoops, of every cycle (infinity for endless loops).
  [[nodiscard]] float Duration(bool includeLoops = false) const;
  [[nodiscard]] const Object* target() const;
  // The path a path tween follows (nullptr for other tweens): its length and points at fractions.
  [[nodiscard]] const Path* path() const;

  // `co_await tween;` in a routine resumes in the routine stage of the first frame after the tween
  // completes or is killed (at once when it has already ended).
  [[nodiscard]] bool await_ready() const { return !IsActive(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const {}

  bool operator==(const Tween& o) const { return state_ == o.state_; }

 private:
  std::shared_ptr<TweenState> state_;
};

}  // namespace lt

// Internal state of one tween, shared by the manager and the Tween handles (not for game code).
#pragma once

#include "platform/object.h"
#include "platform/tween/tween.h"

#include <functional>
#include <memory>

namespace lt {

// Applies a tween's value to whatever it animates.
class TweenDriver {
 public:
  virtual ~TweenDriver() = default;
  // Once, when the tween starts (after its delay): reads start values; with `relative` the end
  // value becomes start + end.
  virtual void Begin(bool relative) = 0;
  // `eased` is the eased progress of the current cycle (beyond [0, 1] for overshooting eases);
  // `increments` is the number of whole changes already added by Incremental loops.
  virtual void Apply(float eased, int increments) = 0;
};

struct TweenState {
  std::unique_ptr<TweenDriver> driver;
  std::shared_ptr<const Path> path;  // path tweens only; outlives the driver for lookups
  double duration = 0;               // seconds of one cycle
  double delay = 0;
  int loops = 1;  // negative: endless
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  bool realTime = false;
  bool relative = false;

  const Object* target = nullptr;
  // Liveness of the animated transform's game object and of the target; either dropping ends it.
  LifeHold ownerLife;
  LifeHold targetLife;

  double delayElapsed = 0;
  double position = 0;  // seconds played since the delay, over every cycle
  bool started = false;
  bool active = true;
  bool paused = false;
  bool ending = false;
  bool completed = false;

  std::function<void()> onStart, onUpdate, onComplete, onKill;

  [[nodiscard]] bool Bound() const {
    return (!ownerLife || ownerLife->alive) && (!targetLife || targetLife->alive);
  }
};

// Shared by the handle and the manager. Callbacks may kill, create or complete tweens, so every
// call leaves the state consistent before it runs user code.

// Marks `s` started, reads its start values and fires OnStart.
void StartTween(TweenState& s);
// Applies the value at `position` seconds after the delay (cycles, yoyo and ease included).
void ApplyTweenAt(TweenState& s, double position);
// Ends `s`; with `complete` the final value and OnComplete come first. Clear ends tweens with
// `silent` (no callback at all). The driver stays until the manager releases it.
void EndTween(TweenState& s, bool complete, bool silent = false);
// Runs a callback slot so that the callback may replace its own slot or end its tween.
void InvokeTweenCallback(TweenState& s, std::function<void()>& slot);
// Seconds of every cycle; infinity for endless loops.
[[nodiscard]] double TotalDuration(const TweenState& s);

}  // namespace lt

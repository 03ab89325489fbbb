// The tween manager: the frame's advance of every tween, kills by target, and the tween factories.
#include "platform/tween/tween_manager.h"

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/tween/tween_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lt {
namespace {

// Completion and delays allow for the rounding of summed frame times, so 30 frames of 1/60 s
// finish a half-second tween in the 30th frame, not the 31st.
constexpr double kTimeSlack = 1e-5;

float Progress(float eased, int increments) {
  return static_cast<float>(increments) + eased;
}

// Deliberately unclamped: t above 1 or below 0 extrapolates along the same line, which
// overshooting eases and Incremental loops both rely on.
Vec3 LerpVec(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}

// Like the other transform drivers, it keeps a plain reference to the Transform. That is valid
// only while the game object lives, so Step tests Bound() before it lets a driver write.
class PositionDriver final : public TweenDriver {
 public:
  PositionDriver(Transform& t, Vec3 to, bool local) : t_(t), to_(to), local_(local) {}
  // Relative mode turns to_ from an offset into an absolute end value in place, so a second call
  // would add the start again. The start is read in the same space, local or world, that Apply
  // writes.
  void Begin(bool relative) override {
    from_ = local_ ? t_.localPosition() : t_.position();
    if (relative) to_ += from_;
  }
  void Apply(float eased, int increments) override {
    const Vec3 p = LerpVec(from_, to_, Progress(eased, increments));
    local_ ? t_.SetLocalPosition(p) : t_.SetPosition(p);
  }

 private:
  Transform& t_;
  Vec3 from_{0}, to_;
  bool local_;
};

// Animates one component and leaves the other two to whoever else moves them, so a MoveX and a
// MoveY can run on the same transform together.
class AxisDriver final : public TweenDriver {
 public:
  AxisDriver(Transform& t, int axis, float to, bool local) : t_(t), axis_(axis), to_(to), local_(local) {}
  void Begin(bool relative) override {
    from_ = Current()[axis_];
    if (relative) to_ += from_;
  }
  void Apply(float eased, int increments) override {
    // The position is read afresh at every update. Caching the whole vector at the start would
    // undo what other tweens wrote to the other axes since then.
    Vec3 p = Current();
    p[axis_] = from_ + (to_ - from_) * Progress(eased, increments);
    local_ ? t_.SetLocalPosition(p) : t_.SetPosition(p);
  }

 private:
  [[nodiscard]] Vec3 Current() const { return local_ ? t_.localPosition() : t_.position(); }
  Transform& t_;
  int axis_;
  float from_ = 0, to_;
  bool local_;
};

class JumpDriver final : public TweenDriver {
 public:
  // At least one hop is forced, so a count of 0 or less still gives a single arc.
  JumpDriver(Transform& t, Vec3 to, float power, int jumps, bool local)
      : t_(t), to_(to), power_(power), jumps_(std::max(1, jumps)), local_(local) {}
  void Begin(bool relative) override {
    from_ = local_ ? t_.localPosition() : t_.position();
    if (relative) to_ += from_;
  }
  void Apply(float eased, int increments) override {
    Vec3 p = LerpVec(from_, to_, Progress(eased, increments));
    // Each hop is a parabola over its share of the progress, 0 at both ends and `power` at the top.
    const float phase = Clamp01(eased) * static_cast<float>(jumps_);
    // u is the place within the current hop. With 2 jumps and an eased value of 0.25, phase is 0.5
    // and u is 0.5, so 4 * u * (1 - u) is 1 and y rises by the full power_. At 0.5, phase is 1, u
    // is 0 and the transform touches the straight line between hops.
    const float u = phase - std::floor(phase);
    // The hop is added on top of the interpolated y, so the baseline may itself climb or fall.
    // Once the ease reaches or passes 1 there is no hop, and only the line's own overshoot
    // remains.
    if (eased < 1.0f) p.y += power_ * 4.0f * u * (1.0f - u);
    local_ ? t_.SetLocalPosition(p) : t_.SetPosition(p);
  }

 private:
  Transform& t_;
  Vec3 from_{0}, to_;
  float power_;
  int jumps_;
  bool local_;
};

class RotateDriver final : public TweenDriver {
 public:
  RotateDriver(Transform& t, Quat to, bool local) : t_(t), to_(glm::normalize(to)), local_(local) {}
  void Begin(bool relative) override {
    from_ = local_ ? t_.localRotation() : t_.rotation();
    // The offset is multiplied on the left, so it turns about the axes of the parent (or of the
    // world), not about the transform's own rotated axes.
    if (relative) to_ = glm::normalize(to_ * from_);
  }
  void Apply(float eased, int increments) override {
    Quat q = glm::normalize(glm::slerp(from_, to_, eased));  // glm's slerp takes the short arc
    if (increments > 0) {
      // The step is the rotation that carries from_ to to_; its angle is scaled by the number of
      // finished cycles and applied on top of the current one. With a 90 degree change, 2
      // increments and an eased value of 0.5, slerp gives 45 degrees and the step adds 180, for
      // 225 in all. As increments is whole, a step expressed as 350 degrees lands where 10 degrees
      // the other way would.
      const Quat step = glm::normalize(to_ * glm::inverse(from_));
      q = glm::normalize(glm::angleAxis(glm::angle(step) * static_cast<float>(increments), glm::axis(step)) *
                         q);
    }
    local_ ? t_.SetLocalRotation(q) : t_.SetRotation(q);
  }

 private:
  Transform& t_;
  Quat from_{1, 0, 0, 0}, to_;
  bool local_;
};

// Interpolates the three angles as plain numbers and builds the quaternion last, which keeps the
// direction and the full turns that slerp would drop. The cost is that it takes no short cut: a
// start of 350 and an end of 10 turns back through 340 degrees.
class EulerDriver final : public TweenDriver {
 public:
  EulerDriver(Transform& t, Vec3 to, bool local) : t_(t), to_(to), local_(local) {}
  void Begin(bool relative) override {
    from_ = local_ ? t_.localEulerAngles() : t_.eulerAngles();
    if (relative) to_ += from_;
  }
  void Apply(float eased, int increments) override {
    const Quat q = QuatFromEuler(LerpVec(from_, to_, Progress(eased, increments)));
    local_ ? t_.SetLocalRotation(q) : t_.SetRotation(q);
  }

 private:
  Transform& t_;
  Vec3 from_{0}, to_;
  bool local_;
};

class ScaleDriver final : public TweenDriver {
 public:
  ScaleDriver(Transform& t, Vec3 to) : t_(t), to_(to) {}
  void Begin(bool relative) override {
    from_ = t_.localScale();
    if (relative) to_ += from_;
  }
  void Apply(float eased, int increments) override {
    // Writes the local scale whole, so two scale tweens on one transform overwrite each other
    // rather than combine.
    t_.SetLocalScale(LerpVec(from_, to_, Progress(eased, increments)));
  }

 private:
  Transform& t_;
  Vec3 from_{1}, to_;
};

class PunchScaleDriver final : public TweenDriver {
 public:
  PunchScaleDriver(Transform& t, Vec3 punch, int vibrato, float elasticity)
      : t_(t),
        punch_(punch),
        swings_(static_cast<float>(std::max(1, vibrato))),
        elasticity_(Clamp01(elasticity)) {}
  // The punch is already an offset from the rest scale, so relative mode changes nothing here.
  void Begin(bool) override { rest_ = t_.localScale(); }
  void Apply(float eased, int) override {
    // A sine of `vibrato` half-swings under a linearly fading envelope: it starts and ends at rest.
    const float p = Clamp01(eased);
    // With 10 swings, p = 0.05 is the top of the first one: the sine is 1 and the envelope 0.95,
    // so 95% of the punch is added. At p = 0.15 the sine is -1, and an elasticity of 0.5 leaves
    // 0.85 * -0.5, or -42.5%. An elasticity of 0 removes the swings past rest altogether.
    float wave = std::sin(3.14159265f * swings_ * p);
    if (wave < 0.0f) wave *= elasticity_;
    t_.SetLocalScale(rest_ + punch_ * ((1.0f - p) * wave));
  }

 private:
  Transform& t_;
  Vec3 punch_;
  float swings_;
  float elasticity_;
  Vec3 rest_{1};
};

class PathDriver final : public TweenDriver {
 public:
  // The path must be non-null and have waypoints, as Apply samples it without a check; the Path
  // factory creates this driver only for such a path.
  PathDriver(Transform& t, std::shared_ptr<const lt::Path> path, PathOptions options)
      : t_(t), path_(std::move(path)), options_(options) {}
  void Begin(bool relative) override {
    // Relative: the waypoints are offsets from where the transform stands at the start.
    offset_ = relative ? (options_.local ? t_.localPosition() : t_.position()) : vec3::zero;
  }
  // The increments are ignored, so Incremental loops run the same path again instead of continuing
  // from its end.
  void Apply(float eased, int) override {
    const Vec3 p = path_->PointAt(eased) + offset_;
    if (!options_.orientToPath) {
      options_.local ? t_.SetLocalPosition(p) : t_.SetPosition(p);
      return;
    }
    // The offset is in both points and cancels out, so a relative path faces the same way as an
    // absolute one.
    Vec3 dir = path_->PointAt(eased + options_.lookAhead) + offset_ - p;
    // The test is on the squared length, so it catches directions shorter than about 1e-6, which
    // are too short to give a dependable facing.
    if (glm::dot(dir, dir) < 1e-12f) dir = path_->TangentAt(eased);  // at the end: face onward
    const Quat q = LookRotation(dir, options_.up);
    if (options_.local) {
      t_.SetLocalPosition(p);
      t_.SetLocalRotation(q);
    } else {
      t_.SetPositionAndRotation(p, q);
    }
  }

 private:
  Transform& t_;
  std::shared_ptr<const lt::Path> path_;
  PathOptions options_;
  Vec3 offset_{0};
};

// The start comes from the caller and nothing is read at Begin, so relative mode simply makes the
// end from + to.
class FloatDriver final : public TweenDriver {
 public:
  FloatDriver(float from, float to, std::function<void(float)> setter)
      : from_(from), to_(to), setter_(std::move(setter)) {}
  void Begin(bool relative) override {
    if (relative) to_ += from_;
  }
  void Apply(float eased, int increments) override {
    // Calling an empty std::function throws, so a missing setter is skipped and the tween just
    // runs out its time.
    if (setter_) setter_(from_ + (to_ - from_) * Progress(eased, increments));
  }

 private:
  float from_, to_;
  std::function<void(float)> setter_;
};

// The ends are held as doubles, so the sum in relative mode and the difference in Apply cannot
// overflow an int.
class IntDriver final : public TweenDriver {
 public:
  IntDriver(int from, int to, std::function<void(int)> setter)
      : from_(from), to_(to), setter_(std::move(setter)) {}
  void Begin(bool relative) override {
    if (relative) to_ += from_;
  }
  void Apply(float eased, int increments) override {
    if (!setter_) return;
    // Double precision keeps large amounts exact; the final value is `to` itself.
    const double v = from_ + (to_ - from_) * static_cast<double>(Progress(eased, increments));
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined. An ease that overshoots to 1.1 on the way from 0 to 2147483647 would otherwise
    // ask for about 2.36 billion.
    const double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    setter_(static_cast<int>(std::clamp(std::nearbyint(v), lo, hi)));
  }

 private:
  double from_, to_;
  std::function<void(int)> setter_;
};

// The same scheme as IntDriver in long double: the relative sum, the interpolation and the clamp
// are all done in floating point, and only the rounded result becomes a 64-bit integer.
class Int64Driver final : public TweenDriver {
 public:
  Int64Driver(std::int64_t from, std::int64_t to, std::function<void(std::int64_t)> setter)
      : from_(from), to_(to), setter_(std::move(setter)) {}
  void Begin(bool relative) override {
    if (relative) to_ += from_;
  }
  void Apply(float eased, int increments) override {
    if (!setter_) return;
    // Extended precision holds every 64-bit amount exactly, so the ends are `from` and `to` themselves.
    const long double v = from_ + (to_ - from_) * static_cast<long double>(Progress(eased, increments));
    constexpr long double lo = static_cast<long double>(std::numeric_limits<std::int64_t>::min());
    constexpr long double hi = static_cast<long double>(std::numeric_limits<std::int64_t>::max());
    setter_(static_cast<std::int64_t>(std::clamp(std::nearbyint(v), lo, hi)));
  }

 private:
  long double from_, to_;
  std::function<void(std::int64_t)> setter_;
};

class ColorDriver final : public TweenDriver {
 public:
  ColorDriver(lt::Color from, lt::Color to, std::function<void(lt::Color)> setter)
      : from_(from), to_(to), setter_(std::move(setter)) {}
  void Begin(bool relative) override {
    // Every channel is offset, alpha included: a start red of 0.2 and a relative 0.3 end at 0.5.
    // Nothing limits the sum to 1.
    if (relative) to_ = {from_.r + to_.r, from_.g + to_.g, from_.b + to_.b, from_.a + to_.a};
  }
  void Apply(float eased, int increments) override {
    if (!setter_) return;
    const float t = Progress(eased, increments);  // unclamped: overshooting eases overshoot here too
    setter_({from_.r + (to_.r - from_.r) * t, from_.g + (to_.g - from_.g) * t,
             from_.b + (to_.b - from_.b) * t, from_.a + (to_.a - from_.a) * t});
  }

 private:
  lt::Color from_, to_;
  std::function<void(lt::Color)> setter_;
};

// NaN, infinities and negative values become 0, so the end test in Step never compares against
// them. A duration of 0 is accepted: with finite loops the tween completes in the step in which
// its delay is over.
float CheckedDuration(float duration) {
  if (std::isfinite(duration) && duration >= 0.0f) return duration;
  LT_LOG_ERROR("Tween duration {} is not a finite number of seconds of at least 0; using 0", duration);
  return 0.0f;
}

// Only reports the problem. The tween is still created and keeps its timing and callbacks, since
// the value drivers test the setter themselves.
template <class Setter>
void CheckSetter(const Setter& setter, const char* kind) {
  if (!setter) LT_LOG_ERROR("{} tween created without a setter; it changes nothing", kind);
}

}  // namespace

// Handles may outlive the manager and keep their state alive, so the tweens are ended and their
// drivers dropped here. The explicit release covers the case where Clear left it to a running
// Advance.
TweenManager::~TweenManager() {
  Clear();
  advancing_ = 0;
  ReleaseEnded();
}

// The order matters: liveness, then pause, then delay, then the value. A paused tween therefore
// uses up neither delay nor play time.
void TweenManager::Step(TweenState& s, double dt) {
  if (!s.active) return;
  // Checked before the pause, so a paused tween of a destroyed object ends too (and its waiters go on).
  if (!s.Bound()) {
    // Ends without completing, because a final value would be written through a reference to a
    // destroyed transform.
    EndTween(s, false);
    return;
  }
  if (s.paused) return;
  if (!s.started) {
    s.delayElapsed += dt;
    if (s.delayElapsed + kTimeSlack < s.delay) return;
    // The time left over from the delay counts as play time. With a delay of 0.5 and frames of
    // 0.2, the third frame reaches 0.6 and the tween starts 0.1 s in. The max is needed because
    // the slack lets a delay end slightly early, which would give a negative step.
    dt = std::max(0.0, s.delayElapsed - s.delay);
    StartTween(s);
    // StartTween runs OnStart, and that callback may kill this tween or destroy its object, so
    // both conditions are tested again before any value is applied.
    if (!s.active) return;
    if (!s.Bound()) {
      EndTween(s, false);
      return;
    }
  }
  s.position += dt;
  // EndTween applies the exact final value, so a long frame that runs past the end does not
  // overshoot, and the excess time is dropped.
  if (s.position + kTimeSlack >= TotalDuration(s)) {
    EndTween(s, true);
    return;
  }
  ApplyTweenAt(s, s.position);
  InvokeTweenCallback(s, s.onUpdate);
}

// advancing_ is a depth, not a flag: while it is above 0, states and drivers are kept, because a
// callback further up the stack may still be running inside one of them.
void TweenManager::Advance(float scaledDt, float unscaledDt) {
  ++advancing_;
  const unsigned generation = generation_;
  // Tweens created while this runs sit past `count` and first advance next frame.
  const size_t count = tweens_.size();
  // If a callback calls Clear, the list is replaced and the generation changes. Without that test
  // the loop would go on by index into the new list and step tweens created after the Clear.
  for (size_t i = 0; i < count && i < tweens_.size() && generation == generation_; ++i) {
    TweenState* s = tweens_[i].get();  // the list owns it until ReleaseEnded, even if it grows
    Step(*s, static_cast<double>(s->realTime ? unscaledDt : scaledDt));
  }
  // Only the outermost Advance releases, so a nested one cannot pull a driver from under the loop
  // that surrounds it.
  if (--advancing_ == 0) ReleaseEnded();
}

// Call it only when advancing_ is 0, as a tween may be ended from within its own driver's setter.
// The driver is reset even though the state may live on in handles: a setter that captured its own
// Tween would otherwise keep both alive forever.
void TweenManager::ReleaseEnded() {
  // Drivers and callbacks may hold handles to their own tween; dropping them breaks the cycle.
  auto release = [](const std::shared_ptr<TweenState>& s) {
    if (s->active) return false;
    s->driver.reset();
    return true;
  };
  // remove_if calls the predicate once per element and keeps the survivors in order, so releasing
  // inside it works and the tweens still advance in creation order.
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), release), tweens_.end());
  for (auto& s : ended_) release(s);
  ended_.clear();
}

void TweenManager::Clear() {
  ++generation_;
  std::vector<std::shared_ptr<TweenState>> all;
  // The list is emptied before anything is ended, so no lookup or loop can meet half-cleared
  // tweens.
  all.swap(tweens_);
  for (auto& s : all) EndTween(*s, false, true);
  // The states move to ended_ instead of being freed, because an Advance that is still running
  // holds a raw pointer to the one it is stepping.
  ended_.insert(ended_.end(), all.begin(), all.end());
  if (advancing_ == 0) ReleaseEnded();
}

void TweenManager::KillTarget(const Object* target, bool complete) {
  if (!target) return;
  const unsigned generation = generation_;
  const size_t count = tweens_.size();
  // The count is fixed up front, so a tween that an OnKill callback creates for the same target
  // survives this call.
  for (size_t i = 0; i < count && i < tweens_.size() && generation == generation_; ++i) {
    TweenState* s = tweens_[i].get();
    if (s->active && s->target == target) EndTween(*s, complete);
  }
}

// Transform tweens carry their game object as target, so that is the key to look for. One whose
// target was changed with SetTarget is not found this way. The cast selects the Object overload.
void TweenManager::KillTarget(const Transform& transform, bool complete) {
  KillTarget(static_cast<const Object*>(transform.gameObject()), complete);
}

void TweenManager::KillAll(bool complete) {
  const unsigned generation = generation_;
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count && i < tweens_.size() && generation == generation_; ++i)
    EndTween(*tweens_[i], complete);
}

// Ended tweens stay in the list until the next release, so the size of the list would count too
// many.
int TweenManager::ActiveCount() const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                        [](const std::shared_ptr<TweenState>& s) { return s->active; }));
}

int TweenManager::CountOfTarget(const Object* target) const {
  return static_cast<int>(std::count_if(
      tweens_.begin(), tweens_.end(),
      [target](const std::shared_ptr<TweenState>& s) { return s->active && s->target == target; }));
}

// A tween added here has no target and no life token, so Bound() holds until it is given one.
// Nothing is applied yet; the first Step does that, which leaves the caller time to chain setters.
Tween TweenManager::Add(std::unique_ptr<TweenDriver> driver, float duration) {
  auto s = std::make_shared<TweenState>();
  s->driver = std::move(driver);
  s->duration = CheckedDuration(duration);
  tweens_.push_back(s);
  return Tween(std::move(s));
}

Tween TweenManager::AddOn(Transform& t, std::unique_ptr<TweenDriver> driver, float duration) {
  Tween tween = Add(std::move(driver), duration);
  // Add has just appended this tween, so it is the last in the list. The transform must belong to
  // a game object, as owner is used without a check.
  TweenState& s = *tweens_.back();
  GameObject* owner = t.gameObject();
  s.target = owner;
  // Held separately from the target, so the tween still ends with the animated object after
  // SetTarget has named another one.
  s.ownerLife = owner->LifeToken();
  return tween;
}

Tween TweenManager::Move(Transform& t, Vec3 to, float duration) {
  return AddOn(t, std::make_unique<PositionDriver>(t, to, false), duration);
}
Tween TweenManager::MoveLocal(Transform& t, Vec3 to, float duration) {
  return AddOn(t, std::make_unique<PositionDriver>(t, to, true), duration);
}
// The single-axis factories pass 0, 1 or 2 as the index of x, y or z in the Vec3.
Tween TweenManager::MoveX(Transform& t, float to, float duration) {
  return AddOn(t, std::make_unique<AxisDriver>(t, 0, to, false), duration);
}
Tween TweenManager::MoveY(Transform& t, float to, float duration) {
  return AddOn(t, std::make_unique<AxisDriver>(t, 1, to, false), duration);
}
Tween TweenManager::MoveZ(Transform& t, float to, float duration) {
  return AddOn(t, std::make_unique<AxisDriver>(t, 2, to, false), duration);
}
Tween TweenManager::LocalMoveX(Transform& t, float to, float duration) {
  return AddOn(t, std::make_unique<AxisDriver>(t, 0, to, true), duration);
}
Tween TweenManager::LocalMoveY(Transform& t, float to, float duration) {
  return AddOn(t, std::make_unique<AxisDriver>(t, 1, to, true), duration);
}
Tween TweenManager::LocalMoveZ(Transform& t, float to, float duration) {
  return AddOn(t, std::make_unique<AxisDriver>(t, 2, to, true), duration);
}
Tween TweenManager::Jump(Transform& t, Vec3 to, float jumpPower, int numJumps, float duration) {
  return AddOn(t, std::make_unique<JumpDriver>(t, to, jumpPower, numJumps, false), duration);
}
Tween TweenManager::LocalJump(Transform& t, Vec3 to, float jumpPower, int numJumps, float duration) {
  return AddOn(t, std::make_unique<JumpDriver>(t, to, jumpPower, numJumps, true), duration);
}
// Goes through slerp and so never turns more than 180 degrees per cycle without overshoot; use
// RotateEuler for full turns or a chosen direction.
Tween TweenManager::Rotate(Transform& t, Quat to, float duration) {
  return AddOn(t, std::make_unique<RotateDriver>(t, to, false), duration);
}
Tween TweenManager::LocalRotate(Transform& t, Quat to, float duration) {
  return AddOn(t, std::make_unique<RotateDriver>(t, to, true), duration);
}
Tween TweenManager::RotateEuler(Transform& t, Vec3 toDegrees, float duration) {
  return AddOn(t, std::make_unique<EulerDriver>(t, toDegrees, false), duration);
}
Tween TweenManager::LocalRotateEuler(Transform& t, Vec3 toDegrees, float duration) {
  return AddOn(t, std::make_unique<EulerDriver>(t, toDegrees, true), duration);
}
Tween TweenManager::Scale(Transform& t, Vec3 to, float duration) {
  return AddOn(t, std::make_unique<ScaleDriver>(t, to), duration);
}
Tween TweenManager::PunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
  return AddOn(t, std::make_unique<PunchScaleDriver>(t, punch, vibrato, elasticity), duration);
}

// The type is written lt::Path because inside the class the plain name means this factory. An
// empty path gives a tween with no driver that still has its duration.
Tween TweenManager::Path(Transform& t, lt::Path path, float duration, PathOptions options) {
  if (path.empty())
    LT_LOG_ERROR("Path tween on \"{}\" has no waypoints; it leaves the object where it is",
                 t.gameObject()->name);
  auto shared = std::make_shared<const lt::Path>(std::move(path));
  const bool usable = !shared->empty();
  Tween tween = AddOn(
      t, usable ? std::unique_ptr<TweenDriver>(std::make_unique<PathDriver>(t, shared, options)) : nullptr,
      duration);
  // The state shares the path with the driver, so a handle can still query it after the driver has
  // been released.
  tweens_.back()->path = std::move(shared);
  return tween;
}

Tween TweenManager::Float(float from, float to, float duration, std::function<void(float)> setter) {
  CheckSetter(setter, "Float");
  return Add(std::make_unique<FloatDriver>(from, to, std::move(setter)), duration);
}

Tween TweenManager::Int(int from, int to, float duration, std::function<void(int)> setter) {
  CheckSetter(setter, "Int");
  return Add(std::make_unique<IntDriver>(from, to, std::move(setter)), duration);
}

Tween TweenManager::Int64(std::int64_t from, std::int64_t to, float duration,
                          std::function<void(std::int64_t)> setter) {
  CheckSetter(setter, "Int64");
  return Add(std::make_unique<Int64Driver>(from, to, std::move(setter)), duration);
}

// As with the other value factories, the tween is bound to no object, so whatever the setter
// captures must stay alive until the tween ends or a target is set.
Tween TweenManager::Color(lt::Color from, lt::Color to, float duration,
                          std::function<void(lt::Color)> setter) {
  CheckSetter(setter, "Color");
  return Add(std::make_unique<ColorDriver>(from, to, std::move(setter)), duration);
}

}  // namespace lt

// The tween manager: eased tweens of transforms, colours and values in game or real time.
#pragma once

#include "platform/math_types.h"
#include "platform/tween/path.h"
#include "platform/tween/tween.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lt {

class Engine;
class Object;
class Transform;
class TweenDriver;

// How a path tween moves its transform.
struct PathOptions {
  bool local = false;         // move the local position instead of the world position
  bool orientToPath = false;  // turn the transform to face along the path
  float lookAhead = 0.01f;    // fraction of the length ahead of the point that it faces
  Vec3 up = vec3::up;
};

// Owns every tween. Tweens advance in stage 6 of the frame, in creation order; one created during
// that stage (in another tween's callback) first advances in the next frame. Every factory returns
// a playing tween with the OutQuad ease, one cycle, game time and no delay; its start value is read
// when it starts (after its delay). Durations and delays are in seconds of the tween's own time.
// Main thread only.
class TweenManager {
 public:
  explicit TweenManager(Engine& engine) : engine_(engine) {}
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Advances game-time tweens by scaledDt and real-time tweens by unscaledDt (seconds).
  void Advance(float scaledDt, float unscaledDt);
  // Ends every tween without callbacks (scene reload).
  void Clear();
  // Ends every tween of `target` (firing OnKill); with complete, each jumps to its end first.
  void KillTarget(const Object* target, bool complete = false);
  void KillTarget(const Transform& transform, bool complete = false);
  // Ends every tween (firing OnKill); with complete, each jumps to its end first.
  void KillAll(bool complete = false);
  [[nodiscard]] int ActiveCount() const;
  [[nodiscard]] int CountOfTarget(const Object* target) const;

  // Transform tweens: bound to the transform's game object (their target), they end silently
  // when it is destroyed.
  Tween Move(Transform& t, Vec3 to, float duration);       // world position
  Tween MoveLocal(Transform& t, Vec3 to, float duration);  // local position
  // One axis only; the other axes keep whatever they hold at each update (other tweens may move
  // them at the same time).
  Tween MoveX(Transform& t, float to, float duration);
  Tween MoveY(Transform& t, float to, float duration);
  Tween MoveZ(Transform& t, float to, float duration);
  Tween LocalMoveX(Transform& t, float to, float duration);
  Tween LocalMoveY(Transform& t, float to, float duration);
  Tween LocalMoveZ(Transform& t, float to, float duration);
  // World position to `to` along the ease while hopping numJumps arcs of height jumpPower.
  Tween Jump(Transform& t, Vec3 to, float jumpPower, int numJumps, float duration);
  Tween LocalJump(Transform& t, Vec3 to, float jumpPower, int numJumps, float duration);
  // Rotation the shortest way.
  Tween Rotate(Transform& t, Quat to, float duration);
  Tween LocalRotate(Transform& t, Quat to, float duration);
  // Euler angles in degrees interpolated literally, so 0 -> 360 about y is a full turn. The start
  // angles are the transform's, each in [0, 360).
  Tween RotateEuler(Transform& t, Vec3 toDegrees, float duration);
  Tween LocalRotateEuler(Transform& t, Vec3 toDegrees, float duration);
  Tween Scale(Transform& t, Vec3 to, float duration);  // local scale
  Tween Scale(Transform& t, float to, float duration) { return Scale(t, Vec3(to), duration); }
  // Local scale springs out by `punch` and oscillates back to where it was: `vibrato` swings,
  // `elasticity` in [0, 1] the share of each swing that goes past the rest scale.
  Tween PunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
  // World position along `path` (its waypoints in world units, or local with options.local).
  Tween Path(Transform& t, lt::Path path, float duration, PathOptions options = {});

  // Values handed to a setter; give the tween a target so it dies with the object the setter
  // touches.
  Tween Float(float from, float to, float duration, std::function<void(float)> setter);
  // Whole numbers: the eased value rounded (half to even) at every update; the last is `to`.
  Tween Int(int from, int to, float duration, std::function<void(int)> setter);
  // The same for 64-bit amounts (money): exact at both ends, clamped to the 64-bit range between.
  Tween Int64(std::int64_t from, std::int64_t to, float duration, std::function<void(std::int64_t)> setter);
  Tween Color(lt::Color from, lt::Color to, float duration, std::function<void(lt::Color)> setter);

  // A tween driving a caller's driver; the building block of the factories above.
  Tween Add(std::unique_ptr<TweenDriver> driver, float duration);

 private:
  Tween AddOn(Transform& t, std::unique_ptr<TweenDriver> driver, float duration);
  void Step(TweenState& s, double dt);
  void ReleaseEnded();

  Engine& engine_;
  std::vector<std::shared_ptr<TweenState>> tweens_;
  // Ended tweens whose driver and callbacks are released once no callback of theirs can be running.
  std::vector<std::shared_ptr<TweenState>> ended_;
  int advancing_ = 0;
  unsigned generation_ = 0;  // grows at Clear, so an Advance interrupted by it stops
};

}  // namespace lt

// Animators: a controller of named states (one clip each, with its length) and play / cross-fade calls.
#pragma once

#include "platform/scene.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

struct AnimationClip {
  std::string name;
  float length = 0;  // seconds at speed 1
  int id = 0;        // the clip's object identifier; also the state id Play(int) takes
};

// One state per clip, named as the clip.
struct AnimatorController {
  std::vector<AnimationClip> animationClips;

  [[nodiscard]] const AnimationClip* FindByName(std::string_view name) const;
  [[nodiscard]] const AnimationClip* FindById(int id) const;
};

// What the last Play or CrossFade asked for, kept so callers and tests can see what was played.
struct AnimatorCall {
  enum class Kind { Play, CrossFade };
  Kind kind = Kind::Play;
  std::string state;      // the name asked for ("" when asked by id)
  int stateId = 0;        // the id asked for (0 when asked by name)
  float fadeSeconds = 0;  // CrossFade only
};

class Animator : public ComponentOf<Animator> {
 public:
  std::shared_ptr<AnimatorController> controller;
  float speed = 1.0f;

  // Switches to the state at once. An unknown state is logged as a warning and keeps the current one.
  void Play(std::string_view stateName);
  void Play(int stateId);
  // Blends into the state over `fadeSeconds` game seconds (the blend itself is cosmetic here: the
  // new state becomes current at once and its time starts at 0).
  void CrossFade(std::string_view stateName, float fadeSeconds);
  void CrossFade(int stateId, float fadeSeconds);

  // The clip of the current state, or nullptr before anything was played.
  [[nodiscard]] const AnimationClip* currentState() const;
  // Game seconds spent in the current state, times `speed`.
  [[nodiscard]] float stateTime() const { return stateTime_; }
  // The current state's time over its clip length (0 for a zero-length clip).
  [[nodiscard]] float normalizedTime() const;

  [[nodiscard]] const std::optional<AnimatorCall>& lastCall() const { return lastCall_; }
  [[nodiscard]] int callCount() const { return callCount_; }

  void Update() override;

 private:
  void Enter(const AnimationClip* clip, std::string_view asked);
  std::optional<AnimationClip> current_;
  float stateTime_ = 0;
  std::optional<AnimatorCall> lastCall_;
  int callCount_ = 0;
};

}  // namespace lt

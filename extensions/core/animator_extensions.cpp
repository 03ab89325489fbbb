// Play-by-type and clip lookups for animators.
#include "extensions/core/animator_extensions.h"

namespace lt::ext {
namespace {

// Routes play requests, keyed by state name or by id, to the animator's Play, its CrossFade or
// nothing. PlayByType and ClipLength are templates over the key, so the logic exists once and
// overload resolution picks the matching FindClip and animator call. Duration and YieldDuration
// both go through ClipLength, which looks the clip up first and plays only when it found one. The
// Safe functions skip the clip lookup and need only an existing animator, while the functions
// taking a reference do no existence check.
const AnimationClip* FindClip(const Animator& a, std::string_view name) {
  return a.controller ? a.controller->FindByName(name) : nullptr;
}
const AnimationClip* FindClip(const Animator& a, int id) {
  return a.controller ? a.controller->FindById(id) : nullptr;
}

// Hands the key on without looking for a clip; a value outside the three cases plays nothing, like
// DurationOnly.
template <class Key>
void PlayByType(Animator& animator, Key key, AnimationPlayType type, float fadeSeconds) {
  switch (type) {
    case AnimationPlayType::CrossFade:
      animator.CrossFade(key, fadeSeconds);
      break;
    case AnimationPlayType::Regular:
      animator.Play(key);
      break;
    case AnimationPlayType::DurationOnly:
      break;
  }
}

template <class Key>
std::optional<float> ClipLength(Animator& animator, Key key, AnimationPlayType type, float fadeSeconds) {
  const AnimationClip* clip = FindClip(animator, key);
  // Returning before PlayByType means an unknown key leaves the animator as it was.
  if (!clip) return std::nullopt;
  // Read before playing: playing must not be able to change what is returned.
  const float length = clip->length;
  PlayByType(animator, key, type, fadeSeconds);
  return length;
}

}  // namespace

void AnimatorExtensions::SafePlay(Animator* animator, std::string_view name) {
  if (Exists(animator)) animator->Play(name);
}
void AnimatorExtensions::SafePlay(Animator* animator, int id) {
  if (Exists(animator)) animator->Play(id);
}
void AnimatorExtensions::SafeCrossFade(Animator* animator, std::string_view name, float fadeSeconds) {
  if (Exists(animator)) animator->CrossFade(name, fadeSeconds);
}
void AnimatorExtensions::SafeCrossFade(Animator* animator, int id, float fadeSeconds) {
  if (Exists(animator)) animator->CrossFade(id, fadeSeconds);
}

void AnimatorExtensions::PlayAnimationByType(Animator& animator, std::string_view name,
                                             AnimationPlayType type, float fadeSeconds) {
  PlayByType(animator, name, type, fadeSeconds);
}
void AnimatorExtensions::PlayAnimationByType(Animator& animator, int id, AnimationPlayType type,
                                             float fadeSeconds) {
  PlayByType(animator, id, type, fadeSeconds);
}

float AnimatorExtensions::Duration(Animator& animator, std::string_view name, AnimationPlayType type,
                                   float fadeSeconds) {
  // An unknown clip and a clip of length zero both give 0 here; YieldDuration tells them apart.
  return ClipLength(animator, name, type, fadeSeconds).value_or(0.0f);
}
float AnimatorExtensions::Duration(Animator& animator, int id, AnimationPlayType type, float fadeSeconds) {
  return ClipLength(animator, id, type, fadeSeconds).value_or(0.0f);
}

std::optional<Wait> AnimatorExtensions::YieldDuration(Animator& animator, std::string_view name,
                                                      AnimationPlayType type, float fadeSeconds) {
  auto length = ClipLength(animator, name, type, fadeSeconds);
  if (!length) return std::nullopt;
  // The wait is the clip's full length with the fade not subtracted: a 2 s clip faded in over 0.1
  // s still waits 2 s.
  return WaitSeconds(static_cast<double>(*length));
}
std::optional<Wait> AnimatorExtensions::YieldDuration(Animator& animator, int id, AnimationPlayType type,
                                                      float fadeSeconds) {
  auto length = ClipLength(animator, id, type, fadeSeconds);
  if (!length) return std::nullopt;
  return WaitSeconds(static_cast<double>(*length));
}

}  // namespace lt::ext

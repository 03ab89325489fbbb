// Animation helpers: existence-checked play and cross-fade, play by type, and clip durations.
#pragma once

#include "platform/render/animator.h"
#include "platform/routine.h"

#include <optional>
#include <string_view>

namespace lt::ext {

enum class AnimationPlayType : int { DurationOnly = 0, Regular = 1, CrossFade = 2 };

// Every function takes the state by name or by integer id (the clip's id).
struct AnimatorExtensions {
  AnimatorExtensions() = delete;
  static constexpr float kDefaultFade = 0.1f;  // game seconds

  // Plays when the animator exists; otherwise nothing.
  static void SafePlay(Animator* animator, std::string_view name);
  static void SafePlay(Animator* animator, int id);
  static void SafeCrossFade(Animator* animator, std::string_view name, float fadeSeconds = kDefaultFade);
  static void SafeCrossFade(Animator* animator, int id, float fadeSeconds = kDefaultFade);

  // CrossFade: cross-fades over fadeSeconds; Regular: plays; DurationOnly: nothing.
  static void PlayAnimationByType(Animator& animator, std::string_view name, AnimationPlayType type,
                                  float fadeSeconds = kDefaultFade);
  static void PlayAnimationByType(Animator& animator, int id, AnimationPlayType type,
                                  float fadeSeconds = kDefaultFade);

  // The length in seconds of the first controller clip with that name (or id), after playing it by
  // `type`; 0 and nothing played when no clip matches.
  static float Duration(Animator& animator, std::string_view name,
                        AnimationPlayType type = AnimationPlayType::DurationOnly,
                        float fadeSeconds = kDefaultFade);
  static float Duration(Animator& animator, int id, AnimationPlayType type = AnimationPlayType::DurationOnly,
                        float fadeSeconds = kDefaultFade);

  // As Duration, as a wait of the clip's length in game seconds for a routine
  // (`if (auto w = YieldDuration(...)) co_await *w;`); empty when no clip matches.
  static std::optional<Wait> YieldDuration(Animator& animator, std::string_view name,
                                           AnimationPlayType type = AnimationPlayType::DurationOnly,
                                           float fadeSeconds = kDefaultFade);
  static std::optional<Wait> YieldDuration(Animator& animator, int id,
                                           AnimationPlayType type = AnimationPlayType::DurationOnly,
                                           float fadeSeconds = kDefaultFade);
};

}  // namespace lt::ext

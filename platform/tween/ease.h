// Easing curves of the tween manager: the classic In/Out/InOut families over progress in [0, 1].
#pragma once

namespace lt {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// Number of values in Ease, for tables and loops over every curve.
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The eased value of progress t (clamped to [0, 1]). Every curve maps 0 to 0 and 1 to 1; Back and
// Elastic overshoot in between (below 0 or above 1).
[[nodiscard]] float EvaluateEase(Ease ease, float t);

// The curve's formula at t without the clamp, for callers that extend a curve past [0, 1]. Inside
// (0, 1) it is exactly EvaluateEase; at 0 and 1 the formula's own value (InExpo(0) is 2^-10, not 0).
// A value outside the enumeration returns t.
[[nodiscard]] float EaseCurve(Ease ease, float t);

// The enumerator's name ("OutQuad"), for logs and test output.
[[nodiscard]] const char* EaseName(Ease ease);

}  // namespace lt

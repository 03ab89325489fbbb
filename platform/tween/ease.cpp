// The easing formulas (Robert Penner's set: Back overshoot 1.70158, Elastic period 0.3).
#include "platform/tween/ease.h"

#include <cmath>

namespace lt {
namespace {

// Turns tween progress into an eased value through one closed formula per curve, with no state
// between calls. EvaluateEase pins both ends to exactly 0 and 1 and hands the rest to EaseCurve,
// which can also be called directly for progress outside that range. The bounce curves share one
// helper, and the other constants here shape the Back and Elastic curves. A new curve needs its
// enumerator, a case in the switch and a name at the matching table position.
constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElastic = 2.0f * kPi / 3.0f;       // period 0.3 over ten units of 10t
constexpr float kElasticInOut = 2.0f * kPi / 4.5f;  // period 0.45 for the two-sided curve

// Four parabolas with the same steepness, each shifted along t and raised so that it meets 1 at
// its edges. Since n is d squared, the first arc reaches 1 at t = 1/d; the second is centred on
// 1.5/d with half-width 0.5/d, so it dips to 0.75 and returns to 0.25 + 0.75 = 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

}  // namespace

float EvaluateEase(Ease ease, float t) {
  // Returning the ends directly hides what the formulas leave over there: OutExpo at 1 would give
  // 1 - 2^-10, about 0.999.
  if (!(t > 0.0f)) return 0.0f;  // also catches NaN
  if (t >= 1.0f) return 1.0f;
  return EaseCurve(ease, t);
}

float EaseCurve(Ease ease, float t) {
  // Progress still to go. Out curves are the In formula turned around, 1 - f(u): OutQuad at 0.25
  // has u = 0.75 and gives 1 - 0.5625 = 0.4375.
  const float u = 1.0f - t;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
      return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1.0f - u * u;
    case Ease::InOutQuad:
      // Each half is the plain power squeezed into half the range, so the factor is 2^(power - 1)
      // and both halves meet at 0.5.
      return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * u * u;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1.0f - u * u * u;
    case Ease::InOutCubic:
      return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1.0f - u * u * u * u;
    case Ease::InOutQuart:
      return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * u * u * u * u;
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint:
      return 1.0f - u * u * u * u * u;
    case Ease::InOutQuint:
      return t < 0.5f ? 16.0f * t * t * t * t * t : 1.0f - 16.0f * u * u * u * u * u;
    case Ease::InExpo:
      return std::exp2(10.0f * t - 10.0f);
    case Ease::OutExpo:
      return 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f : (2.0f - std::exp2(-20.0f * t + 10.0f)) * 0.5f;
    case Ease::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
      return std::sqrt(1.0f - u * u);
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) * 0.5f
                      : (std::sqrt(1.0f - 4.0f * u * u) + 1.0f) * 0.5f;
    case Ease::InBack:
      // The subtracted square wins early on, which pulls the value below 0: at t = 0.5 it is about
      // -0.088.
      return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::OutBack:
      return 1.0f - ((kBack + 1.0f) * u * u * u - kBack * u * u);
    case Ease::InOutBack: {
      // a runs from 0 to 1 over the first half and b from -1 to 0 over the second; both branches
      // give 0.5 at the middle.
      const float a = 2.0f * t;
      const float b = 2.0f * t - 2.0f;
      return t < 0.5f ? a * a * ((kBackInOut + 1.0f) * a - kBackInOut) * 0.5f
                      : (b * b * ((kBackInOut + 1.0f) * b + kBackInOut) + 2.0f) * 0.5f;
    }
    case Ease::InElastic:
      // The 0.75 phase shift puts the sine at -1 when t = 1, so the curve lands on 1.
      return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElastic);
    case Ease::OutElastic:
      return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElastic) + 1.0f;
    case Ease::InOutElastic:
      return t < 0.5f
                 ? -(std::exp2(20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut)) * 0.5f
                 : std::exp2(-20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut) * 0.5f +
                       1.0f;
    case Ease::InBounce:
      return 1.0f - OutBounce(u);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      // Each half replays the bounce at double speed and half height, mirrored in the first half:
      // t = 0.25 gives (1 - OutBounce(0.5)) / 2, about 0.117.
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f
                      : (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
  }
  return t;
}

const char* EaseName(Ease ease) {
  // Indexed by the enumerator's value, so the order must match Ease exactly. A missing name would
  // leave a null pointer at the end.
  static constexpr const char* kNames[kEaseCount] = {
      "Linear",    "InSine",     "OutSine",    "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
      "InCubic",   "OutCubic",   "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
      "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
      "InOutCirc", "InBack",     "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
      "InBounce",  "OutBounce",  "InOutBounce"};
  const int i = static_cast<int>(ease);
  return (i >= 0 && i < kEaseCount) ? kNames[i] : "Unknown";
}

}  // namespace lt

// The extension's curves over the tween manager's formulas, plus its own Elastic, Back and Bounce;
// every step stays in single precision so results match across platforms.
#include "extensions/easing/easing.h"

#include "platform/tween/ease.h"

#include <cmath>
#include <limits>

namespace lt::ext {
namespace {

// 13 quarter turns: the elastic curves' oscillation.
constexpr float kElasticFrequency = 20.420353f;

// The float argument selects std::exp2's float overload, so the decay factor is not widened to
// double. Exponent 0 gives 1, and every step of -1 halves the result.
float Exp2(float x) {
  return std::exp2(x);
}  // the elastic curves' decay

}  // namespace

// Only dispatches: p reaches the chosen curve unchanged. There is no default label, so a compiler
// that checks enum switches can report an enumerator added without a case.
float Easing::Interpolate(float p, EaseType easeType) {
  switch (easeType) {
    case EaseType::QuadraticEaseIn:
      return QuadraticEaseIn(p);
    case EaseType::QuadraticEaseOut:
      return QuadraticEaseOut(p);
    case EaseType::QuadraticEaseInOut:
      return QuadraticEaseInOut(p);
    case EaseType::CubicEaseIn:
      return CubicEaseIn(p);
    case EaseType::CubicEaseOut:
      return CubicEaseOut(p);
    case EaseType::CubicEaseInOut:
      return CubicEaseInOut(p);
    case EaseType::QuarticEaseIn:
      return QuarticEaseIn(p);
    case EaseType::QuarticEaseOut:
      return QuarticEaseOut(p);
    case EaseType::QuarticEaseInOut:
      return QuarticEaseInOut(p);
    case EaseType::QuinticEaseIn:
      return QuinticEaseIn(p);
    case EaseType::QuinticEaseOut:
      return QuinticEaseOut(p);
    case EaseType::QuinticEaseInOut:
      return QuinticEaseInOut(p);
    case EaseType::SineEaseIn:
      return SineEaseIn(p);
    case EaseType::SineEaseOut:
      return SineEaseOut(p);
    case EaseType::SineEaseInOut:
      return SineEaseInOut(p);
    case EaseType::CircularEaseIn:
      return CircularEaseIn(p);
    case EaseType::CircularEaseOut:
      return CircularEaseOut(p);
    case EaseType::CircularEaseInOut:
      return CircularEaseInOut(p);
    case EaseType::ExponentialEaseIn:
      return ExponentialEaseIn(p);
    case EaseType::ExponentialEaseOut:
      return ExponentialEaseOut(p);
    case EaseType::ExponentialEaseInOut:
      return ExponentialEaseInOut(p);
    case EaseType::ElasticEaseIn:
      return ElasticEaseIn(p);
    case EaseType::ElasticEaseOut:
      return ElasticEaseOut(p);
    case EaseType::ElasticEaseInOut:
      return ElasticEaseInOut(p);
    case EaseType::BackEaseIn:
      return BackEaseIn(p);
    case EaseType::BackEaseOut:
      return BackEaseOut(p);
    case EaseType::BackEaseInOut:
      return BackEaseInOut(p);
    case EaseType::BounceEaseIn:
      return BounceEaseIn(p);
    case EaseType::BounceEaseOut:
      return BounceEaseOut(p);
    case EaseType::BounceEaseInOut:
      return BounceEaseInOut(p);
    // Linear breaks out to the final return, which also serves integer values cast to the enum
    // that match no case.
    case EaseType::Linear:
      break;
  }
  return p;
}

// Only the raw progress is written back; the eased value is just returned, so the next call
// continues from an even time line. From 0.5 with duration 2, deltaTime 0.5 and `reverse`, the
// step is 0.25 and currentTime becomes 0.25.
float Easing::Interpolate(float& currentTime, float duration, float deltaTime, bool reverse,
                          EaseType easeType) {
  // Zero duration with a positive deltaTime makes the step +infinity: forwards the progress ends
  // at 1, in reverse at 0.
  const float step = deltaTime / duration;
  float t = reverse ? currentTime - step : currentTime + step;
  // NaN (0 / 0) counts as finished, like any step past the end.
  if (!(t < 1.0f)) t = 1.0f;
  // Catches a reversed step past the start: 0.1 - 0.25 gives -0.15, stored as 0.
  if (t < 0.0f) t = 0.0f;
  currentTime = t;
  return Interpolate(t, easeType);
}

// The tolerance scales with the inputs. Near 1 it is about 0.000001, so 0.9999995 matches 1.
// Against 0 it shrinks along with the other value, so only a few of the tiniest denormals match.
// The denormal floor keeps the tolerance above zero, which lets 0 match 0 under the strict
// comparison. NaN matches nothing.
bool Easing::Approximately(float a, float b) {
  const float tolerance = std::fmax(0.000001f * std::fmax(std::fabs(a), std::fabs(b)),
                                    8.0f * std::numeric_limits<float>::denorm_min());
  return std::fabs(b - a) < tolerance;
}

// The polynomial, sine, circular and exponential families are the tween manager's curves, so a
// value here is the value a tween of the same curve shows. Elastic, Back and Bounce below are this
// library's own curves: other shapes that only share the names.
float Easing::Linear(float p) {
  return p;
}

// From here through the circular curves, p is handed to EaseCurve as it is, so the results for p
// outside 0..1 are also decided there.
float Easing::QuadraticEaseIn(float p) {
  return EaseCurve(Ease::InQuad, p);
}
float Easing::QuadraticEaseOut(float p) {
  return EaseCurve(Ease::OutQuad, p);
}
float Easing::QuadraticEaseInOut(float p) {
  return EaseCurve(Ease::InOutQuad, p);
}

float Easing::CubicEaseIn(float p) {
  return EaseCurve(Ease::InCubic, p);
}
float Easing::CubicEaseOut(float p) {
  return EaseCurve(Ease::OutCubic, p);
}
float Easing::CubicEaseInOut(float p) {
  return EaseCurve(Ease::InOutCubic, p);
}

float Easing::QuarticEaseIn(float p) {
  return EaseCurve(Ease::InQuart, p);
}
float Easing::QuarticEaseOut(float p) {
  return EaseCurve(Ease::OutQuart, p);
}
float Easing::QuarticEaseInOut(float p) {
  return EaseCurve(Ease::InOutQuart, p);
}

float Easing::QuinticEaseIn(float p) {
  return EaseCurve(Ease::InQuint, p);
}
float Easing::QuinticEaseOut(float p) {
  return EaseCurve(Ease::OutQuint, p);
}
float Easing::QuinticEaseInOut(float p) {
  return EaseCurve(Ease::InOutQuint, p);
}

float Easing::SineEaseIn(float p) {
  return EaseCurve(Ease::InSine, p);
}
float Easing::SineEaseOut(float p) {
  return EaseCurve(Ease::OutSine, p);
}
float Easing::SineEaseInOut(float p) {
  return EaseCurve(Ease::InOutSine, p);
}

float Easing::CircularEaseIn(float p) {
  return EaseCurve(Ease::InCirc, p);
}
float Easing::CircularEaseOut(float p) {
  return EaseCurve(Ease::OutCirc, p);
}
float Easing::CircularEaseInOut(float p) {
  return EaseCurve(Ease::InOutCirc, p);
}

// The exponential curves never quite reach their far end, so the ends are pinned exactly here.
float Easing::ExponentialEaseIn(float p) {
  // An exact test: any p other than 0, however small, goes through the curve.
  return p == 0.0f ? p : EaseCurve(Ease::InExpo, p);
}
float Easing::ExponentialEaseOut(float p) {
  // Returns p rather than 1, so an input of 0.9999995 comes back as 0.9999995.
  return Approximately(p, 1.0f) ? p : EaseCurve(Ease::OutExpo, p);
}
float Easing::ExponentialEaseInOut(float p) {
  // The two tests differ in width: the one at 0 is practically exact, the one at 1 accepts about a
  // millionth either side.
  if (Approximately(p, 0.0f) || Approximately(p, 1.0f)) return p;
  return EaseCurve(Ease::InOutExpo, p);
}

// The sine swings while the power of two grows from 2^-10 to 1. At p = 0 the sine is 0; at p = 1
// thirteen quarter turns bring it to 1, so the curve ends at about 1. Halfway it is about -0.707 /
// 32 = -0.022, so values dip below 0.
float Easing::ElasticEaseIn(float p) {
  return std::sin(kElasticFrequency * p) * Exp2(10.0f * (p - 1.0f));
}
// The + 1 inside the sine shifts the phase so that p = 0 starts at -1 * 1 + 1 = 0. At p = 1 the
// sine is close to 0, leaving about 1.
float Easing::ElasticEaseOut(float p) {
  return std::sin(-kElasticFrequency * (p + 1.0f)) * Exp2(-10.0f * p) + 1.0f;
}
float Easing::ElasticEaseInOut(float p) {
  if (p < 0.5f) return 0.5f * std::sin(kElasticFrequency * (2.0f * p)) * Exp2(10.0f * ((2.0f * p) - 1.0f));
  // This is ElasticEaseOut at 2p - 1, halved and raised by 0.5: its + 1 and the raise merge into +
  // 2, and its phase (2p - 1) + 1 into 2p. Both halves give about 0.5 at p = 0.5.
  return 0.5f * (std::sin(-kElasticFrequency * (2.0f * p)) * Exp2(-10.0f * ((2.0f * p) - 1.0f)) + 2.0f);
}

// The sine term pulls the cubic below 0 before it rises: p = 0.5 gives 0.125 - 0.5 = -0.375.
float Easing::BackEaseIn(float p) {
  return p * p * p - p * std::sin(p * PI);
}
// BackEaseIn turned around both axes, so it overshoots 1: p = 0.5 gives 1.375.
float Easing::BackEaseOut(float p) {
  const float f = 1.0f - p;
  return 1.0f - (f * f * f - f * std::sin(f * PI));
}
float Easing::BackEaseInOut(float p) {
  if (p < 0.5f) {
    const float f = 2.0f * p;
    return 0.5f * (f * f * f - f * std::sin(f * PI));
  }
  // f runs from 1 down to 0 over the second half. At p = 0.75 it is 0.5, giving 0.5 * 1.375 + 0.5
  // = 1.1875.
  const float f = 1.0f - (2.0f * p - 1.0f);
  return 0.5f * (1.0f - (f * f * f - f * std::sin(f * PI))) + 0.5f;
}

float Easing::BounceEaseIn(float p) {
  return 1.0f - BounceEaseOut(1.0f - p);
}
// Four parabolas joined where each reaches 1: at 4/11, 8/11 and 9/10, with the last ending at 1
// for p = 1. Between the joins the value dips to 0.7, 0.91 and 0.973, each bounce smaller. The
// coefficients and limits belong together; changing one alone opens a jump at a join. The tests
// must stay in ascending order, since each relies on the earlier ones having failed.
float Easing::BounceEaseOut(float p) {
  if (p < 4.0f / 11.0f) return (121.0f * p * p) / 16.0f;
  if (p < 8.0f / 11.0f) return (363.0f / 40.0f * p * p) - (99.0f / 10.0f * p) + 17.0f / 5.0f;
  if (p < 9.0f / 10.0f) return (4356.0f / 361.0f * p * p) - (35442.0f / 1805.0f * p) + 16061.0f / 1805.0f;
  return (54.0f / 5.0f * p * p) - (513.0f / 25.0f * p) + 268.0f / 25.0f;
}
// The halves meet at 0.5, because BounceEaseIn(1) is 1 and BounceEaseOut(0) is 0.
float Easing::BounceEaseInOut(float p) {
  if (p < 0.5f) return 0.5f * BounceEaseIn(p * 2.0f);
  return 0.5f * BounceEaseOut(p * 2.0f - 1.0f) + 0.5f;
}

}  // namespace lt::ext

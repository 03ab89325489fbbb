// Thirty-one easing curves over progress p (0 at the start, 1 at the end), in single precision.
#pragma once

namespace lt::ext {

class Easing {
 public:
  enum class EaseType : int {
    Linear = 0,
    QuadraticEaseIn,
    QuadraticEaseOut,
    QuadraticEaseInOut,
    CubicEaseIn,
    CubicEaseOut,
    CubicEaseInOut,
    QuarticEaseIn,
    QuarticEaseOut,
    QuarticEaseInOut,
    QuinticEaseIn,
    QuinticEaseOut,
    QuinticEaseInOut,
    SineEaseIn,
    SineEaseOut,
    SineEaseInOut,
    CircularEaseIn,
    CircularEaseOut,
    CircularEaseInOut,
    ExponentialEaseIn,
    ExponentialEaseOut,
    ExponentialEaseInOut,
    ElasticEaseIn,
    ElasticEaseOut,
    ElasticEaseInOut,
    BackEaseIn,
    BackEaseOut,
    BackEaseInOut,
    BounceEaseIn,
    BounceEaseOut,
    BounceEaseInOut,
  };
  static constexpr int kEaseTypeCount = 31;

  static constexpr float PI = 3.1415927f;
  static constexpr float HALF_PI = 1.5707964f;

  // The curve's value at p; p is not clamped. A type outside the enumeration returns p.
  [[nodiscard]] static float Interpolate(float p, EaseType easeType = EaseType::Linear);

  // Advances `currentTime` (progress, 0..1) by deltaTime / duration (backwards when `reverse`),
  // clamps it to [0, 1], stores it and returns the curve at the new progress. deltaTime and
  // duration in the same unit of seconds.
  [[nodiscard]] static float Interpolate(float& currentTime, float duration, float deltaTime,
                                         bool reverse = false, EaseType easeType = EaseType::Linear);

  [[nodiscard]] static float Linear(float p);
  [[nodiscard]] static float QuadraticEaseIn(float p);
  [[nodiscard]] static float QuadraticEaseOut(float p);
  [[nodiscard]] static float QuadraticEaseInOut(float p);
  [[nodiscard]] static float CubicEaseIn(float p);
  [[nodiscard]] static float CubicEaseOut(float p);
  [[nodiscard]] static float CubicEaseInOut(float p);
  [[nodiscard]] static float QuarticEaseIn(float p);
  [[nodiscard]] static float QuarticEaseOut(float p);
  [[nodiscard]] static float QuarticEaseInOut(float p);
  [[nodiscard]] static float QuinticEaseIn(float p);
  [[nodiscard]] static float QuinticEaseOut(float p);
  [[nodiscard]] static float QuinticEaseInOut(float p);
  [[nodiscard]] static float SineEaseIn(float p);
  [[nodiscard]] static float SineEaseOut(float p);
  [[nodiscard]] static float SineEaseInOut(float p);
  [[nodiscard]] static float CircularEaseIn(float p);
  [[nodiscard]] static float CircularEaseOut(float p);
  [[nodiscard]] static float CircularEaseInOut(float p);
  [[nodiscard]] static float ExponentialEaseIn(float p);
  [[nodiscard]] static float ExponentialEaseOut(float p);
  [[nodiscard]] static float ExponentialEaseInOut(float p);
  [[nodiscard]] static float ElasticEaseIn(float p);
  [[nodiscard]] static float ElasticEaseOut(float p);
  [[nodiscard]] static float ElasticEaseInOut(float p);
  [[nodiscard]] static float BackEaseIn(float p);
  [[nodiscard]] static float BackEaseOut(float p);
  [[nodiscard]] static float BackEaseInOut(float p);
  [[nodiscard]] static float BounceEaseIn(float p);
  [[nodiscard]] static float BounceEaseOut(float p);
  [[nodiscard]] static float BounceEaseInOut(float p);

  // |a - b| below a millionth of the larger magnitude (or 8 times the smallest positive float).
  [[nodiscard]] static bool Approximately(float a, float b);
};

using EaseType = Easing::EaseType;

}  // namespace lt::ext

// Tests of the easing curves, the easer and the ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "extensions/easing/easer.h"
#include "extensions/easing/easing.h"
#include "extensions/easing/range.h"
#include "platform/random.h"
#include "platform/tween/ease.h"

namespace lt::ext {
namespace {

// Checks the easing curves against worked-out values and against the platform tween curves, then
// the timed stepping built on them and the ranges. Two constant tables hold a row per ease type
// and feed loops, and a static_assert ties each table's length to kEaseTypeCount, so a new ease
// type needs a row in both. The easer tests follow normalised time from 0 to 1 across updates. The
// range tests cover clamping, bounds, random draws and JSON. Random draws come from one shared
// generator, so tests that depend on exact draws seed it first.
struct CurvePoints {
  EaseType type;
  float at0, at1, at025, at05, at08;
};

// Expected values worked out in double precision from the curve formulas, not from the code.
constexpr CurvePoints kCurves[] = {
    {EaseType::Linear, 0, 1, 0.25f, 0.5f, 0.8f},
    {EaseType::QuadraticEaseIn, 0, 1, 0.0625f, 0.25f, 0.64f},
    {EaseType::QuadraticEaseOut, 0, 1, 0.4375f, 0.75f, 0.96f},
    {EaseType::QuadraticEaseInOut, 0, 1, 0.125f, 0.5f, 0.92f},
    {EaseType::CubicEaseIn, 0, 1, 0.015625f, 0.125f, 0.512f},
    {EaseType::CubicEaseOut, 0, 1, 0.578125f, 0.875f, 0.992f},
    {EaseType::CubicEaseInOut, 0, 1, 0.0625f, 0.5f, 0.968f},
    {EaseType::QuarticEaseIn, 0, 1, 0.00390625f, 0.0625f, 0.4096f},
    {EaseType::QuarticEaseOut, 0, 1, 0.68359375f, 0.9375f, 0.9984f},
    {EaseType::QuarticEaseInOut, 0, 1, 0.03125f, 0.5f, 0.9872f},
    {EaseType::QuinticEaseIn, 0, 1, 0.0009765625f, 0.03125f, 0.32768f},
    {EaseType::QuinticEaseOut, 0, 1, 0.762695312f, 0.96875f, 0.99968f},
    {EaseType::QuinticEaseInOut, 0, 1, 0.015625f, 0.5f, 0.99488f},
    {EaseType::SineEaseIn, 0, 1, 0.0761204465f, 0.292893193f, 0.690982992f},
    {EaseType::SineEaseOut, 0, 1, 0.382683449f, 0.707106807f, 0.951056534f},
    {EaseType::SineEaseInOut, 0, 1, 0.146446614f, 0.5f, 0.904508508f},
    {EaseType::CircularEaseIn, 0, 1, 0.0317541634f, 0.133974596f, 0.4f},
    {EaseType::CircularEaseOut, 0, 1, 0.661437828f, 0.866025404f, 0.979795897f},
    {EaseType::CircularEaseInOut, 0, 1, 0.0669872981f, 0.5f, 0.958257569f},
    {EaseType::ExponentialEaseIn, 0, 1, 0.00552427173f, 0.03125f, 0.25f},
    {EaseType::ExponentialEaseOut, 0, 1, 0.823223305f, 0.96875f, 0.99609375f},
    {EaseType::ExponentialEaseInOut, 0, 1, 0.015625f, 0.5f, 0.9921875f},
    {EaseType::ElasticEaseIn, 0, 1, -0.00510376118f, -0.0220970952f, -0.146946435f},
    {EaseType::ElasticEaseOut, 0, 1, 0.932350334f, 1.02209706f, 1.00316022f},
    {EaseType::ElasticEaseInOut, 0, 1, -0.0110485476f, 0.5f, 0.992569868f},
    {EaseType::BackEaseIn, 0, 1, -0.161151697f, -0.375f, 0.0417718222f},
    {EaseType::BackEaseOut, 0, 1, 1.10845507f, 1.375f, 1.10955705f},
    {EaseType::BackEaseInOut, 0, 1, -0.1875f, 0.5f, 1.1582113f},
    {EaseType::BounceEaseIn, 0, 1, 0.0411357341f, 0.28125f, 0.6975f},
    {EaseType::BounceEaseOut, 0, 1, 0.47265625f, 0.71875f, 0.912243767f},
    {EaseType::BounceEaseInOut, 0, 1, 0.140625f, 0.5f, 0.8635f},
};

TEST(EasingTest, EveryCurveMatchesItsFormulaAtTheEndsAndInside) {
  static_assert(std::size(kCurves) == Easing::kEaseTypeCount);
  // The static_assert only proves the number of rows. Collecting the types as well catches a table
  // that repeats one type and leaves out another.
  std::set<int> seen;
  for (const CurvePoints& c : kCurves) {
    // All rows share the same expectation lines, so the trace is what tells which curve failed.
    SCOPED_TRACE(static_cast<int>(c.type));
    seen.insert(static_cast<int>(c.type));
    // An absolute tolerance, about 17 float steps just above 1. It leaves room for
    // single-precision rounding in the sines, powers and roots, while the table itself was worked
    // out in double.
    constexpr float kTol = 2e-6f;
    EXPECT_NEAR(Easing::Interpolate(0.0f, c.type), c.at0, kTol);
    EXPECT_NEAR(Easing::Interpolate(1.0f, c.type), c.at1, kTol);
    EXPECT_NEAR(Easing::Interpolate(0.25f, c.type), c.at025, kTol);
    EXPECT_NEAR(Easing::Interpolate(0.5f, c.type), c.at05, kTol);
    EXPECT_NEAR(Easing::Interpolate(0.8f, c.type), c.at08, kTol);
  }
  // A duplicated row would make the set smaller than the table.
  EXPECT_EQ(seen.size(), std::size(kCurves));
}

// Each extension curve beside the tween curve of the same name. Elastic, Back and Bounce are other
// curves under the same names (no 1.70158 overshoot, a 13-quarter-turn elastic, other bounce
// parabolas), so only the other families must give the tween's values.
struct CurvePair {
  EaseType type;
  Ease tween;
  // True demands bit-for-bit equality at each sample; false demands a clear difference somewhere
  // in the sweep.
  bool sameCurve;
};
constexpr CurvePair kCurvePairs[] = {
    {EaseType::Linear, Ease::Linear, true},
    {EaseType::QuadraticEaseIn, Ease::InQuad, true},
    {EaseType::QuadraticEaseOut, Ease::OutQuad, true},
    {EaseType::QuadraticEaseInOut, Ease::InOutQuad, true},
    {EaseType::CubicEaseIn, Ease::InCubic, true},
    {EaseType::CubicEaseOut, Ease::OutCubic, true},
    {EaseType::CubicEaseInOut, Ease::InOutCubic, true},
    {EaseType::QuarticEaseIn, Ease::InQuart, true},
    {EaseType::QuarticEaseOut, Ease::OutQuart, true},
    {EaseType::QuarticEaseInOut, Ease::InOutQuart, true},
    {EaseType::QuinticEaseIn, Ease::InQuint, true},
    {EaseType::QuinticEaseOut, Ease::OutQuint, true},
    {EaseType::QuinticEaseInOut, Ease::InOutQuint, true},
    {EaseType::SineEaseIn, Ease::InSine, true},
    {EaseType::SineEaseOut, Ease::OutSine, true},
    {EaseType::SineEaseInOut, Ease::InOutSine, true},
    {EaseType::CircularEaseIn, Ease::InCirc, true},
    {EaseType::CircularEaseOut, Ease::OutCirc, true},
    {EaseType::CircularEaseInOut, Ease::InOutCirc, true},
    {EaseType::ExponentialEaseIn, Ease::InExpo, true},
    {EaseType::ExponentialEaseOut, Ease::OutExpo, true},
    {EaseType::ExponentialEaseInOut, Ease::InOutExpo, true},
    {EaseType::ElasticEaseIn, Ease::InElastic, false},
    {EaseType::ElasticEaseOut, Ease::OutElastic, false},
    {EaseType::ElasticEaseInOut, Ease::InOutElastic, false},
    {EaseType::BackEaseIn, Ease::InBack, false},
    {EaseType::BackEaseOut, Ease::OutBack, false},
    {EaseType::BackEaseInOut, Ease::InOutBack, false},
    {EaseType::BounceEaseIn, Ease::InBounce, false},
    {EaseType::BounceEaseOut, Ease::OutBounce, false},
    {EaseType::BounceEaseInOut, Ease::InOutBounce, false},
};

// Sweeps both implementations over the same 101 points. The result decides whether an extension
// curve can be swapped for its tween namesake without changing a value.
TEST(EasingTest, SharedCurvesGiveTheTweenValuesExactly) {
  static_assert(std::size(kCurvePairs) == Easing::kEaseTypeCount);
  for (const CurvePair& c : kCurvePairs) {
    SCOPED_TRACE(EaseName(c.tween));
    float largestGap = 0;
    for (int i = 0; i <= 100; ++i) {
      // Dividing the counter, rather than adding 0.01 each round, keeps errors from piling up and
      // makes p exactly 0, 0.5 and 1 at i = 0, 50 and 100.
      const float p = static_cast<float>(i) / 100.0f;
      const float mine = Easing::Interpolate(p, c.type);
      const float tween = EvaluateEase(c.tween, p);
      if (c.sameCurve) {
        // Exact float comparison: both sides must round alike, so rewriting one formula in a
        // mathematically equal form can already break this.
        EXPECT_EQ(mine, tween) << "at p = " << p;
      }
      // Only the largest gap is judged, because two different shapes may still meet at single
      // points such as the ends.
      largestGap = std::max(largestGap, std::fabs(mine - tween));
    }
    // The other curves really are other shapes, not a rounding apart.
    if (!c.sameCurve) {
      EXPECT_GT(largestGap, 0.02f);
    }
  }
}

// A named function and the dispatch by type must agree to the last bit, so callers can use either
// one. One curve each is taken from the quadratic, bounce and elastic families.
TEST(EasingTest, NamedFunctionsAreTheSameCurves) {
  EXPECT_EQ(Easing::QuadraticEaseInOut(0.25f), Easing::Interpolate(0.25f, EaseType::QuadraticEaseInOut));
  EXPECT_EQ(Easing::BounceEaseIn(0.3f), Easing::Interpolate(0.3f, EaseType::BounceEaseIn));
  EXPECT_EQ(Easing::ElasticEaseOut(0.6f), Easing::Interpolate(0.6f, EaseType::ElasticEaseOut));
}

TEST(EasingTest, HalfTakesTheSecondBranch) {
  // Both halves of the quadratic give 0.5 here (2 * 0.25 and 1 - 2 * 0.25), so this line cannot
  // tell which branch ran. The BackEaseInOut check below can.
  EXPECT_FLOAT_EQ(Easing::Interpolate(0.5f, EaseType::QuadraticEaseInOut), 0.5f);
  EXPECT_FLOAT_EQ(Easing::Interpolate(0.25f, EaseType::QuadraticEaseInOut), 0.125f);
  // The two halves of BackEaseInOut miss 0.5 by sin(PI) in opposite directions: the first half
  // would give 0.50000006 at 0.5, the second gives 0.49999997.
  const float firstHalfAtHalf = 0.5f * (1.0f - std::sin(Easing::PI));
  // The float PI lies slightly above the real number, so its sine is about -8.7e-8. One minus that
  // rounds up to the next float after 1, and half of it is 0.50000006.
  EXPECT_GT(firstHalfAtHalf, 0.5f);
  EXPECT_LT(Easing::Interpolate(0.5f, EaseType::BackEaseInOut), 0.5f);
}

TEST(EasingTest, UnknownTypesReturnProgressUnchanged) {
  EXPECT_EQ(Easing::Interpolate(0.37f, static_cast<EaseType>(99)), 0.37f);
  // A negative number needs its own check, since a test of the upper limit alone would let it
  // through.
  EXPECT_EQ(Easing::Interpolate(0.37f, static_cast<EaseType>(-1)), 0.37f);
  EXPECT_EQ(Easing::Interpolate(-3.0f, EaseType::Linear), -3.0f);
  // No clamping: a curve is evaluated outside [0, 1] too.
  EXPECT_FLOAT_EQ(Easing::Interpolate(2.0f, EaseType::QuadraticEaseIn), 4.0f);
}

// The bare formula 2^(10 * (p - 1)) gives about 0.000977 at p = 0, not 0, so exact ends need a
// case of their own. The check at 0.0000001 shows that this case does not spread to neighbouring
// inputs, where the formula still holds.
TEST(EasingTest, ExponentialEndsAreExact) {
  EXPECT_EQ(Easing::ExponentialEaseIn(0.0f), 0.0f);
  EXPECT_EQ(Easing::ExponentialEaseOut(1.0f), 1.0f);
  EXPECT_NEAR(Easing::ExponentialEaseIn(0.0000001f), std::exp2(-10.0f), 1e-8f);
  EXPECT_EQ(Easing::ExponentialEaseInOut(0.0f), 0.0f);
  EXPECT_EQ(Easing::ExponentialEaseInOut(1.0f), 1.0f);
  // The last bounce parabola at p = 1 is summed in float, in the same order as here. On paper it
  // is exactly 1, but the float sum may miss that by a rounding, hence the looser check on the
  // next line.
  EXPECT_EQ(Easing::BounceEaseOut(1.0f), 10.8f - 20.52f + 10.72f);
  EXPECT_NEAR(Easing::BounceEaseOut(1.0f), 1.0f, 1e-6f);
}

TEST(EasingTest, ApproximatelyFollowsTheRelativeTolerance) {
  EXPECT_TRUE(Easing::Approximately(1.0f, 1.0f + 5e-7f));
  EXPECT_FALSE(Easing::Approximately(1.0f, 1.0f + 2e-6f));
  // Worth its own check because a tolerance scaled from two zeros can be zero, and a strict
  // less-than would then call equal values different.
  EXPECT_TRUE(Easing::Approximately(0.0f, 0.0f));
  // An absolute tolerance near 1e-6 would accept this pair; the relative one shrinks with the
  // values and refuses it.
  EXPECT_FALSE(Easing::Approximately(0.0f, 1e-30f));
}

// Here t is normalised progress passed by reference: the call moves it by step / duration, clamps
// it to [0, 1] and returns the curve at the new t. The first call moves t by 0.5 / 2 = 0.25, and
// 0.25 squared is 0.0625.
TEST(EasingTest, TimedInterpolateAdvancesClampsAndReverses) {
  float t = 0;
  EXPECT_FLOAT_EQ(Easing::Interpolate(t, 2.0f, 0.5f, false, EaseType::QuadraticEaseIn), 0.0625f);
  EXPECT_FLOAT_EQ(t, 0.25f);
  EXPECT_FLOAT_EQ(Easing::Interpolate(t, 2.0f, 10.0f), 1.0f);
  EXPECT_EQ(t, 1.0f);
  EXPECT_FLOAT_EQ(Easing::Interpolate(t, 2.0f, 1.0f, true), 0.5f);
  EXPECT_FLOAT_EQ(t, 0.5f);
  // Reversing by 5 / 2 from 0.5 would end at -2, so the clamp must land on exactly 0.
  EXPECT_EQ(Easing::Interpolate(t, 2.0f, 5.0f, true), 0.0f);
  EXPECT_EQ(t, 0.0f);
}

// Each step adds 0.5 / 2 = 0.25, which floats hold exactly. Update returns true while time
// remains, and the fourth call returns false in the same step that reaches 1. Later calls keep
// returning false and leave the time at 1.
TEST(EaserTest, TwoSecondsInHalfSecondSteps) {
  Easer easer;
  easer.SetDuration(2.0f);
  easer.SetEaseType(EaseType::QuadraticEaseIn);
  EXPECT_TRUE(easer.Update(0.5f));
  EXPECT_FLOAT_EQ(easer.Time(), 0.25f);
  EXPECT_FLOAT_EQ(easer.InterpolatedValue(), 0.0625f);
  EXPECT_TRUE(easer.Update(0.5f));
  EXPECT_TRUE(easer.Update(0.5f));
  EXPECT_FALSE(easer.Update(0.5f));
  EXPECT_EQ(easer.Time(), 1.0f);
  EXPECT_FALSE(easer.Update(0.5f));
  EXPECT_EQ(easer.Time(), 1.0f);
  EXPECT_FLOAT_EQ(easer.InterpolatedValue(), 1.0f);

  // Reset rewinds time and value but keeps the speed and the initialised state, so the easer can
  // run again without being set up anew.
  easer.Reset();
  EXPECT_EQ(easer.Time(), 0.0f);
  EXPECT_EQ(easer.InterpolatedValue(), 0.0f);
  EXPECT_TRUE(easer.IsInitialized());
  EXPECT_FLOAT_EQ(easer.Speed(), 0.5f);
}

// The constructor leaves the speed at 0. The first Update works it out as 1 / 4 and applies its
// own step in the same call, so that first second is not lost.
TEST(EaserTest, FirstUpdateInitialisesFromTheDuration) {
  Easer easer(4.0f);
  EXPECT_FALSE(easer.IsInitialized());
  EXPECT_EQ(easer.Speed(), 0.0f);
  EXPECT_TRUE(easer.Update(1.0f));
  EXPECT_TRUE(easer.IsInitialized());
  EXPECT_FLOAT_EQ(easer.Speed(), 0.25f);
  EXPECT_FLOAT_EQ(easer.Time(), 0.25f);

  Easer instant(0.0f);
  EXPECT_FALSE(instant.Update(0.0f));  // zero duration and a zero step: done, not NaN
  EXPECT_EQ(instant.Time(), 1.0f);
}

TEST(RangeTest, FloatRangeInterpolatesClampsAndTests) {
  FloatRange r(2.0f, 6.0f);
  EXPECT_FLOAT_EQ(r.Get(0.25f), 3.0f);
  // The position is clamped before interpolating, so anything below 0 gives min and anything above
  // 1 gives max.
  EXPECT_FLOAT_EQ(r.Get(-1.0f), 2.0f);
  EXPECT_FLOAT_EQ(r.Get(7.0f), 6.0f);
  EXPECT_EQ(r.Clamp(1.0f), 2.0f);
  EXPECT_EQ(r.Clamp(9.0f), 6.0f);
  EXPECT_EQ(r.Clamp(4.5f), 4.5f);
  float v = 8.0f;
  r.ClampInPlace(v);
  EXPECT_EQ(v, 6.0f);
  EXPECT_FALSE(r.IsInRangeExclusive(2.0f));
  EXPECT_TRUE(r.IsInRangeInclusive(2.0f));
  EXPECT_TRUE(r.IsInRangeExclusive(5.9f));
  EXPECT_FALSE(r.IsInRangeInclusive(6.1f));
}

// With min above max, Clamp tests the lower bound first and stops there if it applies. 0, 3 and 4
// are below 5 and become 5; 7 and 5 are not, but they exceed 1 and become 1. Applying both bounds
// in turn would send 0 to 5 and then to 1.
TEST(RangeTest, ReversedBoundsAreNotReordered) {
  FloatRange r(5.0f, 1.0f);
  EXPECT_EQ(r.Clamp(0.0f), 5.0f);
  EXPECT_EQ(r.Clamp(4.0f), 5.0f);
  EXPECT_EQ(r.Clamp(3.0f), 5.0f);
  EXPECT_EQ(r.Clamp(7.0f), 1.0f);
  EXPECT_EQ(r.Clamp(5.0f), 1.0f);
  EXPECT_FLOAT_EQ(r.Get(0.25f), 4.0f);
  // No number is at least 5 and at most 1, so a reversed range contains nothing.
  EXPECT_FALSE(r.IsInRangeInclusive(3.0f));
}

TEST(RangeTest, IntRangeTruncatesAndNeverDrawsMax) {
  IntRange r(0, 10);
  EXPECT_EQ(r.Get(0.99f), 9);
  EXPECT_EQ(r.Get(1.0f), 10);
  EXPECT_EQ(IntRange(-10, 0).Get(0.05f), -9);  // -9.5 truncates toward zero
  // INT_MAX has no exact float and rounds up to one past the largest int, so interpolating in
  // float and casting would overflow.
  EXPECT_EQ(IntRange(0, INT_MAX).Get(1.0f), INT_MAX);
  EXPECT_EQ(r.Clamp(-3), 0);
  EXPECT_EQ(r.Clamp(11), 10);
  EXPECT_TRUE(r.IsInRangeExclusive(9));
  EXPECT_FALSE(r.IsInRangeExclusive(10));
  EXPECT_TRUE(r.IsInRangeInclusive(10));

  Random::Seed(7);
  std::set<int> drawn;
  // A draw without an argument excludes max, unlike Get(1.0f) above. The fixed seed makes the 2000
  // draws repeatable, and ten distinct values between 0 and 9 mean that each one came up.
  for (int i = 0; i < 2000; ++i) drawn.insert(r.Get());
  EXPECT_EQ(*drawn.begin(), 0);
  EXPECT_EQ(*drawn.rbegin(), 9);
  EXPECT_EQ(drawn.size(), 10u);
}

TEST(RangeTest, RandomDrawsStayInsideAndFollowTheGenerator) {
  Random::Seed(11);
  FloatRange f(-1.0f, 1.0f);
  for (int i = 0; i < 500; ++i) EXPECT_TRUE(f.IsInRangeInclusive(f.Get()));

  // Components are drawn in x, y, z order from the shared generator.
  Vector3Range v(Vec3(0, 10, 20), Vec3(1, 11, 21));
  Random::Seed(3);
  const Vec3 got = v.Get();
  // Seeding with the same number restarts the sequence, so three single draws must reproduce the
  // vector. The components have separate bands (0 to 1, 10 to 11, 20 to 21), so a swapped draw
  // order shows up as a mismatch.
  Random::Seed(3);
  const float x = Random::Range(0.0f, 1.0f);
  const float y = Random::Range(10.0f, 11.0f);
  const float z = Random::Range(20.0f, 21.0f);
  EXPECT_EQ(got, Vec3(x, y, z));
}

TEST(RangeTest, VectorRangesWorkPerComponent) {
  Vector2Range r2(Vec2(0, 10), Vec2(4, 20));
  EXPECT_EQ(r2.Get(0.5f), Vec2(2, 15));
  EXPECT_EQ(r2.Clamp(Vec2(-1, 25)), Vec2(0, 20));
  EXPECT_TRUE(r2.IsInRangeExclusive(Vec2(1, 11)));
  // y sits on its lower bound, and one component on a bound is enough to fail the exclusive test.
  EXPECT_FALSE(r2.IsInRangeExclusive(Vec2(1, 10)));
  EXPECT_TRUE(r2.IsInRangeInclusive(Vec2(1, 10)));

  Vector3Range r3(Vec3(0, 0, 0), Vec3(2, 4, 8));
  EXPECT_EQ(r3.Get(2.0f), Vec3(2, 4, 8));
  EXPECT_EQ(r3.Clamp(Vec3(3, -1, 5)), Vec3(2, 0, 5));
  EXPECT_FALSE(r3.IsInRangeInclusive(Vec3(1, 1, 9)));
  EXPECT_TRUE(r3.IsInRangeInclusive(Vec3(2, 4, 8)));
  EXPECT_FALSE(r3.IsInRangeExclusive(Vec3(2, 2, 2)));
}

TEST(RangeTest, JsonRoundTripAndErrors) {
  const nlohmann::json j = Vector3Range(Vec3(1, 2, 3), Vec3(4, 5, 6));
  // The keys come out in alphabetical order, max before min, because the JSON library's default
  // object sorts them. Whole floats keep their .0.
  EXPECT_EQ(j.dump(), R"({"max":[4.0,5.0,6.0],"min":[1.0,2.0,3.0]})");
  EXPECT_EQ(j.get<Vector3Range>().max, Vec3(4, 5, 6));
  EXPECT_EQ(nlohmann::json::parse(R"({"min":1,"max":3})").get<IntRange>().max, 3);
  // A missing bound is an error rather than a silent zero.
  EXPECT_THROW((void)nlohmann::json::parse(R"({"min":1})").get<FloatRange>(), nlohmann::json::exception);
}

}  // namespace
}  // namespace lt::ext

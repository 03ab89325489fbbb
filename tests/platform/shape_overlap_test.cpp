// The box-against-box overlap test: the lane version answers as the plain separating-axis test
// (BoxesOverlapPlain, one axis after another with early exits) for every pair, at the touching
// boundary, for degenerate and non-finite boxes.
#include "platform/physics/shape_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>

namespace lt::physics {
namespace {

std::string Describe(const WorldShape& s) {
  std::string out;
  auto add = [&](Vec3 v) {
    for (int k = 0; k < 3; ++k) out += std::to_string(v[k]) + (k < 2 ? " " : "; ");
  };
  add(s.center);
  for (const Vec3& axis : s.axis) add(axis);
  add(s.half);
  return out;
}

// Both orders of the pair; counts the touching and the apart ones.
struct Checker {
  int touching = 0, apart = 0;
  void operator()(const WorldShape& a, const WorldShape& b) {
    for (const auto& [x, y] : {std::pair(&a, &b), std::pair(&b, &a)}) {
      const bool want = BoxesOverlapPlain(*x, *y);
      ASSERT_EQ(ShapesOverlap(*x, *y), want) << Describe(*x) << "against " << Describe(*y);
      ++(want ? touching : apart);
    }
  }
};

WorldShape Box(Vec3 center, Quat rotation, Vec3 half) {
  WorldShape s;
  s.center = center;
  const glm::mat3 m = glm::mat3_cast(rotation);
  for (int k = 0; k < 3; ++k) s.axis[k] = m[k];
  s.half = half;
  return s;
}

Quat RandomRotation(std::mt19937& rng) {
  std::normal_distribution<float> n(0, 1);
  return glm::normalize(Quat(n(rng), n(rng), n(rng), n(rng)));
}

Vec3 RandomHalf(std::mt19937& rng) {
  std::uniform_real_distribution<float> size(0, 3);
  Vec3 h(size(rng), size(rng), size(rng));
  for (int k = 0; k < 3; ++k)
    if (rng() % 5 == 0) h[k] = 0;  // flat boxes, sticks and points
  return h;
}

// A point at random in [-reach, reach) on each axis.
Vec3 RandomPoint(std::mt19937& rng, float reach) {
  std::uniform_real_distribution<float> offset(-reach, reach);
  return Vec3(offset(rng), offset(rng), offset(rng));
}

// A box turned at random, of random size, centred at random in [-reach, reach) on each axis.
WorldShape RandomBox(std::mt19937& rng, float reach) {
  const Vec3 center = RandomPoint(rng, reach);
  const Quat rotation = RandomRotation(rng);
  return Box(center, rotation, RandomHalf(rng));
}

TEST(ShapeOverlapTest, RandomBoxesAnswerAsTheReference) {
  std::mt19937 rng(3);
  Checker check;
  for (int n = 0; n < 200000; ++n) {
    const WorldShape a = RandomBox(rng, 6);
    const WorldShape b = RandomBox(rng, 6);
    check(a, b);
  }
  // Both answers came up often: the pairs tested the gaps as well as the overlaps.
  EXPECT_GT(check.touching, 20000);
  EXPECT_GT(check.apart, 20000);
}

// Boxes whose axes are the same or nearly the same, where the edge tests' cross products vanish
// and the epsilon on the rotation terms decides.
TEST(ShapeOverlapTest, NearlyParallelBoxesAnswerAsTheReference) {
  std::mt19937 rng(5);
  const float tilts[] = {0.0f, 1e-7f, 1e-6f, 1e-5f, 1e-3f};
  Checker check;
  for (int n = 0; n < 50000; ++n) {
    const Quat q = RandomRotation(rng);
    const Vec3 axis = glm::normalize(RandomPoint(rng, 4) + Vec3(1e-3f));
    const Quat tilted = glm::angleAxis(tilts[n % 5], axis) * q;
    const WorldShape a = Box(RandomPoint(rng, 4), q, RandomHalf(rng));
    const WorldShape b = Box(RandomPoint(rng, 4), tilted, RandomHalf(rng));
    check(a, b);
  }
  EXPECT_GT(check.touching, 5000);
  EXPECT_GT(check.apart, 5000);
}

// Face to face, edge to edge and corner to corner contact, exactly and a little either side:
// axis-aligned boxes (and ones turned by quarter turns, whose axes are exact) whose gap is 0.
TEST(ShapeOverlapTest, BoxesTouchingExactlyAnswerAsTheReference) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> quarter(0, 3);
  const Quat turns[] = {Quat(1, 0, 0, 0), glm::angleAxis(glm::half_pi<float>(), Vec3(0, 1, 0)),
                        glm::angleAxis(glm::pi<float>(), Vec3(1, 0, 0)),
                        glm::angleAxis(glm::half_pi<float>(), Vec3(0, 0, 1))};
  Checker check;
  for (int n = 0; n < 20000; ++n) {
    // Halves on a grid of eighths (exact sums) or random floats.
    auto half = [&]() {
      return n % 2 ? Vec3(float(rng() % 32) / 8, float(rng() % 32) / 8, float(rng() % 32) / 8)
                   : RandomHalf(rng);
    };
    const WorldShape a = Box(Vec3(0.5f, -1.25f, 2.0f), turns[quarter(rng)], half());
    WorldShape b = Box(Vec3(0), turns[quarter(rng)], half());
    // Along each world axis b sits just touching a on one side, overlapping, or centred.
    const Vec3 ea = BoundsExtent(a), eb = BoundsExtent(b);
    Vec3 c;
    for (int k = 0; k < 3; ++k) {
      const int side = int(rng() % 4);
      c[k] = side == 0   ? a.center[k] + (ea[k] + eb[k])
             : side == 1 ? a.center[k] - (ea[k] + eb[k])
                         : a.center[k];
    }
    // Exactly there, a float step either way, and a small gap or overlap (the epsilon on the
    // rotation terms lets a step's gap still count as touching).
    const int k = int(rng() % 3);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (const float at :
         {c[k], std::nextafter(c[k], -kInf), std::nextafter(c[k], kInf), c[k] - 1e-3f, c[k] + 1e-3f}) {
      b.center = c;
      b.center[k] = at;
      check(a, b);
    }
  }
  EXPECT_GT(check.touching, 10000);
  EXPECT_GT(check.apart, 10000);
}

// Turned boxes pushed apart along a random direction to the last float distance where they still
// touch, then one and two steps further: the boundary of every kind of axis, found by bisection.
TEST(ShapeOverlapTest, TurnedBoxesAtTheTouchingBoundaryAnswerAsTheReference) {
  std::mt19937 rng(9);
  Checker check;
  for (int n = 0; n < 5000; ++n) {
    const Quat qa = RandomRotation(rng);
    const Quat qb = n % 3 == 0 ? qa : RandomRotation(rng);
    const WorldShape a = Box(RandomPoint(rng, 1), qa, RandomHalf(rng) + Vec3(0.01f));
    WorldShape b = Box(a.center, qb, RandomHalf(rng));
    const Vec3 dir = glm::normalize(RandomPoint(rng, 1) + Vec3(1e-4f));
    auto at = [&](float s) {
      b.center = a.center + dir * s;
      return BoxesOverlapPlain(a, b);
    };
    // Touching at 0, apart at 20: bisect on the floats' bit patterns down to adjacent ones.
    uint32_t lo = 0, hi;
    const float far = 20;
    std::memcpy(&hi, &far, 4);
    ASSERT_TRUE(at(0));
    ASSERT_FALSE(at(far));
    while (hi - lo > 1) {
      const uint32_t mid = lo + (hi - lo) / 2;
      float s;
      std::memcpy(&s, &mid, 4);
      (at(s) ? lo : hi) = mid;
    }
    for (uint32_t bits = lo - 1; bits <= lo + 2; ++bits) {
      float s;
      std::memcpy(&s, &bits, 4);
      at(s);
      check(a, b);
    }
  }
  EXPECT_GT(check.touching, 5000);
  EXPECT_GT(check.apart, 5000);
}

// NaN, infinities, zero, huge and tiny values put in random fields of random pairs.
TEST(ShapeOverlapTest, NonFiniteAndExtremeValuesAnswerAsTheReference) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            kInf,
                            -kInf,
                            0.0f,
                            -0.0f,
                            1e30f,
                            -1e30f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            1e-20f};
  std::mt19937 rng(13);
  Checker check;
  for (int n = 0; n < 100000; ++n) {
    WorldShape s[2] = {RandomBox(rng, 3), RandomBox(rng, 3)};
    // One to three of the 30 floats (centre, axes, half sizes of either) replaced.
    for (int k = 0, count = 1 + int(rng() % 3); k < count; ++k) {
      WorldShape& target = s[rng() % 2];
      Vec3* const fields[] = {&target.center, &target.axis[0], &target.axis[1], &target.axis[2],
                              &target.half};
      (*fields[rng() % 5])[int(rng() % 3)] = specials[rng() % std::size(specials)];
    }
    check(s[0], s[1]);
  }
  EXPECT_GT(check.touching, 10000);
  EXPECT_GT(check.apart, 10000);
}

}  // namespace
}  // namespace lt::physics

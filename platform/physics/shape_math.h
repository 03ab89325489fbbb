// Exact overlap and sweep tests between world boxes and spheres (internal to the physics world).
#pragma once

#include "platform/math_types.h"

#include <cmath>
#include <cstdint>
#include <span>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lt::physics {

struct Aabb {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
};

inline bool AabbOverlap(const Aabb& a, const Aabb& b) {
  // Bitwise on purpose: one branch instead of six poorly predicted ones.
  return (a.min.x <= b.max.x) & (a.max.x >= b.min.x) & (a.min.y <= b.max.y) & (a.max.y >= b.min.y) &
         (a.min.z <= b.max.z) & (a.max.z >= b.min.z);
}

// Squared distance from a point to a box (0 inside).
inline float AabbDistanceSq(const Aabb& a, Vec3 p) {
  const Vec3 q = glm::clamp(p, a.min, a.max);
  const Vec3 d = p - q;
  return glm::dot(d, d);
}

// A collider's shape in world space; one cache line.
struct alignas(64) WorldShape {
  Vec3 center{0, 0, 0};
  Vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // boxes: unit local axes in world space
  Vec3 half{0, 0, 0};                                // boxes: half extents along those axes
  float radius = -1;                                 // spheres: the radius; boxes: -1
  [[nodiscard]] bool isBox() const { return radius < 0; }
};
static_assert(sizeof(WorldShape) == 64);

#if defined(__SSE2__)
// A point in the first three lanes and zero in the fourth, read without touching the bytes after
// it (the next point's, or the end of an array).
inline __m128 LanesOf(const Vec3& p) {
  return _mm_movelh_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p.x))),
                       _mm_load_ss(&p.z));
}
// Every lane without its sign bit: std::fabs lane by lane.
inline __m128 MagnitudeOf(__m128 v) {
  return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
}
#endif

// The lowest and highest of the points on the map, as glm::min and glm::max take them point by
// point (a point whose coordinates do not sum to a finite number is off it, like a query sphere
// there): false when none is. Inline: a standing car's look-ahead asks for it every other step.
// Four lanes at a time when every coordinate is below 1e37 and none is NaN: then three of them
// cannot add up to more than the largest float, every point is on the map, and the box is the
// lowest and highest of all of them. Otherwise point by point.
inline bool BoxOfPointsOnTheMap(std::span<const Vec3> points, Vec3& lo, Vec3& hi) {
  if (points.empty()) return false;
#if defined(__SSE2__)
  {
    const __m128 limit = _mm_set1_ps(1e37f);
    __m128 lo4 = LanesOf(points[0]), hi4 = lo4;
    __m128 large = _mm_cmpnlt_ps(MagnitudeOf(lo4), limit);
    for (size_t i = 1; i < points.size(); ++i) {
      // glm::min(lo, p) is (p < lo) ? p : lo, as minps(p, lo); glm::max(hi, p) likewise.
      const __m128 v = LanesOf(points[i]);
      large = _mm_or_ps(large, _mm_cmpnlt_ps(MagnitudeOf(v), limit));
      lo4 = _mm_min_ps(v, lo4);
      hi4 = _mm_max_ps(v, hi4);
    }
    if (_mm_movemask_ps(large) == 0) {
      alignas(16) float l[4], h[4];
      _mm_store_ps(l, lo4);
      _mm_store_ps(h, hi4);
      lo = Vec3(l[0], l[1], l[2]);
      hi = Vec3(h[0], h[1], h[2]);
      return true;
    }
  }
#endif
  bool any = false;
  for (const Vec3& p : points) {
    if (!std::isfinite(p.x + p.y + p.z)) continue;
    lo = any ? glm::min(lo, p) : p;
    hi = any ? glm::max(hi, p) : p;
    any = true;
  }
  return any;
}

// World bounds of a shape.
Aabb BoundsOf(const WorldShape& s);
// Half the size of those bounds (they are the centre plus and minus it).
Vec3 BoundsExtent(const WorldShape& s);

// The closest point of the shape to p (p itself when inside).
Vec3 ClosestPoint(const WorldShape& s, Vec3 p);

// Whether a sphere touches the shape (touching counts). Inline: the hot test of every query.
inline bool SphereOverlaps(Vec3 center, float radius, const WorldShape& s) {
  const Vec3 d = center - s.center;
  if (!s.isBox()) {
    const float r = radius + s.radius;
    return glm::dot(d, d) <= r * r;
  }
  const Vec3 local(glm::dot(d, s.axis[0]), glm::dot(d, s.axis[1]), glm::dot(d, s.axis[2]));
#if defined(__SSE2__)
  // glm::max(glm::abs(local) - s.half, 0) without the branches glm's scalar forms compile to
  // (whether a probe is beside a box varies from test to test). fabs differs from glm::abs only in
  // the sign of a zero or a NaN, which the subtraction and the compare below do not see; max_ss
  // with zero first is (x < 0) ? 0 : x, NaN kept, as glm::max.
  const __m128 lane = _mm_setr_ps(local.x, local.y, local.z, 0.0f);
  const __m128 beyond = _mm_sub_ps(MagnitudeOf(lane), _mm_setr_ps(s.half.x, s.half.y, s.half.z, 0.0f));
  alignas(16) float o[4];
  _mm_store_ps(o, _mm_max_ps(_mm_setzero_ps(), beyond));
  const Vec3 out(o[0], o[1], o[2]);
#else
  const Vec3 out = glm::max(glm::abs(local) - s.half, Vec3(0));
#endif
  return glm::dot(out, out) <= radius * radius;
}

// Whether two shapes touch (separating axes for two boxes).
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);
// ShapesOverlap's test of two boxes in plain code, one axis after another with early exits: what
// targets without SSE2 run, and the answer the lane version gives for every pair.
bool BoxesOverlapPlain(const WorldShape& a, const WorldShape& b);

struct SweepResult {
  float distance = 0;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
};

// Sweeps a sphere of `radius` from `origin` along the unit `dir` for up to maxDistance; true with
// the first contact. Already touching at the start gives distance 0 and normal -dir.
bool SweepSphere(Vec3 origin, Vec3 dir, float maxDistance, float radius, const WorldShape& s,
                 SweepResult& out);

}  // namespace lt::physics

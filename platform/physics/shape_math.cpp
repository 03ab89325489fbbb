// Sphere, box and swept-sphere tests used by the grid queries and the trigger pass.
#include "platform/physics/shape_math.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lt::physics {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Smallest t in [0, maxT] where the ray o + d t (d unit) meets the sphere; the start inside gives 0.
bool RaySphere(Vec3 o, Vec3 d, Vec3 c, float r, float maxT, float& t) {
  const Vec3 m = o - c;
  const float b = glm::dot(m, d);
  const float k = glm::dot(m, m) - r * r;
  if (k <= 0) {
    t = 0;
    return true;
  }
  if (b > 0) return false;
  const float disc = b * b - k;
  if (disc < 0) return false;
  const float hit = -b - std::sqrt(disc);
  if (hit > maxT) return false;
  t = hit < 0 ? 0 : hit;
  return true;
}

// Ray against the capsule around a box edge running along local axis k at fixed coordinates on
// the other two axes (box-local space).
bool RayEdgeCapsule(Vec3 o, Vec3 d, int k, Vec3 edgePoint, float hk, float r, float maxT, float& t) {
  const int i = (k + 1) % 3;
  const int j = (k + 2) % 3;
  float best = kInf;
  const float ox = o[i] - edgePoint[i], oy = o[j] - edgePoint[j];
  const float dx = d[i], dy = d[j];
  const float a = dx * dx + dy * dy;
  if (a > 1e-12f) {
    const float b = ox * dx + oy * dy;
    const float c = ox * ox + oy * oy - r * r;
    const float disc = b * b - a * c;
    if (disc >= 0) {
      const float t0 = (-b - std::sqrt(disc)) / a;
      if (t0 >= 0 && t0 <= maxT && std::fabs(o[k] + d[k] * t0) <= hk) best = t0;
    }
  }
  for (float end : {-hk, hk}) {
    Vec3 cap = edgePoint;
    cap[k] = end;
    float ts = 0;
    if (RaySphere(o, d, cap, r, maxT, ts) && ts < best) best = ts;
  }
  if (best == kInf) return false;
  t = best;
  return true;
}

// Moving sphere against the box [-h, h] in box-local space; the sphere does not touch it at t = 0.
bool SweepSphereLocalBox(Vec3 o, Vec3 d, float maxT, float r, Vec3 h, float& t) {
  // Slabs of the box grown by r give the entry into the rounded box's bounding box.
  float tEnter = 0, tExit = maxT;
  for (int a = 0; a < 3; ++a) {
    const float e = h[a] + r;
    if (std::fabs(d[a]) < 1e-12f) {
      if (std::fabs(o[a]) > e) return false;
      continue;
    }
    float t0 = (-e - o[a]) / d[a];
    float t1 = (e - o[a]) / d[a];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > tEnter) tEnter = t0;
    if (t1 < tExit) tExit = t1;
    if (tEnter > tExit) return false;
  }
  const Vec3 p = o + d * tEnter;
  int outside = 0;  // bit per axis where p lies beyond the box itself
  for (int a = 0; a < 3; ++a)
    if (std::fabs(p[a]) > h[a]) outside |= 1 << a;
  const int count = (outside & 1) + ((outside >> 1) & 1) + ((outside >> 2) & 1);
  if (count <= 1) {  // a face region: the grown slab is the rounded surface there
    t = tEnter;
    return true;
  }
  // Edge or corner region: the rounded box there is made of capsules around the edges.
  Vec3 corner;
  for (int a = 0; a < 3; ++a) corner[a] = p[a] < 0 ? -h[a] : h[a];
  float best = kInf;
  for (int k = 0; k < 3; ++k) {
    // The edge along k touches the region when both other axes are outside.
    const int others = 7 & ~(1 << k);
    if ((outside & others) != others) continue;
    float tk = 0;
    if (RayEdgeCapsule(o, d, k, corner, h[k], r, maxT, tk) && tk < best) best = tk;
  }
  if (best == kInf) return false;
  t = best;
  return true;
}

Vec3 ToLocal(const WorldShape& s, Vec3 v) {
  return {glm::dot(v, s.axis[0]), glm::dot(v, s.axis[1]), glm::dot(v, s.axis[2])};
}
Vec3 ToWorld(const WorldShape& s, Vec3 v) {
  return s.axis[0] * v.x + s.axis[1] * v.y + s.axis[2] * v.z;
}

#if defined(__SSE2__)
// A record's Vec3 and the float after it (the next field, which callers leave out).
__m128 Load4(const Vec3& v) {
  return _mm_loadu_ps(&v.x);
}
template <int k>
__m128 Splat(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(k, k, k, k));
}
// The columns of the 3 x 3 matrix with rows r0, r1 and r2 (their first three lanes).
void Transpose3(__m128 r0, __m128 r1, __m128 r2, __m128& c0, __m128& c1, __m128& c2) {
  const __m128 lo01 = _mm_unpacklo_ps(r0, r1);  // r0.x r1.x r0.y r1.y
  const __m128 hi01 = _mm_unpackhi_ps(r0, r1);  // r0.z r1.z
  const __m128 lo2 = _mm_unpacklo_ps(r2, r2);   // r2.x r2.x r2.y r2.y
  const __m128 hi2 = _mm_unpackhi_ps(r2, r2);   // r2.z r2.z
  c0 = _mm_movelh_ps(lo01, lo2);
  c1 = _mm_movehl_ps(lo2, lo01);
  c2 = _mm_movelh_ps(hi01, hi2);
}
#endif

}  // namespace

Vec3 BoundsExtent(const WorldShape& s) {
  if (!s.isBox()) return Vec3(s.radius);
  return glm::abs(s.axis[0]) * s.half.x + glm::abs(s.axis[1]) * s.half.y + glm::abs(s.axis[2]) * s.half.z;
}

Aabb BoundsOf(const WorldShape& s) {
  const Vec3 e = BoundsExtent(s);
  return {s.center - e, s.center + e};
}

Vec3 ClosestPoint(const WorldShape& s, Vec3 p) {
  if (!s.isBox()) {
    const Vec3 d = p - s.center;
    const float len2 = glm::dot(d, d);
    if (len2 <= s.radius * s.radius) return p;
    return s.center + d * (s.radius / std::sqrt(len2));
  }
  const Vec3 local = glm::clamp(ToLocal(s, p - s.center), -s.half, s.half);
  return s.center + ToWorld(s, local);
}

// Added to the rotation terms of the box test, so nearly parallel axes do not separate by rounding.
constexpr float kEps = 1e-6f;

bool BoxesOverlapPlain(const WorldShape& a, const WorldShape& b) {
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.axis[i], b.axis[j]);
      absR[i][j] = std::fabs(r[i][j]) + kEps;
    }
  const Vec3 tw = b.center - a.center;
  const float t[3] = {glm::dot(tw, a.axis[0]), glm::dot(tw, a.axis[1]), glm::dot(tw, a.axis[2])};
  const Vec3& ea = a.half;
  const Vec3& eb = b.half;
  for (int i = 0; i < 3; ++i) {
    const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
  if (!a.isBox()) return SphereOverlaps(a.center, a.radius, b);
  if (!b.isBox()) return SphereOverlaps(b.center, b.radius, a);
    // Separating axes: 3 + 3 face normals and 9 edge cross products. The boxes touch when none of
    // the 15 tests finds a gap (a NaN finds none). r[i][j] = dot(a.axis[i], b.axis[j]) and
    // t = (b.center - a.center) in a's axes, both summed as glm::dot does, (x + y) + z.
#if defined(__SSE2__)
  // Every test in lanes, without early exits (boxes reaching this mostly touch): row i of r in
  // lane j, the face tests of a in lane i, those of b and the edge tests of a's axis i in lane j.
  // Each lane's sums and products are the scalar test's, in its order; the fourth lanes hold
  // whatever follows in the record and are left out at the end.
  static_assert(offsetof(WorldShape, axis) == offsetof(WorldShape, center) + 12);
  static_assert(offsetof(WorldShape, half) == offsetof(WorldShape, axis) + 36);
  static_assert(offsetof(WorldShape, radius) == offsetof(WorldShape, half) + 12);
  const __m128 eps = _mm_set1_ps(kEps);
  auto mul = [](__m128 x, __m128 y) { return _mm_mul_ps(x, y); };
  auto add = [](__m128 x, __m128 y) { return _mm_add_ps(x, y); };
  const __m128 a0 = Load4(a.axis[0]), a1 = Load4(a.axis[1]), a2 = Load4(a.axis[2]);
  __m128 bx, by, bz;  // lane j: b.axis[j].x, .y, .z
  Transpose3(Load4(b.axis[0]), Load4(b.axis[1]), Load4(b.axis[2]), bx, by, bz);
  auto rowOf = [&](__m128 ai) {
    return add(add(mul(Splat<0>(ai), bx), mul(Splat<1>(ai), by)), mul(Splat<2>(ai), bz));
  };
  const __m128 r0 = rowOf(a0), r1 = rowOf(a1), r2 = rowOf(a2);
  const __m128 abs0 = add(MagnitudeOf(r0), eps), abs1 = add(MagnitudeOf(r1), eps),
               abs2 = add(MagnitudeOf(r2), eps);
  const __m128 tw = _mm_sub_ps(Load4(b.center), Load4(a.center));
  __m128 tx, ty, tz;  // lane i: tw.x * a.axis[i].x, then y and z
  Transpose3(mul(tw, a0), mul(tw, a1), mul(tw, a2), tx, ty, tz);
  const __m128 t = add(add(tx, ty), tz);
  const __m128 t0 = Splat<0>(t), t1 = Splat<1>(t), t2 = Splat<2>(t);
  const __m128 ea = Load4(a.half), eb = Load4(b.half);
  const __m128 ea0 = Splat<0>(ea), ea1 = Splat<1>(ea), ea2 = Splat<2>(ea);
  // a's faces: |t[i]| > ea[i] + (eb[0] absR[i][0] + eb[1] absR[i][1]) + eb[2] absR[i][2].
  __m128 p0, p1, p2;  // lane i: eb[0] * absR[i][0], then [1] and [2]
  Transpose3(mul(eb, abs0), mul(eb, abs1), mul(eb, abs2), p0, p1, p2);
  __m128 gap = _mm_cmpgt_ps(MagnitudeOf(t), add(ea, add(add(p0, p1), p2)));
  // b's faces: |(t[0] r[0][j] + t[1] r[1][j]) + t[2] r[2][j]| > (ea[0] absR[0][j] + ...) + eb[j].
  const __m128 dB = add(add(mul(t0, r0), mul(t1, r1)), mul(t2, r2));
  const __m128 raB = add(add(mul(ea0, abs0), mul(ea1, abs1)), mul(ea2, abs2));
  gap = _mm_or_ps(gap, _mm_cmpgt_ps(MagnitudeOf(dB), add(raB, eb)));
  // Edges of a's axis i with b's axis j (i1, i2 and j1, j2 the next two of each, cyclically):
  // |t[i2] r[i1][j] - t[i1] r[i2][j]| > (ea[i1] absR[i2][j] + ea[i2] absR[i1][j])
  //                                     + (eb[j1] absR[i][j2] + eb[j2] absR[i][j1]).
  const __m128 eb1 = _mm_shuffle_ps(eb, eb, _MM_SHUFFLE(3, 0, 2, 1));  // lane j: eb[j1]
  const __m128 eb2 = _mm_shuffle_ps(eb, eb, _MM_SHUFFLE(3, 1, 0, 2));  // lane j: eb[j2]
  auto edges = [&](__m128 tI2, __m128 rI1, __m128 tI1, __m128 rI2, __m128 eaI1, __m128 absI2, __m128 eaI2,
                   __m128 absI1, __m128 absI) {
    const __m128 d = _mm_sub_ps(mul(tI2, rI1), mul(tI1, rI2));
    const __m128 ra = add(mul(eaI1, absI2), mul(eaI2, absI1));
    const __m128 absJ2 = _mm_shuffle_ps(absI, absI, _MM_SHUFFLE(3, 1, 0, 2));  // lane j: absR[i][j2]
    const __m128 absJ1 = _mm_shuffle_ps(absI, absI, _MM_SHUFFLE(3, 0, 2, 1));  // lane j: absR[i][j1]
    const __m128 rb = add(mul(eb1, absJ2), mul(eb2, absJ1));
    return _mm_cmpgt_ps(MagnitudeOf(d), add(ra, rb));
  };
  gap = _mm_or_ps(gap, edges(t2, r1, t1, r2, ea1, abs2, ea2, abs1, abs0));  // i = 0
  gap = _mm_or_ps(gap, edges(t0, r2, t2, r0, ea2, abs0, ea0, abs2, abs1));  // i = 1
  gap = _mm_or_ps(gap, edges(t1, r0, t0, r1, ea0, abs1, ea1, abs0, abs2));  // i = 2
  return (_mm_movemask_ps(gap) & 7) == 0;
#else
  return BoxesOverlapPlain(a, b);
#endif
}

bool SweepSphere(Vec3 origin, Vec3 dir, float maxDistance, float radius, const WorldShape& s,
                 SweepResult& out) {
  if (SphereOverlaps(origin, radius, s)) {
    out.distance = 0;
    out.point = ClosestPoint(s, origin);
    out.normal = -dir;
    return true;
  }
  float t = 0;
  if (!s.isBox()) {
    if (!RaySphere(origin, dir, s.center, radius + s.radius, maxDistance, t)) return false;
  } else {
    const Vec3 o = ToLocal(s, origin - s.center);
    const Vec3 d = ToLocal(s, dir);
    if (!SweepSphereLocalBox(o, d, maxDistance, radius, s.half, t)) return false;
  }
  const Vec3 at = origin + dir * t;
  out.distance = t;
  out.point = ClosestPoint(s, at);
  const Vec3 n = at - out.point;
  const float len = glm::length(n);
  out.normal = len > 1e-6f ? n / len : -dir;
  return true;
}

}  // namespace lt::physics

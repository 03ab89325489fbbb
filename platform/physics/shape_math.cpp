// Sphere, box and swept-sphere tests used by the grid queries and the trigger pass.
#include "platform/physics/shape_math.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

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

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
  if (!a.isBox()) return SphereOverlaps(a.center, a.radius, b);
  if (!b.isBox()) return SphereOverlaps(b.center, b.radius, a);
  // Separating axes: 3 + 3 face normals and 9 edge cross products.
  float r[3][3], absR[3][3];
  constexpr float kEps = 1e-6f;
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

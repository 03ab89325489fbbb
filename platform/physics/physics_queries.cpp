// Sphere overlap, check and cast queries over the grid, and the debug listing of colliders.
#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lt {

using physics::Aabb;

int PhysicsWorld::Impl::CollectSphere(Vec3 center, float radius, uint32_t layerMask, QueryTriggers q,
                                      bool firstOnly) {
  hitCount = 0;
  if (!(radius >= 0) || !std::isfinite(center.x + center.y + center.z)) return 0;
  Flush();
  const Aabb box{center - Vec3(radius), center + Vec3(radius)};
  ForEachCandidate(box, NextStamp(), layerMask, q == QueryTriggers::Ignore, [&](uint32_t slot) {
    if (!physics::SphereOverlaps(center, radius, shapes[slot])) return true;
    if (hitCount == static_cast<int>(hits.size())) hits.resize(hits.size() * 2);
    // Few hits: insertion into registration order as they come.
    const std::pair<uint64_t, Collider*> hit(ids[slot].order, ids[slot].collider);
    int j = hitCount++;
    for (; j > 0 && hits[static_cast<size_t>(j - 1)].first > hit.first; --j)
      hits[static_cast<size_t>(j)] = hits[static_cast<size_t>(j - 1)];
    hits[static_cast<size_t>(j)] = hit;
    return !firstOnly;
  });
  return hitCount;
}

Collider* PhysicsWorld::Impl::FirstAlong(std::span<const Vec3> centers, float radius, int maxHits,
                                         bool (*accept)(void*, Collider&, const void*), void* context,
                                         uint32_t layerMask, QueryTriggers q, const void* refusedTag,
                                         SearchedCells* searched) {
  if (searched) searched->chunk = -1;
  if (!(radius >= 0) || maxHits <= 0) return nullptr;
  if (centers.empty()) return nullptr;
  // Every sphere's box, and one box around every sphere that CollectSphere would answer (a sphere
  // off the map answers nothing, and its box, NaN, reaches nothing). Rounding is monotonic, so the
  // lowest and highest centres shifted by the radius are the extremes of the spheres' own boxes.
  // The usual row has every centre on the map and takes one branch-free pass.
  if (rowReach.size() < centers.size()) rowReach.resize(centers.size());
  Reach* reach = rowReach.data();
  bool allFinite = true;
  Vec3 lo = centers[0], hi = lo;
#if defined(__SSE2__)
  {
    const __m128 r4 = _mm_set1_ps(radius);
    const __m128 largest = _mm_set_ss(std::numeric_limits<float>::max());
    __m128 lo4 = _mm_setr_ps(lo.x, lo.y, lo.z, 0.0f), hi4 = lo4, offMap = _mm_setzero_ps();
    for (size_t i = 0; i < centers.size(); ++i) {
      const __m128 v = physics::LanesOf(centers[i]);
      // (x + y) + z in the first lane, as std::isfinite(c.x + c.y + c.z) adds them.
      const __m128 sum = _mm_add_ss(_mm_add_ss(v, _mm_shuffle_ps(v, v, 1)), _mm_movehl_ps(v, v));
      const __m128 bad1 = _mm_cmpnle_ss(physics::MagnitudeOf(sum), largest);
      const __m128 bad = _mm_shuffle_ps(bad1, bad1, 0);
      _mm_store_ps(reach[i].lo, _mm_or_ps(_mm_sub_ps(v, r4), bad));
      _mm_store_ps(reach[i].hi, _mm_or_ps(_mm_add_ps(v, r4), bad));
      offMap = _mm_or_ps(offMap, bad);
      // glm::min(lo, c) is (c < lo) ? c : lo, as minps(c, lo); glm::max(hi, c) likewise.
      lo4 = _mm_min_ps(v, lo4);
      hi4 = _mm_max_ps(v, hi4);
    }
    allFinite = _mm_movemask_ps(offMap) == 0;
    alignas(16) float l[4], h[4];
    _mm_store_ps(l, lo4);
    _mm_store_ps(h, hi4);
    lo = Vec3(l[0], l[1], l[2]);
    hi = Vec3(h[0], h[1], h[2]);
  }
#else
  for (size_t i = 0; i < centers.size(); ++i) {
    const Vec3& c = centers[i];
    const bool finite = std::isfinite(c.x + c.y + c.z);
    allFinite &= finite;
    const Vec3 a = finite ? c - Vec3(radius) : Vec3(std::numeric_limits<float>::quiet_NaN());
    const Vec3 b = finite ? c + Vec3(radius) : Vec3(std::numeric_limits<float>::quiet_NaN());
    reach[i] = Reach{{a.x, a.y, a.z, 0.0f}, {b.x, b.y, b.z, 0.0f}};
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
#endif
  if (!allFinite && !physics::BoxOfPointsOnTheMap(centers, lo, hi)) return nullptr;
  const physics::Aabb box{lo - Vec3(radius), hi + Vec3(radius)};
  Flush();
  // Every collider a single sphere's walk could keep overlaps the row's box, so it is among these.
  // The usual row (a few cells, no oversized collider) is gathered and filtered in place.
  const uint32_t s = NextStamp();
  const bool skipTriggers = q == QueryTriggers::Ignore;
  std::span<uint32_t> slots;
  {
    const physics::CellRange r = grid.ClipToOccupied(grid.RangeOf(box));
    int n = -1;
    if (oversized.empty()) {
      n = 0;
      if (!r.empty()) {
        int32_t chunk = -1;
        n = GatherCandidates(r, rowGather.get(), s, ReachOf(box), layerMask, skipTriggers, &chunk);
        if (searched) *searched = {chunk, r.x0, r.z0, r.x1, r.z1};
      }
    }
    if (n >= 0) {
      slots = {rowGather.get(), static_cast<size_t>(n)};
    } else {
      rowSlots.clear();
      ForEachCandidate(box, s, layerMask, skipTriggers, [&](uint32_t slot) {
        rowSlots.push_back(slot);
        return true;
      });
      slots = rowSlots;
    }
  }
  auto touches = [&](uint32_t slot, size_t i) {
    return Reaches(hot[slot], reach[i]) && physics::SphereOverlaps(centers[i], radius, shapes[slot]);
  };
  if (slots.size() <= static_cast<size_t>(maxHits)) {
    // No sphere can hold more hits than the caller has room for, so the answer is the accepted
    // collider with the earliest sphere it touches, the first registered among equals. That needs
    // no sort: a collider is tested only against the spheres that could beat the best so far
    // (those before it, and its own when the collider was registered earlier), and `accept` is
    // asked only about a collider that would become the answer.
    size_t best = centers.size();
    uint64_t bestOrder = std::numeric_limits<uint64_t>::max();
    Collider* found = nullptr;
    // A collider accept refuses changes nothing here, so the asker's own need no tests.
    for (const uint32_t slot : slots) {
      const Id& id = ids[slot];
      if (refusedTag && id.tag == refusedTag) continue;
      const size_t limit = std::min(best + (id.order < bestOrder ? 1 : 0), centers.size());
      for (size_t i = 0; i < limit; ++i) {
        if (!touches(slot, i)) continue;
        if (accept(context, *id.collider, id.tag)) {
          best = i;
          bestOrder = id.order;
          found = id.collider;
        }
        break;  // later spheres cannot make this collider earlier
      }
    }
    return found;
  }
  for (size_t i = 1; i < slots.size(); ++i)
    for (size_t j = i; j > 0 && ids[slots[j - 1]].order > ids[slots[j]].order; --j)
      std::swap(slots[j - 1], slots[j]);
  for (size_t i = 0; i < centers.size(); ++i) {
    int touching = 0;
    for (const uint32_t slot : slots) {
      if (!touches(slot, i)) continue;
      if (touching++ == maxHits) break;  // the rest would not have fitted in the caller's buffer
      if (accept(context, *ids[slot].collider, ids[slot].tag)) return ids[slot].collider;
    }
  }
  return nullptr;
}

bool PhysicsWorld::Impl::Cast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                              uint32_t layerMask, QueryTriggers q) {
  const float len = glm::length(direction);
  if (!(len > 1e-12f) || !std::isfinite(len)) {
    LT_LOG_ERROR("Sphere cast needs a finite, non-zero direction");
    return false;
  }
  if (!(maxDistance >= 0) || !(radius >= 0) || !std::isfinite(origin.x + origin.y + origin.z)) return false;
  Flush();
  if (!anyBounds) return false;
  const Vec3 dir = direction / len;
  // Clip the ray to the space colliders ever occupied, so an endless cast ends.
  float tA = 0, tB = maxDistance;
  for (int a = 0; a < 3; ++a) {
    const float lo = worldBounds.min[a] - radius, hi = worldBounds.max[a] + radius;
    if (std::fabs(dir[a]) < 1e-12f) {
      if (origin[a] < lo || origin[a] > hi) return false;
      continue;
    }
    float t0 = (lo - origin[a]) / dir[a], t1 = (hi - origin[a]) / dir[a];
    if (t0 > t1) std::swap(t0, t1);
    tA = std::max(tA, t0);
    tB = std::min(tB, t1);
    if (tA > tB) return false;
  }
  // Walk the ray in pieces of two cells: a collider met before the end of a piece was found in it
  // or an earlier one, so the walk stops at the first piece that holds the best hit.
  const float piece = 2.0f * grid.cellSize();
  const uint32_t s = NextStamp();
  float best = std::numeric_limits<float>::infinity();
  uint64_t bestOrder = 0;
  physics::SweepResult bestResult;
  Collider* bestCollider = nullptr;
  for (float t0 = tA;;) {
    const float t1 = std::min(t0 + piece, tB);
    const Vec3 p0 = origin + dir * t0, p1 = origin + dir * t1;
    const Aabb box{glm::min(p0, p1) - Vec3(radius), glm::max(p0, p1) + Vec3(radius)};
    ForEachCandidate(box, s, layerMask, q == QueryTriggers::Ignore, [&](uint32_t slot) {
      physics::SweepResult res;
      if (!physics::SweepSphere(origin, dir, maxDistance, radius, shapes[slot], res)) return true;
      const Id& id = ids[slot];
      if (res.distance > best || (res.distance == best && id.order > bestOrder)) return true;
      best = res.distance;
      bestOrder = id.order;
      bestResult = res;
      bestCollider = id.collider;
      return true;
    });
    if (best <= t1 || t1 >= tB) break;
    t0 = t1;
  }
  if (!bestCollider) return false;
  hit.collider = bestCollider;
  hit.distance = bestResult.distance;
  hit.point = bestResult.point;
  hit.normal = bestResult.normal;
  return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                   QueryTriggers triggers) {
  const int n = impl_->CollectSphere(center, radius, layerMask, triggers, false);
  std::vector<Collider*> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = impl_->hits[static_cast<size_t>(i)].second;
  return out;
}

int PhysicsWorld::OverlapSphereNonAlloc(Vec3 center, float radius, std::span<Collider*> out,
                                        uint32_t layerMask, QueryTriggers triggers) {
  const int n = std::min(impl_->CollectSphere(center, radius, layerMask, triggers, false),
                         static_cast<int>(out.size()));
  for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = impl_->hits[static_cast<size_t>(i)].second;
  return n;
}

Collider* PhysicsWorld::FirstOverlapAlong(std::span<const Vec3> centers, float radius, int maxHits,
                                          bool (*accept)(void*, Collider&, const void*), void* context,
                                          uint32_t layerMask, QueryTriggers triggers, const void* refusedTag,
                                          SearchedCells* searched) {
  return impl_->FirstAlong(centers, radius, maxHits, accept, context, layerMask, triggers, refusedTag,
                           searched);
}

bool PhysicsWorld::CheckSphere(Vec3 center, float radius, uint32_t layerMask, QueryTriggers triggers) {
  return impl_->CollectSphere(center, radius, layerMask, triggers, true) > 0;
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                              uint32_t layerMask, QueryTriggers triggers) {
  return impl_->Cast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggers triggers) {
  return impl_->Cast(origin, 0.0f, direction, hit, maxDistance, layerMask, triggers);
}

void PhysicsWorld::ForEachCollider(const std::function<void(const ColliderDebugView&)>& fn) {
  impl_->Flush();
  std::vector<std::pair<uint64_t, uint32_t>> order;
  order.reserve(static_cast<size_t>(impl_->liveCount));
  for (uint32_t slot = 0; slot < impl_->hot.size(); ++slot)
    if (impl_->ids[slot].collider) order.emplace_back(impl_->ids[slot].order, slot);
  std::sort(order.begin(), order.end());
  for (const auto& [ord, slot] : order) {
    const Impl::Hot& h = impl_->hot[slot];
    const Impl::Id& id = impl_->ids[slot];
    if (id.order != ord) continue;  // fn may disable colliders as it goes
    const physics::WorldShape& s = impl_->shapes[slot];
    ColliderDebugView v;
    v.collider = id.collider;
    v.isBox = s.isBox();
    v.isTrigger = id.collider->isTrigger();
    v.center = s.center;
    if (s.isBox()) {
      v.rotation = glm::normalize(glm::quat_cast(glm::mat3(s.axis[0], s.axis[1], s.axis[2])));
      v.halfExtents = s.half;
    }
    v.radius = s.radius;
    v.boundsMin = h.bounds.min;
    v.boundsMax = h.bounds.max;
    fn(v);
  }
}

}  // namespace lt

// Colliders in a uniform grid, trigger pairs, sphere queries and Bullet-driven released bodies.
#pragma once

#include "platform/physics/physics_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace lt {

class Engine;
class Collider;
class Rigidbody;
class Transform;

// The engine's physics. Every enabled collider's world bounds sit in a uniform grid of columns
// over the ground plane (the town is flat, so columns keep a query to a handful of cells); the
// grid follows transform moves at once, so a query right after a move sees the new pose.
// Query results come in registration order (the order colliders were enabled), never hash order.
// Released rigid bodies are simulated by Bullet against the ground and each other.
// Everything runs on the main thread.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Settings, read at each step.
  Vec3 gravity{0, -9.81f, 0};  // metres per second squared
  bool groundEnabled = true;   // an endless ground plane for released bodies
  float groundHeight = 0.0f;   // world y of that plane

  // One physics step of `dt` game seconds: sync moved and edited colliders, integrate released
  // bodies and write their poses back, then send trigger enter and exit messages.
  void Step(float dt);
  // Forgets every collider, body and trigger pair (scene reload); settings and the layer matrix stay.
  void Clear();

  // Grid cell edge in metres (default 2: a look-ahead's row of probes, 1.5 m wide, then gathers
  // few colliders beside its lane); re-buckets every collider. Values <= 0 are refused.
  void SetCellSize(float metres);
  [[nodiscard]] float cellSize() const;

  // Layer collision matrix, symmetric; layers 0..31. Triggers and released bodies respect it.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  [[nodiscard]] bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  // Every collider on a layer in `layerMask` that touches the sphere, in registration order.
  [[nodiscard]] std::vector<Collider*> OverlapSphere(Vec3 center, float radius,
                                                     uint32_t layerMask = kAllLayers,
                                                     QueryTriggers triggers = QueryTriggers::Collide);
  // The same without allocating: fills `out` with the first hits in registration order and returns
  // how many it wrote (at most out.size()).
  int OverlapSphereNonAlloc(Vec3 center, float radius, std::span<Collider*> out,
                            uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  // Where a row query searched the grid: handed to PrefetchSearched ahead of the next query in
  // the same place, it asks for the same cells without working out where they are.
  struct SearchedCells {
    int32_t chunk = -1;  // -1: nothing to ask for (no cells, or over many); -2: across chunks
    int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
  };
  // A row of spheres of one radius asked in turn: the first collider, in sphere order and within a
  // sphere in registration order, that `accept(Collider&, const void* tag)` takes (the tag is the
  // collider's queryTag, read without touching the collider), or nullptr. The same answer as
  // OverlapSphereNonAlloc with room for `maxHits` on each sphere, stopping at the first hit
  // accepted; one walk of the grid serves the whole row, so a few close spheres (a look-ahead along
  // a lane) cost little more than one. `accept` must not change the world. A non-null
  // `refusedTag` names colliders `accept` would refuse anyway (the asker's own, by their tag): the
  // row need not test them against its spheres.
  // `searched`, when given, is set to where the row searched the grid (see PrefetchSearched).
  template <class Accept>
  Collider* FirstOverlapAlong(std::span<const Vec3> centers, float radius, int maxHits, Accept&& accept,
                              uint32_t layerMask = kAllLayers,
                              QueryTriggers triggers = QueryTriggers::Collide,
                              const void* refusedTag = nullptr, SearchedCells* searched = nullptr) {
    using A = std::remove_reference_t<Accept>;
    return FirstOverlapAlong(
        centers, radius, maxHits,
        [](void* a, Collider& c, const void* tag) { return (*static_cast<A*>(a))(c, tag); },
        const_cast<void*>(static_cast<const void*>(&accept)), layerMask, triggers, refusedTag, searched);
  }
  Collider* FirstOverlapAlong(std::span<const Vec3> centers, float radius, int maxHits,
                              bool (*accept)(void*, Collider&, const void*), void* context,
                              uint32_t layerMask, QueryTriggers triggers, const void* refusedTag = nullptr,
                              SearchedCells* searched = nullptr);
  // Whether any such collider touches the sphere.
  [[nodiscard]] bool CheckSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                 QueryTriggers triggers = QueryTriggers::Collide);
  // Sweeps a sphere from `origin` along `direction` (need not be unit length) for up to
  // `maxDistance` metres and reports the first collider met. A collider the sphere already touches
  // at the start is a hit at distance 0 (normal = -direction, point = its closest point to origin).
  bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                  uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  // A sphere cast of radius 0: a ray starting inside a collider hits it at distance 0.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
               uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);

  // A point in the colliders' history. Placing, moving, re-setting or removing a collider marks
  // the grid cells it leaves and enters with the current point (so do the changes no cell holds,
  // for every box). Taken right after a query, it lets ChangedSince tell whether the same query
  // could answer differently later.
  struct ChangeMark {
    uint64_t world = 0;  // the world's clearing count then
    uint32_t mark = 0;
  };
  [[nodiscard]] ChangeMark CurrentChangeMark() const;
  // Whether any collider may have been placed, moved, re-set or removed where it could touch the
  // box [lo, hi] at or after `since` (moves not yet synced included). A change in a cell the box
  // only shares, or one made in the same step before `since` was taken, counts too.
  [[nodiscard]] bool ChangedSince(Vec3 lo, Vec3 hi, ChangeMark since);
  // For the spheres of `radius` around `centers`, as FirstOverlapAlong takes them: whether some
  // reach the map and nothing changed in the box they fill (ChangedSince) at or after `since`.
  [[nodiscard]] bool UnchangedAlongSince(std::span<const Vec3> centers, float radius, ChangeMark since);

  // Re-reads the trigger flag, center, size, radius and layer of every collider edited since the
  // last step now, instead of waiting for the next step.
  void SyncColliders();
  // Refreshes now the colliders whose world pose changed since the last query or step. Queries
  // and steps do that first anyway, so nothing they answer changes; a loop that moves many
  // objects calls this after each, while the moved transforms are still in the cache.
  void FlushMoves();
  // A hint for a loop of queries: asks the memory for the grid cells a row query searched, which
  // the next query in the same place reads first. Changes nothing; a hint that went stale (the
  // grid was cleared or re-sized since) asks for the wrong memory.
  void PrefetchSearched(const SearchedCells& searched) const;
  // The next stage, once the cells are in: asks for the records the query tests of the colliders
  // those cells hold.
  void PrefetchSearchedColliders(const SearchedCells& searched) const;
  // Asks for what the world reads when `t`, a transform it watches, moves: the bookkeeping of its
  // colliders (the first one's). Nothing for a transform it does not watch.
  void PrefetchMoveOf(const Transform& t) const;

  // Every registered collider with its world shape, in registration order (debug drawing).
  void ForEachCollider(const std::function<void(const ColliderDebugView&)>& fn);
  [[nodiscard]] int colliderCount() const;
  [[nodiscard]] int simulatedBodyCount() const;

 private:
  friend class Collider;
  friend class Rigidbody;
  struct Impl;

  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);
  void NoteEdit(uint32_t slot);
  void NoteBody(Rigidbody& b);

  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lt

// The physics world's state: collider records, the grid, trigger pairs and released bodies.
#pragma once

#include "platform/object_memory.h"
#include "platform/physics/collider.h"
#include "platform/physics/dynamics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/shape_math.h"
#include "platform/physics/spatial_grid.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lt {

struct PhysicsWorld::Impl final : TransformWatcher {
  static constexpr uint32_t kNone = 0xffffffffu;
  // Colliders spanning more cells than this sit in a list every query checks instead.
  static constexpr int64_t kMaxCellsPerCollider = 64;

  // What a query reads for every candidate: two to a cache line.
  struct alignas(32) Hot {
    physics::Aabb bounds;
    uint32_t stamp = 0;  // the last query that visited this slot
    uint8_t layer = 0;   // the object's layer as last synced
    bool trigger = false;
  };
  // Who holds a slot; read only for hits.
  struct Id {
    uint64_t order = 0;  // registration order; 0 for a free slot
    Collider* collider = nullptr;
    const void* tag = nullptr;  // the collider's queryTag when it joined
  };
  // What the trigger pair search compares for every candidate, kept apart from the rest so the
  // search reads one small record: the collider's object (it never changes) and its body as last
  // found (every way a body can go passes RemoveBody, which has the colliders below it refreshed
  // before the next search, so the pointer is never stale there).
  struct PairKey {
    const GameObject* object = nullptr;
    const Rigidbody* body = nullptr;
  };
  // Bookkeeping touched on moves and at the step: two cache lines, the usual move reading both
  // and nothing else of it (the body's handle, read only when bodies change, is kept apart).
  struct alignas(64) Cold {
    Transform* transform = nullptr;
    const Scene* scene = nullptr;
    uint64_t seenHierarchy = 0;  // the scene's hierarchy version the body was found in
    // The world matrix's axis columns the shape's axes and sizes were made from (as their
    // Transform::builtBasisVersion): a collider that only moved (the usual car) keeps the
    // bounds' half size and the axis columns' terms of the center's product below.
    uint64_t seenBasisVersion = 0;
    physics::CellRange cells;
    int32_t cellsChunk = -1;           // the grid chunk holding all of cells, or -1
    uint32_t nextOnTransform = kNone;  // other colliders on the same transform
    bool dirty = false;
    bool edited = false;    // in the edited list
    bool bodyStale = true;  // a body joined or left above it: find the nearest body again
    // The collider's settings and layer must be read at the next refresh: it is new, or the edit
    // check found them changed. Otherwise they are what the shape was built from, as every setter
    // lists an edit, and a refresh of a moved collider need not read the collider at all.
    bool readSettings = true;
    bool box = false;  // a box collider (the kind never changes)
    bool oversized = false;
    bool basisKept = false;
    Vec3 extent{0, 0, 0};
    Vec3 centerXY{0, 0, 0};  // m0 * center.x + m1 * center.y
    Vec3 centerZ{0, 0, 0};   // m2 * center.z
    // The collider settings the shape was built from.
    Vec3 seenCenter{0, 0, 0};
    Vec3 seenSize{0, 0, 0};
    float seenRadius = 0;
  };
  static_assert(sizeof(Cold) == 128);
  // A released body as the world tracks it (index = its Dynamics id).
  struct SimBody {
    Rigidbody* rb = nullptr;
    uint64_t writtenVersion = 0;  // the transform version after our last write-back
    Vec3 writtenVelocity{0, 0, 0};
    Vec3 writtenAngular{0, 0, 0};
    Vec3 builtScale{1, 1, 1};
    bool shapeDirty = false;
  };
  // A touching (trigger, other) pair, identified by registration orders (never reused).
  struct Pair {
    uint64_t aOrder, bOrder;
    uint32_t aSlot, bSlot;
    bool operator<(const Pair& o) const { return aOrder != o.aOrder ? aOrder < o.aOrder : bOrder < o.bOrder; }
    bool operator==(const Pair& o) const { return aOrder == o.aOrder && bOrder == o.bOrder; }
  };
  // A trigger's pairs as last found, kept while nothing in its cells changes.
  struct TriggerPairs {
    uint32_t searched = 0;  // the change mark current when they were found
    bool valid = false;
    // What the trigger touched after the last search: `pairs` (true) or nothing. Only a trigger
    // whose pairs differ from that has messages to send, so the others cost no copying.
    bool reported = false;
    bool listed = false;       // among triggerSlots
    bool watching = false;     // the grid reports marks in `cells` (see triggersToVisit)
    uint32_t position = 0;     // the index in triggerSlots while listed
    int32_t chunk = -1;        // the grid chunk holding all of cells, or -1
    physics::CellRange cells;  // the trigger's cells then
    std::vector<Pair> pairs;   // by the other collider's registration order
  };
  struct Event {
    Ref<Collider> a, b;
    uint64_t aOrder = 0, bOrder = 0;
    bool enter = false;
  };

  explicit Impl(PhysicsWorld& w);
  ~Impl() override;

  void OnWorldPoseChanged(Transform& t) override;

  // Records.
  uint32_t Add(Collider& c);
  void Remove(Collider& c);
  void MarkDirty(uint32_t slot);
  // Doubles the dirty list's room, out of line: a move tells its colliders from inside the
  // transform's pose change, which then saves fewer registers.
  [[gnu::noinline]] void GrowDirty();
  // Whether isTrigger, center, size or radius differ from what the shape was built from.
  static bool SettingsDiffer(const Collider& c, const Cold& cd, const Hot& h);
  // Refreshes every collider moved since the last flush.
  void Flush() {
    if (dirtyCount != 0) FlushDirty();
  }
  void FlushDirty();
  // Marks the edited colliders whose settings or layer differ from their shape's, then flushes.
  void SyncEdits();
  // A body joined or left `object`: the colliders on it and below look for their body again.
  void BodyChangedAt(const GameObject& object);
  // Builds the collider's shape and bounds from its transform and places it.
  void Refresh(uint32_t slot);
  // Refresh's rarer parts, out of line: reading the collider's settings and layer, and building the
  // shape's axes and sizes from a world matrix `m` whose axis columns are new to it.
  [[gnu::noinline]] void ReadSettings(uint32_t slot);
  [[gnu::noinline]] void Reshape(uint32_t slot, const Mat4& m);
  // Finds the collider's body again (it was marked stale, or the hierarchy changed since).
  void RefreshBody(uint32_t slot, uint64_t hierarchy);
  // Made in place in its callers: the bounds, built there from three-float vectors, were read
  // back here in wider pieces than they were written in, a load that waits for the stores.
  [[gnu::always_inline]] inline void Place(uint32_t slot, const physics::Aabb& bounds);
  // Place's part for a collider not in the same cells of one chunk as before: its cells change, it
  // spans chunks, or it is or was oversized. Out of line, so the usual move saves fewer registers.
  [[gnu::noinline]] void PlaceInCells(uint32_t slot, physics::CellRange range);
  void Unplace(uint32_t slot);
  void RebucketAll();
  void ClearAll();
  [[nodiscard]] bool IsLive(uint32_t slot, uint64_t order) const {
    return slot < ids.size() && ids[slot].order == order && ids[slot].collider;
  }

  // Visits slots whose bounds overlap `box` and whose layer is in `layerMask` (triggers too unless
  // skipTriggers), each once per stamp; `fn(slot)` returns false to stop. Several calls may share
  // a stamp so a swept query visits each collider once.
  template <class Fn>
  void ForEachCandidate(const physics::Aabb& box, uint32_t stamp, uint32_t layerMask, bool skipTriggers,
                        Fn&& fn);
  uint32_t NextStamp();
  // A box as the candidate filter compares it: x, y and z in the first three of four lanes.
  struct alignas(16) Reach {
    float lo[4] = {};
    float hi[4] = {};
  };
  static Reach ReachOf(const physics::Aabb& b) {
#if defined(__SSE2__)
    // Each corner in one 16-byte store: the box tests read them whole right after, and a corner
    // written float by float cannot be handed to that read before it has reached the cache.
    Reach r;
    _mm_store_ps(r.lo, _mm_setr_ps(b.min.x, b.min.y, b.min.z, 0.0f));
    _mm_store_ps(r.hi, _mm_setr_ps(b.max.x, b.max.y, b.max.z, 0.0f));
    return r;
#else
    return {{b.min.x, b.min.y, b.min.z, 0.0f}, {b.max.x, b.max.y, b.max.z, 0.0f}};
#endif
  }
  // physics::AabbOverlap(h.bounds, box) for the box r was made from (a box of NaN reaches nothing).
  static bool Reaches(const Hot& h, const Reach& r) {
#if defined(__SSE2__)
    // Four lanes from each corner: the fourth (the next field of the record) is left out.
    static_assert(offsetof(Hot, stamp) == offsetof(Hot, bounds) + sizeof(physics::Aabb));
    const __m128 lo = _mm_loadu_ps(&h.bounds.min.x), hi = _mm_loadu_ps(&h.bounds.max.x);
    const __m128 both = _mm_and_ps(_mm_cmple_ps(lo, _mm_load_ps(r.hi)), _mm_cmple_ps(_mm_load_ps(r.lo), hi));
    return (_mm_movemask_ps(both) & 7) == 7;
#else
    return physics::AabbOverlap(
        h.bounds, physics::Aabb{Vec3(r.lo[0], r.lo[1], r.lo[2]), Vec3(r.hi[0], r.hi[1], r.hi[2])});
#endif
  }
  // ForEachCandidate's filter over the slots gathered in buf[0, n): keeps those of this stamp's
  // candidates in place, in their order, and returns how many.
  int KeepGathered(uint32_t* buf, int n, uint32_t s, const Reach& reach, uint32_t layerMask,
                   bool skipTriggers) {
    int kept = 0;
    for (int i = 0; i < n; ++i) {
      const uint32_t slot = buf[i];
      buf[kept] = slot;
      kept += Keep(hot[slot], s, reach, layerMask, skipTriggers) ? 1 : 0;
    }
    return kept;
  }
  // The usual query's candidates: the slots of a range of at most 16 cells gathered into buf
  // (kGather long) and filtered in place, in their order; -1 when the range is larger or its slots
  // might not fit (nothing is stamped then).
  [[gnu::always_inline]] int GatherCandidates(const physics::CellRange& r, uint32_t* buf, uint32_t s,
                                              const Reach& reach, uint32_t layerMask, bool skipTriggers,
                                              int32_t* inChunk = nullptr) {
    if (r.count() > 16) return -1;
    const int n = grid.Gather(r, buf, kGather, inChunk);
    return n < 0 ? -1 : KeepGathered(buf, n, s, reach, layerMask, skipTriggers);
  }
  // Whether a visited slot is new to this stamp, overlaps the box and passes the filters.
  static bool Keep(Hot& h, uint32_t s, const Reach& reach, uint32_t layerMask, bool skipTriggers) {
    const bool fresh = h.stamp != s;
    // Only a slot the box reaches is stamped: a swept query shares one stamp between pieces, and a
    // collider seen but missed by an earlier piece must still count for a later one.
    const bool overlaps = Reaches(h, reach);
    h.stamp = overlaps ? s : h.stamp;
    // Bitwise: candidates arrive in no predictable pattern, so branches would mostly miss.
    return fresh & overlaps & (((layerMask >> h.layer) & 1u) != 0) & !(skipTriggers & h.trigger);
  }

  [[nodiscard]] static uint8_t LayerOf(const Collider& c) {
    const int l = c.gameObject().layer();
    return static_cast<uint8_t>(l >= 0 && l < 32 ? l : 0);
  }
  int CollectSphere(Vec3 center, float radius, uint32_t layerMask, QueryTriggers q, bool firstOnly);
  Collider* FirstAlong(std::span<const Vec3> centers, float radius, int maxHits,
                       bool (*accept)(void*, Collider&, const void*), void* context, uint32_t layerMask,
                       QueryTriggers q, const void* refusedTag, SearchedCells* searched);
  bool Cast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
            QueryTriggers q);

  // Triggers.
  void UpdateTriggers();
  // Visits the triggers that may have news (every one when listChanged), then advances changeMark.
  void FindPairs(bool listChanged);
  // The pair search of one listed trigger: searches again when its cells or a world-wide change
  // call for it (always when `queued`, taken from triggersToVisit), and reports what changed.
  void VisitTrigger(uint32_t t, std::vector<Pair>& before, bool queued);
  // Memory hints for the queued triggers' searches, in three stages a few triggers ahead (see
  // FindPairs), from this many listed triggers on: the core's own cache size over what one search
  // reads, as the cars' drive pass reckons it (every stage when the system does not tell).
  static constexpr size_t kBytesPerTriggerSearch = 400;
  static constexpr size_t kHintRecordsAhead = 8, kHintCellsAhead = 5, kHintHeldAhead = 2;
  const size_t hintTriggersFrom = object_memory::ItemsFillingCoreCache(kBytesPerTriggerSearch);
  // Walks the positions of the queued triggers in registration order: the search visits them so,
  // and its hints run a few ahead.
  struct QueuedCursor {
    static constexpr size_t kNoPosition = ~size_t{0};
    explicit QueuedCursor(const std::vector<uint64_t>& q) : queued(q), bits(q.empty() ? 0 : q[0]) {}
    size_t Next();  // the next position, or kNoPosition past the last
    const std::vector<uint64_t>& queued;
    size_t word = 0;
    uint64_t bits;
  };
  // Asks for the records a search tests of the collider in `slot` (bounds, id and shape; and with
  // `pairKey` its object and body, which the pair search reads). A stale slot asks for nothing.
  void PrefetchTested(uint32_t slot, bool pairKey) const {
    if (slot >= hot.size()) return;
    // The record's two lines, each by itself (a loop over them cost more than the hints).
    object_memory::PrefetchLine(&records[slot].hot);
    object_memory::PrefetchLine(&records[slot].shape);
    if (pairKey) object_memory::PrefetchLine(&pairKeys[slot]);
  }
  // The trigger's own records; the cells it covers and its last pairs; the records of what the
  // cells hold. A position past the list asks for nothing.
  void PrefetchTriggerRecords(size_t position) const;
  void PrefetchTriggerCells(size_t position) const;
  void PrefetchTriggerHeld(size_t position) const;
  // Has a listed trigger visited by the next pair search (others are ignored: any change to the
  // list makes that search visit every trigger).
  void QueueTrigger(uint32_t slot) {
    const TriggerPairs& tp = triggerPairs[slot];
    if (tp.listed) triggersToVisit[tp.position >> 6] |= uint64_t(1) << (tp.position & 63);
  }
  // What a marking of cells calls for each watching trigger it reaches.
  auto TriggerQueuer() {
    return [this](uint32_t trigger) { QueueTrigger(trigger); };
  }
  // Moves the trigger's grid watch to `cells`, its cells at this search.
  void WatchCells(uint32_t slot, const physics::CellRange& cells);
  void StopWatching(uint32_t slot);
  // A trigger's pairs change from what it reported to `now` (nullptr: none); the difference goes
  // to exits and enters.
  void Report(TriggerPairs& tp, const std::vector<Pair>* before, const std::vector<Pair>* now);
  // The trigger touches nothing now: what it reported ends.
  void Withdraw(TriggerPairs& tp) {
    if (tp.reported) Report(tp, &tp.pairs, nullptr);
  }
  void Dispatch();

  // Bodies.
  void StepBodies(float dt);
  void Release(Rigidbody& rb, float dt);
  void Unrelease(Rigidbody& rb);
  void PreStep(Rigidbody& rb, float dt);
  void WriteBack();
  void BodyParts(Rigidbody& rb, std::vector<physics::BodyPart>& out);
  [[nodiscard]] physics::BodyMaterial MaterialOf(const Rigidbody& rb, float dt) const;
  void MarkBodyShapeDirty(Rigidbody* rb);

  PhysicsWorld& world;
  // Per slot. Ten thousand cars make these several megabytes each: huge pages keep a query's
  // reads of its candidates' records from missing the TLB as well as the caches.
  template <class T>
  using Records = std::vector<T, object_memory::LargeArrayAllocator<T>>;
  // What a query reads of a candidate, side by side in one record of two cache lines: the bounds
  // and filters it tests first, who holds the slot (for the order of hits and the answer), and the
  // shape of the exact test. Kept in three arrays, a candidate cost three lines from three places.
  struct alignas(64) Record {
    Hot hot;
    Id id;
    alignas(64) physics::WorldShape shape;
  };
  static_assert(sizeof(Record) == 128);
  Records<Record> records;
  // The records' fields by slot, as the arrays they replace were read.
  template <class T, T Record::*Field>
  struct Column {
    Records<Record>& all;
    T& operator[](size_t slot) { return all[slot].*Field; }
    const T& operator[](size_t slot) const { return all[slot].*Field; }
    [[nodiscard]] size_t size() const { return all.size(); }
  };
  Column<Hot, &Record::hot> hot{records};
  Column<Id, &Record::id> ids{records};
  Column<physics::WorldShape, &Record::shape> shapes{records};
  Records<Cold> cold;
  // The attached body, found in the scene's hierarchy version Cold::seenHierarchy.
  Records<Ref<Rigidbody>> bodyOf;
  Records<PairKey> pairKeys;
  std::vector<uint32_t> freeSlots;
  // The colliders moved since the last flush, in the first dirtyCount entries (the list's size is
  // its room).
  std::vector<uint32_t> dirty;
  size_t dirtyCount = 0;
  std::vector<uint32_t> edited;  // slots whose settings or layer were set since the last sync
  std::vector<uint32_t> oversized;
  uint64_t nextOrder = 1;
  uint32_t stamp = 0;
  int liveCount = 0;
  physics::SpatialGrid grid;
  physics::Aabb worldBounds;  // grows to hold every collider ever placed; clips long casts
  bool anyBounds = false;
  // The highest top (y) of every collider ever placed that a trigger without a body could touch: a
  // collider that is solid or has a body. A bodiless trigger above it (a light lifted away while
  // green) has nothing to meet, so its pair search is skipped.
  float pairableTop = -std::numeric_limits<float>::infinity();

  uint32_t ignore[32] = {};

  std::vector<uint32_t> triggerSlots;  // in registration order
  bool triggersDirty = false;
  std::vector<Pair> exits, enters;  // this search's pair changes, before they become events
  // Change marks for the pair search: a collider placed, moved or removed marks its old and new
  // cells with changeMark, which grows after every pair search; a trigger searches again only when
  // a cell it covers has a mark newer than its last search. Changes no cell can hold (an oversized
  // collider, the layer matrix, the grid's cell size, pairableTop) set globalMark instead.
  Records<TriggerPairs> triggerPairs;  // by slot
  // The listed triggers the next pair search must visit, one bit per triggerSlots index. The
  // others keep their pairs for certain: each searched trigger watches the cells it searched
  // (TriggerPairs::watching), so a mark there queues it, as does any placing of the trigger itself
  // (which also covers one lifted out of reach, watching nothing). Oversized triggers are queued at
  // every search, and a new globalMark or a changed trigger list has every trigger visited.
  std::vector<uint64_t> triggersToVisit;
  uint32_t changeMark = 1;
  uint32_t globalMark = 0;
  uint64_t clears = 0;  // ClearAll calls: marks from before a clear say nothing
  std::vector<Event> events;
  bool dispatching = false;

  static constexpr int kGather = 512;
  // Query scratch: the first hitCount entries hold the last query's hits.
  std::vector<std::pair<uint64_t, Collider*>> hits = std::vector<std::pair<uint64_t, Collider*>>(64);
  int hitCount = 0;
  std::vector<uint32_t> rowSlots;  // FirstAlong's candidates when they are not few
  std::unique_ptr<uint32_t[]> rowGather = std::make_unique<uint32_t[]>(kGather);  // and when they are
  std::vector<Reach> rowReach;                                                 // FirstAlong's spheres' boxes
  std::unique_ptr<uint32_t[]> gather = std::make_unique<uint32_t[]>(kGather);  // candidate scratch

  std::vector<Rigidbody*> bodies;        // registration order
  std::vector<Rigidbody*> listedBodies;  // released or switched since the last step
  uint64_t nextBodyOrder = 1;
  std::vector<SimBody> sim;
  std::unique_ptr<physics::Dynamics> dynamics;
  std::vector<physics::BodyPart> partsScratch;
};

template <class Fn>
void PhysicsWorld::Impl::ForEachCandidate(const physics::Aabb& box, uint32_t s, uint32_t layerMask,
                                          bool skipTriggers, Fn&& fn) {
  const Reach reach = ReachOf(box);
  auto keep = [&](uint32_t slot) { return Keep(hot[slot], s, reach, layerMask, skipTriggers); };
  for (uint32_t slot : oversized)
    if (keep(slot) && !fn(slot)) return;
  const physics::CellRange r = grid.ClipToOccupied(grid.RangeOf(box));
  if (r.empty()) return;
  // The usual query: gather the few cells' slots, filter them without branches, then test.
  uint32_t* buf = gather.get();
  if (const int kept = GatherCandidates(r, buf, s, reach, layerMask, skipTriggers); kept >= 0) {
    for (int i = 0; i < kept; ++i)
      if (!fn(buf[i])) return;
    return;
  }
  if (r.count() > int64_t(liveCount) + kMaxCellsPerCollider) {
    // A huge query: every collider is cheaper than every cell.
    for (uint32_t slot = 0; slot < hot.size(); ++slot)
      if (ids[slot].collider && keep(slot) && !fn(slot)) return;
    return;
  }
  grid.ForEachCell(r, [&](const physics::SpatialGrid::Cell& cell) {
    return grid.ForEach(cell, [&](uint32_t slot) { return !keep(slot) || fn(slot); });
  });
}

}  // namespace lt

// Trigger pairs: found through the grid after each step; a trigger whose pairs changed since it
// last reported them has its ends and beginnings messaged.
#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace lt {
namespace {

// Messages every component of `target` about `other`; stops once the target or either collider
// of the pair is destroyed by a handler.
void Send(const Ref<GameObject>& target, const Ref<Collider>& other, const Ref<Collider>& self, bool enter) {
  // Index loop: a handler may add components to this object.
  for (size_t i = 0;; ++i) {
    GameObject* g = target.Get();
    Collider* o = other.Get();
    if (!g || !o || !self.Get() || i >= g->components().size()) return;
    Component* c = g->components()[i].get();
    if (!c->IsAlive()) continue;
    if (enter)
      c->OnTriggerEnter(*o);
    else
      c->OnTriggerExit(*o);
  }
}

}  // namespace

void PhysicsWorld::Impl::Report(TriggerPairs& tp, const std::vector<Pair>* before,
                                const std::vector<Pair>* now) {
  static const std::vector<Pair> kNoPairs;
  const std::vector<Pair>& a = before ? *before : kNoPairs;
  const std::vector<Pair>& b = now ? *now : kNoPairs;
  // Both sorted: one walk finds what ended and what began.
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && a[i] < b[j])) {
      exits.push_back(a[i++]);
    } else if (i == a.size() || b[j] < a[i]) {
      enters.push_back(b[j++]);
    } else {
      ++i;
      ++j;
    }
  }
  tp.reported = now != nullptr;
}

void PhysicsWorld::Impl::WatchCells(uint32_t slot, const physics::CellRange& cells) {
  TriggerPairs& tp = triggerPairs[slot];
  if (!tp.watching || tp.cells != cells) {
    if (tp.watching) grid.Unwatch(slot, tp.cells);
    grid.Watch(slot, cells);
    tp.watching = true;
  }
  tp.cells = cells;
}

void PhysicsWorld::Impl::StopWatching(uint32_t slot) {
  TriggerPairs& tp = triggerPairs[slot];
  if (!tp.watching) return;
  grid.Unwatch(slot, tp.cells);
  tp.watching = false;
}

void PhysicsWorld::Impl::VisitTrigger(uint32_t t, std::vector<Pair>& before, bool queued) {
  const Hot& th = hot[t];
  const Id& tid = ids[t];
  TriggerPairs& found = triggerPairs[t];
  if (!tid.collider || !th.trigger) {
    StopWatching(t);
    Withdraw(found);
    return;
  }
  // Whatever could change the pairs (a collider placed, moved, re-set or removed, the trigger
  // included) marks the cells it left and entered, so unmarked cells since the last search mean
  // the same pairs as then.
  const Rigidbody* tBody = pairKeys[t].body;
  if (!tBody && th.bounds.min.y > pairableTop) {  // nothing it could meet reaches this high
    Withdraw(found);
    found.valid = false;
    // Only its own placing (queued) or a higher pairableTop (a new globalMark) changes that.
    StopWatching(t);
    return;
  }
  // A queued trigger was placed, is oversized or had a mark in its cells since it searched: the
  // check below would send it to the search, so it goes there without asking. (A search finds
  // what the shortcut would keep in any case; the shortcut only saves work.)
  if (!queued && found.valid && globalMark <= found.searched && !cold[t].oversized &&
      !grid.MarkedAfter(found.cells, found.chunk, found.searched)) {
    // The same pairs as at the last search: news only if they were not reported then.
    if (!found.reported) Report(found, nullptr, &found.pairs);
    return;
  }
  const bool hadReported = found.reported;
  if (hadReported) before.swap(found.pairs);
  found.valid = true;
  found.searched = changeMark;
  WatchCells(t, cold[t].cells);
  found.chunk = grid.ChunkOf(found.cells);
  found.pairs.clear();
  const GameObject* tObject = pairKeys[t].object;
  const uint32_t allowed = ~ignore[th.layer];
  const physics::WorldShape& tShape = shapes[t];
  ForEachCandidate(th.bounds, NextStamp(), allowed, false, [&](uint32_t o) {
    if (o == t) return true;
    const Hot& oh = hot[o];
    // Two triggers: the one registered first reports the pair.
    const Id& oid = ids[o];
    if (oh.trigger && oid.order < tid.order) return true;
    const PairKey& ok = pairKeys[o];
    const Rigidbody* oBody = ok.body;
    if (!tBody && !oBody) return true;
    // Parts of one body, or of one object, never trigger each other.
    if (tBody == oBody) return true;
    if (ok.object == tObject) return true;
    if (!physics::ShapesOverlap(tShape, shapes[o])) return true;
    found.pairs.push_back({tid.order, oid.order, t, o});
    return true;
  });
  std::sort(found.pairs.begin(), found.pairs.end());
  Report(found, hadReported ? &before : nullptr, &found.pairs);
  before.clear();
}

size_t PhysicsWorld::Impl::QueuedCursor::Next() {
  for (;;) {
    if (bits != 0) {
      const size_t at = word * 64 + static_cast<size_t>(std::countr_zero(bits));
      bits &= bits - 1;
      return at;
    }
    if (++word >= queued.size()) {
      word = queued.size();
      return kNoPosition;
    }
    bits = queued[word];
  }
}

void PhysicsWorld::Impl::PrefetchTriggerRecords(size_t position) const {
  if (position >= triggerSlots.size()) return;
  const uint32_t t = triggerSlots[position];
  PrefetchTested(t, true);
  object_memory::PrefetchBytes(&cold[t], sizeof(Cold));
  object_memory::PrefetchBytes(&triggerPairs[t], sizeof(TriggerPairs));
}

namespace {
// The grid's name for the chunk of a collider's cells: its own chunk, or the cells chunk by chunk.
int32_t HintChunk(int32_t cellsChunk) {
  return cellsChunk >= 0 ? cellsChunk : physics::SpatialGrid::kAcrossChunks;
}
}  // namespace

void PhysicsWorld::Impl::PrefetchTriggerCells(size_t position) const {
  if (position >= triggerSlots.size()) return;
  const uint32_t t = triggerSlots[position];
  // The search covers the trigger's bounds, that is the cells it was placed in.
  grid.PrefetchIn(HintChunk(cold[t].cellsChunk), cold[t].cells);
  const TriggerPairs& tp = triggerPairs[t];
  if (!tp.pairs.empty()) object_memory::PrefetchBytes(tp.pairs.data(), sizeof(Pair) * tp.pairs.size());
}

void PhysicsWorld::Impl::PrefetchTriggerHeld(size_t position) const {
  if (position >= triggerSlots.size()) return;
  const Cold& cd = cold[triggerSlots[position]];
  grid.ForEachInlineSlot(HintChunk(cd.cellsChunk), cd.cells,
                         [this](uint32_t slot) { PrefetchTested(slot, true); });
}

void PhysicsWorld::Impl::FindPairs(bool listChanged) {
  std::vector<Pair> before;
  // A new globalMark (set since the last search, which left it below changeMark) or a rebuilt list
  // (new triggers, new positions) has every trigger visited; otherwise the queued ones are all
  // that can have news, and the bits give them in triggerSlots' (registration) order.
  if (listChanged || globalMark >= changeMark) {
    for (const uint32_t t : triggerSlots) VisitTrigger(t, before, false);
  } else {
    for (const uint32_t slot : oversized)
      if (hot[slot].trigger) QueueTrigger(slot);
    // With thousands of moving cars (every hit box is a trigger) the search waits on memory: the
    // trigger's records, the cells it covers and the records of what they hold. Cursors a few
    // queued triggers ahead ask for them in stages, each reading what an earlier one brought in.
    // They read the bits as they are when they pass, so a trigger queued behind them (nothing in
    // a search queues one) only misses its hint.
    const bool hint = triggerSlots.size() >= hintTriggersFrom;
    QueuedCursor visit(triggersToVisit), ownRecords(triggersToVisit), cells(triggersToVisit),
        held(triggersToVisit);
    if (hint) {
      for (size_t i = 0; i < kHintRecordsAhead; ++i) PrefetchTriggerRecords(ownRecords.Next());
      for (size_t i = 0; i < kHintCellsAhead; ++i) PrefetchTriggerCells(cells.Next());
      for (size_t i = 0; i < kHintHeldAhead; ++i) PrefetchTriggerHeld(held.Next());
    }
    for (size_t at = visit.Next(); at != QueuedCursor::kNoPosition; at = visit.Next()) {
      if (hint) {
        PrefetchTriggerRecords(ownRecords.Next());
        PrefetchTriggerCells(cells.Next());
        PrefetchTriggerHeld(held.Next());
      }
      VisitTrigger(triggerSlots[at], before, true);
    }
  }
  std::fill(triggersToVisit.begin(), triggersToVisit.end(), uint64_t(0));
  ++changeMark;
}

void PhysicsWorld::Impl::UpdateTriggers() {
  exits.clear();
  enters.clear();
  const bool listChanged = triggersDirty;
  if (triggersDirty) {
    triggersDirty = false;
    for (const uint32_t slot : triggerSlots) triggerPairs[slot].listed = false;
    std::vector<uint32_t> was;
    was.swap(triggerSlots);
    for (uint32_t slot = 0; slot < hot.size(); ++slot)
      if (ids[slot].collider && hot[slot].trigger) {
        triggerSlots.push_back(slot);
        triggerPairs[slot].listed = true;
      }
    std::sort(triggerSlots.begin(), triggerSlots.end(),
              [&](uint32_t a, uint32_t b) { return ids[a].order < ids[b].order; });
    for (uint32_t i = 0; i < triggerSlots.size(); ++i) triggerPairs[triggerSlots[i]].position = i;
    triggersToVisit.assign((triggerSlots.size() + 63) / 64, 0);
    // A collider that stopped being a trigger leaves what it touched.
    for (const uint32_t slot : was)
      if (slot < triggerPairs.size() && !triggerPairs[slot].listed) {
        StopWatching(slot);
        if (triggerPairs[slot].reported) Withdraw(triggerPairs[slot]);
      }
  }
  if (!triggerSlots.empty()) FindPairs(listChanged);
  if (exits.empty() && enters.empty()) return;

  // Exits first, so an object moving from one volume into the next ends up inside the new one;
  // each kind in the pairs' order (the trigger's registration, then the other's).
  std::sort(exits.begin(), exits.end());
  std::sort(enters.begin(), enters.end());
  events.clear();
  auto eventOf = [&](const Pair& p, bool enter) {
    Event e;
    e.a = Ref<Collider>(ids[p.aSlot].collider);
    e.b = Ref<Collider>(ids[p.bSlot].collider);
    e.aOrder = p.aOrder;
    e.bOrder = p.bOrder;
    e.enter = enter;
    return e;
  };
  // A pair whose collider was disabled or destroyed goes without a message.
  for (const Pair& p : exits)
    if (IsLive(p.aSlot, p.aOrder) && IsLive(p.bSlot, p.bOrder)) events.push_back(eventOf(p, false));
  for (const Pair& p : enters) events.push_back(eventOf(p, true));
  if (!events.empty()) Dispatch();
}

void PhysicsWorld::Impl::Dispatch() {
  dispatching = true;
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    auto live = [&](const Ref<Collider>& r, uint64_t order) {
      const Collider* c = r.Get();
      return c && c->world_ == &world && IsLive(c->slot_, order);
    };
    if (!live(e.a, e.aOrder) || !live(e.b, e.bOrder)) continue;
    Collider& a = *e.a.Get();
    Collider& b = *e.b.Get();
    // Receivers: each collider's object, and its body's object when the body sits on an ancestor.
    Ref<GameObject> aObject(&a.gameObject()), bObject(&b.gameObject());
    Ref<GameObject> aBody, bBody;
    if (Rigidbody* rb = bodyOf[a.slot_].Get(); rb && &rb->gameObject() != &a.gameObject())
      aBody = Ref<GameObject>(&rb->gameObject());
    if (Rigidbody* rb = bodyOf[b.slot_].Get(); rb && &rb->gameObject() != &b.gameObject())
      bBody = Ref<GameObject>(&rb->gameObject());
    Send(aObject, e.b, e.a, e.enter);
    Send(aBody, e.b, e.a, e.enter);
    Send(bObject, e.a, e.b, e.enter);
    Send(bBody, e.a, e.b, e.enter);
  }
  events.clear();
  dispatching = false;
}

}  // namespace lt

// The hashed column grid: chunk lookup, insertion and removal of collider slots.
#include "platform/physics/spatial_grid.h"

#include <algorithm>
#include <cassert>

namespace lt::physics {
namespace {

// Keeps collider slots in lists per ground cell, with the cells stored in 8 x 8 chunks that a hash
// table finds by chunk coordinates. Inserting or watching makes missing chunks through ChunkAt,
// while removal and mark queries leave them missing. ChunkAt appends to chunks_ and watches_
// together, so one index serves both. Remove and Move rely on being given the range the slot was
// inserted with, as no slot records its own cells.
constexpr size_t kInitialEntries = 256;

}  // namespace

SpatialGrid::SpatialGrid() {
  Clear();
}

// Clearing drops the watches as well as the slots, because both are stored by cell coordinates
// that mean other places at the new size.
void SpatialGrid::SetCellSize(float metres) {
  cellSize_ = metres;
  invCellSize_ = 1.0f / metres;
  Clear();
}

SpatialGrid::Cell* SpatialGrid::FindCell(int32_t x, int32_t z) {
  // The arithmetic shift floors negative cells: x = -1 lies in chunk -1, at row 7 inside it.
  const Entry& e = table_[Probe(KeyOf(x >> kChunkShift, z >> kChunkShift))];
  if (e.key == kEmptyKey) return nullptr;
  return &chunks_[e.chunk].cells[CellIndex(x, z)];
}

uint32_t SpatialGrid::ChunkAt(int32_t x, int32_t z) {
  const uint64_t key = KeyOf(x >> kChunkShift, z >> kChunkShift);
  if (const Entry& found = table_[Probe(key)]; found.key != kEmptyKey) return found.chunk;
  // At most half the table is filled, so Probe meets an empty entry and stops. With 256 entries,
  // the 129th chunk doubles the table first.
  if ((chunks_.size() + 1) * 2 > table_.size()) Grow();
  // Probed again because Grow may have moved the free entry.
  Entry& e = table_[Probe(key)];
  e.key = key;
  e.chunk = static_cast<uint32_t>(chunks_.size());
  chunks_.emplace_back();
  watches_.emplace_back();
  // The occupied range grows by whole chunks: every cell in it can be looked up.
  const int32_t cx = (x >> kChunkShift) << kChunkShift, cz = (z >> kChunkShift) << kChunkShift;
  const CellRange chunkRange{cx, cz, cx + kChunk - 1, cz + kChunk - 1};
  // The default range has x0 = 0 and x1 = -1; merging with it would stretch the result towards the
  // origin.
  if (occupied_.empty()) {
    occupied_ = chunkRange;
  } else {
    occupied_.x0 = std::min(occupied_.x0, chunkRange.x0);
    occupied_.z0 = std::min(occupied_.z0, chunkRange.z0);
    occupied_.x1 = std::max(occupied_.x1, chunkRange.x1);
    occupied_.z1 = std::max(occupied_.z1, chunkRange.z1);
  }
  return e.chunk;
}

// The reference lasts until another chunk is made, which may reallocate chunks_.
SpatialGrid::Cell& SpatialGrid::GetCell(int32_t x, int32_t z) {
  return chunks_[ChunkAt(x, z)].cells[CellIndex(x, z)];
}

void SpatialGrid::Grow() {
  std::vector<Entry> old(table_.size() * 2, Entry{kEmptyKey, 0});
  old.swap(table_);
  mask_ = table_.size() - 1;
  // Twice the entries need one more hash bit, so 256 to 512 takes the shift from 56 to 55. This
  // must precede the reinsertion, which probes with it.
  --shift_;
  for (const Entry& e : old)
    if (e.key != kEmptyKey) table_[Probe(e.key)] = e;
}

void SpatialGrid::Push(Cell& c, uint32_t slot) {
  if (c.count < kInline) {
    c.items[c.count] = slot;
  } else {
    if (c.spill == kNoSpill) {
      c.spill = static_cast<uint32_t>(spills_.size());
      spills_.emplace_back();
    }
    std::vector<uint32_t>& spill = spills_[c.spill];
    // Removal lowers the count but leaves the spill list's length alone, so an old element may be
    // free. With count 7 and three spilled elements, the slot overwrites spill[1].
    if (spill.size() <= c.count - kInline)
      spill.push_back(slot);
    else
      spill[c.count - kInline] = slot;
  }
  ++c.count;
}

void SpatialGrid::Watch(uint32_t id, const CellRange& r) {
  if (r.empty()) return;
  // Every chunk of the range gets the watch, made when missing: a chunk made later under the range
  // would hold marks no watch reports. (A caller watching the cells its own slot sits in has them
  // all made already.)
  for (int32_t cx = r.x0 >> kChunkShift; cx <= r.x1 >> kChunkShift; ++cx) {
    for (int32_t cz = r.z0 >> kChunkShift; cz <= r.z1 >> kChunkShift; ++cz) {
      ChunkWatches& cw = watches_[ChunkAt(cx << kChunkShift, cz << kChunkShift)];
      if (cw.list == kNoWatches) {
        cw.list = static_cast<uint32_t>(watchLists_.size());
        watchLists_.emplace_back();
      }
      watchLists_[cw.list].push_back({id, r});
      cw.cells |= CellBits(ClipToChunk(r, cx, cz));
    }
  }
}

void SpatialGrid::Unwatch(uint32_t id, const CellRange& r) {
  ForEachChunkPart(*this, r, [&](Chunk& chunk, int32_t x0, int32_t, int32_t z0, int32_t) {
    ChunkWatches& cw = watches_[static_cast<size_t>(&chunk - chunks_.data())];
    assert(cw.list != kNoWatches && "unwatched range");
    if (cw.list == kNoWatches) return true;
    std::vector<WatchEntry>& watches = watchLists_[cw.list];
    const auto it = std::find_if(watches.begin(), watches.end(),
                                 [&](const WatchEntry& w) { return w.id == id && w.range == r; });
    assert(it != watches.end() && "unwatched range");
    if (it == watches.end()) return true;
    *it = watches.back();
    watches.pop_back();
    // Other watches may cover the same cells, so the mask is rebuilt from those left instead of
    // clearing this range's bits.
    cw.cells = 0;
    for (const WatchEntry& w : watches)
      cw.cells |= CellBits(ClipToChunk(w.range, x0 >> kChunkShift, z0 >> kChunkShift));
    return true;
  });
}

bool SpatialGrid::MarkedAfter(const CellRange& r, uint32_t mark) const {
  // The callback returns false at the first newer mark, which ends the walk early; a mark equal to
  // the given one does not count.
  const bool none =
      ForEachChunkPart(*this, r, [&](const Chunk& chunk, int32_t x0, int32_t x1, int32_t z0, int32_t z1) {
        for (int32_t x = x0; x <= x1; ++x)
          for (int32_t z = z0; z <= z1; ++z)
            if (chunk.marks[CellIndex(x, z)] > mark) return false;
        return true;
      });
  return !none;
}

void SpatialGrid::Insert(uint32_t slot, const CellRange& r) {
  for (int32_t x = r.x0; x <= r.x1; ++x)
    for (int32_t z = r.z0; z <= r.z1; ++z) Push(GetCell(x, z), slot);
}

void SpatialGrid::RemoveFrom(int32_t x, int32_t z, uint32_t slot) {
  Cell* c = FindCell(x, z);
  assert(c && "collider slot missing from its grid cell");
  if (!c) return;
  for (uint32_t i = 0; i < c->count; ++i) {
    if (At(*c, i) != slot) continue;
    // The last slot fills the hole, so the order within a cell is not kept.
    At(*c, i) = At(*c, c->count - 1);
    --c->count;
    return;
  }
  assert(false && "collider slot missing from its grid cell");
}

void SpatialGrid::Remove(uint32_t slot, const CellRange& r) {
  for (int32_t x = r.x0; x <= r.x1; ++x)
    for (int32_t z = r.z0; z <= r.z1; ++z) RemoveFrom(x, z, slot);
}

void SpatialGrid::Move(uint32_t slot, const CellRange& from, const CellRange& to) {
  for (int32_t x = from.x0; x <= from.x1; ++x)
    for (int32_t z = from.z0; z <= from.z1; ++z)
      if (!to.Contains(x, z)) RemoveFrom(x, z, slot);
  for (int32_t x = to.x0; x <= to.x1; ++x)
    for (int32_t z = to.z0; z <= to.z1; ++z)
      if (!from.Contains(x, z)) Push(GetCell(x, z), slot);
}

void SpatialGrid::Clear() {
  table_.assign(kInitialEntries, Entry{kEmptyKey, 0});
  chunks_.clear();
  spills_.clear();
  watches_.clear();
  watchLists_.clear();
  mask_ = kInitialEntries - 1;
  // 64 - log2(256): the top eight hash bits index the initial table, so this changes with
  // kInitialEntries.
  shift_ = 56;
  occupied_ = {};
}

}  // namespace lt::physics

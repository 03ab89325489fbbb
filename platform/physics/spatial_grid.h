// A uniform grid of ground columns mapping cells to collider slots (internal to the physics world).
#pragma once

#include "platform/object_memory.h"
#include "platform/physics/shape_math.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lt::physics {

namespace grid_bits {
// Spans of the 8 x 8 cells of a grid chunk as 64-bit masks (bit x * 8 + z), by first * 8 + last:
// whole bytes (rows x = first..last) or the same bits of every byte (columns z = first..last).
constexpr std::array<uint64_t, 64> Spans(bool rows) {
  std::array<uint64_t, 64> out{};
  for (int a = 0; a < 8; ++a)
    for (int b = a; b < 8; ++b)
      for (int i = a; i <= b; ++i)
        out[static_cast<size_t>(a * 8 + b)] |=
            rows ? uint64_t(0xff) << (8 * i) : uint64_t(0x0101010101010101) << i;
  return out;
}
}  // namespace grid_bits

// Inclusive range of cells on x and z; empty when x0 > x1.
struct CellRange {
  int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
  [[nodiscard]] bool empty() const { return x0 > x1 || z0 > z1; }
  [[nodiscard]] int64_t count() const { return empty() ? 0 : int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1); }
  [[nodiscard]] bool Contains(int32_t x, int32_t z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
  bool operator==(const CellRange&) const = default;
};

// Cells are grouped in square chunks of kChunk x kChunk; chunks live in an open-addressed hash
// table keyed by their coordinates, so the grid is unbounded yet a query (a few neighbouring
// cells) usually costs one hash lookup. A cell holds its first slots inline. Chunks, once made,
// are kept so objects driving back and forth never allocate.
class SpatialGrid {
 public:
  static constexpr int kChunkShift = 3;
  static constexpr int32_t kChunk = 1 << kChunkShift;
  static constexpr uint32_t kInline = 6;

  struct Cell {
    uint32_t count = 0;         // slots in the cell
    uint32_t spill = kNoSpill;  // index of its spill list once it held more than kInline
    uint32_t items[kInline] = {};
  };
  static constexpr uint32_t kNoSpill = 0xffffffffu;

  SpatialGrid();

  void SetCellSize(float metres);  // callers re-insert everything afterwards
  [[nodiscard]] float cellSize() const { return cellSize_; }

  [[nodiscard]] CellRange RangeOf(const Aabb& box) const {
#if defined(__SSE2__)
    // CellCoord of the four coordinates at once, gathered in a register. Left to the compiler,
    // the four went through memory in two halves and were read back whole, a load that has to
    // wait for both stores. maxps(c, 0) is c > 0 ? c : 0 and minps(c, top) is c < top ? c : top,
    // NaN included, so the cells are CellCoord's.
    constexpr float kBias = 65536.0f;
    const __m128 v = _mm_setr_ps(box.min.x, box.min.z, box.max.x, box.max.z);
    __m128 c = _mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(invCellSize_)), _mm_set1_ps(kBias));
    c = _mm_min_ps(_mm_max_ps(c, _mm_setzero_ps()), _mm_set1_ps(2.0f * kBias));
    alignas(16) int32_t cell[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(cell),
                    _mm_sub_epi32(_mm_cvttps_epi32(c), _mm_set1_epi32(static_cast<int32_t>(kBias))));
    return {cell[0], cell[1], cell[2], cell[3]};
#else
    const float v[4] = {box.min.x, box.min.z, box.max.x, box.max.z};
    int32_t c[4];
    for (int k = 0; k < 4; ++k) c[k] = CellCoord(v[k]);
    return {c[0], c[1], c[2], c[3]};
#endif
  }
  // A range cut down to the cells that ever held a collider.
  [[nodiscard]] CellRange ClipToOccupied(CellRange r) const {
    return {std::max(r.x0, occupied_.x0), std::max(r.z0, occupied_.z0), std::min(r.x1, occupied_.x1),
            std::min(r.z1, occupied_.z1)};
  }

  // Calls fn(cell) for every non-empty cell of the range; stops when fn returns false.
  template <class Fn>
  void ForEachCell(const CellRange& r, Fn&& fn) const {
    ForEachChunkPart(*this, r, [&](const Chunk& chunk, int32_t x0, int32_t x1, int32_t z0, int32_t z1) {
      for (int32_t x = x0; x <= x1; ++x) {
        const Cell* row = &chunk.cells[(x & (kChunk - 1)) << kChunkShift];
        for (int32_t z = z0; z <= z1; ++z) {
          const Cell& c = row[z & (kChunk - 1)];
          if (c.count && !fn(c)) return false;
        }
      }
      return true;
    });
  }
  // Hints ahead of a query in a small range whose ChunkOf (or kAcrossChunks) the caller kept from
  // Gather; a stale one names the wrong cells, never memory outside the grid. Over 16 cells or no
  // chunk asks for nothing.
  // The range's cells and their marks, and whether some trigger watches them.
  void PrefetchIn(int32_t chunk, const CellRange& r) const {
    ForEachKeptPart(chunk, r, [this](size_t at, int32_t x0, int32_t x1, int32_t z0, int32_t z1) {
      const Chunk& c = chunks_[at];
      for (int32_t x = x0; x <= x1; ++x) {
        const size_t first = CellIndex(x, z0);
        object_memory::PrefetchBytes(&c.cells[first], sizeof(Cell) * static_cast<size_t>(z1 - z0 + 1));
        object_memory::PrefetchLine(&c.marks[first]);
      }
      object_memory::PrefetchLine(&watches_[at]);
    });
  }
  // The next stage, once PrefetchIn's lines are in: the chunks' lists of watches that cover one of
  // the range's cells.
  void PrefetchWatchesIn(int32_t chunk, const CellRange& r) const {
    ForEachKeptPart(chunk, r, [this](size_t at, int32_t x0, int32_t x1, int32_t z0, int32_t z1) {
      const ChunkWatches& cw = watches_[at];
      if ((cw.cells & CellBits({x0, z0, x1, z1})) == 0 || cw.list >= watchLists_.size()) return;
      const std::vector<WatchEntry>& list = watchLists_[cw.list];
      if (!list.empty()) object_memory::PrefetchBytes(list.data(), sizeof(WatchEntry) * list.size());
    });
  }
  // Calls fn(slot) for the slots the range's cells hold inline (the first kInline of each).
  template <class Fn>
  void ForEachInlineSlot(int32_t chunk, const CellRange& r, Fn&& fn) const {
    ForEachKeptPart(chunk, r, [this, &fn](size_t at, int32_t x0, int32_t x1, int32_t z0, int32_t z1) {
      for (int32_t x = x0; x <= x1; ++x)
        for (int32_t z = z0; z <= z1; ++z) {
          const Cell& cell = chunks_[at].cells[CellIndex(x, z)];
          const uint32_t n = cell.count < kInline ? cell.count : kInline;
          for (uint32_t i = 0; i < n; ++i) fn(cell.items[i]);
        }
    });
  }
  // What Gather's `inChunk` says of a range across chunks.
  static constexpr int32_t kAcrossChunks = -2;
  // Copies the slots of every cell in the range into out (a slot spanning several cells comes
  // once per cell) and returns how many; -1 when more than `capacity` might be needed. Copies
  // whole inline blocks without looking at the counts, so the loop has no data-dependent branches.
  // `inChunk`, when given, is set to the range's ChunkOf, or kAcrossChunks.
  [[gnu::always_inline]] int Gather(const CellRange& r, uint32_t* out, int capacity,
                                    int32_t* inChunk = nullptr) const {
    int n = 0;
    if (inChunk) *inChunk = -1;
    if ((r.x0 >> kChunkShift) == (r.x1 >> kChunkShift) && (r.z0 >> kChunkShift) == (r.z1 >> kChunkShift)) {
      // Most queries stay inside one chunk: one lookup, plain loops.
      const Chunk* chunk = FindChunk(r.x0 >> kChunkShift, r.z0 >> kChunkShift);
      if (!chunk) return 0;
      if (inChunk) *inChunk = static_cast<int32_t>(chunk - chunks_.data());
      // The range in locals: out might alias it as far as the compiler knows.
      const int32_t x0 = r.x0, x1 = r.x1, z0 = r.z0, z1 = r.z1;
      for (int32_t x = x0; x <= x1; ++x) {
        const Cell* row = &chunk->cells[(x & (kChunk - 1)) << kChunkShift];
        for (int32_t z = z0; z <= z1; ++z)
          if (!GatherCell(row[z & (kChunk - 1)], out, n, capacity)) return -1;
      }
      return n;
    }
    if (inChunk) *inChunk = kAcrossChunks;
    const bool all =
        ForEachChunkPart(*this, r, [&](const Chunk& chunk, int32_t x0, int32_t x1, int32_t z0, int32_t z1) {
          for (int32_t x = x0; x <= x1; ++x) {
            const Cell* row = &chunk.cells[(x & (kChunk - 1)) << kChunkShift];
            for (int32_t z = z0; z <= z1; ++z)
              if (!GatherCell(row[z & (kChunk - 1)], out, n, capacity)) return false;
          }
          return true;
        });
    return all ? n : -1;
  }
  // Calls fn(slot) for every slot of the cell; stops when fn returns false (and returns false).
  template <class Fn>
  bool ForEach(const Cell& c, Fn&& fn) const {
    const uint32_t inlineCount = c.count < kInline ? c.count : kInline;
    for (uint32_t i = 0; i < inlineCount; ++i)
      if (!fn(c.items[i])) return false;
    if (c.count > kInline) {
      const std::vector<uint32_t>& spill = spills_[c.spill];
      for (uint32_t i = 0; i < c.count - kInline; ++i)
        if (!fn(spill[i])) return false;
    }
    return true;
  }

  // Change marks: every cell remembers the last mark it was given (0 until then), so a caller can
  // tell whether anything in a range changed since some mark. Cells without a chunk are skipped:
  // no collider ever sat there.
  //
  // Watches: a caller's id (any number; the physics world uses trigger slots) may watch a range,
  // and marking then calls reached(id) for every watch with a cell among the marked ones (once per
  // chunk the watch and the marked range share), so the caller learns which ranges were marked
  // without asking each one. An id watches one range at a time; Unwatch takes the same range.
  void Watch(uint32_t id, const CellRange& r);
  void Unwatch(uint32_t id, const CellRange& r);
  template <class Reached>
  void Mark(const CellRange& r, uint32_t mark, Reached&& reached) {
    ForEachChunkPart(*this, r, [&](Chunk& chunk, int32_t x0, int32_t x1, int32_t z0, int32_t z1) {
      for (int32_t x = x0; x <= x1; ++x)
        for (int32_t z = z0; z <= z1; ++z) chunk.marks[CellIndex(x, z)] = mark;
      const CellRange part{x0, z0, x1, z1};
      ReportWatches(static_cast<size_t>(&chunk - chunks_.data()), part, CellBits(part), reached);
      return true;
    });
  }
  [[nodiscard]] bool MarkedAfter(const CellRange& r, uint32_t mark) const;
  // The same for a range inside one chunk, named by ChunkOf (which stays valid until Clear).
  [[nodiscard]] int32_t ChunkOf(const CellRange& r) const {
    if (r.empty() || (r.x0 >> kChunkShift) != (r.x1 >> kChunkShift) ||
        (r.z0 >> kChunkShift) != (r.z1 >> kChunkShift))
      return -1;
    const Entry& e = table_[Probe(KeyOf(r.x0 >> kChunkShift, r.z0 >> kChunkShift))];
    return e.key == kEmptyKey ? -1 : static_cast<int32_t>(e.chunk);
  }
  // The cells of a range inside one chunk as one bit each (bit x * kChunk + z in the chunk's own
  // coordinates, the cells' order). MarkIn takes them with the chunk: a caller that keeps a range's
  // ChunkOf keeps its bits too.
  static uint64_t CellBits(const CellRange& r) {
    constexpr int32_t m = kChunk - 1;
    return kRowSpans[((r.x0 & m) << kChunkShift) | (r.x1 & m)] &
           kColumnSpans[((r.z0 & m) << kChunkShift) | (r.z1 & m)];
  }
  template <class Reached>
  void MarkIn(int32_t chunk, const CellRange& r, uint64_t bits, uint32_t mark, Reached&& reached) {
    // The cells' bits are their indices in the marks: one step per cell, none per row.
    uint32_t* marks = chunks_[static_cast<size_t>(chunk)].marks;
    for (uint64_t left = bits; left != 0; left &= left - 1) marks[std::countr_zero(left)] = mark;
    ReportWatches(static_cast<size_t>(chunk), r, bits, reached);
  }
  [[nodiscard]] bool MarkedAfterIn(int32_t chunk, const CellRange& r, uint32_t mark) const {
    const uint32_t* marks = chunks_[static_cast<size_t>(chunk)].marks;
    for (int32_t x = r.x0; x <= r.x1; ++x)
      for (int32_t z = r.z0; z <= r.z1; ++z)
        if (marks[CellIndex(x, z)] > mark) return true;
    return false;
  }
  // MarkedAfter through `chunk`, the range's ChunkOf, when it has one (the usual case).
  [[nodiscard]] bool MarkedAfter(const CellRange& r, int32_t chunk, uint32_t mark) const {
    return chunk >= 0 ? MarkedAfterIn(chunk, r, mark) : MarkedAfter(r, mark);
  }

  void Insert(uint32_t slot, const CellRange& r);
  void Remove(uint32_t slot, const CellRange& r);
  // Moves a slot between ranges, touching only the cells that differ.
  void Move(uint32_t slot, const CellRange& from, const CellRange& to);
  void Clear();

 private:
  struct alignas(64) Chunk {
    Cell cells[kChunk * kChunk];
    uint32_t marks[kChunk * kChunk] = {};  // apart from the cells, so queries read no more lines
  };
  struct Entry {
    uint64_t key;
    uint32_t chunk;  // index into chunks_
  };
  struct WatchEntry {
    uint32_t id;
    CellRange range;  // the whole watched range, which may reach into other chunks
  };
  static constexpr uint32_t kNoWatches = 0xffffffffu;
  // A chunk's watches: the cells some watch covers, one bit each (bit x * kChunk + z of the chunk's
  // own coordinates, the cells' order), and the chunk's list in watchLists_.
  struct ChunkWatches {
    uint64_t cells = 0;
    uint32_t list = kNoWatches;
  };
  static_assert(kChunk * kChunk == 64, "a chunk's cells fill one 64-bit mask");

  // Where cell (x, z) sits in its chunk's cells and marks.
  static size_t CellIndex(int32_t x, int32_t z) {
    return static_cast<size_t>(((x & (kChunk - 1)) << kChunkShift) | (z & (kChunk - 1)));
  }
  // The part of r inside chunk (cx, cz) (chunk coordinates); r must reach it.
  static CellRange ClipToChunk(const CellRange& r, int32_t cx, int32_t cz) {
    return {std::max(r.x0, cx << kChunkShift), std::max(r.z0, cz << kChunkShift),
            std::min(r.x1, (cx << kChunkShift) + kChunk - 1),
            std::min(r.z1, (cz << kChunkShift) + kChunk - 1)};
  }
  // CellBits' tables (grid_bits::Spans): rows x = a..b at kRowSpans[a * kChunk + b], columns
  // z = a..b at kColumnSpans[a * kChunk + b].
  static constexpr std::array<uint64_t, 64> kRowSpans = grid_bits::Spans(true);
  static constexpr std::array<uint64_t, 64> kColumnSpans = grid_bits::Spans(false);
  // Calls reached(id) for every watch of the chunk whose range shares a cell with r (r lies in the
  // chunk; bits are its CellBits). The chunk's mask answers for most marks: cars mostly move past
  // cells no watch covers.
  template <class Reached>
  void ReportWatches(size_t chunk, const CellRange& r, uint64_t bits, Reached& reached) const {
    const ChunkWatches& cw = watches_[chunk];
    if ((cw.cells & bits) == 0) return;
    for (const WatchEntry& w : watchLists_[cw.list])
      if (w.range.x0 <= r.x1 && r.x0 <= w.range.x1 && w.range.z0 <= r.z1 && r.z0 <= w.range.z1) reached(w.id);
  }
  // The index of the chunk holding cell (x, z), made when missing.
  uint32_t ChunkAt(int32_t x, int32_t z);
  // Cell coordinates are pinned to +-1e9, so this key never names a real chunk.
  static constexpr uint64_t kEmptyKey = 0x8000000080000000ull;

  // Cell index of a coordinate. The bias keeps the value positive so truncation floors it; the
  // float sum rounds near cell edges, which is harmless: the mapping only has to be monotonic for
  // overlapping boxes to share a cell. Beyond +-65,536 cells (and NaN) coordinates are pinned.
  [[nodiscard]] int32_t CellCoord(float v) const {
    constexpr float kBias = 65536.0f;
    float c = v * invCellSize_ + kBias;
    c = c > 0.0f ? c : 0.0f;
    c = c < 2.0f * kBias ? c : 2.0f * kBias;
    return static_cast<int32_t>(c) - static_cast<int32_t>(kBias);
  }
  // Appends a cell's slots to out[n...]; false when they might not fit.
  bool GatherCell(const Cell& c, uint32_t* out, int& n, int capacity) const {
    if (n + static_cast<int>(c.count) + static_cast<int>(kInline) > capacity) return false;
    // The whole inline block is copied regardless of the count: no data-dependent branch.
    std::memcpy(out + n, c.items, sizeof(c.items));
    if (c.count <= kInline) {
      n += static_cast<int>(c.count);
      return true;
    }
    n += static_cast<int>(kInline);
    const std::vector<uint32_t>& spill = spills_[c.spill];
    for (uint32_t i = 0; i < c.count - kInline; ++i) out[n++] = spill[i];
    return true;
  }
  static uint64_t KeyOf(int32_t x, int32_t z) {
    return (uint64_t(uint32_t(x)) << 32) | uint64_t(uint32_t(z));
  }
  [[nodiscard]] size_t Probe(uint64_t key) const {
    size_t i = size_t((key * 0x9E3779B97F4A7C15ull) >> shift_);
    while (table_[i].key != kEmptyKey && table_[i].key != key) i = (i + 1) & mask_;
    return i;
  }
  [[nodiscard]] const Chunk* FindChunk(int32_t cx, int32_t cz) const {
    const Entry& e = table_[Probe(KeyOf(cx, cz))];
    return e.key == kEmptyKey ? nullptr : &chunks_[e.chunk];
  }
  // Calls fn(chunk, x0, x1, z0, z1) for every existing chunk the range touches, with the part of
  // the range inside it (cell coordinates, inclusive); stops and returns false when fn does.
  // `Self` is the grid, const or not, so the chunk handed over is writable only on a writable grid.
  template <class Self, class Fn>
  static bool ForEachChunkPart(Self& grid, const CellRange& r, Fn&& fn) {
    for (int32_t cx = r.x0 >> kChunkShift; cx <= r.x1 >> kChunkShift; ++cx) {
      for (int32_t cz = r.z0 >> kChunkShift; cz <= r.z1 >> kChunkShift; ++cz) {
        const Entry& e = grid.table_[grid.Probe(KeyOf(cx, cz))];
        if (e.key == kEmptyKey) continue;
        const CellRange part = ClipToChunk(r, cx, cz);
        if (!fn(grid.chunks_[e.chunk], part.x0, part.x1, part.z0, part.z1)) return false;
      }
    }
    return true;
  }
  // fn(chunk index, x0, x1, z0, z1) for each chunk part of a small range, by the chunk a caller
  // kept for it (the hints above).
  template <class Fn>
  void ForEachKeptPart(int32_t chunk, const CellRange& r, Fn&& fn) const {
    if (r.count() > 16) return;
    if (chunk >= 0 && static_cast<size_t>(chunk) < chunks_.size()) {
      fn(static_cast<size_t>(chunk), r.x0, r.x1, r.z0, r.z1);
    } else if (chunk == kAcrossChunks) {
      ForEachChunkPart(*this, r, [&](const Chunk& c, int32_t x0, int32_t x1, int32_t z0, int32_t z1) {
        fn(static_cast<size_t>(&c - chunks_.data()), x0, x1, z0, z1);
        return true;
      });
    }
  }
  Cell& GetCell(int32_t x, int32_t z);  // makes the chunk when missing
  Cell* FindCell(int32_t x, int32_t z);
  void Grow();
  void Push(Cell& c, uint32_t slot);
  void RemoveFrom(int32_t x, int32_t z, uint32_t slot);
  uint32_t& At(Cell& c, uint32_t i) {
    return i < kInline ? c.items[i] : spills_[c.spill][i - kInline];
  }

  float cellSize_ = 2.0f;  // metres; see PhysicsWorld::SetCellSize
  float invCellSize_ = 0.5f;
  std::vector<Entry> table_;
  std::vector<Chunk, object_memory::LargeArrayAllocator<Chunk>> chunks_;  // huge pages once large
  std::vector<std::vector<uint32_t>> spills_;  // slots past the inline ones, per crowded cell
  // Per chunk: every marking reads it, so it sits in a dense array of its own.
  std::vector<ChunkWatches> watches_;
  std::vector<std::vector<WatchEntry>> watchLists_;
  size_t mask_ = 0;
  int shift_ = 64;  // 64 - log2(table size): the hash keeps the well-mixed high bits
  CellRange occupied_;
};

}  // namespace lt::physics

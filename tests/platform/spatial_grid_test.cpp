// The physics grid's watches: which watched ranges a marking reaches, cell by cell.
#include "platform/physics/spatial_grid.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>
#include <vector>

namespace lt::physics {
namespace {

// Chunks are 8 x 8 cells, so "a" and "c" lie in chunk (0, 0) and "b" spans four chunks.
TEST(SpatialGridWatchTest, MarkingReachesTheWatchesThatShareAMarkedCell) {
  SpatialGrid grid;
  const CellRange a{2, 3, 3, 5}, b{6, -2, 9, 1}, c{0, 0, 0, 0};
  grid.Watch(1, a);
  grid.Watch(2, b);
  grid.Watch(3, c);
  uint32_t mark = 0;
  // The ids a marking of r reaches, through Mark and, for a range inside one chunk, MarkIn too.
  auto reached = [&](const CellRange& r) {
    std::set<uint32_t> ids, inChunk;
    grid.Mark(r, ++mark, [&](uint32_t id) { ids.insert(id); });
    if (const int32_t chunk = grid.ChunkOf(r); chunk >= 0) {
      grid.MarkIn(chunk, r, SpatialGrid::CellBits(r), ++mark, [&](uint32_t id) { inChunk.insert(id); });
      EXPECT_EQ(inChunk, ids) << "MarkIn and Mark differ";
    }
    return ids;
  };
  struct Case {
    CellRange marked;
    std::set<uint32_t> ids;
  };
  const Case cases[] = {
      // a's four corner cells, then the cells just past each of its sides
      {{2, 3, 2, 3}, {1}},
      {{3, 5, 3, 5}, {1}},
      {{2, 5, 2, 5}, {1}},
      {{3, 3, 3, 3}, {1}},
      {{1, 3, 1, 5}, {}},
      {{4, 3, 4, 5}, {}},
      {{2, 2, 3, 2}, {}},
      {{2, 6, 3, 6}, {}},
      // c and a in one chunk
      {{0, 0, 0, 0}, {3}},
      {{0, 0, 2, 3}, {1, 3}},
      {{1, 1, 1, 1}, {}},
      // b in each of its four chunks, and past its sides
      {{7, -1, 7, -1}, {2}},
      {{6, -2, 6, -2}, {2}},
      {{6, 0, 6, 0}, {2}},
      {{9, -2, 9, -2}, {2}},
      {{9, 1, 9, 1}, {2}},
      {{8, 1, 8, 1}, {2}},
      {{9, 2, 9, 2}, {}},
      {{10, 0, 10, 0}, {}},
      {{5, 0, 5, 0}, {}},
      {{7, -3, 7, -3}, {}},
      // one marking across many chunks
      {{-5, -5, 20, 20}, {1, 2, 3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "marked x " << k.marked.x0 << ".." << k.marked.x1 << " z "
                                      << k.marked.z0 << ".." << k.marked.z1);
    EXPECT_EQ(reached(k.marked), k.ids);
  }

  // A watch that goes leaves the others of its chunks as they were; one watched anew is reached
  // where it is now only.
  grid.Unwatch(1, a);
  grid.Unwatch(2, b);
  EXPECT_TRUE(reached({2, 3, 3, 5}).empty());
  EXPECT_TRUE(reached({8, 1, 8, 1}).empty());
  EXPECT_EQ(reached({0, 0, 0, 0}), std::set<uint32_t>{3});
  grid.Watch(1, {4, 4, 4, 4});
  EXPECT_EQ(reached({4, 4, 4, 4}), std::set<uint32_t>{1});
  EXPECT_TRUE(reached({2, 3, 2, 3}).empty());
  grid.Clear();
  EXPECT_TRUE(reached({0, 0, 9, 9}).empty()) << "a cleared grid keeps no watch";
}

// A box's cells, side by side with the one-coordinate rule they must equal: the coordinate over
// the cell size plus a bias, pinned to [0, 2 * bias], truncated, less the bias. Edges, both signs,
// coordinates past the pinning, infinities and NaN, at two cell sizes.
TEST(SpatialGridRangeTest, RangeOfTakesEachSideToTheCellItsCoordinateFallsIn) {
  const auto cellOf = [](float v, float cellSize) {
    constexpr float kBias = 65536.0f;
    float c = v * (1.0f / cellSize) + kBias;
    c = c > 0.0f ? c : 0.0f;
    c = c < 2.0f * kBias ? c : 2.0f * kBias;
    return static_cast<int32_t>(c) - static_cast<int32_t>(kBias);
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> values = {0.0f,        -0.0f, 1.9999999f, 2.0f,      2.0000002f, -2.0f,
                               -2.0000002f, 5.5f,  -5.5f,      131071.0f, 131072.0f,  -131072.0f,
                               -131074.0f,  1e9f,  -1e9f,      inf,       -inf,       nan};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> any(-300.0f, 300.0f);
  for (int i = 0; i < 200; ++i) values.push_back(any(rng));
  for (const float cellSize : {2.0f, 3.0f}) {
    SpatialGrid grid;
    grid.SetCellSize(cellSize);
    for (size_t i = 0; i < values.size(); ++i) {
      // Each value in each of the four places, the others drawn from the list.
      const float a = values[i], b = values[(i * 7 + 1) % values.size()];
      const float c = values[(i * 13 + 2) % values.size()], d = values[(i * 29 + 3) % values.size()];
      const CellRange r = grid.RangeOf(Aabb{{a, 1.0f, b}, {c, nan, d}});
      EXPECT_EQ(r.x0, cellOf(a, cellSize)) << a << " at cells of " << cellSize;
      EXPECT_EQ(r.z0, cellOf(b, cellSize)) << b << " at cells of " << cellSize;
      EXPECT_EQ(r.x1, cellOf(c, cellSize)) << c << " at cells of " << cellSize;
      EXPECT_EQ(r.z1, cellOf(d, cellSize)) << d << " at cells of " << cellSize;
    }
  }
}

}  // namespace
}  // namespace lt::physics

/*
 * Checks the pools and the array allocator through the addresses they hand out. Each pool test
 * owns a fresh Pools and compares pointers after a fixed sequence of Take and Give, so adding or
 * moving a call shifts the addresses expected later. Give is passed the size as well as the
 * pointer, and the size selects the class that gets the memory back.
 */
#include "platform/object_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace lt {
namespace {

using object_memory::kBlockBytes;
using object_memory::kGranule;
using object_memory::kLargestPooled;
using object_memory::Pools;

uintptr_t Address(const void* p) {
  return reinterpret_cast<uintptr_t>(p);
}

TEST(ObjectMemory, AClassReusesWhatItGotBackLastFreedFirstAndKeepsToItsSize) {
  Pools pools;
  void* a = pools.Take(40);  // class 48
  void* b = pools.Take(48);
  void* c = pools.Take(17);  // class 32
  EXPECT_EQ(Address(a) % kGranule, 0u);
  EXPECT_EQ(Address(b), Address(a) + 48);
  EXPECT_EQ(Address(c), Address(b) + 48);
  // Whole classes are counted: 128 bytes, not the 105 requested.
  EXPECT_EQ(pools.Current().bytesInUse, 48u + 48u + 32u);

  pools.Give(a, 40);
  pools.Give(b, 48);
  EXPECT_EQ(pools.Take(33), b) << "the last one given back to class 48 comes first";
  EXPECT_EQ(pools.Take(48), a);
  void* d = pools.Take(32);
  EXPECT_NE(d, a);
  EXPECT_NE(d, b);
  EXPECT_EQ(Address(d), Address(c) + 32) << "class 32 had nothing back: new memory";
  void* zero = pools.Take(0);  // as a one-byte request
  pools.Give(zero, 0);
  // Sizes 0 and 16 share the smallest class, so the same memory returns.
  EXPECT_EQ(pools.Take(16), zero);
  EXPECT_EQ(pools.Current().blocks, 1u);
}

TEST(ObjectMemory, ClassesAboveTwoLinesAreWholeLinesOnALine) {
  Pools pools;
  void* small = pools.Take(16);
  void* a = pools.Take(129);  // class 192, after a 48-byte gap to the next line
  void* b = pools.Take(488);  // class 512
  EXPECT_EQ(Address(a), Address(small) + 64);
  EXPECT_EQ(Address(b), Address(a) + 192);
  EXPECT_EQ(pools.Take(48), static_cast<char*>(small) + 16) << "the gap serves its own class";
  EXPECT_EQ(pools.Take(112), static_cast<char*>(b) + 512) << "small classes go on at 16 bytes";
  EXPECT_EQ(pools.Current().bytesInUse, 16u + 192u + 512u + 48u + 112u);
  pools.Give(b, 488);
  // 500 also rounds up to 512, so it reuses b.
  EXPECT_EQ(pools.Take(500), b);
}

TEST(ObjectMemory, TheEndOfAFullBlockGoesToTheClassesItFits) {
  Pools pools;
  void* first = pools.Take(16);
  EXPECT_EQ(Address(first) % kBlockBytes, 0u) << "blocks are aligned to a huge page";
  // The 64 bytes are the first line, which the 16-byte request opened; larger classes start on the
  // next.
  const size_t fit = (kBlockBytes - 64) / kLargestPooled;  // 2,047 of the largest class, from a line
  void* last = nullptr;
  for (size_t i = 0; i < fit; ++i) last = pools.Take(kLargestPooled);
  EXPECT_EQ(pools.Current().blocks, 1u);
  const size_t tail = kBlockBytes - 64 - fit * kLargestPooled;  // 960 bytes
  // Only 960 bytes are left, too few for 1,024, so a second block is opened.
  void* next = pools.Take(kLargestPooled);
  EXPECT_EQ(pools.Current().blocks, 2u);
  EXPECT_EQ(Address(next) % kBlockBytes, 0u);
  EXPECT_EQ(pools.Take(tail), static_cast<char*>(last) + kLargestPooled)
      << "the first block's tail serves its own class";
  EXPECT_EQ(Address(pools.Take(tail)), Address(next) + kLargestPooled) << "and only once";
}

TEST(ObjectMemory, ArraysAreAlignedAndLargeOnesTakeWholeBlocks) {
  // The sizes fall on both sides of half a block, where block alignment begins; zero bytes still
  // gives a pointer.
  for (const size_t bytes : {size_t{0}, size_t{8}, size_t{100'000}, kBlockBytes / 2, kBlockBytes * 3 + 5}) {
    void* p = object_memory::AllocateArray(bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Address(p) % object_memory::kArrayAlignment, 0u) << bytes;
    if (bytes >= kBlockBytes / 2) {
      EXPECT_EQ(Address(p) % kBlockBytes, 0u) << bytes;
    }
    object_memory::ReleaseArray(p, bytes);
  }
  // A vector growing through both kinds keeps its contents.
  std::vector<uint64_t, object_memory::LargeArrayAllocator<uint64_t>> v;
  // 400,000 values take 3.2 MB, more than one block, so growth passes from small arrays to
  // block-aligned ones.
  for (uint64_t i = 0; i < 400'000; ++i) v.push_back(i * 3);
  bool same = true;
  for (uint64_t i = 0; i < v.size(); ++i) same = same && v[i] == i * 3;
  EXPECT_TRUE(same);
  EXPECT_EQ(Address(v.data()) % kBlockBytes, 0u);
}

}  // namespace
}  // namespace lt

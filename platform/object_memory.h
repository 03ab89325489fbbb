// Memory for scene objects and for the physics world's large arrays, in blocks the kernel is asked
// to back with huge pages. A busy network holds thousands of cars, each a few game objects and
// components spread over the heap; a driving step touches a few dozen of their cache lines, and on
// 4 KiB pages nearly every one of those is also a TLB miss. In 2 MiB pages the objects of ten
// thousand cars need a few dozen TLB entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

namespace lt::object_memory {

// The size of one block, and of the huge page it is aligned to.
inline constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
// Requests up to this size come from the size-class pools; larger ones from the global heap.
inline constexpr std::size_t kLargestPooled = 1024;
// Pooled memory is aligned to this (every size class is a multiple of it).
inline constexpr std::size_t kGranule = 16;
// Classes above two cache lines are whole lines and start on one: a 488-byte object at any
// 16-byte boundary spans nine lines as often as eight, and a step that reads all of a car's
// object then brings in the extra line too.
inline constexpr std::size_t kLineBytes = 64;
inline constexpr std::size_t kLineClassesAbove = 2 * kLineBytes;

struct Stats {
  std::size_t blocks = 0;      // 2 MiB blocks taken from the system so far
  std::size_t bytesInUse = 0;  // bytes handed out and not given back, rounded up to their classes
};

// Size classes of 16, 32, ... 128, then 192, 256, ... 1,024 bytes carved from 2 MiB blocks. A
// class reuses what was given back to it last-freed first (a car made after another left takes
// its memory); new memory comes from the current block in order, and the end of a block too small
// for a request, like the bytes skipped to reach a line, goes to the classes it fits, so nothing of
// a block is lost. Blocks are kept for the pools' life. Thread-safe.
class Pools {
 public:
  Pools() = default;
  Pools(const Pools&) = delete;
  Pools& operator=(const Pools&) = delete;
  ~Pools();

  // `bytes` from 1 to kLargestPooled (0 counts as 1). Throws std::bad_alloc when memory runs out.
  [[nodiscard]] void* Take(std::size_t bytes);
  // Gives back memory from Take; `bytes` must be the size it was taken with.
  void Give(void* p, std::size_t bytes) noexcept;
  [[nodiscard]] Stats Current() const;

 private:
  struct FreeNode {
    FreeNode* next;
  };
  static constexpr std::size_t kClassCount = kLargestPooled / kGranule;
  void Push(void* p, std::size_t rounded) noexcept;

  mutable std::mutex mutex_;
  std::array<FreeNode*, kClassCount> free_{};
  char* next_ = nullptr;  // the current block's unused part
  std::size_t left_ = 0;
  std::size_t inUse_ = 0;
  std::vector<void*> blocks_;
};

// The program's pools, for scene objects (Object's operator new and delete): memory for one
// object of `bytes`, 16-byte aligned; larger requests go to the global heap. Sanitizer builds take
// every object from the global heap, so the address sanitizer still sees each object's own
// allocation and catches use after free.
[[nodiscard]] void* Allocate(std::size_t bytes);
// Gives back memory from Allocate; `bytes` must be the size it was asked for.
void Free(void* p, std::size_t bytes) noexcept;

// Arrays are aligned to a cache line.
inline constexpr std::size_t kArrayAlignment = kLineBytes;
// An array of `bytes` for a container that may grow large: one of a megabyte or more takes whole
// 2 MiB blocks advised as huge pages, a smaller one comes from the global heap. ReleaseArray must
// get the same size.
[[nodiscard]] void* AllocateArray(std::size_t bytes);
void ReleaseArray(void* p, std::size_t bytes) noexcept;

// The size of one core's own cache (its second level), or 0 when the system does not tell.
[[nodiscard]] std::size_t CoreCacheBytes();
// How many items of `bytesEach` fill that cache: a loop over more of them finds its data gone by
// the next pass, and memory hints start to pay. 0 when the size is unknown (hints always).
[[nodiscard]] inline std::size_t ItemsFillingCoreCache(std::size_t bytesEach) {
  return CoreCacheBytes() / bytesEach;
}

// Asks the memory for the cache line holding `p` (a hint ahead of a later read). Every prefetch
// goes through here: GCC counts __builtin_prefetch as free of side effects, so it takes a function
// that only asks for memory for a pure one and drops any call to it that it does not make in place
// (it did so with the grid's cells and the watched children of a car). The empty volatile asm is a
// side effect of no cost, and keeps the hint.
inline void PrefetchLine(const void* p) {
  __builtin_prefetch(p);
  asm volatile("" : : "r"(p));
}

// Asks the memory for every cache line of `bytes` at `p` (a hint ahead of a loop's later reads).
inline void PrefetchBytes(const void* p, std::size_t bytes) {
  const char* c = static_cast<const char*>(p);
  for (std::size_t at = 0; at < bytes; at += kLineBytes) PrefetchLine(c + at);
  PrefetchLine(c + bytes - 1);  // the last line, when the object does not start on one
}

// An allocator for std::vector whose array may grow large (the physics world's records, the grid's
// chunks): a big array lands in huge pages, a small one is as with std::allocator.
template <class T>
struct LargeArrayAllocator {
  using value_type = T;
  LargeArrayAllocator() = default;
  template <class U>
  LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept {}  // NOLINT: rebinding is implicit
  [[nodiscard]] T* allocate(std::size_t n) {
    static_assert(alignof(T) <= kArrayAlignment, "arrays are aligned to a cache line");
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateArray(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { ReleaseArray(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const LargeArrayAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace lt::object_memory

// Size-class pools in 2 MiB blocks for scene objects, and huge-page arrays for large containers.
#include "platform/object_memory.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define LT_OBJECTS_POOLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define LT_OBJECTS_POOLED 0
#endif
#endif
#ifndef LT_OBJECTS_POOLED
#define LT_OBJECTS_POOLED 1
#endif

namespace lt::object_memory {
namespace {

// Arrays this large take whole blocks; below it a block's rounding would waste too much.
constexpr std::size_t kLargeArrayBytes = kBlockBytes / 2;

std::size_t RoundUp(std::size_t bytes, std::size_t to) {
  return (bytes + to - 1) / to * to;
}

std::size_t ClassBytes(std::size_t bytes) {
  const std::size_t b = bytes == 0 ? 1 : bytes;
  return b > kLineClassesAbove ? RoundUp(b, kLineBytes) : RoundUp(b, kGranule);
}

bool LineClass(std::size_t rounded) {
  return rounded > kLineClassesAbove;
}

// The bytes from p to the next cache line's start (0 when p is on one).
std::size_t ToLine(const char* p) {
  return (kLineBytes - reinterpret_cast<std::uintptr_t>(p) % kLineBytes) % kLineBytes;
}

// Memory aligned to a huge page, advised to be backed by huge pages where the system can.
void* TakeHugeAligned(std::size_t bytes) {
  void* p = std::aligned_alloc(kBlockBytes, bytes);
  if (!p) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Advice only: where transparent huge pages are off this fails and 4 KiB pages serve.
  (void)madvise(p, bytes, MADV_HUGEPAGE);
#endif
  return p;
}

constexpr bool kPooled = LT_OBJECTS_POOLED != 0;

Pools& ProgramPools() {
  // Never destroyed: objects held by statics may be freed after every other static is gone.
  static Pools* pools = new Pools();
  return *pools;
}

}  // namespace

Pools::~Pools() {
  for (void* b : blocks_) std::free(b);
}

void* Pools::Take(std::size_t bytes) {
  const std::size_t rounded = ClassBytes(bytes);
  std::lock_guard lock(mutex_);
  if (FreeNode* n = free_[rounded / kGranule - 1]) {
    free_[rounded / kGranule - 1] = n->next;
    inUse_ += rounded;
    return n;
  }
  // A line class starts on a line: the bytes before it go to the small class of their size.
  std::size_t gap = LineClass(rounded) ? ToLine(next_) : 0;
  if (left_ < gap + rounded) {
    void* block = TakeHugeAligned(kBlockBytes);
    blocks_.push_back(block);
    // The end of the old block goes to the largest classes it fills.
    while (left_ >= kGranule) {
      std::size_t piece = left_ < kLargestPooled ? left_ : kLargestPooled;
      if (LineClass(piece)) {
        const std::size_t to = ToLine(next_);
        piece = to != 0 ? to : piece / kLineBytes * kLineBytes;
      }
      Push(next_, piece);
      next_ += piece;
      left_ -= piece;
    }
    next_ = static_cast<char*>(block);
    left_ = kBlockBytes;
    gap = 0;
  }
  if (gap != 0) {
    Push(next_, gap);
    next_ += gap;
    left_ -= gap;
  }
  void* p = next_;
  next_ += rounded;
  left_ -= rounded;
  inUse_ += rounded;
  return p;
}

void Pools::Give(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  const std::size_t rounded = ClassBytes(bytes);
  std::lock_guard lock(mutex_);
  inUse_ -= rounded;
  Push(p, rounded);
}

void Pools::Push(void* p, std::size_t rounded) noexcept {
  auto* n = static_cast<FreeNode*>(p);
  n->next = free_[rounded / kGranule - 1];
  free_[rounded / kGranule - 1] = n;
}

Stats Pools::Current() const {
  std::lock_guard lock(mutex_);
  return Stats{blocks_.size(), inUse_};
}

void* Allocate(std::size_t bytes) {
  if (!kPooled || bytes > kLargestPooled) return ::operator new(bytes);
  return ProgramPools().Take(bytes);
}

void Free(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (!kPooled || bytes > kLargestPooled) {
    ::operator delete(p);  // unsized: not every compiler offers the sized form by default
    return;
  }
  ProgramPools().Give(p, bytes);
}

void* AllocateArray(std::size_t bytes) {
  if (bytes >= kLargeArrayBytes) return TakeHugeAligned(RoundUp(bytes, kBlockBytes));
  return ::operator new (bytes == 0 ? 1 : bytes, std::align_val_t{kArrayAlignment});
}

void ReleaseArray(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (bytes >= kLargeArrayBytes) {
    std::free(p);
    return;
  }
  ::operator delete (p, std::align_val_t{kArrayAlignment});
}

std::size_t CoreCacheBytes() {
#if defined(__linux__) && defined(_SC_LEVEL2_CACHE_SIZE)
  static const std::size_t bytes = [] {
    const long l2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
    return l2 > 0 ? static_cast<std::size_t>(l2) : std::size_t{0};
  }();
  return bytes;
#else
  return 0;
#endif
}

}  // namespace lt::object_memory

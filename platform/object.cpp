// The one failure of a handle: reading through it after its target was destroyed.
#include "platform/object.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/log.h"

namespace lt {

namespace {

// Liveness blocks in chunks that live as long as the program; freed blocks are reused last-freed
// first, so a car made after another left takes the tokens it gave back.
class LivenessPool {
 public:
  Liveness* Take() {
    if (free_.empty()) Grow();
    Liveness* p = free_.back();
    free_.pop_back();
    *p = Liveness{};
    return p;
  }
  void Give(Liveness* p) { free_.push_back(p); }

 private:
  // One huge-page block of tokens at a time.
  static constexpr size_t kChunk = object_memory::kBlockBytes / sizeof(Liveness);
  void Grow() {
    // A huge-page array of its own; never given back.
    auto* c = static_cast<Liveness*>(object_memory::AllocateArray(kChunk * sizeof(Liveness)));
    for (size_t i = 0; i < kChunk; ++i) new (&c[i]) Liveness{};
    chunks_.push_back(c);
    free_.reserve(free_.size() + kChunk);
    for (size_t i = kChunk; i > 0; --i) free_.push_back(&c[i - 1]);
  }
  std::vector<Liveness*> chunks_;
  std::vector<Liveness*> free_;
};

LivenessPool& Pool() {
  // Never destroyed: handles held by statics may be released after every other static is gone.
  static LivenessPool* pool = new LivenessPool();
  return *pool;
}

}  // namespace

LifeHold LifeHold::New() {
  return LifeHold(Pool().Take());
}

void LifeHold::Free(Liveness* p) {
  Pool().Give(p);
}

void RefUsedAfterDestroy() {
  Log::Error("Ref used after its target was destroyed; test it first");
  std::abort();
}

}  // namespace lt

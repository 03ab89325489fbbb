// The one failure of a handle: reading through it after its target was destroyed.
#include "platform/object.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/log.h"

namespace lt {

namespace {

// Liveness blocks in chunks that live as long as the program, handed out in order; freed blocks
// are reused last-freed first, so a car made after another left takes the tokens it gave back.
class TokenPool {
 public:
  explicit TokenPool(LivenessPool kind) : kind_(kind) {}
  Liveness* Take() {
    Liveness* p;
    if (!free_.empty()) {
      p = free_.back();
      free_.pop_back();
    } else {
      if (next_ == end_) Grow();
      p = next_++;
    }
    *p = Liveness{};
    p->pool = kind_;
    return p;
  }
  void Give(Liveness* p) { free_.push_back(p); }

 private:
  // One huge-page block of tokens at a time, used from its start as tokens are needed.
  static constexpr size_t kChunk = object_memory::kBlockBytes / sizeof(Liveness);
  void Grow() {
    next_ = static_cast<Liveness*>(object_memory::AllocateArray(kChunk * sizeof(Liveness)));
    end_ = next_ + kChunk;
  }
  LivenessPool kind_;
  Liveness* next_ = nullptr;
  Liveness* end_ = nullptr;
  std::vector<Liveness*> free_;
};

TokenPool& Pool(LivenessPool kind) {
  // Never destroyed: handles held by statics may be released after every other static is gone.
  static TokenPool* shared = new TokenPool(LivenessPool::kShared);
  static TokenPool* apart = new TokenPool(LivenessPool::kApart);
  return kind == LivenessPool::kApart ? *apart : *shared;
}

}  // namespace

LifeHold LifeHold::New(LivenessPool pool) {
  return LifeHold(Pool(pool).Take());
}

void LifeHold::Free(Liveness* p) {
  Pool(p->pool).Give(p);
}

void RefUsedAfterDestroy() {
  Log::Error("Ref used after its target was destroyed; test it first");
  std::abort();
}

}  // namespace lt

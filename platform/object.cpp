// The one failure of a handle: reading through it after its target was destroyed.
#include "platform/object.h"

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace lt {

namespace {

// Liveness blocks in chunks that live as long as the program, handed out in order; freed blocks
// are reused last-freed first, so a car made after another left takes the tokens it gave back.
// The kApart pool's blocks are LinkedLiveness, twice the size.
class TokenPool {
 public:
  explicit TokenPool(LivenessPool kind)
      : kind_(kind), stride_(kind == LivenessPool::kApart ? sizeof(LinkedLiveness) : sizeof(Liveness)) {}
  Liveness* Take() {
    Liveness* p;
    if (!free_.empty()) {
      p = free_.back();
      free_.pop_back();
    } else {
      if (next_ == end_) Grow();
      p = reinterpret_cast<Liveness*>(next_);
      next_ += stride_;
    }
    if (kind_ == LivenessPool::kApart)
      *reinterpret_cast<LinkedLiveness*>(p) = LinkedLiveness{};
    else
      *p = Liveness{};
    p->pool = kind_;
    return p;
  }
  void Give(Liveness* p) { free_.push_back(p); }

 private:
  // One huge-page block of tokens at a time, used from its start as tokens are needed.
  void Grow() {
    const size_t count = object_memory::kBlockBytes / stride_;
    next_ = static_cast<char*>(object_memory::AllocateArray(count * stride_));
    end_ = next_ + count * stride_;
  }
  LivenessPool kind_;
  size_t stride_;
  char* next_ = nullptr;
  char* end_ = nullptr;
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
  // A freed block lets go of what it linked to, which may free that block in turn.
  Liveness* linked = nullptr;
  if (p->pool == LivenessPool::kApart)
    linked = std::exchange(reinterpret_cast<LinkedLiveness*>(p)->link, nullptr);
  Pool(p->pool).Give(p);
  if (linked && --linked->holders == 0) Free(linked);
}

void LifeHold::Link(const LifeHold& own, const LifeHold& other) {
  Liveness* p = own.p_;
  if (!p || p->pool != LivenessPool::kApart) {
    Log::Error("A liveness link needs a block of the apart pool");
    std::abort();
  }
  Liveness*& link = reinterpret_cast<LinkedLiveness*>(p)->link;
  if (link == other.p_) return;
  Liveness* before = std::exchange(link, other.p_);
  if (link) ++link->holders;
  if (before && --before->holders == 0) Free(before);
}

void RefUsedAfterDestroy() {
  Log::Error("Ref used after its target was destroyed; test it first");
  std::abort();
}

}  // namespace lt

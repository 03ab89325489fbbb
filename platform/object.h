// Liveness tokens and the non-owning handles that read as absent once their target is destroyed.
#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/object_memory.h"

namespace lt {

// Logs "Ref used after its target was destroyed" as an error and aborts.
[[noreturn]] void RefUsedAfterDestroy();

// Where an object's liveness block comes from. Most tokens share one pool, so the tokens of
// objects made together sit together in memory. A class whose handles are tested all the time by
// many others (every car asks whether the car it gives way to, and the one that one gives way to,
// is still there) takes its tokens from a pool of its own: ten thousand of them fill 160 KiB,
// which stays in the core's cache, where tokens spread among their objects' neighbours' cost a
// cache line from memory each. A block of that pool also holds a link to one other block (see
// LifeHold::Link).
enum class LivenessPool : uint8_t { kShared, kApart };

// Shared by an object and every handle to it; `alive` drops to false at Destroy. The blocks are
// counted without atomics: objects and their handles belong to the main thread.
struct Liveness {
  uint32_t holders = 0;
  bool alive = true;
  LivenessPool pool = LivenessPool::kShared;  // the pool the block goes back to
};

// A block of the kApart pool: the liveness and a counted hold on another object's block (or
// none), which its object names. A walk over handles to such objects can then ask whether the
// named object is there too, reading two blocks of the pool and neither object.
struct LinkedLiveness {
  Liveness life;
  Liveness* link = nullptr;
};
static_assert(std::is_standard_layout_v<LinkedLiveness>, "a block's address is its liveness's");

// The block `p` links to, or nullptr (always for a block outside the kApart pool).
[[nodiscard]] inline const Liveness* LinkedTo(const Liveness* p) {
  return p->pool == LivenessPool::kApart ? reinterpret_cast<const LinkedLiveness*>(p)->link : nullptr;
}

// A counted hold on a Liveness block; the block goes back to the pool with its last holder.
class LifeHold {
 public:
  LifeHold() = default;
  LifeHold(std::nullptr_t) {}  // NOLINT: implicit, as for a null shared pointer
  static LifeHold New(LivenessPool pool = LivenessPool::kShared);
  LifeHold(const LifeHold& o) : p_(o.p_) {
    if (p_) ++p_->holders;
  }
  LifeHold(LifeHold&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  LifeHold& operator=(const LifeHold& o) {
    if (o.p_) ++o.p_->holders;
    Release();
    p_ = o.p_;
    return *this;
  }
  LifeHold& operator=(LifeHold&& o) noexcept {
    if (this != &o) {
      Release();
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  ~LifeHold() { Release(); }

  void reset() {
    Release();
    p_ = nullptr;
  }
  [[nodiscard]] Liveness* get() const { return p_; }
  Liveness* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Makes the block of `own` (from the kApart pool) hold `other`'s block, in place of what it held;
  // an empty `other` unlinks it. The link lasts until it is set again or the block is freed.
  static void Link(const LifeHold& own, const LifeHold& other);

 private:
  explicit LifeHold(Liveness* p) : p_(p) { ++p_->holders; }
  void Release() {
    if (p_ && --p_->holders == 0) Free(p_);
  }
  static void Free(Liveness* p);

  Liveness* p_ = nullptr;
};

// Base of everything in a scene that handles can name (game objects and components).
class Object {
 public:
  Object() : life_(LifeHold::New()), instanceId_(NextInstanceId()) {}
  // A copy is a new object: it gets its own token and identifier, never the original's.
  Object(const Object&) : life_(LifeHold::New()), instanceId_(NextInstanceId()) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() {
    life_->alive = false;
    // What a gone object linked to is never asked about again: let go of it now, not with the
    // last handle to this one.
    if (life_->pool == LivenessPool::kApart) LifeHold::Link(life_, nullptr);
  }

  // Objects live in the object pools (huge pages, last freed first reused). The deleting
  // destructor passes the most derived class's size, so every class shares this pair.
  static void* operator new(std::size_t bytes) { return object_memory::Allocate(bytes); }
  static void operator delete(void* p, std::size_t bytes) noexcept { object_memory::Free(p, bytes); }
  // The pools align to 16 bytes: an over-aligned object class would need its own pair.
  static void* operator new(std::size_t, std::align_val_t) = delete;

  [[nodiscard]] bool IsAlive() const { return life_->alive; }
  [[nodiscard]] const LifeHold& LifeToken() const { return life_; }
  // Engine-wide number of this object: unique among every object the process creates, never 0.
  [[nodiscard]] int instanceId() const { return instanceId_; }

 protected:
  void MarkDead() { life_->alive = false; }
  // Takes a token from `pool` instead of the shared one; only while the object is being made,
  // before any handle holds its token.
  void UseLivenessPool(LivenessPool pool) {
    assert(life_->holders == 1 && "a handle already holds the object's token");
    if (life_->pool != pool) life_ = LifeHold::New(pool);
  }

 private:
  static int NextInstanceId() {
    static std::atomic<int> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
  }

  LifeHold life_;
  int instanceId_;
};

// A non-owning reference to a game object or component. It reads as empty once the target is
// destroyed (the existence test), even though the memory may still be there until the frame ends.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {  // NOLINT: implicit on purpose, so a raw pointer passes where a Ref is wanted
    if (target) {
      ptr_ = target;
      life_ = static_cast<const Object*>(target)->LifeToken();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  // The target, or nullptr when unset or destroyed.
  [[nodiscard]] T* Get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  // Where the target is or was, without reading its liveness: for memory hints (a prefetch of a
  // gone object's address is harmless), never to be read through.
  [[nodiscard]] const void* Address() const { return ptr_; }
  // Whether the target is there and so is the object its liveness block links to (see
  // LifeHold::Link): false for a target outside the kApart pool, which links nothing.
  [[nodiscard]] bool TargetAndLinkAlive() const {
    const Liveness* l = life_.get();
    if (!l || !l->alive) return false;
    const Liveness* to = LinkedTo(l);
    return to && to->alive;
  }
  // The hold on the target's liveness block (empty when the handle is).
  [[nodiscard]] const LifeHold& Hold() const { return life_; }
  // Asks the memory for the liveness block Get() reads (a hint ahead of a loop's later reads).
  // Without a branch: whether a handle is set varies from one object to the next, and a wrong
  // guess costs more than a hint for the handle's own line, which is in hand.
  void PrefetchLiveness() const {
    const void* l = life_.get();
    object_memory::PrefetchLine(l ? l : static_cast<const void*>(this));
  }
  explicit operator bool() const { return Get() != nullptr; }
  // Stops the program (with a log line) when the target is gone, in every build: reading through
  // an empty handle is a bug, and past this point the compiler may count on a live target.
  T* operator->() const {
    T* p = Get();
    if (p == nullptr) [[unlikely]]
      RefUsedAfterDestroy();
    return p;
  }
  T& operator*() const { return *operator->(); }
  void Reset() {
    ptr_ = nullptr;
    life_.reset();
  }
  // Same target (destroyed targets compare equal to empty refs).
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  // The raw pointer even when destroyed: only for identity (removing from lists).
  [[nodiscard]] T* RawForIdentity() const { return ptr_; }

 private:
  T* ptr_ = nullptr;
  LifeHold life_;
};

template <class T>
[[nodiscard]] inline bool Exists(const Ref<T>& r) {
  return r.Get() != nullptr;
}
template <class T>
[[nodiscard]] inline bool Exists(const T* p) {
  return p && static_cast<const Object*>(p)->IsAlive();
}

}  // namespace lt

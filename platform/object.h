// Liveness tokens and the non-owning handles that read as absent once their target is destroyed.
#pragma once

#include <atomic>
#include <cassert>
#include <memory>
#include <type_traits>

namespace lt {

// Logs "Ref used after its target was destroyed" as an error and aborts.
[[noreturn]] void RefUsedAfterDestroy();

// Shared by an object and every handle to it; `alive` drops to false at Destroy.
struct Liveness {
  bool alive = true;
};

// Base of everything in a scene that handles can name (game objects and components).
class Object {
 public:
  Object() : life_(std::make_shared<Liveness>()), instanceId_(NextInstanceId()) {}
  // A copy is a new object: it gets its own token and identifier, never the original's.
  Object(const Object&) : life_(std::make_shared<Liveness>()), instanceId_(NextInstanceId()) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { life_->alive = false; }

  [[nodiscard]] bool IsAlive() const { return life_->alive; }
  [[nodiscard]] const std::shared_ptr<Liveness>& LifeToken() const { return life_; }
  // Engine-wide number of this object: unique among every object the process creates, never 0.
  [[nodiscard]] int instanceId() const { return instanceId_; }

 protected:
  void MarkDead() { life_->alive = false; }

 private:
  static int NextInstanceId() {
    static std::atomic<int> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
  }

  std::shared_ptr<Liveness> life_;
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
  std::shared_ptr<Liveness> life_;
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

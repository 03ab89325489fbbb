// A single action guarded by one approver; listeners hear of every approved try.
#pragma once

#include <functional>
#include <utility>

#include "extensions/events/event_clock.h"
#include "extensions/events/listener_list.h"

namespace lt::ext {

// Attempt<> takes no argument; Attempt<T> and Attempt<T, TV> pass their arguments to the approver
// and the listeners.
template <class... Args>
class Attempt {
 public:
  using TryerDelegate = std::function<bool(Args...)>;
  using GenericTryerDelegate = TryerDelegate;

  // Replaces the approver. Given a list, every entry runs at each try and the last one's answer counts.
  void SetTryer(TryerDelegate newTryer) {
    tryer_ = detail::WithoutEmpty(TryerList<Args...>{std::move(newTryer)});
  }
  void SetTryer(TryerList<Args...> newTryers) { tryer_ = detail::WithoutEmpty(std::move(newTryers)); }

  ListenerId AddListener(std::function<void(Args...)> listener) {
    return listeners_.Add(std::move(listener));
  }
  void RemoveListener(ListenerId id) { listeners_.Remove(id); }

  // False without an approver or on its no; otherwise raises the listeners and returns true.
  bool Try(Args... args) {
    if (tryer_.empty()) return false;
    bool approved = false;
    for (const auto& tryer : tryer_) approved = tryer(args...);
    if (!approved) return false;
    if (!listeners_.Empty()) {
      listeners_.Raise(args...);
      lastExecutionTime_ = GameTimeNow();
    }
    return true;
  }

  // Game seconds of the last approved try that had listeners; 0 before any.
  [[nodiscard]] float LastExecutionTime() const { return lastExecutionTime_; }

 private:
  TryerList<Args...> tryer_;
  ListenerList<Args...> listeners_;
  float lastExecutionTime_ = 0;
};

}  // namespace lt::ext

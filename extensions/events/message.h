// A broadcast to listeners, with up to three arguments.
#pragma once

#include <functional>
#include <utility>

#include "extensions/events/event_clock.h"
#include "extensions/events/listener_list.h"

namespace lt::ext {

// Message<> also records when it was last sent; the forms with arguments keep no time.
template <class... Args>
requires(sizeof...(Args) <= 3) class Message {
 public:
  ListenerId AddListener(std::function<void(Args...)> listener) {
    return callbacks_.Add(std::move(listener));
  }
  void RemoveListener(ListenerId id) { callbacks_.Remove(id); }

  // Raises the listeners; without any, nothing happens (and the call time stays).
  void Send(Args... args) {
    if (callbacks_.Empty()) return;
    if constexpr (sizeof...(Args) == 0) callTime_ = GameTimeNow();
    callbacks_.Raise(args...);
  }

  void Clear() { callbacks_.Clear(); }

  // Game seconds of the last Send that had listeners; 0 before any.
  [[nodiscard]] float LastCallTime() const requires(sizeof...(Args) == 0) { return callTime_; }

 private:
  ListenerList<Args...> callbacks_;
  float callTime_ = 0;
};

}  // namespace lt::ext

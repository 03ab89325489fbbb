// The listener lists behind activities, attempts, messages and values, built on the engine's Event,
// and the approver lists of activities.
#pragma once

#include "platform/event.h"

#include <functional>
#include <utility>
#include <vector>

namespace lt::ext {

// Names one added listener, for removing it later. Unique in the process; 0 is never issued.
using ListenerId = EventListenerId;
inline constexpr ListenerId kNoListener = kNoEventListener;

// The engine's Event with the extension library's rules on top. Listeners are called in the order
// they were added; the same callable added twice is called twice. Raising works on a snapshot, so
// listeners may add or remove listeners while being called, and one removed during a raise still
// runs in that raise. An exception thrown by a listener stops the raising and reaches the raiser's
// caller.
template <class... Args>
class ListenerList {
 public:
  using Listener = typename Event<Args...>::Listener;

  // Appends `listener`; an empty function is ignored and gives kNoListener.
  ListenerId Add(Listener listener) {
    if (!listener) return kNoListener;  // checked here: Event would log an error for it
    return event_.AddListener(std::move(listener));
  }

  // Removes the entry added as `id`; an id that is not in the list is ignored.
  void Remove(ListenerId id) { event_.RemoveListener(id); }

  void Raise(Args... args) const {
    // A copy of the event is the snapshot: what listeners change applies to the list, not to it.
    Event<Args...> snapshot = event_;
    snapshot.Invoke(args...);
  }

  void Clear() { event_.RemoveAllListeners(); }
  [[nodiscard]] bool Empty() const { return event_.listenerCount() == 0; }
  [[nodiscard]] std::size_t Size() const { return event_.listenerCount(); }

 private:
  Event<Args...> event_;  // never raised itself, so every change to it applies at once
};

// A list of approvers: functions answering whether something may happen.
template <class... Args>
using TryerList = std::vector<std::function<bool(Args...)>>;

namespace detail {

// Drops empty functions, so "no approver" means an empty list.
template <class... Args>
TryerList<Args...> WithoutEmpty(TryerList<Args...> tryers) {
  std::erase_if(tryers, [](const auto& t) { return !t; });
  return tryers;
}

// Yes when every approver says yes; stops at the first no, leaving the later ones uncalled.
template <class... Args, class... Params>
bool AllApprove(const TryerList<Args...>& tryers, Params&&... params) {
  for (const auto& tryer : tryers) {
    if (!tryer(params...)) return false;
  }
  return true;
}

}  // namespace detail

}  // namespace lt::ext

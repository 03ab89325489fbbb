// A multicast list of callbacks: the event type behind activities, attempts, messages and values.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace lt::ext {

// Names one added listener, for removing it later. Unique in the process; 0 is never issued.
using ListenerId = std::uint64_t;
inline constexpr ListenerId kNoListener = 0;

namespace detail {
inline ListenerId NextListenerId() {
  static std::atomic<ListenerId> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

// Listeners are called in the order they were added; the same callable added twice is called twice.
// Raising works on a snapshot, so listeners may add or remove listeners while being called. An
// exception thrown by a listener stops the raising and reaches the raiser's caller.
template <class... Args>
class ListenerList {
 public:
  using Listener = std::function<void(Args...)>;

  // Appends `listener`; an empty function is ignored and gives kNoListener.
  ListenerId Add(Listener listener) {
    if (!listener) return kNoListener;
    const ListenerId id = detail::NextListenerId();
    entries_.push_back({id, std::move(listener)});
    return id;
  }

  // Removes the entry added as `id`; an id that is not in the list is ignored.
  void Remove(ListenerId id) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->id == id) {
        entries_.erase(std::next(it).base());
        return;
      }
    }
  }

  void Raise(Args... args) const {
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& entry : snapshot) entry.listener(args...);
  }

  void Clear() { entries_.clear(); }
  [[nodiscard]] bool Empty() const { return entries_.empty(); }
  [[nodiscard]] std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    ListenerId id;
    Listener listener;
  };
  std::vector<Entry> entries_;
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

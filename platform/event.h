// A small multicast event: listeners added at run time, called one after another when raised.
#pragma once

#include "platform/log.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace lt {

// Names one added listener for RemoveListener. Unique in the process; 0 is never issued.
using EventListenerId = std::uint64_t;
inline constexpr EventListenerId kNoEventListener = 0;

namespace detail {
// Atomic so that ids stay unique even when a list is filled off the main thread; raising an event
// is still main-thread only.
inline EventListenerId NextEventListenerId() {
  static std::atomic<EventListenerId> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

// Listeners run in the order they were added; the same callable added twice runs twice.
// Listeners may add or remove listeners (or clear the event) while it is being raised: a listener
// added during Invoke first runs at the next Invoke, a listener removed during Invoke does not run
// after its removal. Nothing is allocated by Invoke itself. A copy carries the same listeners.
// @warning Do not destroy an Event from one of its own listeners.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  Event() = default;
  Event(const Event& other) { CopyLiveFrom(other); }
  Event& operator=(const Event& other) {
    if (this != &other) {
      RemoveAllListeners();
      CopyLiveFrom(other);
    }
    return *this;
  }
  ~Event() = default;

  // Appends a listener and returns its id; an empty function is refused with an error line.
  EventListenerId AddListener(Listener listener) {
    if (!listener) {
      Log::Error("Event::AddListener was given an empty function; nothing was added");
      return kNoEventListener;
    }
    const EventListenerId id = detail::NextEventListenerId();
    (invoking_ > 0 ? pending_ : entries_).push_back({id, std::move(listener), true});
    return id;
  }

  // Removes the listener added as `id`; false when no such listener is registered.
  bool RemoveListener(EventListenerId id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (!it->live || it->id != id) continue;
      if (invoking_ > 0) {
        it->live = false;  // the running loop still holds the vector; drop it when the loop ends
        dirty_ = true;
      } else {
        entries_.erase(it);
      }
      return true;
    }
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
      if (it->id == id) {
        pending_.erase(it);
        return true;
      }
    }
    return false;
  }

  void RemoveAllListeners() {
    pending_.clear();
    if (invoking_ > 0) {
      for (Entry& e : entries_) e.live = false;
      dirty_ = true;
    } else {
      entries_.clear();
    }
  }

  // Calls every listener registered when Invoke began (and still registered), in order. A listener
  // that throws stops the raising; the exception reaches the caller and the event stays usable.
  void Invoke(Args... args) {
    ++invoking_;
    struct Settle {
      Event* event;
      ~Settle() {
        if (--event->invoking_ == 0) event->Compact();
      }
    } settle{this};
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i)
      if (entries_[i].live) entries_[i].listener(args...);
  }

  [[nodiscard]] std::size_t listenerCount() const {
    std::size_t n = pending_.size();
    for (const Entry& e : entries_) n += e.live ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    EventListenerId id;
    Listener listener;
    bool live;
  };

  void CopyLiveFrom(const Event& other) {
    for (const Entry& e : other.entries_)
      if (e.live) (invoking_ > 0 ? pending_ : entries_).push_back(e);
    for (const Entry& e : other.pending_) (invoking_ > 0 ? pending_ : entries_).push_back(e);
  }

  void Compact() {
    if (dirty_) {
      std::erase_if(entries_, [](const Entry& e) { return !e.live; });
      dirty_ = false;
    }
    if (!pending_.empty()) {
      for (Entry& e : pending_) entries_.push_back(std::move(e));
      pending_.clear();
    }
  }

  std::vector<Entry> entries_;
  std::vector<Entry> pending_;  // added while raising; joins entries_ when the outermost raise ends
  int invoking_ = 0;
  bool dirty_ = false;
};

}  // namespace lt

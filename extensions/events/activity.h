// Something that starts and stops only with its approvers' consent and tells listeners when it does.
#pragma once

#include <functional>
#include <utility>

#include "extensions/events/event_clock.h"
#include "extensions/events/listener_list.h"
#include "platform/log.h"

namespace lt::ext {

namespace detail {
inline constexpr const char* kActivityWithoutTryer =
    "[Activity] - You tried to start an activity which has no tryer (if no one checks if the "
    "activity can start, it won't start).";

// The state both kinds of activity share: whether it runs, its listeners and the times of its last
// start and stop.
class ActivityState {
 public:
  ListenerId AddStartListener(std::function<void()> listener) {
    return startCallbacks_.Add(std::move(listener));
  }
  void RemoveStartListener(ListenerId id) { startCallbacks_.Remove(id); }
  ListenerId AddStopListener(std::function<void()> listener) {
    return stopCallbacks_.Add(std::move(listener));
  }
  void RemoveStopListener(ListenerId id) { stopCallbacks_.Remove(id); }

  void ForceStop() {
    if (isActive_) Stop();
  }

  [[nodiscard]] bool IsActive() const { return isActive_; }
  // Game seconds of the last start (stop) that had listeners; 0 before any.
  [[nodiscard]] float LastStartTime() const { return lastStartTime_; }
  [[nodiscard]] float LastEndTime() const { return lastEndTime_; }

 protected:
  void Start() {
    isActive_ = true;
    if (!startCallbacks_.Empty()) {
      startCallbacks_.Raise();
      lastStartTime_ = GameTimeNow();
    }
  }
  void Stop() {
    isActive_ = false;
    if (!stopCallbacks_.Empty()) {
      stopCallbacks_.Raise();
      lastEndTime_ = GameTimeNow();
    }
  }

  bool isActive_ = false;

 private:
  float lastStartTime_ = 0;
  float lastEndTime_ = 0;
  ListenerList<> startCallbacks_;
  ListenerList<> stopCallbacks_;
};
}  // namespace detail

// Activity<> takes no parameter; Activity<T> carries the parameter of its last start.
template <class... T>
class Activity;

template <>
class Activity<> : public detail::ActivityState {
 public:
  using TryerDelegate = std::function<bool()>;

  // Replace the whole start (stop) approver list. Approvers are asked in order; the first no wins.
  void SetStartTryer(TryerDelegate tryer) {
    startTryers_ = detail::WithoutEmpty(TryerList<>{std::move(tryer)});
  }
  void SetStartTryer(TryerList<> tryers) { startTryers_ = detail::WithoutEmpty(std::move(tryers)); }
  void SetStopTryer(TryerDelegate tryer) {
    stopTryers_ = detail::WithoutEmpty(TryerList<>{std::move(tryer)});
  }
  void SetStopTryer(TryerList<> tryers) { stopTryers_ = detail::WithoutEmpty(std::move(tryers)); }

  // Starts when the start approvers agree. False when already active (unless `bypassState`), when
  // there is no start approver (logged as a warning: nobody approving means no start) or on a no.
  bool TryStart(bool bypassState = false) {
    if (isActive_ && !bypassState) return false;
    if (startTryers_.empty()) {
      Log::Warning(detail::kActivityWithoutTryer);
      return false;
    }
    if (!detail::AllApprove(startTryers_)) return false;
    Start();
    return true;
  }

  // Starts without asking; an active activity is started again (listeners raised) only with `bypassState`.
  void ForceStart(bool bypassState = false) {
    if (isActive_ && !bypassState) return;
    Start();
  }

  // Stops when active and the stop approvers agree; false otherwise (no approver means no stop).
  bool TryStop() {
    if (!isActive_ || stopTryers_.empty()) return false;
    if (!detail::AllApprove(stopTryers_)) return false;
    Stop();
    return true;
  }

 private:
  TryerList<> startTryers_;
  TryerList<> stopTryers_;
};

template <class T>
class Activity<T> : public detail::ActivityState {
 public:
  // Approvers receive the new parameter when starting and the current one when stopping.
  using ActivityTryerDelegate = std::function<bool(T)>;

  void SetStartTryer(ActivityTryerDelegate tryer) {
    startTryers_ = detail::WithoutEmpty(TryerList<T>{std::move(tryer)});
  }
  void SetStartTryer(TryerList<T> tryers) { startTryers_ = detail::WithoutEmpty(std::move(tryers)); }
  void SetStopTryer(ActivityTryerDelegate tryer) {
    stopTryers_ = detail::WithoutEmpty(TryerList<T>{std::move(tryer)});
  }
  void SetStopTryer(TryerList<T> tryers) { stopTryers_ = detail::WithoutEmpty(std::move(tryers)); }

  // As Activity<>::TryStart without a bypass; on success `newParameter` becomes Parameter().
  bool TryStart(T newParameter) {
    if (isActive_) return false;
    if (startTryers_.empty()) {
      Log::Warning(detail::kActivityWithoutTryer);
      return false;
    }
    if (!detail::AllApprove(startTryers_, newParameter)) return false;
    parameter_ = std::move(newParameter);
    Start();
    return true;
  }

  void ForceStart(T newParameter) {
    if (isActive_) return;
    parameter_ = std::move(newParameter);
    Start();
  }

  // Stopping keeps Parameter().
  bool TryStop() {
    if (!isActive_ || stopTryers_.empty()) return false;
    if (!detail::AllApprove(stopTryers_, parameter_)) return false;
    Stop();
    return true;
  }

  [[nodiscard]] const T& Parameter() const { return parameter_; }

 private:
  TryerList<T> startTryers_;
  TryerList<T> stopTryers_;
  T parameter_{};
};

}  // namespace lt::ext

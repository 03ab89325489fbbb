// Routines: C++20 coroutines owned by a component, started and stopped by name, with engine waits.
#pragma once

#include "platform/object.h"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace lt {

class Component;
class RoutineScheduler;
struct RoutineState;

enum class WaitKind { None, NextFrame, NextFixedStep, GameSeconds, RealSeconds, Until, Parked };

// What a suspended routine waits for.
struct WaitRequest {
  WaitKind kind = WaitKind::NextFrame;
  double seconds = 0;               // GameSeconds / RealSeconds
  std::function<bool()> condition;  // Until: resumes (in the frame stage) once it returns true
};

// The coroutine type. A function returning Routine is a routine; it starts suspended and runs
// its first step inside StartRoutine.
//
// GCC 12 at -O3 miscompiles one shape of routine. A loop around a co_await that may go on without
// suspending (an ended tween, a finished routine) is entered both at its head and at the resume
// point. When the loop computes a few floats afresh each pass before the co_await (the rotation
// of `QuatFromEuler(Vec3(0, 0, kAngles[i]))`, say), partial redundancy elimination merges the
// first pass's value (there a constant) with the later passes' at the loop head, and the SLP
// vectoriser builds the vector of the later ones at the start of the function, before they are
// computed: every pass after the first passes whatever the registers held. Write such steps out instead of
// looping over a table; a build with -fchecking reports the fault as "definition in block ... does
// not dominate use".
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();
  std::coroutine_handle<promise_type> Release() {
    auto h = handle_;
    handle_ = {};
    return h;
  }

 private:
  std::coroutine_handle<promise_type> handle_;
};

// Handle to a started routine; awaiting it waits for its end (it keeps running on its own if the
// awaiting routine is stopped).
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  [[nodiscard]] bool IsRunning() const;
  [[nodiscard]] bool IsValid() const { return state_ != nullptr; }
  [[nodiscard]] const std::shared_ptr<RoutineState>& state() const { return state_; }

  // A finished routine is passed at once, unless the awaiting routine has passed so many within one
  // step that it is looping without ever suspending: it then waits a frame (see kMaxPassesPerStep).
  bool await_ready() const { return false; }
  bool await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const {}

 private:
  std::shared_ptr<RoutineState> state_;
};

// Awaitable form of every wait.
struct Wait {
  WaitRequest request;
  bool await_ready() const { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const {}
};

[[nodiscard]] inline Wait NextFrame() {
  return Wait{{WaitKind::NextFrame, 0, {}}};
}
[[nodiscard]] inline Wait NextFixedStep() {
  return Wait{{WaitKind::NextFixedStep, 0, {}}};
}
// Game seconds: shrink with the time scale.
// A wait of zero, less or NaN seconds ends in the next frame, like NextFrame().
[[nodiscard]] inline Wait WaitSeconds(double s) {
  return Wait{{WaitKind::GameSeconds, s, {}}};
}
// Real seconds: ignore the time scale.
[[nodiscard]] inline Wait WaitRealSeconds(double s) {
  return Wait{{WaitKind::RealSeconds, s, {}}};
}
// Checked once a frame, after Update.
[[nodiscard]] inline Wait WaitUntil(std::function<bool()> f) {
  return Wait{{WaitKind::Until, 0, std::move(f)}};
}
// Never resumed: the routine stays suspended until it is stopped (or its owner goes), while
// something else does its work, such as a FixedStepBatch.
[[nodiscard]] inline Wait Park() {
  return Wait{{WaitKind::Parked, 0, {}}};
}

// Work done once per physics step for many owners at once, in the same pass and the same order
// as routines waiting for the next physics step: every item takes a place in that order from
// NextFixedOrder() when it joins and each time it runs, as a routine does each time it waits.
class FixedStepBatch {
 public:
  virtual ~FixedStepBatch() = default;
  // Runs, in order, the items whose place comes before `order` (every one for UINT64_MAX), for the
  // physics step `step`; an item that joined during that step waits for the next one.
  virtual void RunBefore(uint64_t order, uint64_t step) = 0;
};

struct RoutineState {
  Component* owner = nullptr;
  LifeHold ownerLife;
  std::string name;
  std::coroutine_handle<Routine::promise_type> handle;
  WaitRequest wait;
  double target = 0;       // game or real time at which a seconds wait ends
  uint64_t waitFrame = 0;  // frame in which the wait began
  uint64_t waitStep = 0;   // fixed step in which the wait began
  bool finished = false;
  bool running = false;  // inside resume() right now
  bool stopRequested = false;
  uint64_t waitSeq = 0;       // grows at every wait, so stale queue entries can be told apart
  int passesThisStep = 0;     // finished routines awaited without suspending in the current step
  bool loopReported = false;  // its looping without suspending was logged once
  RoutineScheduler* scheduler = nullptr;
};

class Time;

// Owns every running routine; the engine resumes them at their stage of the frame.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();

  RoutineHandle Start(Component* owner, std::string name, Routine routine);
  void Stop(Component* owner, const std::string& name);  // every instance of that name
  void Stop(const RoutineHandle& handle);
  void StopAll(Component* owner);
  void StopEverything();
  [[nodiscard]] int RunningCount(const Component* owner, const std::string& name) const;
  [[nodiscard]] size_t size() const { return routines_.size() - finishedKept_; }  // unfinished routines

  void ResumeAfterFixedStep();  // routines waiting for the next physics step
  void ResumeFrame();           // frame, seconds, real seconds, conditions, awaited routines

  void BeginWait(RoutineState& s, WaitRequest req);  // used by the awaitables

  // The one batch that runs among the routines waiting for the physics step (owned here, so it
  // outlives every routine); nullptr until set.
  void SetFixedBatch(std::unique_ptr<FixedStepBatch> batch);
  [[nodiscard]] FixedStepBatch* fixedBatch() const { return batch_.get(); }
  // The next place in the physics-step order.
  uint64_t NextFixedOrder() { return ++fixedOrder_; }
  // Called when `s` awaits a routine that has already finished: true lets it go on at once, false
  // (past kMaxPassesPerStep in one step) makes it wait a frame, with an error naming the routine.
  bool PassFinished(RoutineState& s);

  // A routine that awaits this many finished routines within one step is looping without ever
  // suspending (say a loop over a wait whose length came out zero or negative): left alone, it
  // would hold the frame for ever.
  static constexpr int kMaxPassesPerStep = 1000;
  // Times a routine was caught looping without suspending since the scheduler was made.
  [[nodiscard]] int unsuspendedLoops() const { return unsuspendedLoops_; }

 private:
  struct Waiting {
    RoutineState* state;
    uint64_t seq;
    uint64_t order = 0;  // place in the physics-step order (fixed waiters only)
  };
  void Step(RoutineState& s);
  void Kill(RoutineState& s);
  [[nodiscard]] std::vector<RoutineState*> OwnedBy(const Component* owner) const;
  void Compact();
  const Time& time_;
  std::vector<std::shared_ptr<RoutineState>> routines_;                       // owns every live state
  std::unordered_map<const Component*, std::vector<RoutineState*>> byOwner_;  // unfinished ones
  // Per-stage queues, so a step only visits the routines that wait for it.
  std::vector<Waiting> fixedWaiters_, frameWaiters_, scratch_;
  int passDepth_ = 0;  // states are never freed while a resumption pass runs
  // Finished states still in routines_ and the queues: they are dropped together once they are a
  // fair share of all, so a finished routine does not cost a walk over every queue entry.
  size_t finishedKept_ = 0;
  int unsuspendedLoops_ = 0;
  uint64_t fixedOrder_ = 0;
  // Routine frames may hold places in it: the destructor stops every routine before it goes.
  std::unique_ptr<FixedStepBatch> batch_;
};

// The places of a FixedStepBatch's items in the physics-step order, kept the way the batch
// contract asks: an item takes a place when it joins (behind every place taken so far; during a
// pass, in the next pass) and a new one each time it runs, and an item that joined during a step
// runs from the next one.
template <class Item>
class FixedStepQueue {
 public:
  explicit FixedStepQueue(RoutineScheduler& routines) : routines_(routines) {}

  // `item` waits from physics step `step` on.
  void Join(const Item& item, uint64_t step) {
    (inPass_ ? next_ : now_).push_back({item, routines_.NextFixedOrder(), step});
  }
  // FixedStepBatch::RunBefore's work: `run(item)` for the items placed before `order`, in order;
  // an item keeps a place for the next step while `run` returns true.
  template <class Run>
  void RunBefore(uint64_t order, uint64_t step, Run&& run) {
    inPass_ = true;
    while (at_ < now_.size() && now_[at_].order < order) {
      Entry e = now_[at_++];
      if (e.joined < step) {
        if (!run(e.item)) continue;
        e.joined = step;
      }
      e.order = routines_.NextFixedOrder();
      next_.push_back(e);
    }
    if (order != UINT64_MAX) return;
    // The pass is over: the next one runs what waited again or joined meanwhile.
    now_.swap(next_);
    next_.clear();
    at_ = 0;
    inPass_ = false;
  }
  // The item `n` places after the one running now in this pass (n = 0: the next one), or nullptr.
  [[nodiscard]] const Item* Ahead(size_t n) const {
    return at_ + n < now_.size() ? &now_[at_ + n].item : nullptr;
  }

 private:
  struct Entry {
    Item item;
    uint64_t order;   // place among the routines waiting for the physics step
    uint64_t joined;  // the physics step it last waited in
  };
  RoutineScheduler& routines_;
  // This pass's entries (from at_ on still to run) and the next pass's, in their order.
  std::vector<Entry> now_, next_;
  size_t at_ = 0;
  bool inPass_ = false;
};

}  // namespace lt

// The routine scheduler: starts, resumes at the engine's stages and stops coroutines by name.
#include "platform/routine.h"

#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <algorithm>
#include <exception>

namespace lt {

// Rethrows the exception in flight to learn its type, logs it and swallows it. The coroutine then
// reaches its final suspend point, so Step sees done() and ends the routine like one that
// returned; routines awaiting it carry on.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    LT_LOG_ERROR("Routine \"{}\" failed: {}", state ? state->name : std::string(), e.what());
  } catch (...) {
    LT_LOG_ERROR("Routine \"{}\" failed with an unknown exception", state ? state->name : std::string());
  }
}

// Destroys the frame held so far before taking over the other's. Without the self check, a
// self-move would destroy the very frame it is meant to keep.
Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

// Destroys only a frame that was never released. Start empties the Routine through Release, after
// which Kill destroys the frame.
Routine::~Routine() {
  if (handle_) handle_.destroy();
}

bool RoutineHandle::IsRunning() const {
  return state_ && !state_->finished;
}

// Returning false resumes the awaiting routine at once, true leaves it suspended. An empty handle
// counts as finished.
bool RoutineHandle::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  RoutineState* self = h.promise().state;
  if (!IsRunning()) {
    if (self->scheduler->PassFinished(*self)) return false;
    return true;  // PassFinished queued a one-frame wait
  }
  // The condition shares ownership of the awaited state, so `finished` can still be read after
  // Compact has dropped that state from routines_.
  auto awaited = state_;
  self->scheduler->BeginWait(*self, WaitRequest{WaitKind::Until, 0, [awaited] { return awaited->finished; }});
  return true;
}

void Wait::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  RoutineState* self = h.promise().state;
  self->scheduler->BeginWait(*self, std::move(request));
}

RoutineScheduler::~RoutineScheduler() {
  StopEverything();  // frames holding places in the batch let go of them first
  batch_.reset();
}

void RoutineScheduler::SetFixedBatch(std::unique_ptr<FixedStepBatch> batch) {
  batch_ = std::move(batch);
}

// Records when the wait began, so that the resume passes can hold it back until a later frame or
// step, then queues it. Half a second begun at game time 2.0 gives target 2.5, and the first frame
// at or past 2.5 resumes it.
void RoutineScheduler::BeginWait(RoutineState& s, WaitRequest req) {
  s.wait = std::move(req);
  s.waitFrame = time_.frameCount();
  s.waitStep = time_.fixedStepCount();
  s.waitSeq++;
  // NaN would never compare as reached; zero and less end in the next frame like NextFrame.
  if (!(s.wait.seconds > 0)) s.wait.seconds = 0;
  if (s.wait.kind == WaitKind::GameSeconds) s.target = time_.time() + s.wait.seconds;
  if (s.wait.kind == WaitKind::RealSeconds) s.target = time_.unscaledTime() + s.wait.seconds;
  if (s.wait.kind == WaitKind::Parked) return;  // in no queue: only a stop ends it
  if (s.wait.kind == WaitKind::NextFixedStep)
    fixedWaiters_.push_back({&s, s.waitSeq, NextFixedOrder()});
  else
    frameWaiters_.push_back({&s, s.waitSeq});
}

// Passes 1 to 1000 within a step return true; the 1001st queues a one-frame wait and returns
// false. The error is logged once per routine, while unsuspendedLoops_ counts every occurrence.
bool RoutineScheduler::PassFinished(RoutineState& s) {
  if (++s.passesThisStep <= kMaxPassesPerStep) return true;
  ++unsuspendedLoops_;
  if (!s.loopReported)
    LT_LOG_ERROR(
        "Routine \"{}\" awaited {} finished routines in one step without suspending; from now on it "
        "waits a frame after every {}",
        s.name, kMaxPassesPerStep, kMaxPassesPerStep);
  s.loopReported = true;
  s.passesThisStep = 0;
  BeginWait(s, WaitRequest{WaitKind::NextFrame, 0, {}});
  return false;
}

RoutineHandle RoutineScheduler::Start(Component* owner, std::string name, Routine routine) {
  auto s = std::make_shared<RoutineState>();
  s->owner = owner;
  if (owner) s->ownerLife = owner->LifeToken();
  s->name = std::move(name);
  s->handle = routine.Release();
  s->scheduler = this;
  // An empty Routine yields a handle that is already finished, and its state never enters
  // routines_.
  if (!s->handle) {
    s->finished = true;
    return RoutineHandle(s);
  }
  // Must be set before the first step, because the awaitables reach the scheduler through this
  // pointer.
  s->handle.promise().state = s.get();
  routines_.push_back(s);
  if (owner) byOwner_[owner].push_back(s.get());
  ++passDepth_;  // the first step may stop this very routine; keep its state until we return
  Step(*s);      // the first step runs before Start returns
  --passDepth_;
  Compact();
  return RoutineHandle(s);
}

void RoutineScheduler::Step(RoutineState& s) {
  if (s.finished) return;
  s.running = true;
  s.passesThisStep = 0;
  // The old wait is cleared before resuming, since the next co_await fills it in again through
  // BeginWait.
  s.wait.kind = WaitKind::None;
  s.wait.condition = nullptr;
  s.handle.resume();
  s.running = false;
  if (s.handle.done() || s.stopRequested) Kill(s);
}

// Ends a routine once: repeated calls return early. The state itself stays in routines_ until
// Compact, because queue entries may still point to it.
void RoutineScheduler::Kill(RoutineState& s) {
  if (s.finished) return;
  if (s.running) {
    // Stopped from inside its own step: the frame is destroyed once the step returns.
    s.stopRequested = true;
    return;
  }
  // Set before the frame is destroyed, so a destructor of one of its locals that stops this
  // routine again finds nothing left to do.
  s.finished = true;
  if (s.owner) {
    auto it = byOwner_.find(s.owner);
    if (it != byOwner_.end()) {
      auto& list = it->second;
      list.erase(std::remove(list.begin(), list.end(), &s), list.end());
      if (list.empty()) byOwner_.erase(it);
    }
  }
  if (s.handle) {
    s.handle.destroy();
    s.handle = {};
  }
  s.wait.condition = nullptr;
  ++finishedKept_;
}

std::vector<RoutineState*> RoutineScheduler::OwnedBy(const Component* owner) const {
  auto it = byOwner_.find(owner);
  return it == byOwner_.end() ? std::vector<RoutineState*>{} : it->second;
}

void RoutineScheduler::Stop(Component* owner, const std::string& name) {
  // A copy: Kill edits the owner's list.
  for (RoutineState* s : OwnedBy(owner))
    if (s->name == name) Kill(*s);
  Compact();
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  if (handle.state() && !handle.state()->finished) Kill(*handle.state());
  Compact();
}

void RoutineScheduler::StopAll(Component* owner) {
  if (!byOwner_.contains(owner)) return;  // the common case when an object is destroyed
  for (RoutineState* s : OwnedBy(owner)) Kill(*s);
  Compact();
}

void RoutineScheduler::StopEverything() {
  // The copy keeps every state alive and the iteration valid while Kill runs destructors of
  // routine locals.
  auto all = routines_;
  for (auto& s : all) {
    s->running = false;
    Kill(*s);
  }
  byOwner_.clear();
  fixedWaiters_.clear();
  frameWaiters_.clear();
  // During a pass the states must stay, as the pass still holds raw pointers to them; a later
  // Compact drops them.
  if (passDepth_ == 0) {
    routines_.clear();
    finishedKept_ = 0;
  }
}

int RoutineScheduler::RunningCount(const Component* owner, const std::string& name) const {
  int n = 0;
  auto it = byOwner_.find(owner);
  if (it == byOwner_.end()) return 0;
  // A routine stopped from inside its own step no longer counts, though its frame lives until that
  // step returns.
  for (const RoutineState* s : it->second)
    if (s->name == name && !s->finished && !s->stopRequested) ++n;
  return n;
}

void RoutineScheduler::Compact() {
  constexpr size_t kMinimumToDrop = 64;
  if (finishedKept_ == 0 || passDepth_ > 0) return;
  // Sweeps at 64 finished states, or once they make up an eighth of all. With 100 states, 12
  // finished are left (96 < 100) and 13 trigger the sweep (104).
  if (finishedKept_ < kMinimumToDrop && finishedKept_ * 8 < routines_.size()) return;
  finishedKept_ = 0;
  // Queue entries hold raw pointers: drop those of finished routines before their states go.
  auto dead = [](const Waiting& w) { return w.state->finished; };
  fixedWaiters_.erase(std::remove_if(fixedWaiters_.begin(), fixedWaiters_.end(), dead), fixedWaiters_.end());
  frameWaiters_.erase(std::remove_if(frameWaiters_.begin(), frameWaiters_.end(), dead), frameWaiters_.end());
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const std::shared_ptr<RoutineState>& s) { return s->finished; }),
                  routines_.end());
}

void RoutineScheduler::ResumeAfterFixedStep() {
  // A batch has to run even when no routine waits, since its items are not in this queue.
  if (fixedWaiters_.empty() && !batch_) return;
  const uint64_t step = time_.fixedStepCount();
  ++passDepth_;
  scratch_.clear();
  scratch_.swap(fixedWaiters_);  // routines that wait again go into the fresh queue
  for (size_t i = 0; i < scratch_.size(); ++i) {
    Waiting w = scratch_[i];
    RoutineState& s = *w.state;
    // A differing waitSeq marks an entry left over from an earlier wait.
    if (s.finished || s.waitSeq != w.seq || s.running) continue;
    // The batch's items placed before this routine go first.
    if (batch_) batch_->RunBefore(w.order, step);
    // A wait begun during step 7 is not resumed by step 7's pass but by step 8's. It is queued
    // again with a fresh order, which keeps the queue ascending alongside the batch's items.
    if (s.waitStep < step) {
      Step(s);
    } else {
      w.order = NextFixedOrder();
      fixedWaiters_.push_back(w);
    }
  }
  // Runs the items placed behind the last routine; UINT64_MAX also tells a FixedStepQueue that the
  // pass is over.
  if (batch_) batch_->RunBefore(UINT64_MAX, step);
  --passDepth_;
  Compact();
}

void RoutineScheduler::ResumeFrame() {
  if (frameWaiters_.empty()) return;
  const uint64_t frame = time_.frameCount();
  ++passDepth_;
  std::vector<Waiting> pass;
  // Waits begun during this pass land in the emptied queue, so the loop does not visit them until
  // the next call.
  pass.swap(frameWaiters_);
  for (size_t i = 0; i < pass.size(); ++i) {
    Waiting w = pass[i];
    RoutineState& s = *w.state;
    if (s.finished || s.waitSeq != w.seq || s.running) continue;
    bool ready = false;
    // A wait lasts at least until the next frame, even if its condition already holds.
    if (s.waitFrame < frame) {
      switch (s.wait.kind) {
        case WaitKind::NextFrame:
          ready = true;
          break;
        case WaitKind::GameSeconds:
          ready = time_.time() >= s.target;
          break;
        case WaitKind::RealSeconds:
          ready = time_.unscaledTime() >= s.target;
          break;
        case WaitKind::Until:
          // An Until wait without a condition is ready at once rather than calling an empty
          // function, which would throw.
          ready = !s.wait.condition || s.wait.condition();
          break;
        case WaitKind::NextFixedStep:
        case WaitKind::Parked:
        case WaitKind::None:
          break;
      }
    }
    if (ready)
      Step(s);
    else
      frameWaiters_.push_back(w);
  }
  --passDepth_;
  Compact();
}

}  // namespace lt

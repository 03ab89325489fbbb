// Tests of the activities, attempts, messages and observable values.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "extensions/events/activity.h"
#include "extensions/events/attempt.h"
#include "extensions/events/message.h"
#include "extensions/events/value.h"
#include "platform/log.h"

namespace lt::ext {
namespace {

// Exercises listener lists and the activities, attempts, messages and values that notify
// listeners, mostly by recording calls in local variables and comparing them with the expected
// sequence. Activities and attempts ask an approver first, and a refusal leaves state, time stamps
// and listeners untouched; forced starts and stops go past the approver. Messages and values need
// no approval, though a value can pass through a filter before it is stored. Time comes from the
// fixture's clock, so a stamp shows exactly what the test last put into `now`.
const std::string kNoTryerWarning =
    "[Activity] - You tried to start an activity which has no tryer (if no one checks if the activity "
    "can start, it won't start).";

// A manual game clock installed for each test.
class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The source reads `now` at each call, so a test moves time simply by assigning to it.
    SetGameTimeSource([this] { return now; });
  }
  // The installed function holds a pointer to this fixture, so it must be replaced before the
  // fixture is destroyed.
  void TearDown() override { SetGameTimeSource({}); }

  // Starts at 0, which is also what a stamp reads before it is first set. Tests therefore move it
  // to another number before expecting a stamp.
  float now = 0;
};

// Adding the same callable twice makes two entries with separate ids, and removal goes by id, not
// by callable. Removing the third entry leaves a before b; removing the first by mistake would
// give b2, a2.
TEST_F(EventsTest, ListenersRunInOrderOncePerEntryAndRemoveOneEntry) {
  ListenerList<int> list;
  std::vector<std::string> calls;
  auto a = [&](int v) { calls.push_back("a" + std::to_string(v)); };
  const ListenerId first = list.Add(a);
  list.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
  const ListenerId third = list.Add(a);
  list.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a1"}));

  list.Remove(third);
  list.Remove(third);  // gone already: ignored
  list.Remove(12345);  // never issued: ignored
  calls.clear();
  list.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a2", "b2"}));
  list.Remove(first);
  EXPECT_EQ(list.Size(), 1u);
  // An empty function gets the no-listener id and takes no entry, so raising never has to call it.
  EXPECT_EQ(list.Add(nullptr), kNoListener);
  EXPECT_EQ(list.Size(), 1u);
}

TEST_F(EventsTest, ListenerExceptionStopsRaisingAndReachesCaller) {
  ListenerList<> list;
  int after = 0;
  list.Add([] { throw std::runtime_error("listener broke"); });
  list.Add([&] { ++after; });
  // The exception is neither swallowed nor postponed: it leaves Raise at once, and the listeners
  // behind it do not run.
  EXPECT_THROW(list.Raise(), std::runtime_error);
  EXPECT_EQ(after, 0);
}

TEST_F(EventsTest, ListenerMayRemoveItselfWhileRaised) {
  ListenerList<> list;
  int calls = 0;
  ListenerId self = kNoListener;
  // The lambda captures self by reference because Add returns the id only after the lambda has
  // been made; by the time of the raise it holds the real id.
  self = list.Add([&] {
    ++calls;
    list.Remove(self);
  });
  list.Add([&] { ++calls; });
  list.Raise();
  // Two calls prove that removing the running entry did not make the raise skip its neighbour. The
  // next raise adds only one more.
  EXPECT_EQ(calls, 2);
  list.Raise();
  EXPECT_EQ(calls, 3);
}

// Raising works on the list as it was when the raise began: changes made by listeners show at the
// next raise, in both directions.
TEST_F(EventsTest, ChangesDuringARaiseApplyFromTheNextRaise) {
  ListenerList<int> list;
  std::vector<std::string> calls;
  ListenerId later = kNoListener;
  list.Add([&](int v) {
    calls.push_back("first " + std::to_string(v));
    if (v == 1) {
      list.Remove(later);
      list.Add([&](int w) { calls.push_back("added " + std::to_string(w)); });
    }
    // This drops the entry of the very listener that is running, so the raise must keep its own
    // hold on the functions until it ends.
    if (v == 2) list.Clear();
  });
  later = list.Add([&](int v) { calls.push_back("later " + std::to_string(v)); });
  list.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "later 1"}));
  // One entry removed and one added during the raise: the first listener and the added one remain.
  EXPECT_EQ(list.Size(), 2u);

  calls.clear();
  list.Raise(2);  // clears the list, yet everyone of this raise still runs
  EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "added 2"}));
  EXPECT_TRUE(list.Empty());
  calls.clear();
  list.Raise(3);
  EXPECT_TRUE(calls.empty());
}

// Ids differ between lists as well as within one, so an id handed to the wrong list matches
// nothing there instead of removing a stranger's entry.
TEST_F(EventsTest, ListenerIdsAreDistinctAndAnEmptyListenerIsRefusedQuietly) {
  LogCapture cap;
  ListenerList<> a;
  ListenerList<> b;
  const ListenerId ids[] = {a.Add([] {}), b.Add([] {}), a.Add([] {})};
  for (const ListenerId id : ids) EXPECT_NE(id, kNoListener);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
  EXPECT_NE(ids[0], ids[2]);
  EXPECT_EQ(a.Add({}), kNoListener);
  EXPECT_EQ(a.Size(), 2u);
  EXPECT_TRUE(cap.Lines().empty());
}

// An activity's approvers are asked in order until one says no, so the third is never reached. An
// attempt treats the same kind of list differently, as its own test shows.
TEST_F(EventsTest, FirstNoEndsTheQuestioning) {
  Activity<> activity;
  std::vector<int> asked;
  activity.SetStartTryer(TryerList<>{[&] {
                                       asked.push_back(1);
                                       return true;
                                     },
                                     [&] {
                                       asked.push_back(2);
                                       return false;
                                     },
                                     [&] {
                                       asked.push_back(3);
                                       return true;
                                     }});
  int started = 0;
  activity.AddStartListener([&] { ++started; });
  EXPECT_FALSE(activity.TryStart());
  EXPECT_EQ(asked, (std::vector<int>{1, 2}));
  EXPECT_FALSE(activity.IsActive());
  EXPECT_EQ(started, 0);
}

TEST_F(EventsTest, ApprovedStartAndStopRaiseListenersAndStampTimes) {
  Activity<> activity;
  activity.SetStartTryer([] { return true; });
  activity.SetStopTryer([] { return true; });
  int started = 0, stopped = 0;
  activity.AddStartListener([&] { ++started; });
  activity.AddStopListener([&] { ++stopped; });

  now = 2.5f;
  EXPECT_TRUE(activity.TryStart());
  EXPECT_TRUE(activity.IsActive());
  EXPECT_EQ(started, 1);
  EXPECT_EQ(activity.LastStartTime(), 2.5f);
  EXPECT_FALSE(activity.TryStart());     // already active
  EXPECT_TRUE(activity.TryStart(true));  // bypassing the state starts it again
  EXPECT_EQ(started, 2);

  now = 4.0f;
  EXPECT_TRUE(activity.TryStop());
  EXPECT_FALSE(activity.IsActive());
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(activity.LastEndTime(), 4.0f);
  EXPECT_FALSE(activity.TryStop());  // not active
}

TEST_F(EventsTest, MissingApproversRefuse) {
  Activity<> activity;
  LogCapture cap;
  EXPECT_FALSE(activity.TryStart());
  EXPECT_FALSE(activity.TryStart());
  // The warning comes with each refused try, not just the first.
  EXPECT_EQ(cap.Count(LogLevel::Warning), 2);
  EXPECT_TRUE(cap.Contains(kNoTryerWarning, LogLevel::Warning));
  EXPECT_FALSE(activity.IsActive());

  // Forcing needs no approver. The activity has to be active here, or TryStop would be refused for
  // its state and prove nothing about the missing stop approver.
  activity.ForceStart();
  cap.Clear();
  EXPECT_FALSE(activity.TryStop());  // no stop approver: silently refused
  EXPECT_TRUE(activity.IsActive());
  EXPECT_TRUE(cap.Lines().empty());

  activity.SetStartTryer(nullptr);  // an empty function is no approver either
  // Stops the activity first, so that the refusal below comes from the empty approver and not from
  // the activity already running.
  activity.ForceStop();
  EXPECT_FALSE(activity.TryStart());
  EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
}

TEST_F(EventsTest, ForceStartRestartsOnlyWithBypass) {
  Activity<> activity;
  int started = 0;
  activity.AddStartListener([&] { ++started; });
  activity.ForceStart();
  activity.ForceStart();
  EXPECT_EQ(started, 1);
  activity.ForceStart(true);
  EXPECT_EQ(started, 2);

  int stopped = 0;
  activity.AddStopListener([&] { ++stopped; });
  activity.ForceStop();
  activity.ForceStop();
  EXPECT_EQ(stopped, 1);
}

// A stamp moves only when the matching list has a listener. The first start is stamped 1; after
// the listener is removed, the start at 9 leaves the stamp at 1. No stop listener was ever added,
// so the end time stays 0.
TEST_F(EventsTest, TimesMoveOnlyWhenListenersExist) {
  Activity<> activity;
  now = 1.0f;
  const ListenerId id = activity.AddStartListener([] {});
  activity.ForceStart();
  EXPECT_EQ(activity.LastStartTime(), 1.0f);
  activity.RemoveStartListener(id);
  // Without this stop the next ForceStart would be ignored as a repeat, and the unchanged stamp
  // would prove nothing.
  activity.ForceStop();
  now = 9.0f;
  activity.ForceStart();
  EXPECT_EQ(activity.LastStartTime(), 1.0f);
  activity.ForceStop();
  EXPECT_EQ(activity.LastEndTime(), 0.0f);
}

TEST_F(EventsTest, ParameterisedActivityPassesParameters) {
  Activity<int> activity;
  std::vector<int> startAsked, stopAsked;
  activity.SetStartTryer([&](int p) {
    startAsked.push_back(p);
    return p > 0;
  });
  activity.SetStopTryer([&](int p) {
    stopAsked.push_back(p);
    return true;
  });

  EXPECT_FALSE(activity.TryStart(-4));
  EXPECT_EQ(activity.Parameter(), 0);  // refused: parameter untouched
  EXPECT_TRUE(activity.TryStart(7));
  EXPECT_EQ(activity.Parameter(), 7);
  EXPECT_FALSE(activity.TryStart(8));  // already active
  EXPECT_TRUE(activity.TryStop());
  // TryStop takes no parameter of its own; the stop approver receives the one stored by the
  // successful start.
  EXPECT_EQ(stopAsked, std::vector<int>{7});
  EXPECT_EQ(activity.Parameter(), 7);  // stopping keeps it
  // 8 is absent, so the active state is checked before the approver is asked.
  EXPECT_EQ(startAsked, (std::vector<int>{-4, 7}));

  activity.ForceStart(3);
  activity.ForceStart(5);  // active: ignored
  EXPECT_EQ(activity.Parameter(), 3);

  Activity<std::string> silent;
  LogCapture cap;
  EXPECT_FALSE(silent.TryStart("x"));
  EXPECT_TRUE(cap.Contains(kNoTryerWarning, LogLevel::Warning));
}

// Unlike an activity, an attempt runs all its approvers and takes the last answer: the first one's
// false neither stops the second nor blocks the result. Side effects in earlier approvers
// therefore happen even if the attempt ends up refused.
TEST_F(EventsTest, AttemptRunsEveryTryerAndTheLastOneDecides) {
  Attempt<> attempt;
  EXPECT_FALSE(attempt.Try());  // no approver

  int runs = 0;
  attempt.SetTryer(TryerList<>{[&] {
                                 ++runs;
                                 return false;
                               },
                               [&] {
                                 ++runs;
                                 return true;
                               }});
  int heard = 0;
  attempt.AddListener([&] { ++heard; });
  now = 3.0f;
  EXPECT_TRUE(attempt.Try());
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(attempt.LastExecutionTime(), 3.0f);

  attempt.SetTryer([] { return false; });
  now = 5.0f;
  EXPECT_FALSE(attempt.Try());
  EXPECT_EQ(heard, 1);
  // A refused attempt keeps the time of the last one that went through.
  EXPECT_EQ(attempt.LastExecutionTime(), 3.0f);
}

TEST_F(EventsTest, AttemptWithArgumentsPassesThemOn) {
  Attempt<int, std::string> attempt;
  attempt.SetTryer([](int n, const std::string& s) { return n > 0 && !s.empty(); });
  std::string got;
  attempt.AddListener([&](int n, const std::string& s) { got = s + std::to_string(n); });
  EXPECT_FALSE(attempt.Try(0, "car"));
  EXPECT_TRUE(attempt.Try(2, "car"));
  EXPECT_EQ(got, "car2");
}

TEST_F(EventsTest, MessageStampsTimeOnlyWithListeners) {
  Message<> message;
  now = 2.0f;
  message.Send();
  EXPECT_EQ(message.LastCallTime(), 0.0f);

  float seenTime = -1;
  message.AddListener([&] { seenTime = message.LastCallTime(); });
  message.Send();
  EXPECT_EQ(seenTime, 2.0f);  // the time is set before the listeners run
  // Clearing removes the listeners but keeps the last stamp, so the send at 6 leaves it at 2.
  message.Clear();
  now = 6.0f;
  message.Send();
  EXPECT_EQ(message.LastCallTime(), 2.0f);
}

TEST_F(EventsTest, MessagesCarryUpToThreeArguments) {
  Message<int, float, std::string> message;
  std::string got;
  const ListenerId id = message.AddListener(
      [&](int a, float b, const std::string& c) { got = std::to_string(a + static_cast<int>(b)) + c; });
  // 1 + 2 gives 3, joined with x.
  message.Send(1, 2.0f, "x");
  EXPECT_EQ(got, "3x");
  message.RemoveListener(id);
  message.Send(5, 5.0f, "y");
  EXPECT_EQ(got, "3x");
}

TEST_F(EventsTest, ValueNotifiesOnlyOnChange) {
  Value<int> value(4);
  std::vector<int> heard;
  value.AddChangeListener([&](const int& v) { heard.push_back(v); });
  value.Set(5);
  value.Set(5);
  EXPECT_EQ(heard, std::vector<int>{5});
  EXPECT_EQ(value.Get(), 5);
  // The previous value moves with each Set, even one that changes nothing: after the first Set it
  // was 4, after the second it is 5.
  EXPECT_EQ(value.GetPreviousValue(), 5);

  value.SetAndForceUpdate(5);
  value.SetAndForceUpdate(5);
  EXPECT_EQ(heard, (std::vector<int>{5, 5, 5}));

  // Stores 9 and moves the previous value to 5, but tells nobody.
  value.SetAndDontUpdate(9);
  EXPECT_EQ(value.Get(), 9);
  EXPECT_EQ(value.PreviousValue(), 5);
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(EventsTest, FilterDecidesWhatIsStored) {
  Value<int> value;
  int notified = 0;
  value.AddChangeListener([&](const int&) { ++notified; });
  // The filter gets the current value and the proposed one, and its result is what gets stored.
  // Here anything above 100 is turned back.
  value.SetFilter([](const int& previous, const int& next) { return next > 100 ? previous : next; });
  value.Set(50);
  EXPECT_EQ(value.Get(), 50);
  EXPECT_EQ(notified, 1);
  value.Set(500);  // filtered back to the previous value: no change, no notice
  EXPECT_EQ(value.Get(), 50);
  EXPECT_EQ(notified, 1);
  // Forcing skips the comparison but not the filter, so listeners are told although the value is
  // still 50.
  value.SetAndForceUpdate(500);
  EXPECT_EQ(value.Get(), 50);
  EXPECT_EQ(notified, 2);
}

TEST_F(EventsTest, AbsentValuesNeverCompareEqual) {
  Value<std::optional<int>> value;
  // Is answers false for an absent value even when the stored one is absent too. Set still treats
  // absent to absent as no change, so Set cannot rely on Is alone.
  EXPECT_FALSE(value.Is(std::nullopt));
  std::vector<std::optional<int>> heard;
  value.AddChangeListener([&](const std::optional<int>& v) { heard.push_back(v); });
  value.Set(std::nullopt);  // absent to absent: no change
  EXPECT_TRUE(heard.empty());
  value.Set(3);
  EXPECT_TRUE(value.Is(3));
  value.Set(std::nullopt);  // present to absent is a change
  EXPECT_EQ(heard, (std::vector<std::optional<int>>{3, std::nullopt}));

  auto car = std::make_shared<int>(1);
  Value<std::shared_ptr<int>> pointer;
  EXPECT_FALSE(pointer.Is(nullptr));
  pointer.Set(car);
  EXPECT_TRUE(pointer.Is(car));
}

}  // namespace
}  // namespace lt::ext

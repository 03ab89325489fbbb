// Tweens: easing curves, game against real time, loops and callbacks, awaiting, kills, and paths.
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/tween/ease.h"
#include "platform/tween/path.h"
#include "platform/tween/tween_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace lt {
namespace {

// Each axis is checked on its own, so the tolerance is per axis and not a distance. A tolerance of
// 0 asks for equal values, which the path tests use at the ends of a path.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what = {}) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The loop casts 0 to kEaseCount - 1 to Ease, so it covers the curves only while the enum's values
// run on from 0 without gaps.
TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndHasNoJumps) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = static_cast<Ease>(i);
    EXPECT_FLOAT_EQ(EvaluateEase(e, 0.0f), 0.0f) << EaseName(e);
    EXPECT_FLOAT_EQ(EvaluateEase(e, 1.0f), 1.0f) << EaseName(e);
    EXPECT_FLOAT_EQ(EvaluateEase(e, -0.5f), 0.0f) << EaseName(e) << " clamps below 0";
    EXPECT_FLOAT_EQ(EvaluateEase(e, 1.5f), 1.0f) << EaseName(e) << " clamps above 1";
    // A typo in one half of a two-sided curve shows as a jump at the seam or at the ends.
    float prev = 0.0f, worst = 0.0f;
    for (int k = 1; k <= 1000; ++k) {
      const float v = EvaluateEase(e, static_cast<float>(k) / 1000.0f);
      // std::max(worst, NaN) returns worst, so a curve that gave NaN would slip past the jump
      // check below. That is why this stops the test at once.
      ASSERT_TRUE(std::isfinite(v)) << EaseName(e);
      worst = std::max(worst, std::fabs(v - prev));
      prev = v;
    }
    // A step is 1/1000 of the range, so the limit allows a slope of about 50. Circular curves need
    // that room: InOutCirc has a vertical tangent at its seam and moves about 0.032 in the step
    // beside it.
    EXPECT_LT(worst, 0.05f) << EaseName(e);
  }
}

// The expected values follow from the usual formulas. InOutQuad at 0.25 is 2 * 0.25^2 = 0.125,
// OutSine at 1/3 is sin(30 degrees) = 0.5, and OutExpo at 0.1 is 1 - 2^-1 = 0.5. InBounce mirrors
// OutBounce, so their values at 0.5 add up to 1.
TEST(EaseTest, KnownMidpoints) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  for (Case c :
       {Case{Ease::Linear, 0.3f, 0.3f}, Case{Ease::OutQuad, 0.5f, 0.75f}, Case{Ease::InQuad, 0.5f, 0.25f},
        Case{Ease::InCubic, 0.5f, 0.125f}, Case{Ease::OutCubic, 0.5f, 0.875f},
        Case{Ease::InOutQuad, 0.25f, 0.125f}, Case{Ease::InOutQuad, 0.5f, 0.5f},
        Case{Ease::InOutCubic, 0.5f, 0.5f}, Case{Ease::InOutQuint, 0.5f, 0.5f},
        Case{Ease::InOutSine, 0.5f, 0.5f}, Case{Ease::InOutExpo, 0.5f, 0.5f},
        Case{Ease::InOutCirc, 0.5f, 0.5f}, Case{Ease::InOutBack, 0.5f, 0.5f},
        Case{Ease::InOutElastic, 0.5f, 0.5f}, Case{Ease::InOutBounce, 0.5f, 0.5f},
        Case{Ease::OutSine, 1.0f / 3.0f, 0.5f}, Case{Ease::OutBounce, 0.5f, 0.765625f},
        Case{Ease::InBounce, 0.5f, 0.234375f}, Case{Ease::OutExpo, 0.1f, 0.5f}}) {
    EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
  }
  EXPECT_LT(EvaluateEase(Ease::InBack, 0.1f), 0.0f) << "InBack pulls back first";
  // With the customary overshoot constant 1.70158 this is 2.70158 * 0.1^3 - 1.70158 * 0.1^2 =
  // -0.0143142. Changing the constant changes this number.
  EXPECT_NEAR(EvaluateEase(Ease::InBack, 0.1f), -0.0143142f, 1e-5f);
  EXPECT_GT(EvaluateEase(Ease::OutBack, 0.8f), 1.0f) << "OutBack overshoots";
  EXPECT_GT(EvaluateEase(Ease::OutElastic, 0.1f), 1.0f) << "OutElastic overshoots early";
}

// Records the number of the frame in which each awaited tween let its routine go on. One test also
// uses it simply as a component that a tween can target and a setter can write to.
class Probe : public ComponentOf<Probe> {
 public:
  std::vector<uint64_t> resumedAt;
  // The handle is taken by value so that it lives in the coroutine's own frame. A reference would
  // dangle once the caller's temporary, such as Tween(), is gone.
  Routine Await(Tween tween) {
    co_await tween;
    resumedAt.push_back(engine().time().frameCount());
  }
};

// Each test gets a fresh engine and clock, so frame counts start from 0 and no tween carries over
// from another test.
class TweenTest : public ::testing::Test {
 protected:
  TweenManager& tweens() { return engine.tweens(); }
  GameObject* Make(const char* name, GameObject* parent = nullptr) {
    return engine.scene().CreateObject(name, parent);
  }
  // A test's local variables die before this member does, so setters and callbacks that capture
  // them by reference must not run after the test body returns.
  Engine engine;
  ManualClock clock;  // 1/60 s a frame
};

TEST_F(TweenTest, GameTimeFollowsTheTimeScaleRealTimeDoesNotAndPauseHolds) {
  // The start values lie outside the tweened range, so a setter that never ran can't be mistaken
  // for one that wrote 0.
  float game = -1, real = -1, paused = -1;
  tweens().Float(0, 1, 1, [&](float v) { game = v; }).SetEase(Ease::Linear);
  // SetUpdate(true) puts this tween on real time; the other two stay on game time and follow
  // timeScale.
  tweens().Float(0, 1, 1, [&](float v) { real = v; }).SetEase(Ease::Linear).SetUpdate(true);
  Tween p = tweens().Float(0, 1, 1, [&](float v) { paused = v; }).SetEase(Ease::Linear);
  engine.time().timeScale = 3;
  engine.RunFrames(clock, 5);
  p.Pause();
  engine.RunFrames(clock, 5);
  // Ten frames at scale 3 give game time 30/60. Real time gets 10/60, and the paused tween keeps
  // the 5 * 3 = 15 sixtieths it had before Pause.
  EXPECT_NEAR(game, 30.0f / 60.0f, 1e-4f);
  EXPECT_NEAR(real, 10.0f / 60.0f, 1e-4f);
  EXPECT_NEAR(paused, 15.0f / 60.0f, 1e-4f);
  EXPECT_TRUE(p.IsActive());
  EXPECT_FALSE(p.IsPlaying());
  p.Play();
  engine.RunFrames(clock, 1);
  // Resuming goes on from the held value: one frame at scale 3 adds 3/60 to 15/60. The ten frames'
  // worth of time spent paused is not caught up.
  EXPECT_NEAR(paused, 18.0f / 60.0f, 1e-4f);

  engine.time().timeScale = 0;  // game time stops, real time goes on
  engine.RunFrames(clock, 6);
  // The single frame after Play brought game time to 33/60 and real time to 11/60. The six frames
  // at scale 0 then add only to real time, making 17/60.
  EXPECT_NEAR(game, 33.0f / 60.0f, 1e-4f);
  EXPECT_NEAR(real, 17.0f / 60.0f, 1e-4f);
}

TEST_F(TweenTest, DelayYoyoAndCallbackOrder) {
  std::vector<std::string> log;
  float value = -1;
  // At 60 frames a second the delay lasts 15 frames and each of the two cycles 30, so the tween
  // ends in frame 75. The runs below add up to that: 14 + 1 + 15 + 15 + 15 + 15.
  Tween t = tweens()
                .Float(0, 10, 0.5f, [&](float v) { value = v; })
                .SetEase(Ease::Linear)
                .SetDelay(0.25f)
                .SetLoops(2, LoopType::Yoyo);
  // Callbacks holding their own handle must not keep the tween alive (the leak check would tell).
  t.OnStart([&, t] { log.push_back("start:" + std::to_string(t.Elapsed())); })
      .OnComplete([&, t] { log.push_back("complete:" + std::to_string(static_cast<int>(value))); })
      .OnKill([&] { log.push_back("kill"); });
  engine.RunFrames(clock, 14);
  EXPECT_TRUE(log.empty()) << "still in its delay";
  EXPECT_FLOAT_EQ(value, -1);
  engine.RunFrames(clock, 1);  // the delay ends in frame 15
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "start:0.000000");
  engine.RunFrames(clock, 15);
  EXPECT_NEAR(value, 5, 1e-3f);
  engine.RunFrames(clock, 15);
  EXPECT_NEAR(value, 10, 1e-3f) << "end of the forward cycle";
  engine.RunFrames(clock, 15);
  EXPECT_NEAR(value, 5, 1e-3f) << "on the way back";
  EXPECT_TRUE(t.IsActive());
  engine.RunFrames(clock, 15);
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(t.IsComplete());
  EXPECT_EQ(log, (std::vector<std::string>{"start:0.000000", "complete:0", "kill"}))
      << "completion follows the final value; the kill notice comes last";
  // Running on past the end shows that no callback fires a second time.
  engine.RunFrames(clock, 30);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(tweens().ActiveCount(), 0);
}

// After 90 frames each tween is halfway through its second one-second cycle. Restart is at 5
// again, Yoyo is at 5 on the way down to 0, and Incremental has added a whole range of 10 and
// stands at 15.
TEST_F(TweenTest, LoopTypes) {
  struct Case {
    LoopType type;
    float midway, final;
  };
  for (Case c :
       {Case{LoopType::Restart, 5, 10}, Case{LoopType::Yoyo, 5, 0}, Case{LoopType::Incremental, 15, 20}}) {
    float value = -1;
    Tween t = tweens().Float(0, 10, 1, [&](float v) { value = v; }).SetEase(Ease::Linear).SetLoops(2, c.type);
    engine.RunFrames(clock, 90);
    EXPECT_NEAR(value, c.midway, 1e-3f) << static_cast<int>(c.type);
    engine.RunFrames(clock, 30);
    EXPECT_FLOAT_EQ(value, c.final) << static_cast<int>(c.type);
    EXPECT_FALSE(t.IsActive());
  }
  float endless = -1;
  Tween e = tweens().Float(0, 1, 0.5f, [&](float v) { endless = v; }).SetEase(Ease::Linear).SetLoops(-1);
  // 615 frames are 10.25 s, or 20.5 cycles of 0.5 s, so the value is in the middle of a cycle and
  // Complete has a visible jump to make.
  engine.RunFrames(clock, 615);
  EXPECT_TRUE(e.IsActive());
  EXPECT_NEAR(endless, 0.5f, 1e-3f);
  e.Complete();
  EXPECT_FLOAT_EQ(endless, 1) << "completing an endless tween ends its current cycle";
}

TEST_F(TweenTest, ValuesRoundColoursBlendAndRelativeAddsToTheStart) {
  std::vector<int> ints;
  tweens().Int(0, 3, 0.05f, [&](int v) { ints.push_back(v); }).SetEase(Ease::Linear);
  int big = 0;
  // The distance between the two ends is 4,000,000,000, more than a 32-bit int can hold, so the
  // range must not be computed in int. The last value must still be exactly the end value.
  tweens().Int(-2'000'000'000, 2'000'000'000, 0.5f, [&](int v) { big = v; });
  lt::Color colour;
  tweens()
      .Color(Color::Clear(), Color::White(), 0.5f, [&](lt::Color c) { colour = c; })
      .SetEase(Ease::Linear);
  float rel = 0;
  // SetRelative turns the end value into an offset from the start, so this runs from 2 to 2 + 3 =
  // 5.
  tweens().Float(2, 3, 0.5f, [&](float v) { rel = v; }).SetRelative();
  engine.RunFrames(clock, 15);
  EXPECT_NEAR(colour.a, 0.5f, 1e-4f);
  EXPECT_NEAR(colour.r, 0.5f, 1e-4f);
  engine.RunFrames(clock, 15);
  EXPECT_EQ(ints, (std::vector<int>{1, 2, 3})) << "1/60 of 0.05 s each: 1.0, 2.0, 3.0 rounded";
  EXPECT_EQ(big, 2'000'000'000);
  EXPECT_EQ(colour, Color::White());
  EXPECT_FLOAT_EQ(rel, 5);
}

TEST_F(TweenTest, TransformTweensAndShortestRotation) {
  Transform& a = Make("a")->transform();
  Transform& b = Make("b")->transform();
  Transform& c = Make("c")->transform();
  Transform& d = Make("d")->transform();
  a.SetPosition(Vec3(1, 5, 1));
  // Two tweens drive the same position at once, so each may write only its own axis; writing the
  // whole vector would undo the other's work. Halfway, y is between 5 and 1 at 3, and x is between
  // 1 and 3 at 2.
  tweens().MoveY(a, 1, 1).SetEase(Ease::Linear);
  tweens().MoveX(a, 3, 1).SetEase(Ease::Linear);  // both axes move together
  tweens().LocalRotate(b, QuatFromEuler(Vec3(0, 270, 0)), 1).SetEase(Ease::Linear);
  // As a rotation, 360 degrees equals no turn at all, so a blend of quaternions would stand still.
  // Blending the angles themselves gives 180 degrees at the middle.
  tweens().LocalRotateEuler(c, Vec3(0, 360, 0), 1).SetEase(Ease::Linear);
  // Two hops in one second take 30 frames each. The first peaks at height 2 in frame 15 and lands
  // in frame 30 at x = 2, half of the way to 4.
  tweens().Jump(d, Vec3(4, 0, 0), 2, 2, 1).SetEase(Ease::Linear);
  engine.RunFrames(clock, 15);
  EXPECT_NEAR(d.position().y, 2, 1e-3f) << "top of the first hop";
  engine.RunFrames(clock, 15);
  ExpectNear(a.position(), Vec3(2, 3, 1), 1e-3f);
  EXPECT_LT(QuatAngle(b.localRotation(), QuatFromEuler(Vec3(0, -45, 0))), 0.05f)
      << "270 the short way is -90";
  EXPECT_LT(QuatAngle(c.localRotation(), QuatFromEuler(Vec3(0, 180, 0))), 0.05f)
      << "Euler angles turn the long way on request";
  ExpectNear(d.position(), Vec3(2, 0, 0), 1e-3f, "between the hops");
  engine.RunFrames(clock, 30);
  ExpectNear(a.position(), Vec3(3, 1, 1), 1e-5f);
  ExpectNear(d.position(), Vec3(4, 0, 0), 1e-5f);
  EXPECT_LT(QuatAngle(c.localRotation(), QuatIdentity()), 0.05f);

  Transform& e = Make("e")->transform();
  float widest = 1;
  // The scale swings out and back within the run, so the largest value has to be gathered after
  // each update; a check between runs could miss it.
  tweens().PunchScale(e, Vec3(0.5f), 0.5f, 4, 0.5f).OnUpdate([&] {
    widest = std::max(widest, e.localScale().x);
  });
  engine.RunFrames(clock, 30);
  EXPECT_GT(widest, 1.3f);
  ExpectNear(e.localScale(), vec3::one, 1e-6f, "a punch ends at rest");
}

TEST_F(TweenTest, RoutineAwaitingATweenResumesAfterItEnds) {
  Probe* probe = Make("probe")->AddComponent<Probe>();
  Transform& t = probe->transform();
  Tween move = tweens().MoveLocal(t, Vec3(0, 7, 0), 0.5f);
  uint64_t completedAt = 0;
  move.OnComplete([&] { completedAt = engine.time().frameCount(); });
  (void)probe->StartRoutine(probe->Await(move));
  // Ten seconds is far longer than this test runs, so only the Kill below can end this wait.
  Tween killed = tweens().Scale(t, 2, 10);
  (void)probe->StartRoutine(probe->Await(killed));
  (void)probe->StartRoutine(probe->Await(Tween()));  // an empty handle is already over
  // StartRoutine runs a routine at once up to its first real wait. The empty handle gives it
  // nothing to wait for, so it records frame 0 before any frame has run, while the other two are
  // suspended.
  EXPECT_EQ(probe->resumedAt, (std::vector<uint64_t>{0}));

  engine.RunFrames(clock, 29);
  EXPECT_EQ(probe->resumedAt.size(), 1u);
  engine.RunFrames(clock, 1);
  EXPECT_EQ(completedAt, 30u);
  // The tween completes in frame 30, after that frame's routines have had their turn, so the
  // waiting routine goes on in frame 31.
  engine.RunFrames(clock, 1);
  ASSERT_EQ(probe->resumedAt.size(), 2u);
  EXPECT_EQ(probe->resumedAt[1], 31u) << "routines run before tweens in a frame";
  EXPECT_EQ(t.localPosition(), Vec3(0, 7, 0));

  killed.Kill();
  engine.RunFrames(clock, 1);
  EXPECT_EQ(probe->resumedAt.size(), 3u) << "a kill ends the wait too";
}

// A transform's tweens can be counted and killed through either the transform or its game object,
// and the test uses both. A plain kill gives the kill notice but not the completion; passing true
// moves the value to its end first.
TEST_F(TweenTest, KillTargetEndsOnlyThatTargetsTweens) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  int aKills = 0, aCompletes = 0;
  tweens().Move(a->transform(), Vec3(10, 0, 0), 1).OnKill([&] { ++aKills; }).OnComplete([&] {
    ++aCompletes;
  });
  tweens().Scale(a->transform(), Vec3(3), 1).OnKill([&] { ++aKills; });
  Tween onB = tweens().Move(b->transform(), Vec3(10, 0, 0), 1);
  Object widget;  // a non-transform target, as the interface's fades use
  float alpha = 1;
  tweens().Float(1, 0, 1, [&](float v) { alpha = v; }).SetTarget(&widget);
  engine.RunFrames(clock, 10);
  // The position after ten frames is kept so that the ten frames after the kill can show that
  // nothing writes to it any more.
  const Vec3 heldAt = a->transform().position();

  EXPECT_EQ(tweens().CountOfTarget(a), 2);
  tweens().KillTarget(a->transform());
  EXPECT_EQ(aKills, 2);
  EXPECT_EQ(aCompletes, 0);
  EXPECT_EQ(tweens().CountOfTarget(a), 0);
  EXPECT_TRUE(onB.IsActive());
  engine.RunFrames(clock, 10);
  EXPECT_EQ(a->transform().position(), heldAt) << "killed tweens leave the value where it was";

  tweens().KillTarget(&widget, true);
  EXPECT_FLOAT_EQ(alpha, 0) << "completing kills jump to the end";
  tweens().KillTarget(b, true);
  EXPECT_EQ(b->transform().position(), Vec3(10, 0, 0));
  EXPECT_EQ(tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, DestroyedTargetsEndTheirTweensSilently) {
  GameObject* car = Make("car");
  GameObject* wheel = Make("wheel", car);
  Probe* label = Make("label")->AddComponent<Probe>();
  std::vector<std::string> calls;
  // The name is captured by value because the parameter is gone when track returns, while the
  // callbacks run many frames later. The log outlives them and is captured by reference.
  auto track = [&](Tween t, const std::string& name) {
    t.OnComplete([&, name] { calls.push_back(name + " complete"); }).OnKill([&, name] {
      calls.push_back(name + " kill");
    });
  };
  track(tweens().Scale(car->transform(), 0, 1), "car");
  track(tweens().LocalRotateEuler(wheel->transform(), Vec3(360, 0, 0), 1), "wheel");
  // The setter touches the component: it must never run once the component is gone.
  track(tweens()
            .Float(0, 1, 1, [label](float v) { label->resumedAt.push_back(static_cast<uint64_t>(v)); })
            .SetTarget(label),
        "label");
  engine.RunFrames(clock, 5);
  engine.scene().Destroy(car);  // takes the wheel with it
  engine.scene().Destroy(label);
  // Destroy alone sends no notice; the tweens find out about their lost targets in the frames that
  // follow.
  EXPECT_TRUE(calls.empty());
  engine.RunFrames(clock, 90);  // memory is freed at the end of the first of these frames
  // Ninety frames would be enough for these one-second tweens to complete, so the lack of a
  // "complete" entry shows that losing the target kills them. The kill notices still come, here in
  // the order the tweens were made.
  EXPECT_EQ(calls, (std::vector<std::string>{"car kill", "wheel kill", "label kill"}));
  EXPECT_EQ(tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, CallbacksMayCreateAndEndTweens) {
  float late = -1;
  int updates = 0;
  Tween self;
  // The callback captures the handle by reference, because self is only assigned after the
  // callback has been handed over. The first update comes later, in a frame, when self is already
  // set.
  self = tweens().Float(0, 1, 1, [](float) {}).OnUpdate([&] {
    if (++updates == 3) self.Kill();  // ends itself from inside its own callback
  });
  tweens().Float(0, 1, 0.05f, [](float) {}).OnComplete([&] {
    tweens().Float(0, 1, 1, [&](float v) { late = v; }).SetEase(Ease::Linear);
  });
  // 0.05 s is three frames, so in the third frame one tween kills itself and the other completes
  // and creates a new one, all during the same update.
  engine.RunFrames(clock, 3);
  EXPECT_FLOAT_EQ(late, -1) << "a tween made in a callback waits for the next frame";
  EXPECT_EQ(updates, 3);
  EXPECT_FALSE(self.IsActive());
  engine.RunFrames(clock, 1);
  EXPECT_NEAR(late, 1.0f / 60.0f, 1e-5f);

  int killNotices = 0;
  // Clear is called from a callback in the middle of the manager's update, while other tweens
  // still have time left. The manager must cope with its tweens going away at that point.
  tweens().Float(0, 1, 0.05f, [](float) {}).OnComplete([&] { tweens().Clear(); });
  Tween after = tweens().Float(0, 1, 1, [](float) {}).OnKill([&] { ++killNotices; });
  engine.RunFrames(clock, 5);
  EXPECT_FALSE(after.IsActive());
  EXPECT_EQ(killNotices, 0) << "a reload ends tweens without callbacks";
  EXPECT_EQ(tweens().ActiveCount(), 0);
}

// The error is logged when the tween is created, before any frame runs. The tween itself still
// takes one frame: that frame writes the end value 4 and ends it.
TEST_F(TweenTest, BadDurationIsReportedAndTreatedAsZero) {
  LogCapture cap;
  float v = 0;
  Tween t = tweens().Float(0, 4, std::nanf(""), [&](float x) { v = x; });
  EXPECT_TRUE(cap.Contains("Tween duration nan is not a finite number of seconds of at least 0; using 0",
                           LogLevel::Error));
  engine.RunFrames(clock, 1);
  EXPECT_FLOAT_EQ(v, 4);
  EXPECT_FALSE(t.IsActive());
}

TEST(PathTest, PolylinePointsAreFractionsOfTheLength) {
  // The segments are 3 and 4 long, 7 in all. Fraction 0.5 is 3.5 along, which is 0.5 past the
  // corner, and fraction 3/7 is the corner itself. Fractions outside 0 to 1 are held at the ends.
  const Path p({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}});
  EXPECT_FLOAT_EQ(p.Length(), 7);
  ExpectNear(p.PointAt(0.5f), Vec3(3, 0.5f, 0), 1e-5f);
  ExpectNear(p.PointAt(3.0f / 7.0f), Vec3(3, 0, 0), 1e-5f);
  ExpectNear(p.PointAt(1.5f), Vec3(3, 4, 0), 0);
  ExpectNear(p.PointAt(-1), Vec3(0, 0, 0), 0);
  ExpectNear(p.TangentAt(0.1f), Vec3(1, 0, 0), 1e-6f);
  ExpectNear(p.TangentAt(2), Vec3(0, 1, 0), 1e-6f);

  // Closing the path adds the side back to the start, the 5 of a 3-4-5 triangle, so the length is
  // 12 and fraction 1 is the first point again.
  const Path closed({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, PathSettings{PathType::Linear, true});
  EXPECT_FLOAT_EQ(closed.Length(), 12);
  ExpectNear(closed.PointAt(1), Vec3(0, 0, 0), 0);

  // A single waypoint gives a path of length 0, which must return that point and not divide by the
  // length.
  const Path one({{1, 2, 3}});
  EXPECT_FLOAT_EQ(one.Length(), 0);
  ExpectNear(one.PointAt(0.5f), Vec3(1, 2, 3), 0);
}

TEST(PathTest, CatmullRomPassesThroughEveryWaypoint) {
  // The gaps are very uneven, 10, 1, about 13.5 and 0.5, which is where a Catmull-Rom curve tends
  // to overshoot. Both the centripetal form (0.5) and the uniform form (0) are tried.
  const std::vector<Vec3> wps{{0, 0, 0}, {10, 0, 0}, {10, 0, 1}, {20, 0, 10}, {20, 0, 10.5f}};
  for (float alpha : {0.5f, 0.0f}) {
    const Path p(wps, PathSettings{PathType::CatmullRom, false, 16, alpha});
    const Path poly(wps);
    EXPECT_GE(p.Length(), poly.Length() - 1e-3f) << "a curve through the points is never shorter";
    EXPECT_LT(p.Length(), poly.Length() * 1.5f);
    for (Vec3 w : wps) {
      float nearest = 1e9f;
      for (int k = 0; k <= 4000; ++k)
        nearest = std::min(nearest, glm::length(p.PointAt(static_cast<float>(k) / 4000.0f) - w));
      // Neighbouring probes are Length / 4000 apart along the curve, so a waypoint on the curve
      // has a probe within half that distance. A miss by a whole spacing means the curve passes it
      // by.
      EXPECT_LT(nearest, p.Length() / 4000.0f) << "alpha " << alpha << " waypoint " << w.x << "," << w.z;
    }
    ExpectNear(p.PointAt(1), wps.back(), 0);
  }
}

TEST(PathTest, PointsAreThoseOfAWalkAlongTheSamples) {
  // The arc-length lookup narrows its search with a table: whatever the fraction (on a sample, a
  // hair either side of one, on repeated waypoints, off either end), the point must be exactly the
  // one a walk from the first sample finds.
  const std::vector<Vec3> wps{{0, 0, 0},   {10, 0, 0},  {10, 0, 0}, {10, 0, 1},
                              {20, 0, 10}, {20, 0, 10}, {25, 0, 9}};
  for (const Path& p : {Path(wps, PathSettings{PathType::CatmullRom, false, 16, 0.5f}), Path(wps)}) {
    const std::vector<Vec3>& s = p.samples();
    std::vector<float> cum(s.size(), 0.0f);
    for (size_t i = 1; i < s.size(); ++i) cum[i] = cum[i - 1] + glm::length(s[i] - s[i - 1]);
    // The plain reference for PointAt: step from sample to sample until the wanted distance is
    // reached. Writing the first test as !(f > 0) also sends NaN to the first point.
    auto walked = [&](float f) {
      if (!(f > 0.0f)) return s.front();
      if (f >= 1.0f) return s.back();
      const float d = f * p.Length();
      size_t e = 1;
      while (e + 1 < s.size() && cum[e] < d) ++e;
      const float span = cum[e] - cum[e - 1];
      // Repeated waypoints give segments of length 0, where the division would fail; 1 picks the
      // segment's end, which is the same point.
      const float within = span > 0.0f ? (d - cum[e - 1]) / span : 1.0f;
      // The results are compared for exact equality, so the form of this sum matters: an
      // equivalent formula may round differently in the last bit.
      return s[e - 1] + (s[e] - s[e - 1]) * within;
    };
    std::vector<float> fractions;
    for (int k = -20; k <= 1020; ++k) fractions.push_back(static_cast<float>(k) / 1000.0f);
    for (const float c : cum)
      for (const float f :
           {c / p.Length(), std::nextafter(c / p.Length(), 0.0f), std::nextafter(c / p.Length(), 2.0f)})
        fractions.push_back(f);
    for (const float f : fractions) EXPECT_EQ(p.PointAt(f), walked(f)) << "fraction " << f;
  }
}

TEST(PathTest, PointsOfARowAreEachPointToTheBit) {
  // PointsAt searches on from the previous point's segment: over random paths (repeated waypoints
  // leave zero-length segments) and rows of fractions (ascending as a look-ahead's, standing
  // still, on a sample and a hair either side, off either end, descending, not a number), every
  // point must be PointAt's own, bit for bit.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
  // Comparing bits is stricter than ==, which treats 0 and -0 as equal and can never match a NaN
  // with itself.
  auto bits = [](Vec3 v) { return std::bit_cast<std::array<uint32_t, 3>>(v); };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int round = 0; round < 300; ++round) {
    // Sizes go from 0 to 8, so empty paths and single points are tested along with real ones.
    std::vector<Vec3> wps(static_cast<size_t>(round % 9));
    for (Vec3& w : wps) w = Vec3(coord(rng), 0.0f, coord(rng));
    for (size_t i = 1; i < wps.size(); ++i)
      if (rng() % 4 == 0) wps[i] = wps[i - 1];
    const PathSettings settings{rng() % 2 ? PathType::Linear : PathType::CatmullRom, rng() % 5 == 0,
                                static_cast<int>(1 + rng() % 6), rng() % 2 ? 0.5f : 0.0f};
    const Path p(wps, settings);
    std::vector<float> marks;  // fractions at every sample, and either side of them
    for (size_t i = 1; i < p.samples().size(); ++i) {
      // The lengths are summed from the first sample each time, in path order, so that a mark
      // falls on a sample as closely as float rounding allows.
      float d = 0;
      for (size_t j = 1; j <= i; ++j) d += glm::length(p.samples()[j] - p.samples()[j - 1]);
      const float f = p.Length() > 0 ? d / p.Length() : 0.0f;
      marks.insert(marks.end(), {f, std::nextafter(f, -1.0f), std::nextafter(f, 2.0f)});
    }
    std::vector<std::vector<float>> rows;
    for (int r = 0; r < 20; ++r) {
      std::vector<float> row;
      float f = std::uniform_real_distribution<float>(-0.2f, 1.1f)(rng);
      // Every fifth row has step 0 and asks for the same point six times; the others climb by up
      // to 0.15 per entry and may begin before 0 or run past 1.
      const float step = r % 5 == 0 ? 0.0f : std::uniform_real_distribution<float>(0.0f, 0.15f)(rng);
      for (int k = 0; k < 6; ++k, f += step) row.push_back(f);
      rows.push_back(row);
    }
    std::vector<float> sorted = marks;
    std::sort(sorted.begin(), sorted.end());
    // For a path with fewer than two samples there are no marks, so this row and the reversed one
    // are empty, and PointsAt must accept that as well.
    rows.push_back(sorted);
    rows.push_back({sorted.rbegin(), sorted.rend()});
    // Going back from 0.9 to 0.1 and meeting NaN midway checks that a search carried on from the
    // previous point recovers, and doesn't stay stuck too far along.
    rows.push_back({0.9f, 0.1f, nan, 0.5f, 0.5f, 1.0f, 0.0f, -0.0f});
    rows.push_back({nan, 0.3f, std::numeric_limits<float>::infinity(), 0.7f});
    for (const std::vector<float>& row : rows) {
      // The output is sized to the row beforehand, one point per fraction.
      std::vector<Vec3> out(row.size());
      p.PointsAt(row, out);
      for (size_t k = 0; k < row.size(); ++k)
        ASSERT_EQ(bits(out[k]), bits(p.PointAt(row[k])))
            << "round " << round << " fraction " << row[k] << " at " << k << " of " << row.size();
    }
  }
}

TEST(PathTest, BadWaypointsAreReported) {
  LogCapture cap;
  // The bad point is dropped and its neighbours are joined directly, from x = 0 to x = 1, so the
  // length is 1 and stays finite.
  const Path p({{0, 0, 0}, {std::nanf(""), 0, 0}, {1, 0, 0}});
  EXPECT_TRUE(cap.Contains("Path waypoint 1 is not a finite point; it is left out", LogLevel::Error));
  EXPECT_FLOAT_EQ(p.Length(), 1);
}

TEST_F(TweenTest, PathTweenFollowsThePathAndFacesAlongIt) {
  Transform& car = Make("car")->transform();
  Tween t = tweens()
                .Path(car, Path({{0, 0, 0}, {3, 0, 0}, {3, 0, 4}}), 1, PathOptions{false, true})
                .SetEase(Ease::Linear);
  // This must stop the test on failure, since the next line dereferences the pointer.
  ASSERT_NE(t.path(), nullptr);
  EXPECT_FLOAT_EQ(t.path()->Length(), 7);
  engine.RunFrames(clock, 30);
  // Thirty frames are half of the second, so the car is 3.5 along a path of 7: the whole first
  // side of 3 and 0.5 of the second. It has turned the corner and faces +z.
  ExpectNear(car.position(), Vec3(3, 0, 0.5f), 1e-3f);
  ExpectNear(car.forward(), Vec3(0, 0, 1), 1e-3f);
  engine.RunFrames(clock, 30);
  ExpectNear(car.position(), Vec3(3, 0, 4), 1e-6f);
  // At the very end there is no path ahead to face, so the car must keep the direction of the last
  // segment.
  ExpectNear(car.forward(), Vec3(0, 0, 1), 1e-3f);
  EXPECT_NE(t.path(), nullptr) << "the path stays readable after the tween ends";
}

}  // namespace
}  // namespace lt

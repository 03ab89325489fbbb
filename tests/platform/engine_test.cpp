// The frame loop's stage order, fixed steps and time scale, and game-time against real-time waits.
#include "platform/engine.h"
#include "platform/log.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace lt {
namespace {

std::vector<std::string>* g_trace = nullptr;

void Trace(const char* what) {
  if (g_trace) g_trace->push_back(what);
}

class Tracer : public ComponentOf<Tracer> {
 public:
  void Awake() override { Trace("Awake"); }
  void OnEnable() override { Trace("OnEnable"); }
  void Start() override { Trace("Start"); }
  void FixedUpdate() override { Trace("FixedUpdate"); }
  void Update() override { Trace("Update"); }
  void LateUpdate() override { Trace("LateUpdate"); }
  void OnDisable() override { Trace("OnDisable"); }
  void OnDestroy() override { Trace("OnDestroy"); }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { g_trace = &trace; }
  void TearDown() override { g_trace = nullptr; }
  std::vector<std::string> trace;
  Engine engine;
  ManualClock clock;
};

TEST_F(EngineTest, HooksRunInFrameOrder) {
  GameObject* g = engine.scene().CreateObject("a");
  g->AddComponent<Tracer>();
  EXPECT_EQ(trace, (std::vector<std::string>{"Awake", "OnEnable"}));
  trace.clear();
  engine.RunFrames(clock, 2);
  // Frame 1: its fixed step comes before Start, so the first FixedUpdate waits for frame 2.
  EXPECT_EQ(trace, (std::vector<std::string>{"Start", "Update", "LateUpdate", "FixedUpdate", "Update",
                                             "LateUpdate"}));
  trace.clear();
  engine.scene().Destroy(g);
  EXPECT_EQ(trace, (std::vector<std::string>{"OnDisable", "OnDestroy"}));
}

// Named so the trace shows which one started.
class NamedStart : public ComponentOf<NamedStart> {
 public:
  std::string name;
  GameObject* wakes = nullptr;  // an object this one activates in its Start
  void Start() override {
    if (g_trace) g_trace->push_back(name);
    if (wakes) wakes->SetActive(true);
  }
};

TEST_F(EngineTest, ComponentsWaitingForTheirFirstEnableStartOnceEnabledInCreationOrder) {
  // Created inactive or disabled, they start in the frame after whatever enables them, however
  // many frames they waited; an activation made by an earlier Start counts in the same frame.
  auto make = [&](const char* name, bool active, bool enabled) {
    GameObject* g = engine.scene().CreateObject(name);
    g->SetActive(active);
    auto* c = g->AddComponent<NamedStart>();
    c->name = name;
    c->SetEnabled(enabled);
    return c;
  };
  NamedStart* hidden = make("hidden", false, true);
  NamedStart* disabled = make("disabled", true, false);
  NamedStart* late = make("late", false, true);
  NamedStart* waker = make("waker", false, true);
  waker->wakes = &late->gameObject();
  engine.RunFrames(clock, 5);
  EXPECT_TRUE(trace.empty());
  disabled->SetEnabled(true);
  engine.RunFrames(clock, 3);
  EXPECT_EQ(trace, (std::vector<std::string>{"disabled"}));
  trace.clear();
  waker->gameObject().SetActive(true);  // its Start wakes "late", which comes before it
  hidden->gameObject().SetActive(true);
  engine.RunFrames(clock, 2);
  EXPECT_EQ(trace, (std::vector<std::string>{"hidden", "waker", "late"}));
}

TEST_F(EngineTest, TimeScaleSetsFixedStepsPerFrame) {
  struct Case {
    float scale;
    int frames;
    uint64_t steps;
  };
  for (Case c : {Case{1, 60, 60}, Case{2, 60, 120}, Case{0.5f, 60, 30}, Case{0, 10, 0}, Case{6, 10, 60}}) {
    Engine::Current().time().timeScale = c.scale;
    const uint64_t before = engine.time().fixedStepCount();
    engine.RunFrames(clock, c.frames);
    EXPECT_EQ(engine.time().fixedStepCount() - before, c.steps) << "scale " << c.scale;
  }
}

TEST_F(EngineTest, LongFramesAreCapped) {
  engine.RunFrame(5.0);  // a hitch: only a third of a second of steps
  EXPECT_EQ(engine.time().fixedStepCount(), 20u);
  EXPECT_NEAR(engine.time().time(), 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(engine.time().unscaledTime(), 5.0, 1e-9);
}

class Waiter : public ComponentOf<Waiter> {
 public:
  double gameDone = -1, realDone = -1;
  int steps = 0;
  Routine GameWait() {
    co_await WaitSeconds(1.0);
    gameDone = engine().time().unscaledTime();
  }
  Routine RealWait() {
    co_await WaitRealSeconds(1.0);
    realDone = engine().time().unscaledTime();
  }
  Routine Counter() {
    for (;;) {
      ++steps;
      co_await NextFrame();
    }
  }
  Routine Awaiting(RoutineHandle h, bool* resumed) {
    co_await h;
    *resumed = true;
  }
  Routine Nothing() { co_return; }
  Routine ShortWaits(double seconds) {
    for (;;) {
      ++steps;
      co_await WaitSeconds(seconds);
    }
  }
  // A loop whose awaited routines all end without suspending: it would never give the frame back.
  Routine SpinsOverFinished() {
    for (;;) {
      ++steps;
      co_await StartRoutine("nothing", Nothing());
    }
  }
};

// A batch of named items that trace themselves once per physics step, kept in their places by
// the engine's FixedStepQueue.
class TraceBatch final : public FixedStepBatch {
 public:
  explicit TraceBatch(RoutineScheduler& routines) : queue_(routines) {}
  void Join(const std::string& name, uint64_t step) { queue_.Join(name, step); }
  void RunBefore(uint64_t order, uint64_t step) override {
    queue_.RunBefore(order, step, [](const std::string& name) {
      g_trace->push_back(name);
      return true;
    });
  }

 private:
  FixedStepQueue<std::string> queue_;
};

class StepTracer : public ComponentOf<StepTracer> {
 public:
  TraceBatch* batch = nullptr;  // null: the items are routines too
  // An item: traces its name now and then once per physics step.
  void Item(const std::string& name) {
    if (!batch) {
      (void)StartRoutine(name, Loop(name, false));
      return;
    }
    g_trace->push_back(name);
    batch->Join(name, engine().time().fixedStepCount());
  }
  // A routine tracing its name each physics step; the first time round it also starts item `spawn`.
  Routine Loop(std::string name, bool spawnOnSecond, std::string spawn = {}) {
    for (int n = 0;; ++n) {
      g_trace->push_back(name);
      if (spawnOnSecond && n == 1) Item(spawn);
      co_await NextFixedStep();
    }
  }
  void FixedUpdate() override {
    // Joins inside a step, before its pass: from the next step on.
    if (engine().time().fixedStepCount() == 3) Item("late");
  }
};

TEST(EngineBatch, RunsAmongPhysicsStepRoutinesInTheirOrder) {
  // The same scene twice: once with every item a routine, once with the items in a batch. The
  // traces must match step for step, including items joining inside a pass and inside a step.
  auto run = [](bool batched) {
    Engine e;
    ManualClock c;
    std::vector<std::string> seen;
    g_trace = &seen;
    auto* t = e.scene().CreateObject("Tracer")->AddComponent<StepTracer>();
    if (batched) {
      auto batch = std::make_unique<TraceBatch>(e.routines());
      t->batch = batch.get();
      e.routines().SetFixedBatch(std::move(batch));
    }
    (void)t->StartRoutine("A", t->Loop("A", false));
    t->Item("x");
    (void)t->StartRoutine("B", t->Loop("B", true, "z"));
    t->Item("y");
    e.RunFrames(c, 5);
    g_trace = nullptr;
    return seen;
  };
  // Setup; step 1 (B starts z, which runs at once); from step 2 z waits where it started, inside
  // B's step; "late" joins in step 3's fixed update, runs at once and drives from step 4.
  const std::vector<std::string> routines = run(false);
  EXPECT_EQ(fmt::format("{}", fmt::join(routines, " ")),
            "A x B y A x B z y A x z B y late A x z B y A x z B y late A x z B y late");
  EXPECT_EQ(run(true), routines);
}

TEST_F(EngineTest, GameWaitsShrinkWithTimeScaleRealWaitsDoNot) {
  Waiter* w = engine.scene().CreateObject("w")->AddComponent<Waiter>();
  engine.time().timeScale = 2.0f;
  (void)w->StartRoutine("game", w->GameWait());
  (void)w->StartRoutine("real", w->RealWait());
  engine.RunFrames(clock, 70);
  EXPECT_NEAR(w->gameDone, 0.5, 1.0 / 60 + 1e-6);
  EXPECT_NEAR(w->realDone, 1.0, 1.0 / 60 + 1e-6);
}

TEST_F(EngineTest, WaitsOfZeroNegativeOrNaNSecondsLastOneFrame) {
  for (double seconds : {0.0, -5.0, -1e300, std::nan("")}) {
    SCOPED_TRACE(seconds);
    Waiter* w = engine.scene().CreateObject("w")->AddComponent<Waiter>();
    (void)w->StartRoutine("short", w->ShortWaits(seconds));
    EXPECT_EQ(w->steps, 1);
    engine.RunFrames(clock, 5);
    EXPECT_EQ(w->steps, 6) << "one resumption a frame";
    engine.scene().Destroy(&w->gameObject());
  }
}

TEST_F(EngineTest, ARoutineLoopingOverFinishedRoutinesIsMadeToWaitAFrame) {
  Waiter* w = engine.scene().CreateObject("w")->AddComponent<Waiter>();
  LogCapture cap;
  (void)w->StartRoutine("spin", w->SpinsOverFinished());
  EXPECT_EQ(w->steps, RoutineScheduler::kMaxPassesPerStep + 1) << "StartRoutine returned";
  engine.RunFrames(clock, 3);
  EXPECT_EQ(w->steps, 4 * (RoutineScheduler::kMaxPassesPerStep + 1)) << "one stretch a frame";
  EXPECT_EQ(cap.Count(LogLevel::Error), 1) << "reported once";
  EXPECT_TRUE(cap.ContainsSubstring(
      "Routine \"spin\" awaited 1000 finished routines in one step without suspending"));

  // Awaiting a few finished routines in a step is ordinary and passes straight on.
  bool resumed = false;
  RoutineHandle done = w->StartRoutine("nothing", w->Nothing());
  (void)w->StartRoutine("outer", w->Awaiting(done, &resumed));
  EXPECT_TRUE(resumed);
}

TEST_F(EngineTest, RoutinesStartByNameStopByNameAndStopOnDeactivation) {
  GameObject* g = engine.scene().CreateObject("w");
  Waiter* w = g->AddComponent<Waiter>();
  (void)w->StartRoutine("count", w->Counter());
  EXPECT_EQ(w->steps, 1) << "first step runs inside StartRoutine";
  (void)w->StartRoutine("count", w->Counter());
  EXPECT_EQ(w->steps, 2);
  engine.RunFrames(clock, 3);
  EXPECT_EQ(w->steps, 8);
  w->StopRoutine("count");  // every instance of the name
  engine.RunFrames(clock, 3);
  EXPECT_EQ(w->steps, 8);

  (void)w->StartRoutine("count", w->Counter());
  g->SetActive(false);
  EXPECT_FALSE(w->IsRoutineRunning("count"));
  LogCapture cap;
  g->SetActive(true);
  engine.RunFrames(clock, 2);
  EXPECT_EQ(w->steps, 9) << "deactivation stopped it for good";
  g->SetActive(false);
  (void)w->StartRoutine("count", w->Counter());
  EXPECT_EQ(w->steps, 9);
  EXPECT_EQ(cap.Count(LogLevel::Error), 1) << "starting on an inactive object is refused";
}

TEST_F(EngineTest, StoppingTheAwaitingRoutineLeavesTheAwaitedOneRunning) {
  Waiter* w = engine.scene().CreateObject("w")->AddComponent<Waiter>();
  RoutineHandle inner = w->StartRoutine("inner", w->GameWait());
  bool resumed = false;
  (void)w->StartRoutine("outer", w->Awaiting(inner, &resumed));
  w->StopRoutine("outer");
  engine.RunFrames(clock, 90);
  EXPECT_FALSE(resumed);
  EXPECT_GT(w->gameDone, 0) << "the awaited routine ran to its end";

  bool resumed2 = false;
  RoutineHandle inner2 = w->StartRoutine("inner", w->GameWait());
  (void)w->StartRoutine("outer", w->Awaiting(inner2, &resumed2));
  engine.RunFrames(clock, 90);
  EXPECT_TRUE(resumed2);
}

class Holder : public ComponentOf<Holder> {
 public:
  Ref<GameObject> child;
  Ref<Holder> self;
  void OnCloned(const CloneMap& map) override {
    map.Remap(child);
    map.Remap(self);
  }
};

TEST_F(EngineTest, DestroyMakesHandlesAbsentAndInstantiateRewiresReferences) {
  Scene& s = engine.scene();
  GameObject* tmpl = s.CreateTemplate("car");
  GameObject* wheel = s.CreateObject("wheel", tmpl);
  Holder* h = tmpl->AddComponent<Holder>();
  h->child = wheel;
  h->self = h;
  EXPECT_FALSE(wheel->activeInHierarchy());
  EXPECT_EQ(s.FindObjectOfType<Holder>(), nullptr) << "templates take no part in play";

  GameObject* copy = s.Instantiate(*tmpl, Vec3(1, 2, 3), QuatIdentity());
  Holder* hc = copy->GetComponent<Holder>();
  ASSERT_NE(hc, nullptr);
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_EQ(hc->child.Get(), &copy->children()[0]->transform().gameObject()[0]);
  EXPECT_EQ(hc->self.Get(), hc);
  EXPECT_EQ(copy->children()[0]->transform().position(), Vec3(1, 2, 3));
  EXPECT_EQ(s.FindObjectOfType<Holder>(), hc);

  Ref<GameObject> ref(copy);
  Ref<Holder> cref(hc);
  s.Destroy(copy);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  EXPECT_FALSE(Exists(cref));
  EXPECT_EQ(s.FindObjectOfType<Holder>(), nullptr);
  engine.RunFrames(clock, 1);  // memory freed at frame end; the handle still reads absent
  EXPECT_FALSE(ref);
}

class Linked : public ComponentOf<Linked> {
 public:
  static constexpr LivenessPool kLivenessPool = LivenessPool::kApart;
};

TEST_F(EngineTest, ALinkedLivenessBlockAnswersForTheObjectItNamesAndHoldsItsBlock) {
  Scene& s = engine.scene();
  auto make = [&](const char* name) { return s.CreateObject(name)->AddComponent<Linked>(); };
  Linked* a = make("a");
  Linked* b = make("b");
  const Ref<Linked> toA(a);
  EXPECT_FALSE(toA.TargetAndLinkAlive()) << "no link yet";
  LifeHold::Link(a->LifeToken(), Ref<Linked>(b).Hold());
  EXPECT_TRUE(toA.TargetAndLinkAlive());

  // The other object goes and its memory with it. The link still holds its block, so an object
  // made next cannot take the block and answer for it.
  s.Destroy(&b->gameObject());
  EXPECT_FALSE(toA.TargetAndLinkAlive());
  engine.RunFrames(clock, 1);
  Linked* c = make("c");
  EXPECT_FALSE(toA.TargetAndLinkAlive());

  LifeHold::Link(a->LifeToken(), Ref<Linked>(c).Hold());
  EXPECT_TRUE(toA.TargetAndLinkAlive());
  LifeHold::Link(a->LifeToken(), LifeHold());
  EXPECT_FALSE(toA.TargetAndLinkAlive()) << "unlinked";

  // A block of the shared pool links nothing; a gone object answers for nothing.
  EXPECT_FALSE(Ref<GameObject>(&a->gameObject()).TargetAndLinkAlive());
  LifeHold::Link(a->LifeToken(), Ref<Linked>(c).Hold());
  s.Destroy(&a->gameObject());
  EXPECT_FALSE(toA.TargetAndLinkAlive());
}

TEST_F(EngineTest, FindingFollowsCreationAndHierarchyOrder) {
  Scene& s = engine.scene();
  GameObject* root = s.CreateObject("root");
  GameObject* a = s.CreateObject("a", root);
  GameObject* a1 = s.CreateObject("a1", a);
  GameObject* b = s.CreateObject("b", root);
  Tracer* tb = b->AddComponent<Tracer>();
  Tracer* ta1 = a1->AddComponent<Tracer>();
  Tracer* troot = root->AddComponent<Tracer>();
  EXPECT_EQ(s.FindObjectOfType<Tracer>(), tb) << "creation order";
  EXPECT_EQ(root->GetComponentsInChildren<Tracer>(), (std::vector<Tracer*>{troot, ta1, tb}));
  a->SetActive(false);
  EXPECT_EQ(root->GetComponentsInChildren<Tracer>(), (std::vector<Tracer*>{troot, tb}));
  EXPECT_EQ(root->GetComponentsInChildren<Tracer>(true), (std::vector<Tracer*>{troot, ta1, tb}));
  b->tag = "Road";
  EXPECT_EQ(s.FindWithTag("Road"), b);
}

// Lookups by type remember, per class of component, whether and how a cast succeeds: interfaces
// sit at class-specific offsets, more classes than the memory holds evict one another, and a
// derived class answers for its base but not the reverse.
class Tagged {
 public:
  virtual ~Tagged() = default;
  virtual int Tag() const = 0;
};
template <int N>
class TaggedKind : public ComponentOf<TaggedKind<N>>, public Tagged {
 public:
  int Tag() const override { return N; }
  char padding[N * 8 + 1] = {};  // a different offset of Tagged for each N
};
class PlainBase : public ComponentOf<PlainBase> {};
class PlainDerived : public ComponentOf<PlainDerived, PlainBase> {};

TEST_F(EngineTest, LookupsByTypeAgreeWithACastForEveryClassAndOffset) {
  Scene& s = engine.scene();
  std::vector<GameObject*> objects;
  [&]<int... N>(std::integer_sequence<int, N...>) {
    (objects.push_back([&] {
      GameObject* g = s.CreateObject(fmt::format("k{}", N));
      g->AddComponent<Tracer>();
      g->AddComponent<TaggedKind<N>>();
      return g;
    }()),
     ...);
  }
  (std::make_integer_sequence<int, 40>{});
  GameObject* base = s.CreateObject("base");
  PlainBase* plain = base->AddComponent<PlainBase>();
  GameObject* derived = s.CreateObject("derived");
  PlainDerived* pd = derived->AddComponent<PlainDerived>();
  // Each class twice in a row (the second from memory), then all of them again after the others.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < static_cast<int>(objects.size()); ++i)
      for (int again = 0; again < 2; ++again) {
        Tagged* t = objects[static_cast<size_t>(i)]->GetComponent<Tagged>();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t, dynamic_cast<Tagged*>(objects[static_cast<size_t>(i)]->components()[1].get()));
        EXPECT_EQ(t->Tag(), i);
        EXPECT_EQ(objects[static_cast<size_t>(i)]->GetComponent<PlainBase>(), nullptr);
      }
    EXPECT_EQ(base->GetComponent<PlainBase>(), plain);
    EXPECT_EQ(base->GetComponent<PlainDerived>(), nullptr);
    EXPECT_EQ(derived->GetComponent<PlainBase>(), pd);
    EXPECT_EQ(derived->GetComponent<Tagged>(), nullptr);
    EXPECT_EQ(s.FindObjectsOfType<Tagged>().size(), objects.size());
  }
}

TEST_F(EngineTest, TransformsComposeThroughParents) {
  Scene& s = engine.scene();
  GameObject* p = s.CreateObject("p");
  GameObject* c = s.CreateObject("c", p);
  p->transform().SetPosition({10, 0, 0});
  p->transform().SetEulerAngles({0, 90, 0});
  c->transform().SetLocalPosition({0, 0, 1});
  const Vec3 w = c->transform().position();
  EXPECT_NEAR(w.x, 11, 1e-5);
  EXPECT_NEAR(w.z, 0, 1e-5);
  // Looking along +x puts the right axis on -z (left-handed, y up).
  GameObject* l = s.CreateObject("l");
  l->transform().SetRotation(LookRotation({1, 0, 0}));
  EXPECT_NEAR(l->transform().right().z, -1, 1e-5);
  const Vec3 e = EulerFromQuat(QuatFromEuler({30, 60, 10}));
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 60, 1e-3);
  EXPECT_NEAR(e.z, 10, 1e-3);
}

TEST_F(EngineTest, ADescendantFollowsEveryAncestorMoveAndItsVersionGrows) {
  // World values are built when read: read or not in between, a grandchild must show each move of
  // any ancestor, a re-parenting, and report a new version each time its pose changed.
  Scene& s = engine.scene();
  GameObject* a = s.CreateObject("a");
  GameObject* b = s.CreateObject("b", a);
  GameObject* c = s.CreateObject("c", b);
  GameObject* other = s.CreateObject("other");
  c->transform().SetLocalPosition({0, 0, 1});
  other->transform().SetPosition({0, 5, 0});
  Transform& t = c->transform();
  uint64_t version = t.worldVersion();
  auto expectAt = [&](Vec3 want, const char* what) {
    const Vec3 w = t.position();
    EXPECT_NEAR(glm::length(w - want), 0, 1e-5) << what;
    EXPECT_GT(t.worldVersion(), version) << what;
    version = t.worldVersion();
  };
  a->transform().SetPosition({10, 0, 0});
  expectAt({10, 0, 1}, "root moved");
  a->transform().SetPosition({20, 0, 0});  // unread in between: two moves, one read
  b->transform().SetLocalPosition({0, 1, 0});
  expectAt({20, 1, 1}, "root and parent moved");
  b->SetParent(other, false);
  expectAt({0, 6, 1}, "parent re-parented");
  EXPECT_EQ(t.worldVersion(), version) << "no move, no new version";
  a->transform().SetPosition({30, 0, 0});
  EXPECT_EQ(t.worldVersion(), version) << "the old root no longer moves it";
  // The world rotation is built apart from the matrix: it must follow a turn just the same.
  (void)t.position();
  other->transform().SetEulerAngles({0, 90, 0});
  EXPECT_NEAR(glm::length(t.forward() - Vec3(1, 0, 0)), 0, 1e-5) << "turned with its new root";
  EXPECT_NEAR(glm::length(t.position() - Vec3(1, 6, 0)), 0, 1e-5);
}

// Records which watched transforms heard of a move, in the order they heard.
class HeardLog final : public TransformWatcher {
 public:
  void OnWorldPoseChanged(Transform& t) override { heard.push_back(t.gameObject()->name); }
  // Moves `root`, reads every watched pose (a watcher hears once until the pose is read) and
  // returns who heard.
  std::vector<std::string> After(GameObject* root, const std::vector<GameObject*>& watched) {
    heard.clear();
    root->transform().SetPosition(root->transform().position() + Vec3(1, 0, 0));
    for (GameObject* g : watched) (void)g->transform().position();
    return heard;
  }
  std::vector<std::string> heard;
};

TEST_F(EngineTest, AMoveReachesEveryWatcherBelowThroughEveryChangeOfTheChildren) {
  // A transform keeps the few children with watchers below them; each change of its children or
  // of their watchers must show in who hears of the next move, in child order.
  using Names = std::vector<std::string>;
  Scene& s = engine.scene();
  HeardLog log;
  std::vector<GameObject*> watched;
  auto watch = [&](GameObject* g) {
    g->transform().SetWatcher(&log);
    watched.push_back(g);
    return g;
  };
  GameObject* root = s.CreateObject("root");
  GameObject* other = s.CreateObject("other");
  s.CreateObject("plain", root);
  GameObject* b = watch(s.CreateObject("b", root));
  GameObject* c = s.CreateObject("c", root);
  watch(s.CreateObject("d", c));
  EXPECT_EQ(log.After(root, watched), (Names{"b", "d"}));

  GameObject* e = watch(s.CreateObject("e", root));  // a new watched child
  EXPECT_EQ(log.After(root, watched), (Names{"b", "d", "e"}));
  GameObject* late = s.CreateObject("late", root);  // a plain child that gains a watcher below
  GameObject* f = watch(s.CreateObject("f", late));
  EXPECT_EQ(log.After(root, watched), (Names{"b", "d", "e", "f"}));  // more than the few kept

  b->SetParent(other, true);
  EXPECT_EQ(log.After(root, watched), (Names{"d", "e", "f"}));
  EXPECT_EQ(log.After(other, watched), (Names{"b"}));
  e->SetSiblingIndex(0);
  EXPECT_EQ(log.After(root, watched), (Names{"e", "d", "f"}));

  s.Destroy(late);
  std::erase(watched, f);
  EXPECT_EQ(log.After(root, watched), (Names{"e", "d"}));
  (void)s.Instantiate(*c, root);  // a copy of a watched subtree: copies carry no watcher
  EXPECT_EQ(log.After(root, watched), (Names{"e", "d"}));
  for (GameObject* g : watched) g->transform().SetWatcher(nullptr);
}

TEST_F(EngineTest, AWorldMatrixShowsEveryMixOfMovesTurnsScalesAndParents) {
  // A move of a transform without a parent rewrites only the matrix's translation: whatever set
  // the rotation or scale, or took the parent away, must rebuild the rest. A child with the
  // identity pose copies its parent's matrix, and must stop when its pose changes. Random mixes,
  // read or not in between (the translation alone, or the matrix), checked against the matrix
  // composed from the local pose; and a basis version, of either transform, always stands for the
  // same axis columns.
  Scene& s = engine.scene();
  GameObject* parent = s.CreateObject("parent");
  parent->transform().SetPosition({3, 1, -2});
  parent->transform().SetEulerAngles({0, 30, 0});
  GameObject* g = s.CreateObject("g");
  Transform& t = g->transform();
  GameObject* kid = s.CreateObject("kid", g);
  Transform& kt = kid->transform();
  std::map<uint64_t, std::array<Vec3, 3>> basisOf;  // by builtBasisVersion
  auto checkBasis = [&](const Transform& x, int step) {
    const Mat4& m = x.localToWorld();
    const std::array<Vec3, 3> basis = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
    const auto [at, added] = basisOf.emplace(x.builtBasisVersion(), basis);
    ASSERT_TRUE(added || SameBits(at->second, basis)) << "step " << step;
  };
  std::mt19937 rng(7);
  auto value = [&] { return std::uniform_real_distribution<float>(-4, 4)(rng); };
  auto turn = [&] { return QuatFromEuler({value() * 20, value() * 40, value() * 10}); };
  for (int i = 0; i < 600; ++i) {
    switch (rng() % 11) {
      case 0:
        t.SetLocalPosition({value(), value(), value()});
        break;
      case 1:
        t.SetPosition({value(), value(), value()});
        break;
      case 2:
        t.SetLocalRotation(turn());
        break;
      case 3:
        t.SetLocalScale({1 + value() / 8, 1, 1 - value() / 8});
        break;
      case 4:
        (void)t.SetPositionAndRotationIfChanged({value(), 0, value()}, t.rotation());
        break;
      case 5:
        (void)t.SetPositionAndRotationIfChanged({value(), 0, value()}, turn());
        break;
      case 6:
        g->SetParent(rng() % 2 ? parent : nullptr, rng() % 2 == 0);
        break;
      case 7:  // the kid's pose to the identity, or away from it in one part
        kt.SetLocalPosition(rng() % 2 ? Vec3(0) : Vec3(value(), 0, 0));
        kt.SetLocalRotation(rng() % 2 ? Quat(1, 0, 0, 0) : turn());
        kt.SetLocalScale(rng() % 2 ? Vec3(1) : Vec3(2, 1, 1));
        break;
      case 8:
        kid->SetParent(rng() % 2 ? g : nullptr, rng() % 2 == 0);
        break;
      case 9: {  // with the normalised rotation at hand: a root takes it as it is
        const Quat q = turn() * (1.5f + value() / 8);  // not of unit length
        const Quat unit = glm::normalize(q);
        (void)t.SetPositionAndRotationIfChanged({value(), 0, value()}, q, unit);
        if (!t.parent()) {
          ASSERT_TRUE(SameBits(t.localRotation(), unit)) << "step " << i;
        }
        break;
      }
      default:
        break;  // only a read
    }
    if (rng() % 3 == 0) continue;  // unread: the next change comes on top
    if (rng() % 2) {
      // The translation alone first (what a watcher reads of a part that only moved): the matrix
      // built afterwards has the same last column.
      const Vec3 kidAt = kt.worldTranslation(), at = t.worldTranslation();
      ASSERT_TRUE(SameBits(kidAt, Vec3(kt.localToWorld()[3]))) << "step " << i;
      ASSERT_TRUE(SameBits(at, Vec3(t.localToWorld()[3]))) << "step " << i;
    }
    if (rng() % 2) checkBasis(kt, i);  // the kid first: it builds its parent too
    checkBasis(t, i);
    checkBasis(kt, i);
    ASSERT_EQ(kt.parent(), kid->parent() ? &kid->parent()->transform() : nullptr) << "step " << i;
    if (kt.parent()) {
      const bool identity = kt.localPosition() == Vec3(0) && kt.localRotation() == Quat(1, 0, 0, 0) &&
                            kt.localScale() == Vec3(1);
      const Mat4 kidWant = t.localToWorld() * glm::translate(Mat4(1.0f), kt.localPosition()) *
                           glm::mat4_cast(kt.localRotation()) * glm::scale(Mat4(1.0f), kt.localScale());
      const Mat4& kidGot = kt.localToWorld();
      if (identity) {
        ASSERT_TRUE(SameBits(kidGot, t.localToWorld())) << "step " << i;
      }
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) ASSERT_NEAR(kidGot[c][r], kidWant[c][r], 1e-3f) << "step " << i;
    }
    ASSERT_EQ(t.parent(), g->parent() ? &g->parent()->transform() : nullptr) << "step " << i;
    Mat4 want = glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                glm::scale(Mat4(1.0f), t.localScale());
    Quat wantRotation = t.localRotation();
    if (Transform* p = t.parent()) {
      want = p->localToWorld() * want;
      wantRotation = glm::normalize(p->rotation() * wantRotation);
    }
    // The position and rotation a root answers from its local pose agree with the matrix too.
    const Vec3 position = t.position();
    const Quat rotation = t.rotation();
    const Mat4& got = t.localToWorld();
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) ASSERT_NEAR(got[c][r], want[c][r], 1e-4f) << "step " << i;
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(position[k], want[3][k], 1e-4f) << "step " << i;
    ASSERT_NEAR(std::fabs(glm::dot(rotation, wantRotation)), 1.0f, 1e-5f) << "step " << i;
  }
}

TEST_F(EngineTest, AChildThatSharesItsParentsMatrixKeepsItsPoseWhenItLeavesOrIsDestroyed) {
  // A child with the identity pose reads its parent's matrix instead of keeping a copy. Taken
  // from its parent, moved or destroyed, it keeps the pose it had then, whatever the parent does
  // afterwards, and even when it was last read before the parent moved.
  Scene& s = engine.scene();
  GameObject* parent = s.CreateObject("parent");
  Transform& pt = parent->transform();
  pt.SetPosition({3, 1, -2});
  pt.SetEulerAngles({0, 30, 0});
  GameObject* left = s.CreateObject("left", parent);
  GameObject* doomed = s.CreateObject("doomed", parent);
  ASSERT_TRUE(SameBits(left->transform().localToWorld(), pt.localToWorld()));
  ASSERT_TRUE(SameBits(doomed->transform().localToWorld(), pt.localToWorld()));

  pt.SetPosition({-5, 0, 4});  // neither child reads it before leaving
  const Mat4 then = pt.localToWorld();
  left->SetParent(nullptr, true);
  s.Destroy(doomed);
  pt.SetPosition({7, 2, 7});
  pt.SetEulerAngles({10, 0, 0});
  EXPECT_TRUE(SameBits(left->transform().localToWorld(), then));
  EXPECT_TRUE(SameBits(doomed->transform().localToWorld(), then));
  EXPECT_TRUE(SameBits(left->transform().position(), Vec3(then[3])));

  // Under another parent with the identity pose again, it shares that parent's matrix.
  GameObject* other = s.CreateObject("other");
  other->transform().SetPosition({1, 1, 1});
  left->SetParent(other, false);
  left->transform().SetLocalPosition(Vec3(0));
  left->transform().SetLocalRotation(Quat(1, 0, 0, 0));
  EXPECT_TRUE(SameBits(left->transform().localToWorld(), other->transform().localToWorld()));
}

class Reloader : public ComponentOf<Reloader> {
 public:
  void Update() override { engine().LoadScene(1); }
};

TEST_F(EngineTest, SceneReloadHappensAtFrameEndAndRebuildsFromScratch) {
  int builds = 0;
  engine.RegisterScene(1, [&](Engine& e) {
    ++builds;
    e.scene().CreateObject("fresh");
  });
  engine.LoadScene(1);  // outside a frame: at once
  EXPECT_EQ(builds, 1);
  Ref<GameObject> first(engine.scene().Find("fresh"));
  Waiter* w = engine.scene().CreateObject("w")->AddComponent<Waiter>();
  (void)w->StartRoutine("count", w->Counter());
  engine.time().timeScale = 3;
  engine.scene().CreateObject("r")->AddComponent<Reloader>();
  engine.RunFrames(clock, 1);
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(first) << "the old scene's objects are gone";
  EXPECT_NE(engine.scene().Find("fresh"), nullptr);
  EXPECT_EQ(engine.scene().Find("r"), nullptr);
  EXPECT_EQ(engine.routines().size(), 0u) << "routines of the old scene are stopped";
  EXPECT_EQ(engine.time().timeScale, 1.0f);
  LogCapture cap;
  engine.LoadScene(7);
  EXPECT_TRUE(cap.Contains("Scene 7 is not registered", LogLevel::Error));
}

}  // namespace
}  // namespace lt

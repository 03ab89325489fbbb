// Scene singletons, the seeded list helpers, renderer and animation helpers, colours and the log text.
#include "extensions/core/core.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace lt::ext {
namespace {

// Checks the extension helpers by comparing each result with a hand-worked value or with a replay
// of the same random draws. Cases that need a scene build an Engine, either through the SceneTest
// fixture or as a local, because lookups such as Manager::Instance() take no scene and reach the
// live engine's one. Manager is the component type for the singleton cases and also serves as an
// ordinary component elsewhere. Random is global state, so each draw test seeds it, records the
// state after the helper, seeds it again and repeats the draws by hand.
class Manager : public SingletonComponent<Manager> {
 public:
  int value = 0;
};

// GoogleTest builds a new fixture object for every test, so each one starts with its own engine
// and scene. The engine member is constructed before the test body runs, which Manager::Instance()
// depends on.
class SceneTest : public ::testing::Test {
 protected:
  Engine engine;
  // Drives RunFrames in the tests that step time; the others leave it untouched.
  ManualClock clock;
  Scene& scene() { return engine.scene(); }
};

// ---- SingletonComponent

using SingletonTest = SceneTest;

// The object count is compared with the one taken before the first access, so the test does not
// depend on what a new scene already holds. The second access must return the same pointer and
// leave the count unchanged. The created object carries the literal name "T", not the name of the
// component class.
TEST_F(SingletonTest, FirstAccessCreatesOneObjectNamedT) {
  const size_t before = scene().objectCount();
  Manager* m = Manager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->gameObject().name, "T");
  EXPECT_EQ(scene().objectCount(), before + 1);
  EXPECT_EQ(Manager::Instance(), m);
  EXPECT_EQ(scene().objectCount(), before + 1);
}

// The inactive candidate is created first, so a search that ignored the active flag would return
// it instead of the placed one.
TEST_F(SingletonTest, FindsAnExistingOneOnAnActiveObjectOnly) {
  GameObject* hidden = scene().CreateObject("hidden");
  hidden->AddComponent<Manager>();
  hidden->SetActive(false);
  Manager* placed = scene().CreateObject("GM")->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), placed);
  // Disabled, but on an active object: still the scene's instance.
  placed->SetEnabled(false);
  EXPECT_EQ(Manager::Instance(), placed);
}

// Covers both ways of losing the instance: destroying its whole object, then destroying only the
// component. After the second, object "b" still exists without a Manager, yet the next access
// makes a new object named "T" instead of adding the component to "b".
TEST_F(SingletonTest, AfterDestroyFindsAnotherElseCreates) {
  Manager* first = scene().CreateObject("a")->AddComponent<Manager>();
  Manager* second = scene().CreateObject("b")->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), first);
  scene().Destroy(&first->gameObject());
  EXPECT_EQ(Manager::Instance(), second);
  scene().Destroy(second);
  Manager* created = Manager::Instance();
  EXPECT_EQ(created->gameObject().name, "T");
  // Compares addresses only; second has been destroyed by now and must not be dereferenced.
  EXPECT_NE(created, second);
}

// The first engine ends with the inner block while the singleton type may still remember its
// instance. The next access has to notice the change of scene and build a new one.
TEST(SingletonSceneChangeTest, AStaleInstanceFromAnEarlierSceneIsNotReturned) {
  Manager* old = nullptr;
  {
    Engine engine;
    old = Manager::Instance();
    // Marks the old instance. The check below reads this value and not the pointer, because a new
    // allocation may land on the same address.
    old->value = 7;
  }
  Engine engine;
  Manager* fresh = Manager::Instance();
  EXPECT_EQ(fresh->value, 0);
  EXPECT_EQ(engine.scene().FindObjectOfType<Manager>(), fresh);
}

// ---- ListExtensions

TEST(ShuffleTest, DrawsExactlyNMinusOneTimesInForwardOrder) {
  // Sizes 0 and 1 make the replay loop run zero times, so for them the generator must end exactly
  // in its seeded state.
  for (int n : {0, 1, 2, 3, 10}) {
    SCOPED_TRACE(n);
    std::vector<int> list(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) list[static_cast<size_t>(i)] = i;
    std::vector<int> expected = list;

    Random::Seed(99);
    ListExtensions::Shuffle(list);
    // Saved before the second Seed call, which would overwrite it.
    const uint64_t after = Random::State();

    Random::Seed(99);
    for (int i = 0; i < n - 1; ++i) {
      // The upper bound is exclusive, so j lies in [i, n) and may equal i, which leaves the
      // element in place. For n = 3 the draws are Range(0, 3) and then Range(1, 3), two in all.
      const int j = Random::Range(i, n);
      std::swap(expected[static_cast<size_t>(i)], expected[static_cast<size_t>(j)]);
    }
    EXPECT_EQ(list, expected);
    // Equal states show that the helper made the same number of draws, which the list alone can't
    // show. An extra draw would shift every later random result under the same seed.
    EXPECT_EQ(after, Random::State());
  }
}

// Replays the single draw first and derives the expected order from it: j = 0 keeps {"a", "b"}, j
// = 1 swaps them. The list goes in by pointer here, so the pointer overload must draw just like
// the reference one.
TEST(ShuffleTest, TwoElementsUseOneDrawFromZeroOrOne) {
  Random::Seed(5);
  const int j = Random::Range(0, 2);
  const uint64_t afterOne = Random::State();
  Random::Seed(5);
  std::vector<std::string> list{"a", "b"};
  ListExtensions::Shuffle(&list);
  EXPECT_EQ(Random::State(), afterOne);
  EXPECT_EQ(list, j == 0 ? (std::vector<std::string>{"a", "b"}) : (std::vector<std::string>{"b", "a"}));
}

// A null list throws here, whereas GetRandom below answers a null list with a default value.
TEST(ShuffleTest, AbsentListIsAnError) {
  std::vector<int>* absent = nullptr;
  EXPECT_THROW(ListExtensions::Shuffle(absent), std::invalid_argument);
}

// With nothing to pick from, the result is the element type's default: an empty string, 0 or an
// empty Ref. One state comparison after the three calls shows that none of them used a draw.
TEST(GetRandomTest, EmptyOrAbsentGivesDefaultWithoutADraw) {
  Random::Seed(3);
  const uint64_t state = Random::State();
  const std::vector<std::string> empty;
  const std::vector<int>* absent = nullptr;
  EXPECT_EQ(ListExtensions::GetRandom(empty), "");
  EXPECT_EQ(ListExtensions::GetRandom(absent), 0);
  const std::vector<Ref<GameObject>> noRefs;
  EXPECT_FALSE(ListExtensions::GetRandom(noRefs));
  EXPECT_EQ(Random::State(), state);

  const std::vector<int> list{10, 20, 30, 40};
  Random::Seed(3);
  const int picked = ListExtensions::GetRandom(list);
  Random::Seed(3);
  // Seeding again with 3 reproduces the helper's draw: one index from 0 to 3 for four elements.
  EXPECT_EQ(picked, list[static_cast<size_t>(Random::Range(0, 4))]);
}

TEST(ListHelpersTest, IsNullOrEmptyAndForEach) {
  const std::vector<int> empty;
  const std::vector<int> one{1};
  const std::vector<int>* absent = nullptr;
  EXPECT_TRUE(ListExtensions::IsNullOrEmpty(empty));
  EXPECT_TRUE(ListExtensions::IsNullOrEmpty(absent));
  EXPECT_FALSE(ListExtensions::IsNullOrEmpty(&one));

  std::vector<int> seen;
  const std::vector<int> items{1, 2, 3, 4};
  // An exception from the callback must leave ForEach unchanged and end the loop. The callback
  // throws at 3 before storing it and 4 is never visited, so seen holds 1 and 2.
  EXPECT_THROW(ListExtensions::ForEach(items,
                                       [&](int v) {
                                         if (v == 3) throw std::runtime_error("stop");
                                         seen.push_back(v);
                                       }),
               std::runtime_error);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

// ---- Vector3Extensions and MathExtensions

TEST(VectorMathTest, NaNSafeVectorKeepsInfinities) {
  const float inf = std::numeric_limits<float>::infinity();
  // Each component is judged alone: NaN becomes 0, while an infinity passes through with its sign.
  const Vec3 v = Vector3Extensions::GetNaNSafeVector3({std::nanf(""), inf, 1});
  EXPECT_EQ(v, Vec3(0, inf, 1));
  EXPECT_EQ(Vector3Extensions::GetNaNSafeVector3({-inf, 2, std::nanf("")}), Vec3(-inf, 2, 0));
}

// The order of the three draws matters, because another order would hand the same random numbers
// to different axes and change seeded results.
TEST(VectorMathTest, JitterDrawsXThenYThenZ) {
  Random::Seed(11);
  const Vec3 j = Vector3Extensions::JitterVector({10, 20, 30}, 0.5f, 0, 0.1f);
  const uint64_t after = Random::State();
  Random::Seed(11);
  const float rx = Random::Range(-0.5f, 0.5f);
  // The y amount is 0, so this draw can't move y. It stays in the replay so that the generator
  // goes through the same three calls.
  const float ry = Random::Range(-0.0f, 0.0f);
  const float rz = Random::Range(-0.1f, 0.1f);
  EXPECT_EQ(Random::State(), after);
  // The offset is proportional to the component: x = 10 with amount 0.5 lands between 5 and 15,
  // and z = 30 with amount 0.1 between 27 and 33. A component of 0 would not move at all.
  EXPECT_FLOAT_EQ(j.x, 10 + 10 * rx);
  EXPECT_FLOAT_EQ(j.y, 20 + 20 * ry);
  EXPECT_FLOAT_EQ(j.z, 30 + 30 * rz);
}

// Position and scale are set to values that would show up if they leaked in: the scale would give
// a length of 3 and the position a shift of 5. A turn of 90 degrees about y takes (0, 0, 1) to (1,
// 0, 0), and the inverse brings it back.
TEST(VectorMathTest, LocalAndWorldDirectionsUseRotationOnly) {
  Engine engine;
  GameObject* g = engine.scene().CreateObject("g");
  g->transform().SetPosition({5, 5, 5});
  g->transform().SetLocalScale({3, 3, 3});
  g->transform().SetEulerAngles({0, 90, 0});
  const Vec3 w = Vector3Extensions::LocalToWorld({0, 0, 1}, g->transform());
  EXPECT_NEAR(w.x, 1, 1e-5f);
  EXPECT_NEAR(w.z, 0, 1e-5f);
  const Vec3 back = Vector3Extensions::WorldToLocal(w, g->transform());
  EXPECT_NEAR(back.z, 1, 1e-5f);
}

// A zero divisor gives the third argument, or 0 when it is left out, and -0.0f counts as zero.
// Integer division truncates toward zero, so -7 / 2 is -3 and not -4.
TEST(VectorMathTest, SafeDivide) {
  EXPECT_EQ(MathExtensions::SafeDivide(7.0f, 0.0f, 3.0f), 3.0f);
  EXPECT_EQ(MathExtensions::SafeDivide(7.0f, -0.0f), 0.0f);
  EXPECT_EQ(MathExtensions::SafeDivide(7.0f, 2.0f), 3.5f);
  EXPECT_EQ(MathExtensions::SafeDivide(7, 0, 3), 3);
  EXPECT_EQ(MathExtensions::SafeDivide(-7, 2), -3);
  EXPECT_EQ(MathExtensions::SafeDivide(7, -2), -3);
  // The true quotient is one more than int can hold, and the plain division is undefined in C++.
  // The helper must catch this pair and return the minimum itself.
  EXPECT_EQ(MathExtensions::SafeDivide(std::numeric_limits<int>::min(), -1), std::numeric_limits<int>::min());
}

// ---- TransformExtensions and ComponentExtensions

using TransformTest = SceneTest;

TEST_F(TransformTest, OptionalAxesKeepWhatIsLeftOut) {
  GameObject* parent = scene().CreateObject("parent");
  // The parent's offset keeps local and world values apart: local x = 1 is world x = 101, so a
  // setter that mixed up the two spaces would fail below.
  parent->transform().SetPosition({100, 0, 0});
  GameObject* g = scene().CreateObject("g", parent);
  g->transform().SetLocalPosition({1, 2, 3});
  TransformExtensions::SetLocalPosition(g, std::nullopt, 5.0f);
  EXPECT_EQ(g->transform().localPosition(), Vec3(1, 5, 3));
  auto* c = g->AddComponent<Manager>();
  TransformExtensions::SetPosition(c, {}, {}, -4.0f);
  EXPECT_EQ(g->transform().position(), Vec3(101, 5, -4));
  // Passing only x changes only x; y and z keep the default scale of 1.
  TransformExtensions::SetScale(c, 2.0f);
  EXPECT_EQ(g->transform().localScale(), Vec3(2, 1, 1));
  TransformExtensions::SetLocalEulerAngles(g, {}, 90.0f);
  EXPECT_NEAR(g->transform().localEulerAngles().y, 90, 1e-3f);
  TransformExtensions::SetRotation(g, Vec3(30, 0, 10));
  // Compares the angle between the two rotations, since different Euler triples can describe the
  // same rotation.
  EXPECT_LT(QuatAngle(g->transform().rotation(), QuatFromEuler({30, 0, 10})), 1e-2f);
}

// The parent is inactive throughout, so Show can only set the object's own flag: activeSelf
// becomes true while activeInHierarchy stays false.
TEST_F(TransformTest, ShowHideSetTheOwnFlagAndSafeFormsSkipAbsentTargets) {
  GameObject* parent = scene().CreateObject("parent");
  GameObject* g = scene().CreateObject("g", parent);
  auto* c = g->AddComponent<Manager>();
  parent->SetActive(false);
  TransformExtensions::Hide(c);
  EXPECT_FALSE(g->activeSelf());
  TransformExtensions::Show(g);
  EXPECT_TRUE(g->activeSelf());
  EXPECT_FALSE(g->activeInHierarchy());

  // The references are taken while the object still exists, so that they can go absent when it is
  // destroyed.
  Ref<GameObject> ref(g);
  Ref<Manager> compRef(c);
  scene().Destroy(g);
  TransformExtensions::SafeShow(ref);  // absent: must not touch the destroyed object
  TransformExtensions::SafeHide(compRef);
  TransformExtensions::SafeShow(static_cast<GameObject*>(nullptr));
  EXPECT_FALSE(Exists(ref));
}

// The helper takes either an object or one of its components. The second call goes through the
// component and must find that same component, so the object ends up with one Manager and not two.
TEST_F(TransformTest, AddIfNotExistsReusesTheExistingComponent) {
  GameObject* g = scene().CreateObject("g");
  Manager* added = ComponentExtensions::AddIfNotExists<Manager>(g);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(ComponentExtensions::AddIfNotExists<Manager>(added), added);
  EXPECT_EQ(g->GetComponents<Manager>().size(), 1u);
}

// ---- RendererExtensions

TEST(RendererExtensionsTest, SetColorPrefersBaseColor) {
  // With both properties present only _BaseColor is written, and _Color stays black.
  Material both("both");
  both.SetColor("_BaseColor", Color::Black());
  both.SetColor("_Color", Color::Black());
  RendererExtensions::SetColor(both, Color(1, 0, 0));
  EXPECT_EQ(both.GetColor("_BaseColor"), Color(1, 0, 0));
  EXPECT_EQ(both.GetColor("_Color"), Color::Black());

  // A material with neither property falls back to _Color, and the unnamed form creates it. That
  // gives the named form further down an existing property to change.
  Material bare("bare");
  RendererExtensions::SetColor(bare, Color(0, 1, 0));
  EXPECT_TRUE(bare.HasProperty(RendererExtensions::ColorProperty));
  EXPECT_FALSE(bare.HasProperty(RendererExtensions::BaseColorProperty));

  // The named forms only change a property the material has.
  RendererExtensions::SetColor(bare, "_EmissionColor", Color(0, 0, 1));
  EXPECT_FALSE(bare.HasProperty("_EmissionColor"));
  RendererExtensions::SetColor(bare, RendererExtensions::ColorProperty, Color(0, 0, 1));
  EXPECT_EQ(bare.GetColor("_Color"), Color(0, 0, 1));
}

// Two materials make 0 and 1 the valid indices. The values 2 and -1 are the nearest ones outside
// on either side; each must log an error and leave the list as it was.
TEST(RendererExtensionsTest, ChangeMaterialReplacesInRangeAndLogsOutside) {
  Engine engine;
  LogCapture cap;
  auto* r = engine.scene().CreateObject("car")->AddComponent<MeshRenderer>();
  auto a = Material::Create("a", Color::White());
  auto b = Material::Create("b", Color::White());
  auto c = Material::Create("c", Color::Black());
  r->SetMaterials({a, b});
  RendererExtensions::ChangeMaterial(*r, c, 1);
  // Elements compare as shared pointers, so this checks for the same Material objects and not for
  // equal colours.
  EXPECT_EQ(r->materials, (std::vector<std::shared_ptr<Material>>{a, c}));
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
  for (int bad : {2, -1}) {
    RendererExtensions::ChangeMaterial(*r, b, bad);
    EXPECT_TRUE(cap.Contains("Renderer doesn't have a material at " + std::to_string(bad), LogLevel::Error));
  }
  EXPECT_EQ(r->materials, (std::vector<std::shared_ptr<Material>>{a, c}));
  // Without an index the call must replace the slot that material() reads.
  RendererExtensions::ChangeMaterial(*r, b);
  EXPECT_EQ(r->material(), b.get());
}

// Adds a renderer whose mesh has two blend shapes, "Smile" at index 0 and "Frown" at index 1.
// SetUp runs once the engine member exists, so the scene is ready for it.
class BlendShapeTest : public SceneTest {
 protected:
  void SetUp() override {
    face = scene().CreateObject("face")->AddComponent<SkinnedMeshRenderer>();
    face->sharedMesh = std::make_shared<Mesh>(Mesh{"face", MeshKind::Sphere, {"Smile", "Frown"}});
  }
  SkinnedMeshRenderer* face = nullptr;
};

// Both forms write the same shape, index 1 being "Frown", so each write is read back before the
// next one. The index form limits the weight to 0 to 100, turning 150 into 100 and -5 into 0; the
// name form stores what it is given.
TEST_F(BlendShapeTest, IndexFormClampsAndNameFormDoesNot) {
  struct Case {
    float given;
    float byIndex;
    float byName;
  };
  for (Case c : {Case{150, 100, 150}, Case{-5, 0, -5}, Case{42, 42, 42}}) {
    SCOPED_TRACE(c.given);
    RendererExtensions::SetBlendShapeWeight(face, 1, c.given);
    EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(face, 1), c.byIndex);
    RendererExtensions::SetBlendShapeWeight(face, "Frown", c.given);
    EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(face, "Frown"), c.byName);
  }
}

TEST_F(BlendShapeTest, OutOfRangeNamesAndAbsentRenderersDoNothing) {
  LogCapture cap;
  EXPECT_EQ(RendererExtensions::GetBlendShapeIndex(*face, "Frown"), 1);
  // Name lookup is case-sensitive and reports an unknown name as -1.
  EXPECT_EQ(RendererExtensions::GetBlendShapeIndex(*face, "frown"), -1);
  RendererExtensions::SetBlendShapeWeight(face, 2, 50);
  RendererExtensions::SetBlendShapeWeight(face, -1, 50);
  RendererExtensions::SetBlendShapeWeight(face, "Wink", 50);
  EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(face, "Wink"), 0);
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);  // the helpers check the range before the renderer would complain

  // Stores a non-zero weight before the renderer is destroyed. The 0 read afterwards then shows
  // that the helper gave its default and not the old value.
  RendererExtensions::SetBlendShapeWeight(face, 0, 30);
  // face stays a non-null pointer after this, so a plain null test in the helpers would not be
  // enough; they have to recognise a destroyed component.
  scene().Destroy(face);
  RendererExtensions::SetBlendShapeWeight(face, "Smile", 80);
  EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(face, 0), 0);
  EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(static_cast<SkinnedMeshRenderer*>(nullptr), "Smile"), 0);
}

// ---- AnimatorExtensions

class AnimatorExtensionsTest : public SceneTest {
 protected:
  // Each clip has a name, a length in seconds and an id. "Merge" appears twice with different
  // lengths, so a lookup by name shows which entry wins.
  void SetUp() override {
    animator = scene().CreateObject("hero")->AddComponent<Animator>();
    animator->controller = std::make_shared<AnimatorController>(
        AnimatorController{{{"Idle", 1.5f, 101}, {"Merge", 0.75f, 102}, {"Merge", 9.0f, 103}}});
  }
  Animator* animator = nullptr;
};

// Without a play type, Duration only looks up the length. An unknown clip gives 0 and starts
// nothing even when a play type is passed, and an animator without a controller behaves the same
// way.
TEST_F(AnimatorExtensionsTest, DurationOnlyPlaysNothingAndUnknownClipGivesZero) {
  EXPECT_EQ(AnimatorExtensions::Duration(*animator, "Merge"), 0.75f);  // the first clip of that name
  EXPECT_EQ(AnimatorExtensions::Duration(*animator, 101), 1.5f);
  EXPECT_EQ(animator->callCount(), 0);
  EXPECT_EQ(AnimatorExtensions::Duration(*animator, "Jump", AnimationPlayType::Regular), 0.0f);
  EXPECT_EQ(AnimatorExtensions::Duration(*animator, 999, AnimationPlayType::CrossFade), 0.0f);
  EXPECT_EQ(animator->callCount(), 0);
  animator->controller.reset();
  EXPECT_EQ(AnimatorExtensions::Duration(*animator, "Idle", AnimationPlayType::Regular), 0.0f);
  EXPECT_EQ(animator->callCount(), 0);
}

// Each Duration call with a play type makes exactly one animator call, which the final count of
// three confirms together with the direct PlayAnimationByType call. A cross-fade without a given
// time uses 0.1 seconds.
TEST_F(AnimatorExtensionsTest, DurationPlaysByType) {
  EXPECT_EQ(AnimatorExtensions::Duration(*animator, "Idle", AnimationPlayType::Regular), 1.5f);
  EXPECT_EQ(animator->lastCall()->kind, AnimatorCall::Kind::Play);
  EXPECT_EQ(animator->lastCall()->state, "Idle");
  EXPECT_EQ(AnimatorExtensions::Duration(*animator, 102, AnimationPlayType::CrossFade), 0.75f);
  EXPECT_EQ(animator->lastCall()->kind, AnimatorCall::Kind::CrossFade);
  EXPECT_EQ(animator->lastCall()->stateId, 102);
  EXPECT_EQ(animator->lastCall()->fadeSeconds, 0.1f);
  EXPECT_EQ(animator->currentState()->name, "Merge");
  AnimatorExtensions::PlayAnimationByType(*animator, "Idle", AnimationPlayType::CrossFade, 0.4f);
  EXPECT_EQ(animator->lastCall()->fadeSeconds, 0.4f);
  EXPECT_EQ(animator->callCount(), 3);
}

// Hosts the coroutine, since a routine is started on a component. If YieldDuration returns no
// value, Run skips the wait and sets done at once.
class Waiter : public ComponentOf<Waiter> {
 public:
  Ref<Animator> animator;
  bool done = false;
  Routine Run() {
    if (auto w = AnimatorExtensions::YieldDuration(*animator, "Idle", AnimationPlayType::Regular))
      co_await *w;
    done = true;
  }
};

TEST_F(AnimatorExtensionsTest, YieldDurationWaitsTheClipLengthInGameTime) {
  EXPECT_FALSE(AnimatorExtensions::YieldDuration(*animator, "Jump").has_value());
  auto* w = scene().CreateObject("w")->AddComponent<Waiter>();
  w->animator = animator;
  engine.time().timeScale = 2.0f;  // 1.5 game seconds pass in 0.75 real seconds
  w->StartRoutine("wait", w->Run());
  // The clip is already playing before any frame has run, because starting the routine executes it
  // up to its first wait.
  EXPECT_EQ(animator->currentState()->name, "Idle");
  // At 60 frames a second and double speed, 40 frames are about 1.33 game seconds, short of the
  // 1.5 second clip, and 50 frames are about 1.67. A wait in real time would still be running
  // after 50 frames.
  engine.RunFrames(clock, 40);
  EXPECT_FALSE(w->done);
  engine.RunFrames(clock, 10);
  EXPECT_TRUE(w->done);
}

TEST_F(AnimatorExtensionsTest, SafeFormsSkipAbsentAnimators) {
  AnimatorExtensions::SafeCrossFade(animator, "Merge");
  EXPECT_EQ(animator->lastCall()->fadeSeconds, 0.1f);
  AnimatorExtensions::SafePlay(animator, 101);
  EXPECT_EQ(animator->currentState()->name, "Idle");
  // The same pointer is passed on below, now to a destroyed component, followed by a null pointer.
  // The helpers must skip both.
  scene().Destroy(animator);
  AnimatorExtensions::SafePlay(animator, "Merge");
  AnimatorExtensions::SafeCrossFade(animator, 102, 0.2f);
  AnimatorExtensions::SafePlay(static_cast<Animator*>(nullptr), "Idle");
  // Reaching here without touching the destroyed component is the check (sanitizer builds).
  SUCCEED();
}

// ---- Particle, camera, colour and log helpers

TEST_F(SingletonTest, ParticleSafePlayAndStop) {
  GameObject* fx = scene().CreateObject("fx");
  auto* p = fx->AddComponent<ParticleSystem>();
  auto* child = scene().CreateObject("child", fx)->AddComponent<ParticleSystem>();
  ParticleSystemExtensions::SafePlay(p);
  EXPECT_TRUE(child->isPlaying());
  // Passing false stops only this system, so the child started by SafePlay keeps running.
  ParticleSystemExtensions::SafeStop(p, false);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_TRUE(child->isPlaying());
  scene().Destroy(fx);
  ParticleSystemExtensions::SafePlay(p);
  ParticleSystemExtensions::SafeStop(static_cast<ParticleSystem*>(nullptr));
}

// The camera looks down at 45 degrees from (0, 10, -10), so its centre ray falls as fast as it
// moves forward and meets the ground at the origin.
TEST_F(SingletonTest, WorldPositionOnPlaneUnderTheScreenCentre) {
  GameObject* g = scene().CreateObject("cam");
  g->transform().SetPosition({0, 10, -10});
  g->transform().SetEulerAngles({45, 0, 0});  // looks down at the origin
  auto* cam = g->AddComponent<Camera>();
  // This is the middle of a 540 x 960 screen, the size the expected points rely on.
  const Vec2 centre{270, 480};
  const Vec3 ground = CameraExtensions::GetWorldPositionOnPlane(*cam, centre, vec3::up, vec3::zero);
  EXPECT_NEAR(glm::length(ground), 0, 1e-3f);
  // The overload taking a number uses the plane z = 5. The ray needs 15 units forward from z = -10
  // to reach it and drops 15 on the way, from y = 10 to -5.
  const Vec3 onZ = CameraExtensions::GetWorldPositionOnPlane(*cam, centre, 5.0f);
  EXPECT_NEAR(onZ.z, 5, 1e-3f);
  EXPECT_NEAR(onZ.y, -5, 1e-3f);
}

TEST(ColorExtensionsTest, ParsesHexFormsAndNames) {
  struct Case {
    const char* text;
    Color expected;
  };
  // In the short forms each digit is doubled, so the 8 in "#F80" means 0x88. Alpha is 1 unless a
  // fourth digit or pair gives it.
  const float x88 = 0x88 / 255.0f;
  for (Case c : {Case{"#F80", {1, x88, 0, 1}}, Case{"#f808", {1, x88, 0, x88}},
                 Case{"#FF8800", {1, x88, 0, 1}}, Case{"#ff880088", {1, x88, 0, x88}},
                 Case{"red", {1, 0, 0, 1}}, Case{"Gray", {0x80 / 255.0f, 0x80 / 255.0f, 0x80 / 255.0f, 1}},
                 Case{"darkblue", {0, 0, 0xA0 / 255.0f, 1}}, Case{"magenta", {1, 0, 1, 1}}}) {
    SCOPED_TRACE(c.text);
    Color got = Color::Clear();
    EXPECT_TRUE(ColorExtensions::TryGetColor(nullptr, c.text, got));
    EXPECT_EQ(got, c.expected);
  }
  // Covers wrong lengths, a digit that is not hexadecimal, a missing "#", an unknown name and a
  // trailing space, which is not trimmed.
  for (const char* bad : {"", "#", "#12", "#12345", "#GG0000", "FF0000", "pink", "red "}) {
    SCOPED_TRACE(bad);
    // An unusual starting colour makes any write visible, since a failed parse must leave the
    // output as it was.
    Color got(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FALSE(ColorExtensions::TryGetColor(bad, got));
    EXPECT_EQ(got, Color(0.1f, 0.2f, 0.3f, 0.4f));
  }
}

TEST(DebugExtensionsTest, LogWritesTheColourTag) {
  struct Case {
    Color color;
    const char* hex;
  };
  // 127.5 rounds up to 128 and 126.5 down to 126 (halves to even); out-of-range channels clamp.
  for (Case c : {Case{{1, 0, 0, 0.2f}, "FF0000"}, Case{{0.5f, 126.5f / 255.0f, 0.25f}, "807E40"},
                 Case{{2, -1, 0.5f / 255.0f}, "FF0000"}, Case{{1.5f / 255.0f, 0, 1}, "0200FF"}}) {
    SCOPED_TRACE(c.hex);
    // Alpha is left out: the first case has alpha 0.2 and still gives six digits. In the second,
    // 0.25 x 255 = 63.75 rounds to 64, which is 40 in hexadecimal.
    EXPECT_EQ(DebugExtensions::ColorHex(c.color), c.hex);
  }
  LogCapture cap;
  DebugExtensions::Log(cap, "Car merged", Color(0, 1, 0));
  EXPECT_TRUE(cap.Contains("<color=#00FF00>Car merged</color>", LogLevel::Info));
}

// ClampAttribute keeps its two arguments in order as the x and y of one vector, and a group made
// without a prefix holds an empty string.
TEST(EditorAttributesTest, DefaultsOfTheMarkers) {
  EXPECT_FALSE(CustomHeaderAttribute("Economy").IsTitle);
  EXPECT_TRUE(GroupAttribute("Gate").OnlyShowPrefixIfNotExpanded);
  EXPECT_EQ(GroupAttribute().PrefixText, "");
  EXPECT_EQ(MultilineCustom().Lines, 3);
  EXPECT_EQ(ClampAttribute(0, 5).ClampLimits, Vec2(0, 5));
}

}  // namespace
}  // namespace lt::ext

// Object pools: hand-out order, releases now and after game-time delays, shrinking, misuse.
#include "extensions/pooling/particle_data.h"
#include "extensions/pooling/pooling_manager.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lt::ext {
namespace {

// Counts wake-ups, so a test can tell whether idle copies ran any hook.
class Wakes : public ComponentOf<Wakes> {
 public:
  // Runs when a copy first becomes active, so the count stays at 0 for as long as a copy has only
  // sat idle in its pool.
  void Awake() override { ++awakes; }
  int awakes = 0;
};

// A new fixture object serves each test. The engine member is constructed before the constructor
// body runs, and the body needs its scene to make the coin template.
class PoolingTest : public ::testing::Test {
 protected:
  PoolingTest() {
    Log::SetConsole(false);
    coin = engine.scene().CreateTemplate("Coin");
    // Copies made from coin carry a Wakes component of their own, which lets a test read the count
    // for one copy.
    coin->AddComponent<Wakes>();
    manager = PoolingManager::Instance();
  }

  // Makes the pool through the manager, so calls such as manager->ReleaseObject can find it again.
  // The defaults switch off shrinking and timed release; a test that wants either asks for it.
  // Call it once per test: a second CreatePool for the same template returns the first pool and
  // ignores the new sizes.
  ObjectPool& Pool(int minSize, int maxSize, bool autoShrink = false, float delay = kNeverAutoRelease) {
    return *manager->CreatePool(coin, minSize, maxSize, autoShrink, delay);
  }
  // The length of a frame comes from clock. The frame counts in these tests reckon with 1/60 of a
  // second unless a test sets another length.
  void Frames(int n) { engine.RunFrames(clock, n); }
  double Now() const { return engine.time().time(); }

  Engine engine;
  ManualClock clock;
  GameObject* coin = nullptr;
  PoolingManager* manager = nullptr;
};

TEST_F(PoolingTest, MinimumAboveMaximumRaisesTheMaximumAndMakesSleepingIdleCopies) {
  // With a minimum of 3 and a maximum of 2, the maximum gives way and becomes 3, and the pool is
  // filled to 3 at once.
  ObjectPool& pool = Pool(3, 2);
  EXPECT_TRUE(pool.initialized);
  EXPECT_EQ(pool.maxSize, 3);
  EXPECT_EQ(pool.currentSize, 3);
  ASSERT_EQ(pool.availableObjects.size(), 3u);
  EXPECT_EQ(pool.Id(), std::to_string(coin->instanceId()));
  // The pool's template object is inactive while coin stays active, so the two are separate
  // objects. Copies therefore start asleep without the caller's object being touched.
  EXPECT_FALSE(pool.templateObject->activeSelf());
  for (const PoolableObjectPtr& copy : pool.availableObjects) {
    EXPECT_FALSE(copy->sceneObject->activeSelf());
    EXPECT_EQ(copy->sceneObject->parent(), &manager->gameObject());
    EXPECT_EQ(copy->PoolId(), pool.id);
    EXPECT_EQ(copy->sceneObject->GetComponent<Wakes>()->awakes, 0) << "an idle copy has not played yet";
  }
  EXPECT_TRUE(coin->activeSelf()) << "the caller's template is left as it was";
}

TEST_F(PoolingTest, HandsOutNewestIdleThenGrowsThenTakesOverTheOldest) {
  ObjectPool& pool = Pool(2, 3);
  // The idle list works as a stack: the last entry is handed out first. With two idle copies,
  // index 1 goes out before index 0.
  const PoolableObjectPtr first = pool.availableObjects[0];
  const PoolableObjectPtr second = pool.availableObjects[1];
  int uses = 0;
  second->OnUseEvent.AddListener([&] { ++uses; });

  EXPECT_EQ(pool.GetObject(), second);
  EXPECT_EQ(pool.GetObject(), first);
  // No copy is idle now, but the size of 2 is still below the maximum of 3, so the pool makes a
  // new copy instead of taking one that is in use.
  const PoolableObjectPtr third = pool.GetObject();
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
  EXPECT_EQ(pool.currentSize, 3);
  EXPECT_TRUE(second->sceneObject->activeSelf());
  // The hand-out activates the copy, and that first activation is what runs Awake.
  EXPECT_EQ(second->sceneObject->GetComponent<Wakes>()->awakes, 1);

  // In use: second, first, third. Full: the oldest is taken over and moves to the end.
  EXPECT_EQ(pool.GetObject(), second);
  EXPECT_EQ(pool.GetObject(), third);
  EXPECT_EQ(pool.GetObject(), second);
  EXPECT_EQ(uses, 3);
  EXPECT_EQ(pool.currentSize, 3);
  EXPECT_TRUE(pool.availableObjects.empty());
}

TEST_F(PoolingTest, TakingBackDeactivatesReparentsAndRefusesStrangersAndDuplicates) {
  ObjectPool& pool = Pool(1, 2);
  GameObject* elsewhere = engine.scene().CreateObject("Elsewhere");
  // The manager finds the pool made above by its template. The position is a world position,
  // whatever parent is given.
  const PoolableObjectPtr copy = manager->GetObject(coin, {1, 2, 3}, QuatIdentity(), elsewhere);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->sceneObject->parent(), elsewhere);
  EXPECT_EQ(copy->transform()->position(), Vec3(1, 2, 3));
  int releases = 0;
  copy->OnReleasedEvent.AddListener([&] { ++releases; });

  LogCapture log;
  GameObject* otherTemplate = engine.scene().CreateTemplate("Other");
  // Built directly, so the manager does not know this pool. Its template is valid, which means the
  // refusal below comes from the copy belonging elsewhere and not from an unusable pool.
  ObjectPool other("other", otherTemplate, 0, 1, false, kNeverAutoRelease, nullptr);
  EXPECT_FALSE(other.TryPoolObject(copy));
  EXPECT_TRUE(log.Contains("You want to put an object back in this pool, but it doesn't belong here!!",
                           LogLevel::Error));
  // A refused copy must be left exactly as it was: still active, and still counted as in use by
  // its own pool.
  EXPECT_TRUE(copy->sceneObject->activeSelf());
  EXPECT_EQ(pool.inUseObjects.size(), 1u);

  // The manager picks the pool by the id the copy carries, so the caller need not know which pool
  // it came from.
  EXPECT_TRUE(manager->ReleaseObject(copy));
  EXPECT_EQ(releases, 1);
  EXPECT_FALSE(copy->sceneObject->activeSelf());
  EXPECT_EQ(copy->sceneObject->parent(), &manager->gameObject());
  EXPECT_EQ(copy->transform()->position(), Vec3(1, 2, 3)) << "world placement kept";
  EXPECT_TRUE(pool.inUseObjects.empty());

  EXPECT_FALSE(pool.TryPoolObject(copy)) << "an idle copy handed back twice would be handed out twice";
  EXPECT_EQ(pool.availableObjects.size(), 1u);
  // The release event fires for an accepted return only, so the refused second return leaves the
  // count at 1.
  EXPECT_EQ(releases, 1);

  EXPECT_FALSE(pool.TryPoolObject(nullptr));
  EXPECT_TRUE(log.Contains("The object you want to pool is null!!", LogLevel::Error));
  // The id is set once. Were a later Init to replace it, a release through the manager would look
  // for the wrong pool.
  copy->Init("changed");
  EXPECT_TRUE(log.Contains(
      "You are attempting to initialize a poolable object, but it's already initialized!!", LogLevel::Error));
  EXPECT_EQ(copy->PoolId(), pool.id);
}

TEST_F(PoolingTest, PoolWithoutTemplateIsRefusedAndStaysUnusable) {
  LogCapture log;
  // A minimum of 2 would normally fill the pool here; without a template nothing can be copied and
  // initialized stays false.
  ObjectPool pool("none", nullptr, 2, 4, true, kNeverAutoRelease, nullptr);
  EXPECT_TRUE(
      log.Contains("You want to create an object pool for an object that is null!!", LogLevel::Error));
  EXPECT_FALSE(pool.initialized);
  EXPECT_EQ(pool.GetObject(), nullptr);
  EXPECT_FALSE(pool.TryPoolObject(std::make_shared<PoolableObject>(nullptr)));
  // One error each from the constructor, GetObject and TryPoolObject.
  EXPECT_EQ(log.Count(LogLevel::Error), 3);
  EXPECT_TRUE(log.Contains("This pool can not be used, it's not initialized properly!", LogLevel::Error));
}

TEST_F(PoolingTest, LookupsByIdentifierNeverMakePoolsButATemplateGetsTheDefaultPool) {
  // A bare id gives the manager nothing to copy from, so an unknown id yields null and no pool is
  // added.
  EXPECT_EQ(manager->GetObject(std::string("12345")), nullptr);
  EXPECT_EQ(manager->GetObject(std::string("12345"), {0, 0, 0}, QuatIdentity()), nullptr);
  EXPECT_TRUE(manager->pools.empty());

  const Quat turned = QuatFromEuler({0, 90, 0});
  const PoolableObjectPtr copy = manager->GetObject(coin, {4, 0, -2}, turned);
  ASSERT_TRUE(copy);
  ASSERT_EQ(manager->pools.size(), 1u);
  const ObjectPool& pool = *manager->pools.begin()->second;
  EXPECT_EQ(pool.minSize, 10);
  EXPECT_EQ(pool.maxSize, 30);
  EXPECT_TRUE(pool.autoShrink);
  // The default pool starts with its minimum of 10 copies; one has just been handed out, which
  // leaves 9.
  EXPECT_EQ(pool.availableObjects.size(), 9u);
  EXPECT_EQ(copy->transform()->position(), Vec3(4, 0, -2));
  EXPECT_LT(QuatAngle(copy->transform()->rotation(), turned), 0.01f);

  EXPECT_EQ(manager->CreatePool(coin, 1, 2, false), &pool) << "an existing pool is returned unchanged";
  EXPECT_EQ(pool.minSize, 10);
  EXPECT_TRUE(manager->GetObject(pool.id));

  LogCapture log;
  auto stray = std::make_shared<PoolableObject>(nullptr);
  // This object gets an id that no pool is registered under. The release fails with a line at Info
  // level, not an error.
  stray->Init("777");
  EXPECT_FALSE(manager->ReleaseObject(stray));
  EXPECT_TRUE(log.Contains("KeyNotFound: 777", LogLevel::Info));
}

TEST_F(PoolingTest, AutomaticReleaseWaitsForGameTime) {
  Pool(1, 2, false, 1.0f);
  engine.time().timeScale = 2;  // one real second is two game seconds
  const PoolableObjectPtr copy = manager->GetObject(coin, {0, 0, 0}, QuatIdentity());
  // Handing out through the manager queued this release by itself, using the pool's delay of 1
  // second.
  ASSERT_EQ(manager->objectsToRelease.size(), 1u);
  Frames(29);  // 0.97 game seconds
  EXPECT_TRUE(copy->sceneObject->activeSelf());
  // 31 frames at double speed make 31 / 60 * 2 = 1.03 game seconds. The test never calls
  // pool.Update(), so running engine frames is enough to carry out a release.
  Frames(2);  // past one game second, in half a real second
  EXPECT_FALSE(copy->sceneObject->activeSelf());
  EXPECT_TRUE(manager->objectsToRelease.empty());
}

TEST_F(PoolingTest, TwoReleasesForTheSameTimeGetDistinctTimes) {
  // The shift applied to a clashing release time is random; the seed makes it repeatable.
  Random::Seed(5);
  ObjectPool& pool = Pool(2, 2);
  manager->QueueObjectRelease(pool.GetObject(), 0.5f);
  manager->QueueObjectRelease(pool.GetObject(), 0.5f);
  ASSERT_EQ(manager->objectsToRelease.size(), 2u);
  // The queue is ordered by release time, so begin() is the earliest entry. The second request
  // asked for the same moment and was moved 0.05 to 0.5 seconds later, which keeps both entries.
  const double first = manager->objectsToRelease.begin()->first;
  const double second = std::next(manager->objectsToRelease.begin())->first;
  EXPECT_DOUBLE_EQ(first, Now() + 0.5);
  EXPECT_GE(second - first, 0.05 - 1e-6);
  EXPECT_LE(second - first, 0.5 + 1e-6);
}

TEST_F(PoolingTest, ReleasesDueTogetherLeaveOnePerFrame) {
  ObjectPool& pool = Pool(3, 3);
  // The delays differ, so no entry is shifted. All three lie well within the first frame of 0.33
  // seconds.
  for (float delay : {0.10f, 0.11f, 0.12f}) manager->QueueObjectRelease(pool.GetObject(), delay);
  clock.SetFrameSeconds(1.0 / 3.0);  // every release is due after this frame
  std::vector<size_t> idleAfterFrame;
  for (int i = 0; i < 4; ++i) {
    Frames(1);
    clock.SetFrameSeconds(1.0 / 60.0);
    idleAfterFrame.push_back(pool.availableObjects.size());
  }
  // A frame releases one due entry at most, so a backlog of three takes three frames. The fourth
  // finds nothing left to do.
  EXPECT_EQ(idleAfterFrame, (std::vector<size_t>{1, 2, 3, 3}));
}

TEST_F(PoolingTest, IdlePoolShrinksOneCopyPerHalfSecondDownToItsMinimum) {
  ObjectPool& pool = Pool(1, 4, true);
  std::vector<PoolableObjectPtr> copies;
  for (int i = 0; i < 4; ++i) copies.push_back(pool.GetObject());
  // Returned in order, copies[3] ends up last in the idle list and copies[0] first.
  for (const auto& copy : copies) ASSERT_TRUE(pool.TryPoolObject(copy));
  // The 60 seconds of waiting are measured from the last hand-out, not from the last return.
  const double lastGet = pool.lastObjectGetTime;

  // Owner-driven: the pool is asked every frame, as its owner would.
  std::vector<double> shrinkTimes;
  int size = pool.currentSize;
  // Shrinking from 4 to 1 ends about 61 seconds after the last hand-out. Running on to 63 shows
  // that the pool then stops at its minimum.
  while (Now() < lastGet + 63) {
    Frames(1);
    pool.Update();
    if (pool.currentSize != size) {
      size = pool.currentSize;
      shrinkTimes.push_back(Now());
    }
  }
  ASSERT_EQ(shrinkTimes.size(), 3u);
  EXPECT_GT(shrinkTimes[0], lastGet + 60);
  EXPECT_LT(shrinkTimes[0], lastGet + 60.05);
  // The pool is asked once per frame, so an interval can be off by about one frame, 0.017 seconds.
  EXPECT_NEAR(shrinkTimes[1] - shrinkTimes[0], 0.5, 0.02);
  EXPECT_NEAR(shrinkTimes[2] - shrinkTimes[1], 0.5, 0.02);
  EXPECT_EQ(pool.availableObjects.size(), 1u);
  EXPECT_EQ(pool.availableObjects[0], copies[0]) << "the most recently released go first";
  // The vector still holds the pooled handle, so it can be asked about its scene object, which
  // shrinking has destroyed.
  EXPECT_FALSE(Exists(copies[3]->sceneObject));

  const PoolableObjectPtr kept = pool.GetObject();
  EXPECT_EQ(kept, copies[0]);
}

TEST_F(PoolingTest, CopiesDestroyedBySomeoneElseAreForgotten) {
  ObjectPool& pool = Pool(2, 2);
  // The last idle entry is the next one due out, so GetObject meets the destroyed copy first and
  // has to pass over it.
  const PoolableObjectPtr doomed = pool.availableObjects.back();
  engine.scene().Destroy(doomed->sceneObject.Get());
  const PoolableObjectPtr given = pool.GetObject();
  ASSERT_TRUE(given);
  EXPECT_NE(given, doomed);
  EXPECT_EQ(pool.currentSize, 1) << "the lost copy no longer counts";
  // Forgetting the lost copy brought the size down to 1, which leaves room under the maximum of 2
  // for a new one.
  const PoolableObjectPtr replacement = pool.GetObject();
  ASSERT_TRUE(replacement);
  EXPECT_NE(replacement, given);
  EXPECT_EQ(pool.currentSize, 2);
}

TEST_F(PoolingTest, ParticleCopiesPlayAndDieAfterTheirLifetime) {
  LogCapture log;
  ParticleData missing;
  missing.Play();
  EXPECT_EQ(missing.CreateAndPlay(nullptr), nullptr);
  // Play and CreateAndPlay each report the missing effect once, and neither needs the caller to
  // check first.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains("Particle effect has not been assigned", LogLevel::Error));

  GameObject* sparks = engine.scene().CreateTemplate("Sparks");
  ParticleData data;
  data.effect = sparks->AddComponent<ParticleSystem>();
  data.lifeTime = 0.5f;
  GameObject* holder = engine.scene().CreateObject("Holder");
  // Moving the holder away from the origin shows that the position given to CreateAndPlay is in
  // world space, not relative to the parent.
  holder->transform().SetPosition({10, 0, 0});
  ParticleSystem* effect = data.CreateAndPlay({1, 2, 3}, QuatIdentity(), holder);
  ASSERT_TRUE(effect);
  EXPECT_NE(effect, data.effect.Get());
  EXPECT_TRUE(effect->isPlaying());
  EXPECT_EQ(effect->gameObject().parent(), holder);
  EXPECT_EQ(effect->transform().position(), Vec3(1, 2, 3));
  // The effect is destroyed during the frames below. A Ref can be asked whether its target still
  // exists, while the plain pointer must not be used after that.
  Ref<ParticleSystem> live(effect);
  engine.time().timeScale = 0.5f;
  Frames(55);  // 0.46 game seconds
  EXPECT_TRUE(Exists(live));
  // 65 frames at half speed make 0.54 game seconds, past the lifetime of 0.5.
  Frames(10);
  EXPECT_FALSE(Exists(live));
}

}  // namespace
}  // namespace lt::ext

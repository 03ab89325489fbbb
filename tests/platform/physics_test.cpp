// Physics: trigger pairs and their messages, the layer matrix, sphere queries and casts, released bodies.
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/must.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace lt {
namespace {

using testing_support::Must;

// Writes every trigger message it gets as "receiver enter|exit other".
class Recorder : public ComponentOf<Recorder> {
 public:
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(Collider& c) override {
    log->push_back(gameObject().name + " enter " + c.gameObject().name);
  }
  void OnTriggerExit(Collider& c) override {
    log->push_back(gameObject().name + " exit " + c.gameObject().name);
  }
};

// Destroys an object when a trigger message arrives.
class Destroyer : public ComponentOf<Destroyer> {
 public:
  Ref<GameObject> victim;
  void OnTriggerEnter(Collider&) override {
    if (GameObject* v = victim.Get()) scene().Destroy(v);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsWorld& physics() { return engine.physics(); }

  BoxCollider* Box(const char* name, Vec3 pos, Vec3 size = Vec3(1), GameObject* parent = nullptr,
                   int layer = 0) {
    GameObject* g = engine.scene().CreateObject(name, parent);
    g->SetLayer(layer);
    g->transform().SetPosition(pos);
    auto* b = g->AddComponent<BoxCollider>();
    b->SetSize(size);
    return b;
  }
  SphereCollider* Ball(const char* name, Vec3 pos, float radius) {
    GameObject* g = engine.scene().CreateObject(name);
    g->transform().SetPosition(pos);
    auto* s = g->AddComponent<SphereCollider>();
    s->SetRadius(radius);
    return s;
  }
  Recorder* Record(GameObject* g) {
    auto* r = g->AddComponent<Recorder>();
    r->log = &log;
    return r;
  }
  std::vector<std::string> Names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->gameObject().name);
    return out;
  }
  // A car as the game builds it: a kinematic body on the root, its collider on a child.
  GameObject* Car(const char* name, Vec3 pos) {
    GameObject* root = engine.scene().CreateObject(name);
    root->transform().SetPosition(pos);
    root->AddComponent<Rigidbody>();
    Box((std::string(name) + "-body").c_str(), pos, Vec3(2, 1.5f, 4.5f), root);
    return root;
  }
  void Step(int frames = 1) { engine.RunFrames(clock, frames); }
  // Falls until it rests; returns the body's object.
  GameObject* DroppedBox(const char* name, Vec3 pos, Vec3 size, int layer = 0) {
    BoxCollider* b = Box(name, pos, size, nullptr, layer);
    auto* rb = b->gameObject().AddComponent<Rigidbody>();
    rb->SetKinematic(false);
    return &b->gameObject();
  }

  Engine engine;
  ManualClock clock;
  std::vector<std::string> log;
};

TEST_F(PhysicsTest, TriggerEntersAndExitsWhenLiftedAwayAndWhenTheCarLeaves) {
  BoxCollider* light = Box("light", Vec3(0, 0.5f, 0), Vec3(3, 1, 3));
  light->SetTrigger(true);
  Record(&light->gameObject());
  GameObject* car = Car("car", Vec3(0, 0.75f, 1));
  Record(car);
  Record(car->children()[0]);

  Step();
  // The trigger's object, then the other collider's own object, then its body's object (the root).
  EXPECT_EQ(log,
            (std::vector<std::string>{"light enter car-body", "car-body enter light", "car enter light"}));
  log.clear();
  Step(3);
  EXPECT_TRUE(log.empty()) << "a pair that stays is reported once";

  light->transform().SetPosition(Vec3(0, 10.5f, 0));  // the green light lifts its box out of reach
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"light exit car-body", "car-body exit light", "car exit light"}));
  log.clear();

  light->transform().SetPosition(Vec3(0, 0.5f, 0));
  Step();
  EXPECT_EQ(log.size(), 3u);
  log.clear();
  car->transform().SetPosition(Vec3(0, 0.75f, 20));  // drives out of the box
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"light exit car-body", "car-body exit light", "car exit light"}));
}

TEST_F(PhysicsTest, PairsNeedABodyAndALayerPairTheMatrixAllows) {
  BoxCollider* gate = Box("gate", Vec3(0), Vec3(4), nullptr, 8);
  gate->SetTrigger(true);
  Record(&gate->gameObject());
  BoxCollider* crate = Box("crate", Vec3(0.5f, 0, 0), Vec3(1), nullptr, 9);  // no body anywhere
  Step();
  EXPECT_TRUE(log.empty()) << "neither collider has a rigid body";

  physics().IgnoreLayerCollision(8, 9);
  EXPECT_TRUE(physics().GetIgnoreLayerCollision(9, 8)) << "the matrix is symmetric";
  crate->gameObject().AddComponent<Rigidbody>();
  Step();
  EXPECT_TRUE(log.empty()) << "layers 8 and 9 ignore each other";

  physics().IgnoreLayerCollision(8, 9, false);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"gate enter crate"}));
  log.clear();
  physics().IgnoreLayerCollision(8, 9);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"gate exit crate"})) << "an ignored pair ends like a separation";

  LogCapture cap;
  physics().IgnoreLayerCollision(3, 32);
  EXPECT_TRUE(cap.Contains("IgnoreLayerCollision: layers must be 0..31, got 3 and 32", LogLevel::Error));
}

TEST_F(PhysicsTest, DisabledOrDestroyedCollidersLeaveWithoutExitAndMidDispatchDestroyIsSafe) {
  BoxCollider* zone = Box("zone", Vec3(0), Vec3(6));
  zone->SetTrigger(true);
  Record(&zone->gameObject());
  GameObject* a = Car("a", Vec3(0, 0, -1));
  GameObject* b = Car("b", Vec3(0, 0, 1));
  Step();
  ASSERT_EQ(log.size(), 2u);
  log.clear();

  b->children()[0]->GetComponent<BoxCollider>()->SetEnabled(false);
  engine.scene().Destroy(a);
  Step();
  EXPECT_TRUE(log.empty()) << "no exit for a disabled or destroyed collider";
  b->children()[0]->GetComponent<BoxCollider>()->SetEnabled(true);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"zone enter b-body"}));

  // A crash volume that destroys the car it meets, while a second volume also holds that car.
  log.clear();
  BoxCollider* crash = Box("crash", Vec3(30, 0, 0), Vec3(6));
  crash->SetTrigger(true);
  BoxCollider* other = Box("other", Vec3(30, 0, 0), Vec3(6));
  other->SetTrigger(true);
  Record(&other->gameObject());
  GameObject* c = Car("c", Vec3(30, 0, 0));
  crash->gameObject().AddComponent<Destroyer>()->victim = c;
  const Ref<GameObject> cref(c);
  Step();
  EXPECT_FALSE(Exists(cref));
  EXPECT_TRUE(log.empty()) << "the second volume's pair died with the car";
  Step(2);
  EXPECT_TRUE(log.empty());
}

// Queued cars stand still for many steps while others drive, teleport, switch layers, leave and
// come back, and volumes lift and drop: the pairs the messages describe must be exactly the
// overlapping ones after every step, however little or much moved.
TEST_F(PhysicsTest, TriggerPairsFollowRandomTrafficStepByStep) {
  constexpr int kVolumes = 12, kCars = 40, kSteps = 400;
  constexpr int kVolumeLayer = 8, kIgnoredLayer = 9;
  physics().IgnoreLayerCollision(kVolumeLayer, kIgnoredLayer);
  std::mt19937 rng(15);
  auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  const Vec3 volumeSize(3, 1, 1.5f), carSize(2, 1.5f, 4.5f);
  std::vector<BoxCollider*> volumes;
  for (int i = 0; i < kVolumes; ++i) {
    BoxCollider* v = Box(fmt::format("v{}", i).c_str(), Vec3(uniform(-10, 10), 0.5f, uniform(-10, 10)),
                         volumeSize, nullptr, kVolumeLayer);
    v->SetTrigger(true);
    Record(&v->gameObject());
    volumes.push_back(v);
  }
  std::vector<BoxCollider*> cars;
  for (int i = 0; i < kCars; ++i) {
    GameObject* car = Car(fmt::format("c{}", i).c_str(), Vec3(uniform(-12, 12), 0.75f, uniform(-12, 12)));
    cars.push_back(car->children()[0]->GetComponent<BoxCollider>());
  }
  Box("crate", Vec3(0, 0.5f, 0), Vec3(8));  // no body: never pairs

  auto overlap = [](Vec3 a, Vec3 sa, Vec3 b, Vec3 sb) {
    for (int k = 0; k < 3; ++k)
      if (std::fabs(a[k] - b[k]) > (sa[k] + sb[k]) * 0.5f) return false;
    return true;
  };
  std::set<std::string> inside;
  for (int step = 0; step < kSteps; ++step) {
    for (BoxCollider* v : volumes) {
      const float roll = uniform(0, 1);
      if (roll < 0.03f) {  // a light lifts its box or drops it again
        Vec3 p = v->transform().position();
        p.y = p.y > 5 ? 0.5f : 10.5f;
        v->transform().SetPosition(p);
      } else if (roll < 0.04f) {
        // Stops being a trigger (what it touched is left, with messages) or becomes one again.
        v->SetTrigger(!v->isTrigger());
      }
    }
    for (BoxCollider* c : cars) {
      Transform& root = *c->transform().parent();
      const float roll = uniform(0, 1);
      if (roll < 0.2f)
        root.SetPosition(root.position() + Vec3(uniform(-0.4f, 0.4f), 0, uniform(-0.4f, 0.4f)));
      else if (roll < 0.23f)
        root.SetPosition(Vec3(uniform(-12, 12), 0.75f, uniform(-12, 12)));
      else if (roll < 0.25f)
        c->gameObject().SetLayer(c->gameObject().layer() == 0 ? kIgnoredLayer : 0);
      else if (roll < 0.27f)
        c->SetEnabled(!c->enabled());
      // Moves placed early, between the changes, change nothing the step finds.
      if (uniform(0, 1) < 0.1f) physics().FlushMoves();
    }
    Step();
    for (const std::string& line : log) {
      const size_t first = line.find(' '), second = line.rfind(' ');
      const std::string pair = line.substr(0, first) + " " + line.substr(second + 1);
      if (line.substr(first + 1, second - first - 1) == "enter")
        EXPECT_TRUE(inside.insert(pair).second) << "step " << step << ": entered twice: " << pair;
      else
        EXPECT_EQ(inside.erase(pair), 1u) << "step " << step << ": left without entering: " << pair;
    }
    log.clear();
    std::set<std::string> expected;
    for (BoxCollider* v : volumes)
      for (BoxCollider* c : cars)
        if (v->isTrigger() && c->enabled() && c->gameObject().layer() != kIgnoredLayer &&
            overlap(v->transform().position() + v->center(), volumeSize,
                    c->transform().position() + c->center(), carSize))
          expected.insert(v->gameObject().name + " " + c->gameObject().name);
    // A disabled collider's pairs end without a message.
    std::erase_if(inside, [&](const std::string& pair) {
      return !expected.contains(pair) && [&] {
        for (BoxCollider* c : cars)
          if (!c->enabled() && pair.ends_with(" " + c->gameObject().name)) return true;
        return false;
      }();
    });
    ASSERT_EQ(inside, expected) << "step " << step;
  }
}

// A step visits only the triggers whose cells were marked (or that moved, or are oversized), so
// each case below changes one thing with nothing else moving: a trigger the step fails to visit
// shows as a missing message. The grid's chunks are 8 x 8 cells of 2 m, so "wide" spans four
// chunks (x across 32 m, z across 0 m) and "huge" has too many cells for the grid.
TEST_F(PhysicsTest, TriggerSearchesAgainForAChangeInAnyOfItsCellsAlone) {
  BoxCollider* small = Box("small", Vec3(5, 0.5f, 5), Vec3(3, 1, 3));
  BoxCollider* wide = Box("wide", Vec3(32, 0.5f, 0), Vec3(12, 1, 3));
  BoxCollider* huge = Box("huge", Vec3(0, 0.5f, 100), Vec3(40, 1, 40));
  Box("barrier", Vec3(-60, 0.5f, 0), Vec3(3, 1, 1));  // no body
  for (BoxCollider* t : {small, wide, huge}) {
    t->SetTrigger(true);
    Record(&t->gameObject());
  }
  GameObject* car = Car("car", Vec3(200, 0.75f, 200));
  Car("parked", Vec3(60, 0.75f, 60));
  // A crash nose: a trigger carried by a body, meeting what has none.
  GameObject* rammer = Car("rammer", Vec3(-60, 0.75f, 40));
  BoxCollider* nose = Box("nose", Vec3(-60, 0.5f, 42.5f), Vec3(2, 1, 0.6f), rammer);
  nose->SetTrigger(true);
  Record(&nose->gameObject());
  Step();
  ASSERT_TRUE(log.empty());

  auto drive = [](GameObject* g, Vec3 to) { return [g, to] { g->transform().SetPosition(to); }; };
  const Vec3 away(200, 0.75f, 200);
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"drives into a trigger", drive(car, Vec3(5, 0.75f, 6)), {"small enter car-body"}},
      {"leaves it for another chunk: only the cells it left are marked",
       drive(car, away),
       {"small exit car-body"}},
      {"enters a trigger in the last of its chunks",
       drive(car, Vec3(36, 0.75f, 2.3f)),
       {"wide enter car-body"}},
      {"leaves it", drive(car, away), {"wide exit car-body"}},
      {"enters it in its first chunk", drive(car, Vec3(27, 0.75f, -2.3f)), {"wide enter car-body"}},
      {"leaves it again", drive(car, away), {"wide exit car-body"}},
      {"a trigger moved onto a standing car",
       [&] { small->transform().SetPosition(Vec3(60, 0.5f, 61)); },
       {"small enter parked-body"}},
      {"drives into the trigger where it stands now",
       drive(car, Vec3(61, 0.75f, 62)),
       {"small enter car-body"}},
      {"leaves the moved trigger", drive(car, away), {"small exit car-body"}},
      {"drives into an oversized trigger that stands still",
       drive(car, Vec3(0, 0.75f, 110)),
       {"huge enter car-body"}},
      {"leaves it", drive(car, away), {"huge exit car-body"}},
      {"a carried trigger meets a collider without a body",
       drive(rammer, Vec3(-60, 0.75f, -2.5f)),
       {"nose enter barrier"}},
      {"and leaves it", drive(rammer, Vec3(-60, 0.75f, 40)), {"nose exit barrier"}},
      {"the grid's cell size changes with a car inside",
       [&] {
         drive(car, Vec3(61, 0.75f, 62))();
         physics().SetCellSize(3.0f);
       },
       {"small enter car-body"}},
      {"leaves at the new size", drive(car, away), {"small exit car-body"}},
      {"comes back at the new size", drive(car, Vec3(61, 0.75f, 60)), {"small enter car-body"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    Step();
    EXPECT_EQ(log, c.messages);
    log.clear();
    Step();
    EXPECT_TRUE(log.empty()) << "a pair that stays is reported once";
  }
}

TEST_F(PhysicsTest, OverlapSphereFiltersAndKeepsRegistrationOrder) {
  BoxCollider* a = Box("a", Vec3(1, 0, 0));
  Ball("b", Vec3(-1, 0, 0), 0.5f);
  Box("c", Vec3(0, 0, 1), Vec3(1), nullptr, 9);
  BoxCollider* d = Box("d", Vec3(0, 0, -1));
  d->SetEnabled(false);
  BoxCollider* e = Box("e", Vec3(0.5f, 0.5f, 0));
  e->SetTrigger(true);
  Box("f", Vec3(-0.5f, 0, 0))->gameObject().SetActive(false);
  Box("far", Vec3(40, 0, 0));

  EXPECT_EQ(Names(physics().OverlapSphere(Vec3(0), 1.0f)), (std::vector<std::string>{"a", "b", "c", "e"}));
  const uint32_t notNine = ~(1u << 9);
  EXPECT_EQ(Names(physics().OverlapSphere(Vec3(0), 1.0f, notNine)),
            (std::vector<std::string>{"a", "b", "e"}));
  EXPECT_EQ(Names(physics().OverlapSphere(Vec3(0), 1.0f, notNine, QueryTriggers::Ignore)),
            (std::vector<std::string>{"a", "b"}));

  // Re-enabling registers again: the collider moves to the end of the order.
  a->SetEnabled(false);
  a->SetEnabled(true);
  EXPECT_EQ(Names(physics().OverlapSphere(Vec3(0), 1.0f)), (std::vector<std::string>{"b", "c", "e", "a"}));

  Collider* out[2] = {};
  EXPECT_EQ(physics().OverlapSphereNonAlloc(Vec3(0), 1.0f, out), 2);
  EXPECT_EQ(out[0]->gameObject().name, "b");
  EXPECT_EQ(out[1]->gameObject().name, "c");
  EXPECT_TRUE(physics().CheckSphere(Vec3(40, 0, 0), 0.1f));
  EXPECT_FALSE(physics().CheckSphere(Vec3(20, 0, 0), 2.0f));
}

// A row of spheres answers as its spheres would one by one; a sphere off the map (a non-finite
// centre) answers nothing and does not widen the row's search.
TEST_F(PhysicsTest, ARowOfSpheresSkipsCentresOffTheMap) {
  Ball("near", Vec3(0, 0, 2), 0.5f);
  Ball("far", Vec3(0, 0, 6), 0.5f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const auto any = [](Collider&, const void*) { return true; };
  struct Case {
    const char* what;
    std::vector<Vec3> centers;
    const char* expect;  // nullptr: nothing
  };
  const Case cases[] = {
      {"all on the map", {{0, 0, 0}, {0, 0, 2}, {0, 0, 6}}, "near"},
      {"the first off the map", {{nan, 0, 0}, {0, 0, 6}}, "far"},
      {"one at infinity between", {{0, 0, 0}, {0, inf, 0}, {0, 0, 6}}, "far"},
      {"every one off the map", {{nan, 0, 2}, {0, 0, -inf}}, nullptr},
  };
  for (const Case& c : cases) {
    Collider* hit = physics().FirstOverlapAlong(c.centers, 0.75f, 8, any);
    if (!c.expect) {
      EXPECT_EQ(hit, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(hit, nullptr) << c.what;
    EXPECT_EQ(hit->gameObject().name, c.expect) << c.what;
  }
}

// Random worlds (triggers, a masked layer, colliders too large for the grid in some, moves between
// rows) and random rows (some centres off the map, little room for hits, an accept that refuses
// some colliders): the row's answer is the first its spheres find one by one.
TEST_F(PhysicsTest, ARowOfSpheresAnswersAsItsSpheresOneByOne) {
  std::mt19937 rng(11);
  auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<BoxCollider*> boxes;
  for (int i = 0; i < 60; ++i) {
    BoxCollider* b = Box("box", Vec3(uniform(-12, 12), 0, uniform(-12, 12)),
                         Vec3(uniform(0.2f, 3.0f), 1, uniform(0.2f, 3.0f)), nullptr, i % 7 == 0 ? 9 : 0);
    b->SetTrigger(i % 5 == 0);
    boxes.push_back(b);
  }
  for (int round = 0; round < 400; ++round) {
    if (round == 200) Box("wide", Vec3(0), Vec3(40, 1, 40));  // more cells than the grid keeps it in
    for (int k = 0; k < 4; ++k)
      boxes[rng() % boxes.size()]->transform().SetPosition(Vec3(uniform(-12, 12), 0, uniform(-12, 12)));
    const Vec3 from(uniform(-14, 14), 0, uniform(-14, 14)), step(uniform(-1, 1), 0, uniform(-1, 1));
    std::vector<Vec3> centers;
    for (int k = 0, n = 1 + static_cast<int>(rng() % 8); k < n; ++k)
      centers.push_back(rng() % 9 == 0 ? Vec3(nan, 0, 0) : from + step * static_cast<float>(k));
    const float radius = uniform(0.0f, 1.5f);
    const int room = 1 + static_cast<int>(rng() % 4);
    const uint32_t mask = rng() % 2 ? kAllLayers : ~(1u << 9);
    const QueryTriggers triggers = rng() % 2 ? QueryTriggers::Collide : QueryTriggers::Ignore;
    const uint32_t refused = static_cast<uint32_t>(rng());  // a bit per collider, by its address
    auto accept = [&](Collider& c, const void*) {
      return ((refused >> ((reinterpret_cast<uintptr_t>(&c) >> 4) % 32)) & 1) == 0;
    };
    Collider* expected = nullptr;
    std::vector<Collider*> hits(static_cast<size_t>(room));
    for (size_t k = 0; k < centers.size() && !expected; ++k) {
      const int n = physics().OverlapSphereNonAlloc(centers[k], radius, hits, mask, triggers);
      for (int j = 0; j < n && !expected; ++j)
        if (accept(*hits[static_cast<size_t>(j)], nullptr)) expected = hits[static_cast<size_t>(j)];
    }
    EXPECT_EQ(physics().FirstOverlapAlong(centers, radius, room, accept, mask, triggers), expected)
        << "round " << round;
  }
}

TEST_F(PhysicsTest, SphereAgainstTurnedBoxIsExact) {
  BoxCollider* box = Box("turned", Vec3(0), Vec3(2, 1, 2));
  box->transform().SetEulerAngles(Vec3(0, 45, 0));
  // (1, 0, 1) lies inside the box's world bounds but 0.414 m beyond its turned face.
  EXPECT_FALSE(physics().CheckSphere(Vec3(1, 0, 1), 0.4f));
  EXPECT_TRUE(physics().CheckSphere(Vec3(1, 0, 1), 0.42f));
  // Scale counts too: doubled, the turned face is 2 m out along its axis.
  box->transform().SetLocalScale(Vec3(2, 1, 2));
  EXPECT_TRUE(physics().CheckSphere(Vec3(1, 0, 1), 0.1f));
}

TEST_F(PhysicsTest, SphereCastReportsTheFirstHit) {
  Box("far", Vec3(10, 0, 0));
  Box("near", Vec3(5, 0, 0));
  Ball("ball", Vec3(0, 0, 6), 1.0f);
  Box("masked", Vec3(3, 0, 0), Vec3(1), nullptr, 9);
  const uint32_t notNine = ~(1u << 9);
  struct Case {
    Vec3 origin;
    float radius;
    Vec3 dir;
    float maxDistance;
    uint32_t mask;
    const char* expect;  // nullptr: no hit
    float distance;
    Vec3 normal;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0.5f, {1, 0, 0}, 100, notNine, "near", 4.0f, {-1, 0, 0}},
      {{0, 0, 0}, 0.5f, {2, 0, 0}, 100, kAllLayers, "masked", 2.0f, {-1, 0, 0}},
      {{0, 0, 0}, 0.5f, {1, 0, 0}, 3.9f, notNine, nullptr, 0, {}},
      // Grazing the box's vertical edge at (4.5, *, 0.5): the rounded corner, not the face.
      {{0, 0, 0.9f}, 0.5f, {1, 0, 0}, 100, notNine, "near", 4.2f, {-0.6f, 0, 0.8f}},
      {{0, 0, 0}, 0.5f, {0, 0, 1}, 100, kAllLayers, "ball", 4.5f, {0, 0, -1}},
      {{0, 0, 0}, 0.0f, {0, 0, 1}, 100, kAllLayers, "ball", 5.0f, {0, 0, -1}},
      {{5, 0, 0.8f}, 0.5f, {0, 0, 1}, 100, kAllLayers, "near", 0.0f, {0, 0, -1}},  // touching at the start
      {{0, 3, 0}, 0.5f, {1, 0, 0}, 100, kAllLayers, nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool got = physics().SphereCast(c.origin, c.radius, c.dir, hit, c.maxDistance, c.mask);
    const std::string label = std::string(c.expect ? c.expect : "miss") + " r=" + std::to_string(c.radius);
    ASSERT_EQ(got, c.expect != nullptr) << label;
    if (!got) continue;
    EXPECT_EQ(hit.collider->gameObject().name, c.expect) << label;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << label;
    EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-4f) << label;
  }
  // The cast walks its ray in pieces of two cells. A ball just beyond the first piece's box but
  // in a cell that box reaches is seen there first, and must still be found in the next piece.
  const float cell = physics().cellSize();
  const float ballZ = 2.0f * cell + 0.5f + 0.25f + 0.5f;
  Ball("beyond the first piece", Vec3(20, 0, ballZ), 0.5f);
  RaycastHit past;
  ASSERT_TRUE(physics().SphereCast(Vec3(20, 0, 0), 0.5f, Vec3(0, 0, 1), past, 100));
  EXPECT_EQ(past.collider->gameObject().name, "beyond the first piece");
  EXPECT_NEAR(past.distance, ballZ - 1.0f, 1e-4f);
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast(Vec3(0), Vec3(1, 0, 0), hit, 100, notNine));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
  EXPECT_NEAR(hit.point.x, 4.5f, 1e-5f);
}

// The grid is only an index: random casts through a crowd of boxes and balls give the same answer
// whatever its cell size, including casts that start inside a collider or graze one.
TEST_F(PhysicsTest, CastsGiveTheSameAnswerAtEveryCellSize) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> at(-12.0f, 12.0f), size(0.2f, 5.0f), unit(-1.0f, 1.0f);
  for (int i = 0; i < 60; ++i) {
    const std::string name = fmt::format("c{}", i);
    if (i % 3 == 0) {
      Ball(name.c_str(), Vec3(at(rng), at(rng) * 0.2f, at(rng)), size(rng) * 0.5f);
    } else {
      BoxCollider* b =
          Box(name.c_str(), Vec3(at(rng), at(rng) * 0.2f, at(rng)), Vec3(size(rng), size(rng), size(rng)));
      b->transform().SetRotation(
          glm::angleAxis(unit(rng) * 3.0f, glm::normalize(Vec3(unit(rng), 1, unit(rng)))));
    }
  }
  struct Cast {
    Vec3 origin, dir;
    float radius, maxDistance;
  };
  std::vector<Cast> casts;
  for (int i = 0; i < 400; ++i) {
    Vec3 d(unit(rng), unit(rng) * 0.5f, unit(rng));
    if (glm::length(d) < 0.1f) d = Vec3(1, 0, 0);
    casts.push_back({Vec3(at(rng) * 1.5f, at(rng) * 0.5f, at(rng) * 1.5f), d,
                     i % 4 == 0 ? 0.0f : size(rng) * 0.6f, i % 5 == 0 ? 1e6f : size(rng) * 8.0f});
  }
  auto answers = [&] {
    std::vector<std::string> out;
    for (const Cast& c : casts) {
      RaycastHit hit;
      if (!physics().SphereCast(c.origin, c.radius, c.dir, hit, c.maxDistance)) {
        out.push_back("miss");
        continue;
      }
      out.push_back(fmt::format("{} {:.4f}", hit.collider->gameObject().name, hit.distance));
    }
    return out;
  };
  const std::vector<std::string> reference = answers();
  for (const float cell : {0.7f, 1.0f, 2.0f, 3.3f, 4.0f, 16.0f}) {
    physics().SetCellSize(cell);
    const std::vector<std::string> got = answers();
    for (size_t i = 0; i < casts.size(); ++i)
      ASSERT_EQ(got[i], reference[i]) << "cast " << i << " at cell " << cell;
  }
}

TEST_F(PhysicsTest, QueriesSeeMovesAndChangesAtOnce) {
  GameObject* root = engine.scene().CreateObject("root");
  BoxCollider* child = Box("child", Vec3(0), Vec3(1), root);
  EXPECT_TRUE(physics().CheckSphere(Vec3(0), 0.1f));
  root->transform().SetPosition(Vec3(50, 0, 0));  // the parent's move carries the child
  EXPECT_FALSE(physics().CheckSphere(Vec3(0), 0.1f));
  EXPECT_EQ(physics().OverlapSphere(Vec3(50, 0, 0), 0.1f), (std::vector<Collider*>{child}));
  std::vector<Vec3> drawn;
  physics().ForEachCollider([&](const ColliderDebugView& v) { drawn.push_back(v.center); });
  EXPECT_EQ(drawn, (std::vector<Vec3>{Vec3(50, 0, 0)})) << "debug drawing sees the moved shape";

  child->gameObject().SetLayer(9);  // a layer edit counts from the next step (or a sync)
  physics().SyncColliders();
  EXPECT_FALSE(physics().CheckSphere(Vec3(50, 0, 0), 0.1f, ~(1u << 9)));
  root->SetActive(false);
  EXPECT_FALSE(physics().CheckSphere(Vec3(50, 0, 0), 0.1f));
  root->SetActive(true);
  EXPECT_TRUE(physics().CheckSphere(Vec3(50, 0, 0), 0.1f));
  engine.scene().Destroy(root);
  EXPECT_FALSE(physics().CheckSphere(Vec3(50, 0, 0), 0.1f));
  EXPECT_EQ(physics().colliderCount(), 0);

  // Copies of a template take part; the template itself does not.
  GameObject* tmpl = engine.scene().CreateTemplate("tmpl");
  tmpl->AddComponent<BoxCollider>()->SetSize(Vec3(2));
  EXPECT_FALSE(physics().CheckSphere(Vec3(0), 0.5f));
  engine.scene().Instantiate(*tmpl, Vec3(7, 0, 0), QuatIdentity());
  EXPECT_TRUE(physics().CheckSphere(Vec3(7.9f, 0, 0), 0.05f)) << "the copy kept the template's size";
}

// Every way a collider's world pose can change reaches the grid through the transform watcher:
// moves and turns of ancestors, scaling, re-parenting (of the collider's object, its parent or its
// grandparent, keeping or dropping the world pose) and switching colliders and objects off and on.
TEST_F(PhysicsTest, QueriesAndTriggersFollowEveryPoseChangeInTheNextStep) {
  GameObject* grand = engine.scene().CreateObject("grand");
  GameObject* parent = engine.scene().CreateObject("parent", grand);
  BoxCollider* box = Box("box", Vec3(0), Vec3(4, 1, 1), parent);  // long along x
  GameObject* elsewhere = engine.scene().CreateObject("elsewhere");
  elsewhere->transform().SetPosition(Vec3(0, 0, 100));
  auto at = [&](Vec3 p) { return physics().OverlapSphere(p, 0.05f) == std::vector<Collider*>{box}; };

  struct PoseCase {
    const char* what;
    std::function<void()> change;
    Vec3 inside, outside;  // a point the box now covers and one it no longer covers
  };
  const PoseCase cases[] = {
      {"grandparent moves", [&] { grand->transform().SetPosition(Vec3(10, 0, 0)); }, Vec3(11.9f, 0, 0),
       Vec3(1.9f, 0, 0)},
      {"grandparent turns", [&] { grand->transform().SetEulerAngles(Vec3(0, 90, 0)); }, Vec3(10, 0, 1.9f),
       Vec3(11.9f, 0, 0)},
      {"parent scales", [&] { parent->transform().SetLocalScale(Vec3(2)); }, Vec3(10, 0, 3.9f),
       Vec3(10, 0, 4.1f)},
      {"grandparent re-parented, local pose kept", [&] { grand->SetParent(elsewhere, false); },
       Vec3(10, 0, 103.9f), Vec3(10, 0, 3.9f)},
      {"parent re-parented, world pose kept", [&] { parent->SetParent(elsewhere, true); },
       Vec3(10, 0, 103.9f), Vec3(10, 0, 3.9f)},
      {"object re-parented to the root, local pose kept",
       [&] { box->gameObject().SetParent(nullptr, false); }, Vec3(1.9f, 0, 0), Vec3(10, 0, 103.9f)},
      // A root object that only moves keeps its axes: moving, then turning where it stands, must
      // both reach the queries.
      {"object at the root moved", [&] { box->transform().SetPosition(Vec3(0, 0, 50)); }, Vec3(1.9f, 0, 50),
       Vec3(1.9f, 0, 0)},
      {"object at the root turned where it stands", [&] { box->transform().SetEulerAngles(Vec3(0, 90, 0)); },
       Vec3(0, 0, 51.9f), Vec3(1.9f, 0, 50)},
      {"object at the root moved and turned back in one set",
       [&] { box->transform().SetPositionAndRotationIfChanged(Vec3(0), Quat(1, 0, 0, 0)); }, Vec3(1.9f, 0, 0),
       Vec3(0, 0, 51.9f)},
      {"object back under the parent", [&] { box->gameObject().SetParent(parent, false); },
       Vec3(10, 0, 103.9f), Vec3(1.9f, 0, 0)},
      {"collider moved while disabled, then enabled",
       [&] {
         box->SetEnabled(false);
         box->transform().SetLocalPosition(Vec3(0, 5, 0));
         box->SetEnabled(true);
       },
       Vec3(10, 10, 103.9f), Vec3(10, 0, 103.9f)},
      {"grandparent moved while inactive, then active",
       [&] {
         elsewhere->SetActive(false);
         elsewhere->transform().SetLocalPosition(Vec3(-20, 0, 100));
         elsewhere->SetActive(true);
       },
       Vec3(-10, 10, 103.9f), Vec3(10, 10, 103.9f)},
  };
  for (const PoseCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    Step();
    EXPECT_TRUE(at(c.inside));
    EXPECT_FALSE(at(c.outside));
  }
  // Edits of plain fields move nothing: the step itself looks for them.
  box->SetSize(Vec3(4, 1, 10));
  EXPECT_FALSE(at(Vec3(-19.9f, 10, 100)));
  Step();
  EXPECT_TRUE(at(Vec3(-19.9f, 10, 100)));
  box->gameObject().SetLayer(9);
  Step();
  EXPECT_FALSE(physics().CheckSphere(Vec3(-19.9f, 10, 100), 0.05f, ~(1u << 9)));

  // Triggers: a volume away from the box and a car that the hierarchy carries in and out.
  BoxCollider* volume = Box("volume", Vec3(50, 0, 0), Vec3(4));
  volume->SetTrigger(true);
  Record(&volume->gameObject());
  GameObject* carGrand = engine.scene().CreateObject("carGrand");
  GameObject* car = Car("car", Vec3(0));
  car->SetParent(carGrand, false);
  Step();
  EXPECT_TRUE(log.empty());
  carGrand->transform().SetPosition(Vec3(50, 0, 0));
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"volume enter car-body"}));
  log.clear();
  carGrand->SetParent(elsewhere, false);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"volume exit car-body"}));
  log.clear();

  // A crate has no body of its own; re-parenting its grandparent under a body makes it that body's
  // part, which is what lets it meet a trigger, and taking it away again ends the pair.
  GameObject* crateGrand = engine.scene().CreateObject("crateGrand");
  GameObject* crateParent = engine.scene().CreateObject("crateParent", crateGrand);
  Box("crate", Vec3(50, 0, 0), Vec3(1), crateParent);
  GameObject* truck = engine.scene().CreateObject("truck");
  truck->AddComponent<Rigidbody>();
  Step();
  EXPECT_TRUE(log.empty()) << "a crate without a body meets no trigger";
  crateGrand->SetParent(truck, true);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"volume enter crate"}));
  log.clear();
  crateGrand->SetParent(nullptr, true);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"volume exit crate"}));
}

// A setting edited in the same step as a move (no query in between to read it early) reaches the
// queries and the triggers with the move.
TEST_F(PhysicsTest, AnEditInTheStepOfAMoveCountsToo) {
  struct EditCase {
    const char* what;
    std::function<void(BoxCollider&)> edit;
    Vec3 inside;      // a point the edited box covers
    uint32_t seenBy;  // the layers of the query that must find it there
  };
  const EditCase cases[] = {
      {"size", [](BoxCollider& b) { b.SetSize(Vec3(6, 1, 1)); }, Vec3(12.9f, 0, 0), kAllLayers},
      {"center", [](BoxCollider& b) { b.SetCenter(Vec3(0, 3, 0)); }, Vec3(10, 3, 0), kAllLayers},
      {"layer", [](BoxCollider& b) { b.gameObject().SetLayer(9); }, Vec3(10, 0, 0), 1u << 9},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    BoxCollider* box = Box("box", Vec3(0), Vec3(1));
    Step();
    box->transform().SetPosition(Vec3(10, 0, 0));
    c.edit(*box);
    Step();
    EXPECT_TRUE(physics().CheckSphere(c.inside, 0.05f, c.seenBy));
    EXPECT_FALSE(physics().CheckSphere(c.inside, 0.05f, ~c.seenBy));
    engine.scene().Destroy(&box->gameObject());
    Step();
  }
  // A trigger switched on as it moves meets the car it moved onto in that step.
  Car("car", Vec3(0, 0, 30));
  BoxCollider* gate = Box("gate", Vec3(0), Vec3(2));
  Record(&gate->gameObject());
  Step();
  gate->transform().SetPosition(Vec3(0, 0, 30));
  gate->SetTrigger(true);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"gate enter car-body"}));
}

TEST_F(PhysicsTest, ReleasedBodiesFallLandAndStack) {
  GameObject* car = DroppedBox("car", Vec3(0, 5, 0), Vec3(2, 1.5f, 4.5f));
  Step(180);
  EXPECT_NEAR(car->transform().position().y, 0.75f, 0.05f);
  EXPECT_LT(glm::length(Must(car->GetComponent<Rigidbody>()).velocity), 0.05f);
  EXPECT_TRUE(physics().CheckSphere(Vec3(0, 0.1f, 0), 0.05f)) << "its collider followed it down";

  // A second box dropped on it rests on top, unless their layers ignore each other.
  struct Case {
    bool ignore;
    float restY;
  };
  for (Case c : {Case{false, 1.5f + 0.5f}, Case{true, 0.5f}}) {
    physics().IgnoreLayerCollision(0, 10, c.ignore);
    GameObject* top = DroppedBox("top", Vec3(0, 4, 0), Vec3(1), 10);
    Step(180);
    EXPECT_NEAR(top->transform().position().y, c.restY, 0.05f) << "ignore " << c.ignore;
    engine.scene().Destroy(top);
  }
  physics().groundHeight = -2;
  Step(120);
  EXPECT_NEAR(car->transform().position().y, -2 + 0.75f, 0.05f) << "the ground moved down";

  // The game's car: the body on the root, its collider on a child, turned and released mid-air.
  GameObject* crashed = Car("crashed", Vec3(20, 6, 0));
  crashed->transform().SetEulerAngles(Vec3(0, 30, 0));
  Must(crashed->GetComponent<Rigidbody>()).SetKinematic(false);
  Step(240);
  EXPECT_NEAR(crashed->transform().position().y, -2 + 0.75f, 0.05f);
  EXPECT_NEAR(crashed->children()[0]->transform().position().y, -2 + 0.75f, 0.05f) << "the child rode along";
}

TEST_F(PhysicsTest, AddForceActsForOneStepInEveryMode) {
  struct Case {
    ForceMode mode;
    Vec3 push;
    float mass;
    float speed;  // after the push, in m/s
  };
  const Case cases[] = {{ForceMode::Force, {0, 0, 60}, 2, 0.5f},
                        {ForceMode::Acceleration, {0, 0, 60}, 2, 1.0f},
                        {ForceMode::Impulse, {0, 0, 3}, 2, 1.5f},
                        {ForceMode::VelocityChange, {0, 0, 3}, 2, 3.0f}};
  for (const Case& c : cases) {
    GameObject* g = &Box("floater", Vec3(0, 10, 0))->gameObject();
    auto* rb = g->AddComponent<Rigidbody>();
    rb->AddForce(c.push, c.mode);
    EXPECT_EQ(rb->velocity, Vec3(0)) << "ignored while kinematic";
    rb->SetKinematic(false);
    rb->useGravity = false;
    rb->mass = c.mass;
    rb->AddForce(c.push, c.mode);
    Step();
    EXPECT_NEAR(rb->velocity.z, c.speed, 1e-3f) << static_cast<int>(c.mode);
    Step(10);
    EXPECT_NEAR(rb->velocity.z, c.speed, 1e-3f) << "no push after the first step";
    EXPECT_NEAR(g->transform().position().z, c.speed * 11.0f / 60.0f, 1e-3f);
    engine.scene().Destroy(g);
    Step();
  }
  EXPECT_EQ(physics().simulatedBodyCount(), 0);
}

}  // namespace
}  // namespace lt

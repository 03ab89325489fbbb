// The car template's make-up, the move to the next kind with its pulse, and the evolve step.
#include "traffic/car.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/trail_renderer.h"
#include "tests/support/traffic_fixture.h"
#include "traffic/car_collision.h"
#include "traffic/car_hit_box.h"
#include "traffic/emoji.h"
#include "traffic/traffic_layers.h"

namespace lt {
namespace {

using testing_traffic::TrafficScene;

// Checks how a car shows its kind: the template holds one hidden model per kind, while a placed
// car holds a model of its own for the kind it was placed as. Cars are put on a straight road
// through the fixture and then changed by direct calls, UpgradeCar for the bare switch and
// AllCarUpgrade for the switch together with the per-kind lists in gm(). Frames lets the scale
// pulse play out between checks.
class Upgrade : public TrafficScene {};

TEST_F(Upgrade, TemplateHoldsAModelPerKindAndTheCarPhysics) {
  const Car* t = gm().carTemplate.Get();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->gameObject().isTemplate());
  ASSERT_EQ(t->cars.size(), 17u);
  for (size_t k = 0; k < t->cars.size(); ++k) {
    SCOPED_TRACE(k);
    const CarModel* m = t->cars[k].Get();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->gameObject().activeInHierarchy());
    EXPECT_GE(m->wheels.size(), 2u);
    ASSERT_TRUE(m->trail);
    EXPECT_NE(m->trail->GetComponent<TrailRenderer>(), nullptr);
    // The true argument takes in inactive objects; the models are hidden, so a search without it
    // would miss their meshes.
    EXPECT_GE(m->gameObject().GetComponentsInChildren<MeshRenderer>(true).size(), 4u);
    EXPECT_EQ(m->feverCar, k == kFeverKind);
    // Flag and crash volume must agree on the same single kind. A volume on another model would
    // let an ordinary car wreck those it meets.
    EXPECT_EQ(m->gameObject().GetComponentInChildren<CarCollision>(true) != nullptr, k == kFeverKind);
  }
  const Rigidbody* body = t->GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->isKinematic());
  // The collider volumes look up: on layer "Car", directly under the root.
  const BoxCollider* hit = t->gameObject().GetComponentInChildren<BoxCollider>(true);
  // A dynamic_cast of a null pointer gives null, so this line fails cleanly when no box exists;
  // the ASSERT below then stops the test before hit is dereferenced.
  EXPECT_NE(dynamic_cast<const CarHitBox*>(hit), nullptr);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->gameObject().parent(), &t->gameObject());
  EXPECT_EQ(hit->gameObject().layer(), CarLayer());
  const Emoji* emoji = t->emoji.Get();
  ASSERT_NE(emoji, nullptr);
  EXPECT_FALSE(emoji->gameObject().activeSelf());
  EXPECT_GE(emoji->gameObject().GetComponentsInChildren<Renderer>(true).size(), 2u);
}

TEST_F(Upgrade, ACarCarriesOnlyTheModelsItHasShown) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 500}});
  Car* car = PlaceCar(5, road, 0);
  ASSERT_TRUE(car->HasOwnModel(5));
  EXPECT_EQ(car->activeModel()->gameObject().parent(), &car->gameObject());
  EXPECT_TRUE(car->activeModel()->gameObject().activeInHierarchy());
  EXPECT_GE(car->activeModel()->wheels.size(), 2u);
  EXPECT_EQ(car->activeModel()->wheels[0]->parent(), &car->activeModel()->gameObject());
  for (int k = 0; k < 17; ++k) EXPECT_EQ(car->HasOwnModel(k), k == 5) << k;
  // Inactive children count too, so a spare model that was merely hidden would raise this above 1.
  EXPECT_EQ(car->gameObject().GetComponentsInChildren<CarModel>(true).size(), 1u);
  // The template's models stay untouched and hidden.
  EXPECT_FALSE(gm().carTemplate->cars[5]->gameObject().activeInHierarchy());
}

TEST_F(Upgrade, UpgradeSwapsTheModelPulsesAndKeepsTheSpeed) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 500}});
  Car* car = PlaceCar(3, road, 0);
  const float speed = car->speed;
  car->UpgradeCar();
  EXPECT_EQ(car->carIndex, 4);
  EXPECT_TRUE(car->cars[4]->gameObject().activeSelf());
  EXPECT_FALSE(car->cars[3]->gameObject().activeSelf());
  EXPECT_EQ(car->speed, speed);
  // At 60 frames a second, 15 frames are 0.25 s: the scale peaks at 2 there and is back at 1 after
  // 0.5 s.
  Frames(15);
  EXPECT_NEAR(car->transform().localScale().x, 2.0f, 1e-3f);
  Frames(15);
  EXPECT_NEAR(car->transform().localScale().x, 1.0f, 1e-3f);
  // UpgradeCar leaves the lists to its caller.
  EXPECT_EQ(OnRoad(3), 1);
  EXPECT_EQ(OnRoad(4), 0);
}

TEST_F(Upgrade, EvolveMovesLevelsWithTheirListsAndLeavesSpecialsAlone) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 500}});
  Car* two = PlaceCar(2, road, 0.1f);
  Car* nine = PlaceCar(9, road, 0.3f);
  Car* special = PlaceCar(12, road, 0.5f);
  // Level 2 becomes 3 and level 9 becomes 10, the first special kind, while 12 is already special
  // and stays.
  for (Car* c : {two, nine, special}) c->AllCarUpgrade();
  EXPECT_EQ(two->carIndex, 3);
  EXPECT_EQ(nine->carIndex, 10);
  EXPECT_EQ(special->carIndex, 12);
  EXPECT_EQ(OnRoad(2), 0);
  EXPECT_EQ(OnRoad(3), 1);
  EXPECT_EQ(OnRoad(9), 0);
  EXPECT_EQ(OnRoad(10), 1);
  EXPECT_EQ(OnRoad(12), 1);
  // The list must hold the very same car, not a replacement made for the new kind.
  EXPECT_EQ(gm().cars[10].cars[0].Get(), nine);
}

}  // namespace
}  // namespace lt

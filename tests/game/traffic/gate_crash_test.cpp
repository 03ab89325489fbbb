// Gates paying through GM, crash volumes (static and on the fever car's nose) and what happens to
// a wreck.
#include "traffic/car_collision.h"
#include "traffic/gate.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/must.h"
#include "tests/support/traffic_fixture.h"
#include "traffic/traffic_layers.h"

#include <algorithm>
#include <cmath>

namespace lt {
namespace {

using testing_support::Must;

using testing_traffic::TrafficScene;

class Volumes : public TrafficScene {
 protected:
  Gate* MakeGate(Vec3 at) {
    GameObject* g = engine.scene().CreateObject("Gate");
    g->transform().SetPosition(at);
    GameObject* model = engine.scene().CreateObject("Barrier", g);
    model->transform().SetLocalEulerAngles(Vec3(0, 90, 0));
    auto* box = g->AddComponent<BoxCollider>();
    box->SetTrigger(true);
    box->SetSize(Vec3(2, 2, 0.5f));
    box->SetCenter(Vec3(0, 1, 0));
    g->SetActive(false);  // scene values first, as the level builder sets them
    auto* gate = g->AddComponent<Gate>();
    gate->model = Ref<GameObject>(model);
    gate->value = 1;
    return gate;
  }
  CarCollision* MakeCrashVolume(Vec3 at) {
    GameObject* g = engine.scene().CreateObject("Crash");
    g->transform().SetPosition(at);
    auto* box = g->AddComponent<BoxCollider>();
    box->SetTrigger(true);
    box->SetSize(Vec3(2, 2, 1));
    return g->AddComponent<CarCollision>();
  }
  // Degrees the barrier's arm (its local +z) points above the road.
  static float Lift(const Gate* gate) {
    return std::asin(std::clamp(gate->model->transform().forward().y, -1.0f, 1.0f)) * kRad2Deg;
  }
};

TEST_F(Volumes, EveryCarDrivingThroughAGatePays) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 300}});
  Gate* gate = MakeGate(Vec3(0, 0, 20));
  gate->gameObject().SetActive(true);
  Frames(120);  // the arrival drop-in has landed

  const int startGold = gm().gold;
  const int income = gm().GateIncome(2);
  ASSERT_GT(income, 0);
  Car* first = PlaceCar(2, road, 0.05f);
  Car* second = PlaceCar(2, road, 0.0f);
  Park(second);
  for (int i = 0; i < 120 && gm().gold == startGold; ++i) Frames(1);
  EXPECT_EQ(gm().gold, startGold + income);
  Frames(60);
  EXPECT_GT(first->place, 25.0f);
  EXPECT_EQ(gm().gold, startGold + income);  // one pass, one payment

  second->StartRoutine("MoveRoutine", second->MoveRoutine());
  Frames(180);
  EXPECT_EQ(gm().gold, startGold + 2 * income);
}

TEST_F(Volumes, TheFirstCarToLeaveClosesTheGateEvenWithAnotherInside) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 300}});
  Gate* gate = MakeGate(Vec3(50, 0, 50));  // away from the road: passes are sent by hand
  gate->gameObject().SetActive(true);
  Frames(120);
  Car* a = PlaceCar(0, road, 0.2f);
  Car* b = PlaceCar(0, road, 0.5f);
  Park(a);
  Park(b);
  Collider& ca = *a->gameObject().GetComponentInChildren<Collider>();
  Collider& cb = *b->gameObject().GetComponentInChildren<Collider>();
  const int startGold = gm().gold;
  gate->OnTriggerEnter(ca);
  gate->OnTriggerEnter(cb);
  EXPECT_EQ(gm().gold, startGold + 2 * gm().GateIncome(0));
  EXPECT_NEAR(Lift(gate), 0.0f, 1e-3f);
  Frames(90);
  EXPECT_NEAR(Lift(gate), gate->openAngle, 2.0f);
  EXPECT_NEAR(gate->model->transform().forward().x, std::cos(gate->openAngle * kDeg2Rad),
              0.05f);  // still across the lane
  gate->OnTriggerExit(ca);
  Frames(90);
  EXPECT_NEAR(Lift(gate), 0.0f, 2.0f);
  EXPECT_NEAR(gate->model->transform().localEulerAngles().y, 90.0f, 2.0f);  // back in its closed pose
}

TEST_F(Volumes, GateDropsInOnceInRealTime) {
  Gate* gate = MakeGate(Vec3(0, 0, 0));
  GameObject* effect = engine.scene().CreateObject("Landing Effect", &gate->gameObject());
  effect->SetActive(false);
  gate->particleObject = Ref<GameObject>(effect);
  engine.time().timeScale = 2;
  gate->gameObject().SetActive(true);
  Transform& model = gate->model->transform();
  EXPECT_NEAR(model.localPosition().y, 5.0f, 1e-4f);
  EXPECT_NEAR(model.localScale().x, 4.0f, 1e-4f);
  Frames(30);  // the 0.5 s delay, in real seconds
  EXPECT_NEAR(model.localPosition().y, 5.0f, 0.05f);
  bool flashed = false;
  for (int i = 0; i < 75; ++i) {  // 0.5 + 1.2 s have passed at most: landed whatever the speed-up
    Frames(1);
    flashed = flashed || effect->activeSelf();
  }
  EXPECT_NEAR(model.localPosition().y, 0.0f, 1e-3f);
  // The landing effect showed on touch-down and is gone again, not left standing on the road.
  EXPECT_TRUE(flashed);
  EXPECT_FALSE(effect->activeSelf());
  EXPECT_NEAR(model.localScale().x, 1.0f, 1e-3f);
  gate->gameObject().SetActive(false);
  gate->gameObject().SetActive(true);
  EXPECT_NEAR(model.localPosition().y, 0.0f, 1e-3f);
}

TEST_F(Volumes, ACrashedCarLeavesItsListStopsDrivingAndIsGoneAfterAFewSeconds) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 300}});
  MakeCrashVolume(Vec3(0, 0, 15));
  Car* car = PlaceCar(1, road, 0);
  Ref<Car> ref(car);
  Rigidbody* body = &Must(car->GetComponent<Rigidbody>());
  ASSERT_TRUE(body->isKinematic());
  for (int i = 0; i < 120 && body->isKinematic(); ++i) Frames(1);
  ASSERT_FALSE(body->isKinematic());
  EXPECT_TRUE(body->useGravity);
  EXPECT_EQ(car->gameObject().layer(), CrashLayer());
  EXPECT_EQ(Must(car->gameObject().GetComponentInChildren<Collider>()).gameObject().layer(), CarLayer());
  EXPECT_FALSE(car->IsRoutineRunning("MoveRoutine"));
  // Out of the list at once: not traffic, not jammed, not a merge candidate.
  EXPECT_EQ(OnRoad(1), 0);
  const float placeAtCrash = car->place;
  Frames(60);
  EXPECT_EQ(car->place, placeAtCrash);
  Frames(int(CarCollision::kWreckLifetime * 60) - 60 + 2);
  EXPECT_FALSE(ref);
}

TEST_F(Volumes, ACarEnteringACrashVolumeTwiceIsLaunchedOnce) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 300}});
  CarCollision* crash = MakeCrashVolume(Vec3(50, 0, 50));  // away from the road
  Car* car = PlaceCar(1, road, 0.5f);
  Park(car);
  Collider& collider = Must(car->gameObject().GetComponentInChildren<Collider>());
  crash->OnTriggerEnter(collider);
  crash->OnTriggerEnter(collider);
  Frames(1);
  Rigidbody* body = &Must(car->GetComponent<Rigidbody>());
  // 100 N on 1 kg over one 1/60 s step: about 1.7 m/s forward, not twice that.
  const float forward = glm::dot(body->velocity, car->transform().forward());
  EXPECT_GT(forward, 1.0f);
  EXPECT_LT(forward, 2.0f);
}

TEST_F(Volumes, TheFeverCarRamsThroughTheCarAhead) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 300}});
  Car* slow = PlaceCar(0, road, 0.1f);
  Park(slow);
  Car* fever = PlaceCar(kFeverKind, road, 0);
  for (int i = 0; i < 180 && Must(slow->GetComponent<Rigidbody>()).isKinematic(); ++i) Frames(1);
  EXPECT_FALSE(Must(slow->GetComponent<Rigidbody>()).isKinematic());
  EXPECT_TRUE(Must(fever->GetComponent<Rigidbody>()).isKinematic());
  EXPECT_EQ(fever->currentSpeed, fever->speed);
  EXPECT_EQ(OnRoad(0), 0);
  EXPECT_EQ(OnRoad(kFeverKind), 1);
}

}  // namespace
}  // namespace lt

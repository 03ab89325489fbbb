// Driving: speed control, own lane, giving way by priority, loops, patience, red lights, the fever
// car, turning and the end of the road.
#include "traffic/car.h"

#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/presentation.h"
#include "platform/render/trail_renderer.h"
#include "platform/tween/tween_manager.h"
#include "tests/support/must.h"
#include "tests/support/traffic_fixture.h"
#include "traffic/car_model.h"
#include "traffic/emoji.h"
#include "traffic/traffic_light.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace lt {
namespace {

using testing_support::Must;
using testing_traffic::TrafficScene;

// Fixture for the driving tests: it adds a red light, a pair of crossing lanes and an emoji query
// to the traffic scene. One frame is one physics step of 1/60 s, so the tests turn seconds and
// distances into frame counts, and MoveCar has already run one step before the first frame. Cars
// get a random speed and priority, so a test that depends on either reads it from the car or sets
// it after placing the car.
class CarDriving : public TrafficScene {
 protected:
  // A red light whose 2 x 1 x 1 stop box stands at `at`, with its green and red lamps.
  TrafficLight* MakeRedLight(Vec3 at) {
    GameObject* lightObject = engine.scene().CreateObject("Light");
    lightObject->transform().SetPosition(at);
    auto* box = lightObject->AddComponent<BoxCollider>();
    box->SetTrigger(true);
    box->SetSize(Vec3(2, 1, 1));
    auto* light = lightObject->AddComponent<TrafficLight>();
    light->trafficCollider = Ref<BoxCollider>(box);
    // The order matters: index 0 is the green lamp and index 1 the red one, and the red light test
    // reads them by these indices.
    light->lights = {Ref<GameObject>(engine.scene().CreateObject("Green", lightObject)),
                     Ref<GameObject>(engine.scene().CreateObject("Red", lightObject))};
    // Switched to red last, once the light has its stop box and both lamps.
    light->Pass(false);
    return light;
  }

  // Two lanes crossing at the origin: "east" along +x, "north" along +z.
  void Crossing() {
    // Both lanes are 80 units long with the crossing at fraction 0.5, so a fraction of n / 80 puts
    // a car n - 40 units from the crossing.
    east = MakeRoad("East", {{-40, 0, 0}, {40, 0, 0}});
    north = MakeRoad("North", {{0, 0, -40}, {0, 0, 40}});
  }
  // False both for a car that has no emoji yet and for one whose emoji is hidden; the search
  // includes inactive objects so that the second case is found too.
  static bool EmojiShown(const Car* car) {
    const Emoji* e = car->gameObject().GetComponentInChildren<Emoji>(true);
    return e && e->gameObject().activeSelf();
  }
  Road* east = nullptr;
  Road* north = nullptr;
};

TEST_F(CarDriving, StartsAtCruisingSpeedAndRecoversWithoutOvershoot) {
  // Long enough that the end plays no part: 331 steps at the top speed of 13.2 cover about 73 of
  // the 500 units.
  Road* road = MakeRoad("Straight", {{0, 0, 0}, {0, 0, 500}});
  Car* car = PlaceCar(0, road, 0);
  // Cruising speed varies by a tenth either way around 12, so from 10.8 to 13.2.
  EXPECT_GE(car->speed, 12 * 0.9f);
  EXPECT_LE(car->speed, 12 * 1.1f);
  EXPECT_EQ(car->currentSpeed, car->speed);
  Frames(30);
  EXPECT_EQ(car->currentSpeed, car->speed);
  EXPECT_NEAR(car->place, car->speed * 31 / 60.0f, 1e-3f);  // the first step ran inside MoveCar

  // Slowed by hand to watch the recovery. Checking each frame against the one before and against
  // the cruising speed catches an overshoot that later settles back, which a check of the final
  // value alone would miss.
  car->currentSpeed = 1;
  float previous = car->currentSpeed;
  for (int i = 0; i < 300; ++i) {
    Frames(1);
    ASSERT_GE(car->currentSpeed, previous);
    ASSERT_LE(car->currentSpeed, car->speed);
    previous = car->currentSpeed;
  }
  EXPECT_NEAR(car->currentSpeed, car->speed, 1e-3f);
}

TEST_F(CarDriving, LeavesInTheStepItReachesTheEndAtTheEndPoint) {
  Road* road = MakeRoad("Short", {{0, 0, 0}, {0, 0, 3}});
  Car* car = PlaceCar(0, road, 0);
  Ref<Car> ref(car);
  // At a speed of 12.6 a step covers 0.21 units, so the end at 3 is reached in step 15. The step
  // inside MoveCar and the 13 frames below make 14 steps, or 2.94 units, and the next frame
  // crosses the end.
  const float perStep = car->speed / 60.0f;
  const int stepsToEnd = static_cast<int>(std::ceil(3.0f / perStep));
  // The first step ran inside MoveCar; one frame is one physics step.
  Frames(stepsToEnd - 2);
  ASSERT_TRUE(ref);
  EXPECT_LT(car->place, 3.0f);
  Frames(1);
  // The car is destroyed by now, so only the Ref may be tested; the raw pointer must not be read
  // any more.
  EXPECT_FALSE(ref);
  EXPECT_EQ(OnRoad(0), 0);
}

TEST_F(CarDriving, OwnLaneBrakesWithoutEverLosingPatience) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 200}});
  Car* ahead = PlaceCar(0, road, 0.1f);
  Park(ahead);
  Car* behind = PlaceCar(1, road, 0.0f);
  // The car behind has the lower priority too: only the own-lane rule must hold it.
  behind->priority = -5;
  ahead->priority = 5;
  // Ten seconds is more than three times the patience a car has at a crossing, so an own-lane stop
  // that wrongly counted as giving way would show in the ignored cars, the emoji or the timer.
  Frames(60 * 10);
  EXPECT_EQ(behind->collidedCar.Get(), ahead);
  EXPECT_LT(behind->place, ahead->place);
  EXPECT_LT(behind->currentSpeed, 0.01f);
  EXPECT_TRUE(behind->ignoredCars.empty());
  EXPECT_FALSE(EmojiShown(behind));
  EXPECT_EQ(behind->timer, 0.0f);
}

TEST_F(CarDriving, AtACrossingTheLowerPriorityGivesWay) {
  Crossing();
  struct Case {
    int eastPriority, northPriority;
    bool eastBrakes, northBrakes;
  };
  // The third case is a tie: only a strictly lower priority gives way, so with 3 against 3 neither
  // car brakes.
  const Case cases[] = {{-10, 10, true, false}, {10, -10, false, true}, {3, 3, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.eastPriority << " vs " << c.northPriority);
    // One unit before the crossing each: each car's probes overlap the other's body.
    Car* a = PlaceCar(0, east, 39.0f / 80.0f);
    Car* b = PlaceCar(0, north, 39.0f / 80.0f);
    // Set after placing, because a placed car already carries a random priority of its own.
    a->priority = c.eastPriority;
    b->priority = c.northPriority;
    Frames(4);
    // Both cars must have noticed each other; otherwise a car that keeps its speed might simply
    // not have seen the other, and the priority rule would go untested.
    EXPECT_EQ(a->collidedCar.Get(), b);
    EXPECT_EQ(b->collidedCar.Get(), a);
    EXPECT_EQ(a->currentSpeed < a->speed * 0.8f, c.eastBrakes);
    EXPECT_EQ(b->currentSpeed < b->speed * 0.8f, c.northBrakes);
    // Removes the pair and empties the list by hand, so that the next case starts with two cars
    // alone at the crossing.
    engine.scene().Destroy(&a->gameObject());
    engine.scene().Destroy(&b->gameObject());
    gm().cars[0].cars.clear();
    Frames(1);
  }
}

TEST_F(CarDriving, GivesWayToACarThatIsNotBlockedWhateverThePriority) {
  Crossing();
  Car* a = PlaceCar(0, east, 39.0f / 80.0f);
  Car* b = PlaceCar(0, north, 0.2f);  // far from the crossing, sees nobody
  Park(b);
  b->transform().SetPosition(Vec3(0, 0, 0.5f));  // standing in a's way
  // By priority alone a would drive on, 100 against -100. It must brake all the same because b is
  // not held up by anyone, which the empty collidedCar below confirms.
  a->priority = 100;
  b->priority = -100;
  Frames(10);
  EXPECT_EQ(a->collidedCar.Get(), b);
  EXPECT_FALSE(b->collidedCar);
  EXPECT_LT(a->currentSpeed, a->speed * 0.5f);
}

TEST_F(CarDriving, InALoopOfThreeAtLeastOneDrivesOn) {
  // The lanes lie 50 units apart, so the cars are linked only by the GiveWayTo calls below and not
  // by what they sense.
  Road* roads[3] = {MakeRoad("A", {{-50, 0, 0}, {-50, 0, 100}}), MakeRoad("B", {{0, 0, 0}, {0, 0, 100}}),
                    MakeRoad("C", {{50, 0, 0}, {50, 0, 100}})};
  // Distinct priorities in several orders, a full tie, and ties of two with the third car lower.
  // Braking for a strictly higher priority cannot go all the way round a loop: with 1, 2, 3 the
  // first two give way, but the third faces the 1 and drives on.
  const int priorities[][3] = {{1, 2, 3}, {3, 2, 1}, {2, 3, 1}, {5, 5, 5}, {-7, 4, 4}, {0, 0, -1}};
  for (const auto& pr : priorities) {
    Car* cars[3];
    for (int i = 0; i < 3; ++i) {
      cars[i] = PlaceCar(0, roads[i], 0.5f);
      Park(cars[i]);
      cars[i]->priority = pr[i];
    }
    // Each sees the next, closing the loop; the look-ahead is skipped on this step.
    for (int i = 0; i < 3; ++i) {
      // The remainder closes the loop: 0 sees 1, 1 sees 2 and 2 sees 0.
      cars[i]->GiveWayTo(cars[(i + 1) % 3]);
      cars[i]->doubleTime = true;
    }
    int drivingOn = 0;
    for (Car* car : cars) {
      // Stepped directly instead of through Frames, so that each car takes exactly one step with
      // the links set above.
      car->DriveStep();
      if (car->currentSpeed == car->speed) ++drivingOn;
    }
    EXPECT_GE(drivingOn, 1) << pr[0] << "," << pr[1] << "," << pr[2];
    // In a full tie nobody has a lower priority, so all three drive on.
    if (pr[0] == pr[1] && pr[1] == pr[2]) {
      EXPECT_EQ(drivingOn, 3);
    }
    for (Car* car : cars) engine.scene().Destroy(&car->gameObject());
    gm().cars[0].cars.clear();
  }
}

TEST_F(CarDriving, PatienceRunsOutAfterThreeSecondsThenTheCarStillBrakesForOthers) {
  Crossing();
  // A standing car across the east lane that nothing blocks: east must give way to it.
  Car* blocker = PlaceCar(0, north, 0.2f);
  Park(blocker);
  blocker->transform().SetPosition(Vec3(0, 0, 0));
  // A second standing car further down the east lane, on another road through it.
  Road* far = MakeRoad("FarNorth", {{20, 0, -40}, {20, 0, 40}});
  Car* later = PlaceCar(0, far, 0.2f);
  Park(later);
  later->transform().SetPosition(Vec3(20, 0, 0));

  // Starts at x = -4, four units short of the blocker, so it begins to give way well within the
  // first second.
  Car* car = PlaceCar(0, east, 36.0f / 80.0f);
  Frames(60);
  EXPECT_EQ(car->lastCar.Get(), blocker);
  EXPECT_TRUE(car->ignoredCars.empty());
  EXPECT_FALSE(EmojiShown(car));
  // With the first 60 frames this makes 210, or 3.5 s, which leaves half a second for the approach
  // before the 3 s of patience are counted.
  Frames(60 * 2 + 30);  // more than 3 game seconds of giving way in all
  ASSERT_FALSE(car->ignoredCars.empty());
  EXPECT_EQ(car->ignoredCars.front().Get(), blocker);
  EXPECT_TRUE(EmojiShown(car));

  // It drives through the ignored car and brakes again for the next one.
  for (int i = 0; i < 600 && car->collidedCar.Get() != later; ++i) Frames(1);
  // The loop above gives up after 600 frames, so this tells a car that met the second blocker from
  // one that never reached it.
  ASSERT_EQ(car->collidedCar.Get(), later);
  Frames(30);
  EXPECT_LT(car->currentSpeed, car->speed * 0.2f);
  // Still short of the second blocker: patience with one car does not carry over to the next.
  EXPECT_LT(car->transform().position().x, 20.0f);
}

TEST_F(CarDriving, EmojiShowsExactlyOneFaceEachEquallyOften) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 500}});
  Car* car = PlaceCar(0, road, 0);
  car->EmojiTrigger();
  Emoji* emoji = car->gameObject().GetComponentInChildren<Emoji>(true);
  ASSERT_NE(emoji, nullptr);
  GameObject& e = emoji->gameObject();
  EXPECT_EQ(e.parent(), &car->gameObject());
  // Hidden first, so that each SetActive(true) in the loop is a real activation; that is when a
  // face is chosen.
  e.SetActive(false);
  std::vector<Renderer*> faces = e.GetComponentsInChildren<Renderer>(true);
  ASSERT_EQ(faces.size(), 3u);
  int shown[3] = {0, 0, 0};
  for (int round = 0; round < 600; ++round) {
    e.SetActive(true);
    int active = 0;
    for (size_t i = 0; i < faces.size(); ++i)
      if (faces[i]->gameObject().activeSelf()) {
        ++active;
        ++shown[i];
      }
    ASSERT_EQ(active, 1);
    e.SetActive(false);
  }
  // Three equally likely faces in 600 rounds average 200 each with a standard deviation of about
  // 11.5, so a margin of 45 is nearly four deviations and rarely fails by chance.
  for (int n : shown) EXPECT_NEAR(n, 200, 45);
}

TEST_F(CarDriving, AShownEmojiTurnsToTheCameraOnlyForADrawnFrame) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 500}});
  Car* car = PlaceCar(0, road, 0);
  GameObject* camObject = engine.scene().CreateObject("Camera");
  camObject->transform().SetPosition(Vec3(30, 40, -20));
  gm().cam = Ref<Camera>(camObject->AddComponent<Camera>());
  car->EmojiTrigger();
  Emoji* emoji = car->gameObject().GetComponentInChildren<Emoji>(true);
  ASSERT_NE(emoji, nullptr);
  const auto facingCamera = [&] {
    const Transform& t = emoji->transform();
    const Vec3 toCamera = glm::normalize(camObject->transform().position() - t.position());
    // A dot product above 0.999 allows an error of about 2.5 degrees.
    return glm::dot(t.rotation() * vec3::forward, toCamera) > 0.999f;
  };
  Frames(3);  // headless frames draw nothing
  EXPECT_FALSE(facingCamera());
  engine.presentation().Present(CameraView(engine.time().time()));
  EXPECT_TRUE(facingCamera());
  // Hidden, it no longer turns.
  emoji->gameObject().SetActive(false);
  // The camera moves to the opposite side, so the rotation left from the last drawn frame can no
  // longer pass as facing it.
  camObject->transform().SetPosition(Vec3(-30, 40, 20));
  engine.presentation().Present(CameraView(engine.time().time()));
  EXPECT_FALSE(facingCamera());
}

TEST_F(CarDriving, RedLightHoldsTheCarAndGreenReleasesIt) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 300}});
  TrafficLight* light = MakeRedLight(Vec3(0, 0, 20));
  EXPECT_FALSE(light->lights[0]->activeSelf());
  EXPECT_TRUE(light->lights[1]->activeSelf());

  Car* car = PlaceCar(0, road, 0);
  // Four seconds at about 12 units a second would carry a free car some 48 units, far past the
  // light at 20.
  Frames(60 * 4);
  EXPECT_EQ(car->trafficLight.Get(), light);
  EXPECT_LT(car->currentSpeed, 0.05f);
  const float stoppedAt = car->place;
  // The stop box is one unit deep and ends at z = 20.5; the limit lets the car come to rest up to
  // one unit beyond that.
  EXPECT_LT(stoppedAt, 21.5f);

  light->Pass(true);
  EXPECT_TRUE(light->lights[0]->activeSelf());
  // The car lets go of the light while driving, not inside Pass, so it needs a step or two before
  // the reference is empty.
  Frames(2);
  EXPECT_FALSE(car->trafficLight);
  Frames(60);
  EXPECT_GT(car->currentSpeed, car->speed * 0.9f);
}

TEST_F(CarDriving, FeverCarIgnoresLightsAndCarsButOthersBrakeForIt) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 300}});
  MakeRedLight(Vec3(0, 0, 10));

  Car* fever = PlaceCar(kFeverKind, road, 0);
  EXPECT_TRUE(fever->isFeverCar());
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    // Exact equality on each frame, because even a brief touch of the brakes at the light would
    // lower the speed.
    ASSERT_EQ(fever->currentSpeed, fever->speed);
  }
  EXPECT_GT(fever->place, 20.0f);

  // A car that sees the fever car across its lane brakes for it.
  Road* cross = MakeRoad("Cross", {{-40, 0, 60}, {40, 0, 60}});
  Park(fever);
  fever->transform().SetPosition(Vec3(0, 0, 60));
  Car* other = PlaceCar(0, cross, 38.5f / 80.0f);
  // The highest priority a car can draw, so this car brakes because of the fever car and not
  // because it lost a comparison.
  other->priority = 2147483646;
  Frames(6);
  EXPECT_EQ(other->collidedCar.Get(), fever);
  EXPECT_LT(other->currentSpeed, other->speed * 0.8f);
  // The fever car's look-ahead finds nobody, even with the other car close by.
  EXPECT_EQ(fever->CheckRay(), nullptr);
}

TEST_F(CarDriving, RotateTurnsAQuarterWayAndSteersTheFrontWheels) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 100}});
  Car* car = PlaceCar(0, road, 0.5f);
  Park(car);
  CarModel* model = car->activeModel();
  ASSERT_NE(model, nullptr);
  // At the origin and facing +z, so the target point passed to Rotate is also the direction and
  // the distance of the move.
  car->transform().SetPositionAndRotation(Vec3(0, 0, 0), QuatIdentity());
  const float spin = car->wheelRotation.x;

  car->Rotate(Vec3(1, 0, 1));  // 45 degrees to the right of forward (+z)
  car->PoseWheels();
  // The wheels roll 150 degrees per unit travelled: the move is √2 long, which adds about 212
  // degrees.
  EXPECT_NEAR(car->wheelRotation.x, spin + std::sqrt(2.0f) * 150.0f, 1e-2f);
  const Quat full = LookRotation(Vec3(1, 0, 1));
  // One call covers a quarter of the angle, 11.25 of 45 degrees, so 33.75 degrees remain to the
  // full turn.
  EXPECT_NEAR(QuatAngle(car->transform().rotation(), full), 45.0f * 0.75f, 0.5f);
  // Only the front wheels get the steering angle as their y value; the rear wheels below take
  // wheelRotation as it is.
  const Quat frontExpected = QuatFromEuler(Vec3(car->wheelRotation.x, 90.0f, car->wheelRotation.z));
  EXPECT_NEAR(QuatAngle(model->wheels[0]->transform().localRotation(), frontExpected), 0.0f, 0.1f);
  const Quat rearExpected = QuatFromEuler(car->wheelRotation);
  EXPECT_NEAR(QuatAngle(model->wheels[2]->transform().localRotation(), rearExpected), 0.0f, 0.1f);

  // Standing still straightens the steering.
  const Quat body = car->transform().rotation();
  // The target is the car's own position, so there is no direction to turn to: the body must keep
  // its rotation while the front wheels go back to straight.
  car->Rotate(car->transform().position());
  car->PoseWheels();
  EXPECT_NEAR(QuatAngle(model->wheels[0]->transform().localRotation(), QuatFromEuler(car->wheelRotation)),
              0.0f, 0.1f);
  EXPECT_NEAR(QuatAngle(car->transform().rotation(), body), 0.0f, 1e-3f);
}

TEST_F(CarDriving, WheelsAndTrailsChangeOnlyOnDrawnFramesForCarsInView) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 100}});
  Car* seen = PlaceCar(0, road, 0.1f);
  Road* aside = MakeRoad("Aside", {{400, 0, 0}, {400, 0, 100}});
  Car* unseen = PlaceCar(0, aside, 0.1f);
  GameObject* seenWheel = &Must(seen->activeModel()->wheels[2].Get());
  GameObject* unseenWheel = &Must(unseen->activeModel()->wheels[2].Get());
  const Quat seenBefore = seenWheel->transform().localRotation();
  const Quat unseenBefore = unseenWheel->transform().localRotation();
  TrailRenderer* seenTrail = seen->activeModel()->trailRenderers().at(0).Get();
  TrailRenderer* unseenTrail = unseen->activeModel()->trailRenderers().at(0).Get();
  // A speed other than 1 makes the trail update visible: the time goes from 0.5 to 3 * 0.5 = 1.5
  // once the car is drawn.
  gm().simulationSpeed = 3;

  // Driving alone (a headless run) poses no wheel, sets no trail time and records no trail point.
  Frames(30);
  // The roll angle builds up in wheelRotation while driving; the wheel's transform takes it over
  // only when a frame is drawn.
  EXPECT_GT(seen->wheelRotation.x, 0.0f);
  EXPECT_EQ(seenWheel->transform().localRotation(), seenBefore);
  EXPECT_EQ(seenTrail->time, 0.5f);
  EXPECT_EQ(seenTrail->pointCount(), 0u);

  // A camera above the first lane, looking down at it, sees the first car only.
  const Mat4 viewProjection = glm::perspectiveLH_NO(glm::radians(40.0f), 1.0f, 0.3f, 200.0f) *
                              glm::inverse(glm::translate(Mat4(1.0f), Vec3(0, 40, 10)) *
                                           glm::mat4_cast(LookRotation(Vec3(0, -1, 0.001f))));
  // From 40 units up, a 40 degree view covers about 14.5 units to each side of (0, 0, 10). The
  // first car, near z = 16, is inside it; the other lane at x = 400 is far outside.
  engine.presentation().Present(CameraView(viewProjection, engine.time().time()));
  EXPECT_NEAR(QuatAngle(seenWheel->transform().localRotation(), QuatFromEuler(seen->wheelRotation)), 0.0f,
              0.1f);
  EXPECT_EQ(seenTrail->time, 1.5f);
  EXPECT_EQ(seenTrail->pointCount(), 1u);
  EXPECT_EQ(unseenWheel->transform().localRotation(), unseenBefore);
  EXPECT_EQ(unseenTrail->time, 0.5f);
  EXPECT_EQ(unseenTrail->pointCount(), 0u);
}

TEST_F(CarDriving, PriorityIsDrawnPerCarFromTheWholeRangeButTheEnds) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 100}});
  std::vector<int> seen;
  for (int i = 0; i < 50; ++i) {
    Car* car = PlaceCar(0, road, 0.5f);
    // The bounds are the int range without its lowest and highest value.
    EXPECT_GE(car->priority, -2147483647);
    EXPECT_LE(car->priority, 2147483646);
    seen.push_back(car->priority);
  }
  // Sorted first because std::unique only finds equal neighbours; it returns the end exactly when
  // no two priorities are the same.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  // About a quarter of the range lies beyond each of these limits, so 50 even draws practically
  // always reach both, while a generator limited to a narrower range would fail.
  EXPECT_LT(seen.front(), -1000000000);
  EXPECT_GT(seen.back(), 1000000000);
}

}  // namespace
}  // namespace lt

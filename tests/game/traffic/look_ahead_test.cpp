// The look-ahead's one walk over the probe row against one sphere query per probe, on random traffic.
#include "platform/random.h"
#include "tests/support/traffic_fixture.h"
#include "traffic/car.h"

#include <gtest/gtest.h>

#include <vector>

namespace lt {
namespace {

using testing_traffic::TrafficScene;

class LookAhead : public TrafficScene {};

TEST_F(LookAhead, MatchesTheSphereProbesOnRandomTrafficEveryStep) {
  // Crossing lanes both ways, a bent lane over them and one that runs back along another: cars meet
  // head-on, at crossings, from behind and side by side.
  std::vector<Road*> roads;
  for (int i = 0; i < 3; ++i) {
    const float c = 12.0f * static_cast<float>(i);
    roads.push_back(MakeRoad("North", {{c + 1, 0, -10}, {c + 1, 0, 40}}));
    roads.push_back(MakeRoad("South", {{c - 1, 0, 40}, {c - 1, 0, -10}}));
    roads.push_back(MakeRoad("East", {{-10, 0, c - 1}, {40, 0, c - 1}}));
    roads.push_back(MakeRoad("West", {{40, 0, c + 1}, {-10, 0, c + 1}}));
  }
  roads.push_back(MakeRoad("Bent", {{-10, 0, -10}, {15, 0, 12}, {15, 0, 40}}));
  roads.push_back(MakeRoad("Back", {{1.5f, 0, 40}, {1.5f, 0, -10}}));
  gm().ignoreCarWaiter = 0.4f;  // patience runs out often, so ignored cars take part

  Random::Seed(99);
  std::vector<Car*> cars;
  auto place = [&] {
    Road* road = roads[static_cast<size_t>(Random::Range(0, static_cast<int>(roads.size())))];
    // Mostly level cars, now and then the fever car, which never looks.
    const int kind = Random::Value() < 0.05f ? kFeverKind : Random::Range(0, 10);
    cars.push_back(PlaceCar(kind, road, Random::Range(0.0f, 0.9f)));
  };
  for (int i = 0; i < 120; ++i) place();
  // A few cars held where they are, some of them moved off their lanes by hand.
  for (int i = 0; i < 6; ++i) {
    Park(cars[static_cast<size_t>(i)]);
    if (i % 2 == 0)
      cars[static_cast<size_t>(i)]->transform().SetPosition(Vec3(Random::Range(0.0f, 24.0f), 0, 5));
  }

  // A pile of held cars on one spot: a look-ahead there meets more colliders than one sphere query
  // has room for.
  for (int i = 0; i < 40; ++i) Park(PlaceCar(0, roads[0], 0.5f + 0.0005f * static_cast<float>(i)));

  int compared = 0, seen = 0;
  for (int frame = 0; frame < 240; ++frame) {
    if (frame % 20 == 0) place();  // newcomers register after everyone else
    Frames(1);
    for (const GM::CarClass& kind : gm().cars)
      for (const Ref<Car>& ref : kind.cars) {
        Car* car = ref.Get();
        if (!car) continue;
        Car* expected = car->CheckRayBySpheres();
        ASSERT_EQ(car->CheckRay(), expected) << "frame " << frame << ", car at " << car->place;
        ++compared;
        seen += expected ? 1 : 0;
      }
  }
  // The comparison means something only when many look-aheads found a car.
  EXPECT_GT(compared, 10000);
  EXPECT_GT(seen, compared / 10);
}

// A car that stands keeps its last answer until something changes where its probes are: what
// comes into them (driving or moved by hand), what goes (destroyed), and whom it stops seeing.
TEST_F(LookAhead, AStandingCarSeesWhatComesAndGoesInItsProbes) {
  Road* lane = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 50}});
  Road* across = MakeRoad("Across", {{-30, 0, 21}, {30, 0, 21}});
  Car* car = PlaceCar(0, lane, 0.4f);  // probes from 20 to 22 along the lane
  Car* ahead = PlaceCar(0, lane, 0.42f);
  Park(car);
  Park(ahead);
  Frames(1);
  EXPECT_EQ(car->CheckRay(), ahead);
  EXPECT_EQ(car->CheckRay(), ahead) << "asked again with nothing changed";

  engine.scene().Destroy(&ahead->gameObject());
  Frames(1);
  EXPECT_EQ(car->CheckRay(), nullptr) << "the car ahead is gone";
  EXPECT_EQ(car->CheckRay(), nullptr);

  // A car crossing in front: seen while it is in the probes, not before and not after.
  Car* crossing = PlaceCar(0, across, 0.3f);
  int seenFrames = 0;
  for (int frame = 0; frame < 600 && crossing->IsAlive() && crossing->place < 40; ++frame) {
    Frames(1);
    Car* expected = car->CheckRayBySpheres();
    ASSERT_EQ(car->CheckRay(), expected) << "frame " << frame;
    seenFrames += expected == crossing ? 1 : 0;
  }
  EXPECT_GT(seenFrames, 0) << "the crossing car passed through the probes";
  ASSERT_EQ(car->CheckRay(), nullptr);

  // Put into the probes by hand, then no longer seen.
  Park(crossing);
  crossing->transform().SetPosition(Vec3(0, 0, 21));
  EXPECT_EQ(car->CheckRay(), crossing);
  car->ignoredCars.emplace_back(crossing);
  EXPECT_EQ(car->CheckRay(), nullptr) << "an ignored car is not seen";
}

}  // namespace
}  // namespace lt

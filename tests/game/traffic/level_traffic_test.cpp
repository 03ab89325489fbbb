// The first level with live traffic: cars are created at the lane starts, pass gates, wait at the
// lights and leave at the lane ends without the network locking up.
#include "levels/level_builder.h"
#include "levels/level_data.h"
#include "tests/support/traffic_fixture.h"
#include "traffic/traffic_light.h"

#include <set>

namespace lt {
namespace {

using testing_traffic::TrafficScene;

class LevelTraffic : public TrafficScene {};

TEST_F(LevelTraffic, TheFirstLevelKeepsFlowing) {
  const LevelDataResult level = LoadLevelData(LANETOWN_SOURCE_DIR "/assets/levels/level1.json");
  ASSERT_TRUE(level.ok()) << level.error;
  const BuiltLevel built = BuildLevel(engine.scene(), *level.value, 0);
  gm().cars[0].carLevel = 12;
  gm().cars[3].carLevel = 6;
  gm().baseSecondCreationSpeedUp = 1;
  controller->ProcessProductionIndex();
  controller->StartRoutine("StartTrafficRoutine", controller->StartTrafficRoutine());

  const int startGold = gm().gold;
  std::vector<Ref<Car>> previous;
  int left = 0;
  std::set<int> greenPhases;
  std::set<const Road*> lanesDriven;
  for (int frame = 0; frame < 60 * 240; ++frame) {
    Frames(1);
    for (const Ref<Car>& c : previous)
      if (!c) ++left;
    previous.clear();
    for (const GM::CarClass& kind : gm().cars)
      for (const Ref<Car>& c : kind.cars) {
        previous.push_back(c);
        if (c && c->road) lanesDriven.insert(c->road.Get());
      }
    for (const Ref<TrafficLight>& l : built.lights)
      if (l->lights[0]->activeSelf()) greenPhases.insert(l->trafficIndex);
  }
  EXPECT_EQ(controller->paths.size(), level.value->roads.size());
  EXPECT_EQ(greenPhases, (std::set<int>{0, 1}));
  EXPECT_EQ(lanesDriven.size(), level.value->roads.size()) << "cars drove every lane";
  // 18 owned cars at 60 s each: a car every 3.3 s, about 70 in 240 s, each trip under 15 s; the
  // random choice among free lane starts needs that long to have picked every lane.
  EXPECT_GE(left, 15);
  EXPECT_GT(gm().gold, startGold);
  EXPECT_LE(OnRoadTotal(), 12);
}

}  // namespace
}  // namespace lt

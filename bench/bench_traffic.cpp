// Traffic throughput: car driving steps per millisecond on a generated grid of crossing lanes with
// traffic lights, for 100, 1,000, 5,000 and 10,000 cars; whole engine frames (look-ahead, rules,
// turning, moving, kinematic sync, triggers) on one core. A second case runs 1,000 cars at six times
// speed (six physics steps a frame) and reports the cost of one frame.
#include "core/game_data.h"
#include "core/game_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/random.h"
#include "platform/time.h"
#include "play/game_setup.h"
#include "traffic/car.h"
#include "traffic/car_template.h"
#include "traffic/road.h"
#include "traffic/traffic_controller.h"
#include "traffic/traffic_light.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace lt {
namespace {

constexpr float kBlock = 24.0f;       // world units between parallel roads
constexpr float kRunOut = 160.0f;     // straight lane past the grid, so no car finishes its trip
constexpr float kCarSpacing = 10.0f;  // about this many world units between cars on a lane
constexpr int kFrames = 600;          // 10 game seconds at one physics step a frame

// The grid: k avenues and k streets, two opposite lanes each, lights before every crossing
// (avenues phase 0, streets phase 1), cars spread evenly over the lanes.
class TrafficWorld {
 public:
  explicit TrafficWorld(int carCount) {
    Log::SetConsole(false);
    Random::Seed(42);
    const GameDataResult data = LoadGameData(LANETOWN_SOURCE_DIR "/assets/game.json");
    if (!data.ok()) throw std::runtime_error(data.error);
    GameData d = *data.value;
    for (CarKindData& kind : d.cars) kind.startCount = 0;
    CreateCoreManagers(engine.scene(), d);
    GM& gm = *GM::Instance();
    gm.carTemplate = Ref<Car>(BuildCarTemplate(engine.scene(), d));

    // The grid grows with the cars, so every size has the same density of cars and lights.
    const int k = std::max(2, static_cast<int>(std::lround(
                                  std::sqrt(kCarSpacing * static_cast<float>(carCount) / (4.0f * kBlock)))));
    const float span = kBlock * static_cast<float>(k + 1);
    const float laneCars = std::ceil(static_cast<float>(carCount) / static_cast<float>(4 * k));
    const float spacing = span / laneCars;
    for (int i = 0; i < k; ++i) {
      const float c = kBlock * static_cast<float>(i + 1);
      AddLane({c + 1, 0, 0}, {c + 1, 0, span + kRunOut}, 0, k);
      AddLane({c - 1, 0, span}, {c - 1, 0, -kRunOut}, 0, k);
      AddLane({0, 0, c - 1}, {span + kRunOut, 0, c - 1}, 1, k);
      AddLane({span, 0, c + 1}, {-kRunOut, 0, c + 1}, 1, k);
    }
    controller = engine.scene().CreateObject("Traffic")->AddComponent<TrafficController>();
    controller->StartRoutine("GreenlightPathRoutine", controller->GreenlightPathRoutine());

    // Cars round-robin over the lanes, evenly spread over the grid part of each lane.
    for (int n = 0; n < carCount; ++n) {
      Road* road = roads[static_cast<size_t>(n) % roads.size()];
      const int slot = n / static_cast<int>(roads.size());
      const float f = (static_cast<float>(slot) * spacing + 1.0f) / road->pathLength;
      const Vec3 at = road->PointAt(f);
      GameObject* g = engine.scene().Instantiate(gm.carTemplate->gameObject(), at,
                                                 LookRotation(road->PointAt(f + 0.01f) - at));
      Car* car = g->GetComponent<Car>();
      const int kind = n % kCarLevelCount;
      gm.cars[static_cast<size_t>(kind)].cars.emplace_back(car);
      car->MoveCar(kind, road, f, false);
    }
  }

  // Cars on the roads now.
  [[nodiscard]] int CarsOnRoad() const {
    int n = 0;
    for (const GM::CarClass& kind : GM::Instance()->cars) n += static_cast<int>(kind.cars.size());
    return n;
  }

  Engine engine;
  ManualClock clock;
  TrafficController* controller = nullptr;
  std::vector<Road*> roads;

 private:
  void AddLane(Vec3 from, Vec3 to, int phase, int k) {
    GameObject* g = engine.scene().CreateObject("Lane");
    g->transform().SetPosition(from);
    auto* road = g->AddComponent<Road>();
    road->path.wps = {from, to};
    road->TakePath();
    roads.push_back(road);
    const Vec3 dir = glm::normalize(to - from);
    for (int i = 0; i < k; ++i) {
      // The crossing centre lies a whole number of blocks from the grid edge along the lane.
      const float crossing =
          (dir.x + dir.z > 0) ? kBlock * static_cast<float>(i + 1) : kBlock * static_cast<float>(k - i);
      GameObject* l = engine.scene().CreateObject("Light");
      l->transform().SetPositionAndRotation(from + dir * (crossing - 2.8f), LookRotation(dir));
      auto* box = l->AddComponent<BoxCollider>();
      box->SetTrigger(true);
      box->SetSize(Vec3(1.6f, 1, 1));
      auto* light = l->AddComponent<TrafficLight>();
      light->trafficCollider = Ref<BoxCollider>(box);
      light->lights = {Ref<GameObject>(engine.scene().CreateObject("Green", l)),
                       Ref<GameObject>(engine.scene().CreateObject("Red", l))};
      light->trafficIndex = phase;
      light->timer = 3;
    }
  }
};

void BM_TrafficSteps(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  TrafficWorld world(cars);
  world.engine.RunFrames(world.clock, 30);  // settle: lights set, first look-aheads done
  double carSteps = 0;
  for (auto _ : state) {
    const int before = world.CarsOnRoad();
    world.engine.RunFrame(1.0 / 60.0);
    carSteps += before;  // one physics step per frame at time scale 1
  }
  state.counters["car_steps_per_ms"] = benchmark::Counter(carSteps / 1000.0, benchmark::Counter::kIsRate);
  state.counters["time_per_car_step"] = benchmark::Counter(
      carSteps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
  state.counters["cars_at_end"] = world.CarsOnRoad();
  state.counters["jammed_share"] = [&] {
    int jammed = 0, all = 0;
    for (const GM::CarClass& kind : GM::Instance()->cars)
      for (const Ref<Car>& c : kind.cars) {
        ++all;
        if (c && c->collidedCar) ++jammed;
      }
    return all ? static_cast<double>(jammed) / all : 0.0;
  }();
}
BENCHMARK(BM_TrafficSteps)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond);

// Six times speed: 100 frames of six physics steps (10 game seconds, as above) once the time scale
// has caught up; the time is per frame.
void BM_TrafficSixTimesSpeed(benchmark::State& state) {
  TrafficWorld world(static_cast<int>(state.range(0)));
  // The game's speed-up: the time scale follows the simulation speed a share of the way each frame.
  GM::Instance()->editorSpeedUp = 6;
  world.engine.RunFrames(world.clock, 30);
  while (world.engine.time().timeScale < 5.95f) world.engine.RunFrames(world.clock, 1);
  const uint64_t stepsBefore = world.engine.time().fixedStepCount();
  double carSteps = 0;
  for (auto _ : state) {
    const uint64_t steps = world.engine.time().fixedStepCount();
    const int before = world.CarsOnRoad();
    world.engine.RunFrame(1.0 / 60.0);
    carSteps +=
        static_cast<double>(before) * static_cast<double>(world.engine.time().fixedStepCount() - steps);
  }
  state.counters["steps_per_frame"] =
      static_cast<double>(world.engine.time().fixedStepCount() - stepsBefore) /
      static_cast<double>(state.iterations());
  state.counters["car_steps_per_ms"] = benchmark::Counter(carSteps / 1000.0, benchmark::Counter::kIsRate);
  state.counters["cars_at_end"] = world.CarsOnRoad();
}
BENCHMARK(BM_TrafficSixTimesSpeed)->Arg(1000)->Iterations(kFrames / 6)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lt

BENCHMARK_MAIN();

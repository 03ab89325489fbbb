// Benchmarks the physics grid: sphere queries, collider moves and a full step with moving cars.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/random.h"

// Counts heap allocations, so the step benchmark can show it allocates nothing.
std::atomic<long> g_allocations{0};

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  const auto a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
// The replaced new takes its memory from malloc, so free is the matching release; GCC sees only a
// `new` expression meeting free once these inline into it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

constexpr float kRoadSpacing = 24.0f;  // metres between parallel roads of the test town
const lt::Vec3 kCarSize{2.0f, 1.5f, 4.5f};

// A town of crossing roads with cars on them. Density stays the same whatever the count: the town
// grows with the number of cars (1,000 cars on 10 x 10 two-lane roads of 240 m, a car every 10 m
// of lane: a busy town).
struct Town {
  struct Car {
    lt::GameObject* object;
    float along;  // position along its road, metres
    float lane;   // the road's fixed coordinate
    bool onX;     // the road runs along x (else along z)
  };

  explicit Town(int cars, bool bodies = false, int triggers = 0) {
    lt::Log::SetConsole(false);
    lt::Random::Seed(7);
    const int roads = std::max(2, static_cast<int>(std::lround(10.0 * std::sqrt(cars / 1000.0))));
    extent = roads * kRoadSpacing;
    for (int i = 0; i < cars; ++i) {
      Car c;
      c.onX = lt::Random::Range(0, 2) == 0;
      c.lane = lt::Random::Range(0, roads) * kRoadSpacing + (lt::Random::Range(0, 2) ? 1.75f : -1.75f);
      c.along = lt::Random::Range(0.0f, extent);
      c.object = engine.scene().CreateObject("car");
      Place(c);
      if (bodies) c.object->AddComponent<lt::Rigidbody>();
      c.object->AddComponent<lt::BoxCollider>()->SetSize(kCarSize);
      list.push_back(c);
    }
    // Trigger boxes (lights, gates) at crossings.
    for (int i = 0; i < triggers; ++i) {
      lt::GameObject* g = engine.scene().CreateObject("light");
      g->transform().SetPosition(lt::Vec3(lt::Random::Range(0, roads) * kRoadSpacing, 0.75f,
                                          lt::Random::Range(0, roads) * kRoadSpacing));
      auto* box = g->AddComponent<lt::BoxCollider>();
      box->SetSize(lt::Vec3(6, 2, 6));
      box->SetTrigger(true);
    }
    // Query points along the roads, where the driving loop probes.
    for (int i = 0; i < 4096; ++i) {
      const float lane = lt::Random::Range(0, roads) * kRoadSpacing + lt::Random::Range(-2.0f, 2.0f);
      const float along = lt::Random::Range(0.0f, extent);
      const bool onX = lt::Random::Range(0, 2) == 0;
      probes.push_back(onX ? lt::Vec3(along, 0.75f, lane) : lt::Vec3(lane, 0.75f, along));
      radii.push_back(lt::Random::Range(1.0f, 3.0f));
    }
    engine.physics().SyncColliders();
  }
  ~Town() { lt::Log::SetConsole(true); }

  void Place(const Car& c) {
    lt::Transform& t = c.object->transform();
    if (c.onX)
      t.SetPositionAndRotation(lt::Vec3(c.along, 0.75f, c.lane), lt::QuatFromEuler(lt::Vec3(0, 90, 0)));
    else
      t.SetPositionAndRotation(lt::Vec3(c.lane, 0.75f, c.along), lt::QuatIdentity());
  }
  static constexpr float kStep = 0.25f;  // metres a car drives in one step (15 m/s at 60 steps a second)

  // One driving step for every car, wrapping at the town's edge.
  void Drive() {
    for (Car& c : list) {
      c.along += kStep;
      if (c.along > extent) c.along -= extent;
      c.object->transform().SetPosition(c.onX ? lt::Vec3(c.along, 0.75f, c.lane)
                                              : lt::Vec3(c.lane, 0.75f, c.along));
    }
  }

  lt::Engine engine;
  std::vector<Car> list;
  std::vector<lt::Vec3> probes;
  std::vector<float> radii;
  float extent = 0;
};

void BM_OverlapSphereNonAlloc(benchmark::State& state) {
  Town town(static_cast<int>(state.range(0)));
  lt::PhysicsWorld& physics = town.engine.physics();
  lt::Collider* out[32];
  size_t i = 0;
  long found = 0;
  for (auto _ : state) {
    const size_t k = i++ & 4095;
    found += physics.OverlapSphereNonAlloc(town.probes[k], town.radii[k], out);
  }
  benchmark::DoNotOptimize(found);
  state.counters["hits_per_query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphereNonAlloc)->Arg(1000)->Arg(10000);

// The driving loop's pattern: every car, in order, probes six spheres of 0.75 m over the 2 m of
// road ahead of it (the game's look-ahead). The cars' moves before the probes are not timed.
void BM_DrivingLookAhead(benchmark::State& state) {
  Town town(static_cast<int>(state.range(0)));
  lt::PhysicsWorld& physics = town.engine.physics();
  lt::Collider* out[16];
  long found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    town.Drive();
    benchmark::DoNotOptimize(physics.CheckSphere(lt::Vec3(-1000, 0, -1000), 0.1f));  // syncs the moves
    state.ResumeTiming();
    for (const Town::Car& c : town.list) {
      for (int i = 0; i < 6; ++i) {
        const float ahead = c.along + 2.25f + 0.4f * static_cast<float>(i);
        const lt::Vec3 p = c.onX ? lt::Vec3(ahead, 0.75f, c.lane) : lt::Vec3(c.lane, 0.75f, ahead);
        found += physics.OverlapSphereNonAlloc(p, 0.75f, out);
      }
    }
  }
  benchmark::DoNotOptimize(found);
  const double queries = 6.0 * static_cast<double>(town.list.size());
  state.counters["per_query"] = benchmark::Counter(
      queries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["hits_per_query"] =
      static_cast<double>(found) / (queries * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DrivingLookAhead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_CheckSphere(benchmark::State& state) {
  Town town(static_cast<int>(state.range(0)));
  lt::PhysicsWorld& physics = town.engine.physics();
  size_t i = 0;
  long found = 0;
  for (auto _ : state) {
    const size_t k = i++ & 4095;
    found += physics.CheckSphere(town.probes[k], town.radii[k]);
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_CheckSphere)->Arg(1000)->Arg(10000);

void BM_SphereCast(benchmark::State& state) {
  Town town(static_cast<int>(state.range(0)));
  lt::PhysicsWorld& physics = town.engine.physics();
  size_t i = 0;
  long found = 0;
  lt::RaycastHit hit;
  for (auto _ : state) {
    const size_t k = i++ & 4095;
    found += physics.SphereCast(town.probes[k], 0.75f, lt::Vec3(1, 0, 0), hit, 10.0f);
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_SphereCast)->Arg(1000)->Arg(10000);

// Moves every car one driving step, then a query brings the grid up to date: the cost of a move.
void BM_MoveAndResync(benchmark::State& state) {
  Town town(static_cast<int>(state.range(0)));
  lt::PhysicsWorld& physics = town.engine.physics();
  for (auto _ : state) {
    town.Drive();
    benchmark::DoNotOptimize(physics.CheckSphere(lt::Vec3(-1000, 0, -1000), 0.1f));
  }
  state.counters["per_move"] =
      benchmark::Counter(static_cast<double>(town.list.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveAndResync)->Arg(1000)->Arg(10000);

// A full physics step with every car moved first (kinematic bodies) and trigger boxes at crossings.
void BM_StepMovingCars(benchmark::State& state) {
  Town town(static_cast<int>(state.range(0)), true, static_cast<int>(state.range(1)));
  lt::PhysicsWorld& physics = town.engine.physics();
  // One lap of the town first: the reused buffers reach their working size.
  const int lap = static_cast<int>(town.extent / Town::kStep);
  for (int warm = 0; warm < lap; ++warm) {
    town.Drive();
    physics.Step(lt::Time::kFixedDeltaTime);
  }
  const long before = g_allocations.load();
  for (auto _ : state) {
    town.Drive();
    physics.Step(lt::Time::kFixedDeltaTime);
  }
  state.counters["allocs_per_step"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StepMovingCars)->Args({1000, 64})->Args({10000, 256})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

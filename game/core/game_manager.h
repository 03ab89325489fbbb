// GM, the game manager: money, the traffic tuning values, the car kinds, the price tracks and the
// saved state, read once when the scene is created.
#pragma once

#include "core/game_types.h"

#include "extensions/core/singleton_component.h"
#include "platform/math_types.h"
#include "platform/object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lt {

class Camera;
class Canvas;
class Car;
class TrafficController;

class GM : public ext::SingletonComponent<GM> {
 public:
  // One car kind.
  struct CarClass {
    std::string carName;         // the kind's name and its key in the store
    int carLevel = 0;            // cars owned (a count); the scene value is a new player's count
    int carValue = 0;            // money per gate pass before multipliers
    bool specialCar = false;     // pays with the merge price (see GateIncome)
    std::vector<Ref<Car>> cars;  // this kind's cars on the roads right now
  };

  // One upgrade track: add a car, size up or gate income.
  struct UpgradeClass {
    std::string upgradeName;  // key in the store; "Car Amount" and "Income" pick their curve
    int upgradeLevel = 0;     // purchases made
    float baseValue = 0;
    float increment = 0;
    float expoRatio = 0;
    std::vector<float> upgradeValues;  // price table of a table track, by upgradeLevel

    // Price of the next purchase, with the remote tuning read at each call.
    [[nodiscard]] std::int64_t Cost() const;
    // Whether the track at index `value` of GM::upgrades can grow no further, given the number of
    // sections of the current level layout and the number of gates of the level.
    [[nodiscard]] bool Max(int value, int sectionCount, int gateCount) const;
  };

  // The merge track.
  struct MergeClass {
    std::string mergeName;  // key in the store
    int mergeLevel = 0;     // merges made
    float baseValue = 0;
    float increment = 0;
    float expoRatio = 0;

    // Price of the next merge, with the remote tuning read at each call.
    [[nodiscard]] std::int64_t Cost() const;
  };

  struct SoundClass {
    std::string sound;  // the clip, a file under assets/sounds
    float volume = 1;
  };

  std::int64_t gold = 0;            // the player's money; 64-bit, never wraps (sums saturate)
  float slowStrength = 0.1f;        // share of the gap to zero speed a braking car closes per step
  float startMoveStrength = 0.05f;  // share of the gap to its speed an accelerating car closes per step
  float rayDistance = 2;            // world units a car looks ahead along its road
  Ref<Car> carTemplate;
  float simulationSpeed = 1;     // target game-time rate, recomputed every frame
  float tapSpeedUpTimer = 0.5f;  // real seconds one tap's speed-up lasts
  float tapSpeedUpMultiplier = 2;
  float ignoreCarWaiter = 3;  // seconds behind the same car before ignoring it
  float tapSpeed = 1;
  float baseSecondCreation = 60;  // game seconds in which each owned car enters the roads once
  float baseSecondCreationSpeedUp = 2;
  float trafficDensity = 0;  // share of on-road cars blocked by another, 0..1
  float stopCarCreationOnTrafficDensity = 0.5f;
  float specialCarRandomChance = 0.1f;
  Ref<TrafficController> trafficController;
  Ref<Canvas> canvas;
  Ref<Camera> cam;
  std::vector<UpgradeClass> upgrades;  // kAddCarTrack, kSizeUpTrack, kGateIncomeTrack
  std::vector<CarClass> cars;          // by kind index
  MergeClass merge;
  std::vector<SoundClass> sounds;
  bool tutorialOn = true;
  float editorSpeedUp = 1;  // changed only by the development shortcuts

  // What the run has done so far, for headless reports and tools; nothing of the game reads it.
  struct RunStats {
    int64_t carsCreated = 0;
    int64_t carsFinished = 0;  // reached the end of their road
    int64_t gatePasses = 0;    // paid gate passes
    int64_t moneyEarned = 0;   // sum of the paid amounts
  };
  RunStats stats;
  // Start runs the start of play; tests that drive routines and traffic by hand switch it off.
  bool startPlay = true;

  // Creation of the scene: frame rate, scene objects, saved state, first interface refresh. The
  // scene data (cars, tracks, sounds) must be set before the object is activated.
  void Awake() override;
  // Start of play: the production manager's routines, the tap speed-up on the play field and the
  // traffic.
  void Start() override;
  // Development shortcuts, only in development mode.
  void Update() override;

  // Fills cam with the main camera and canvas with the first canvas of the scene.
  void SetObjects();
  // Reads the saved state into the fields; writes "TutorialProgression" (tutorial rule) and "Gold".
  void GetSaves();
  // Reloads the game scene (scene 1); everything starts again from the saved state.
  void SolveTraffic();

  // Money one gate pass of a car of kind `carIndex` earns: the income boost slot and the remote
  // factors applied, 64-bit products that saturate. Does not change anything.
  [[nodiscard]] std::int64_t GateIncome(int carIndex) const;
  // Pays one gate pass of a car of kind `carIndex` at world point `position` (nothing while a
  // tutorial hand waits), then saves and shows the money and refreshes the purchase buttons.
  void IncreaseMoney(int carIndex, Vec3 position);

  // Plays sound `index` of the sound list once at its volume (silent with sounds switched off or an
  // index outside the list).
  void PlaySound(int index) const;

  // Owned cars over all kinds (the sum of carLevel).
  [[nodiscard]] int TotalCarCount() const;
};

}  // namespace lt

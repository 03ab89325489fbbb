// The scene values of assets/game.json: car kinds and their looks, price tracks, sounds, boost
// slots and the game manager's tuning; loaded and checked field by field (docs/game-data.md).
#pragma once

#include "platform/math_types.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

class GM;

// How a car kind looks and drives; read by the car template.
struct CarLook {
  Color bodyColor;
  Color accentColor;       // roof and trim
  Vec3 bodySize{1, 1, 2};  // width, height, length in world units
  float speed = 12;        // cruising speed before the per-car random factor, world units per game second
};

struct CarKindData {
  std::string name;    // also the kind's key in the saved store
  int startCount = 0;  // cars a new player owns
  int carValue = 1;    // money per gate pass before multipliers
  bool specialCar = false;
  CarLook look;
};

struct TrackData {
  std::string name;  // the store key; "Car Amount" and "Income" select their price curves
  float baseValue = 0;
  float increment = 0;
  float expoRatio = 0;
  std::vector<float> upgradeValues;  // the price table of the size-up track
};

struct MergeData {
  std::string name;
  float baseValue = 0;
  float increment = 0;
  float expoRatio = 0;
};

struct SoundData {
  std::string clip;  // file under assets/
  float volume = 1;
};

struct BoostSlotData {
  std::string name;
  float duration = 0;         // seconds at 60 frames per second
  float multiplierValue = 0;  // the slot's neutral value
};

// The game manager's scene-set tuning (its run-time state is not scene data).
struct GmTuning {
  float slowStrength = 0.1f;
  float startMoveStrength = 0.05f;
  float rayDistance = 2;
  float tapSpeedUpTimer = 0.5f;
  float tapSpeedUpMultiplier = 2;
  float ignoreCarWaiter = 3;
  float baseSecondCreation = 60;
  float baseSecondCreationSpeedUp = 2;
  float stopCarCreationOnTrafficDensity = 0.5f;
  float specialCarRandomChance = 0.1f;
  bool tutorialOn = true;
};

struct GameData {
  GmTuning gm;
  std::vector<CarKindData> cars;    // exactly 17, by kind index
  std::vector<TrackData> upgrades;  // add a car, size up, gate income
  MergeData merge;
  std::vector<SoundData> sounds;          // at least one: index 0 is every button's sound
  std::vector<BoostSlotData> boostSlots;  // exactly 6, by slot index
};

// The data, or why the file was refused: "<file>: <field>: <reason>", e.g.
// "assets/game.json: cars[3].carValue: expected a positive integer, got -2".
struct GameDataResult {
  std::optional<GameData> data;
  std::string error;
  [[nodiscard]] bool ok() const { return data.has_value(); }
};

// Reads and checks `file`; a refused file is also logged as an error.
[[nodiscard]] GameDataResult LoadGameData(const std::filesystem::path& file);
// Checks JSON text; `fileLabel` starts every error message.
[[nodiscard]] GameDataResult ParseGameData(std::string_view text, std::string_view fileLabel);

// The scene values onto the managers; call before their objects are activated.
void ApplyGameData(const GameData& data, GM& gm);

}  // namespace lt

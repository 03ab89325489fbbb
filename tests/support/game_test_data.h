// The scene data every game test builds on: 17 kinds "K0".."K16" (K10..K16 special) paying 10, 20,
// ... 170 a pass, the three price tracks, the merge track, one sound and the six boost slots at
// their neutral values. Nobody owns a car; each fixture adds what its figures need.
#pragma once

#include "core/game_data.h"
#include "core/game_types.h"

#include <fmt/format.h>

#include <cstddef>
#include <string>

namespace lt::testing_data {

inline GameData MakeGameTestData() {
  GameData data;
  for (int i = 0; i < kMinimumKindCount; ++i) {
    CarKindData kind;
    kind.name = fmt::format("K{}", i);
    kind.carValue = 10 * (i + 1);
    kind.specialCar = i >= kFirstSpecialKind;
    data.cars.push_back(kind);
  }
  data.upgrades = {TrackData{"Car Amount", 10, 5, 2, {}}, TrackData{"Size Up", 0, 0, 0, {50}},
                   TrackData{"Income", 100, 50, 25, {}}};
  data.merge = MergeData{"Merge", 20, 0, 0};
  data.sounds = {SoundData{"sounds/tap.wav", 1}};
  const char* names[] = {"FeverCar", "AutoTap", "SpeedUp", "AddIncome", "EvolveCars", "AddLastCar"};
  for (int i = 0; i < kBoostSlotCount; ++i)
    data.boostSlots.push_back(BoostSlotData{names[i], 30, kNeutralMultiplier[static_cast<std::size_t>(i)]});
  return data;
}

}  // namespace lt::testing_data

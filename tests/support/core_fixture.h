// A small game scene for the core tests: an engine on a memory store and the core managers built
// from scene data chosen to make the figures easy to follow.
#pragma once

#include "ads/ad_manager.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "play/game_setup.h"
#include "platform/engine.h"
#include "platform/store/key_value_store.h"
#include "ui/interface_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lt::testing_core {

// Kinds "K0".."K16"; a new player owns 2 of K0 and 4 of K3. K10..K16 are special.
inline GameData MakeTestData() {
  GameData data;
  for (int i = 0; i < 17; ++i) {
    CarKindData kind;
    kind.name = "K" + std::to_string(i);
    kind.carValue = 10 * (i + 1);
    kind.specialCar = i >= 10;
    data.cars.push_back(kind);
  }
  data.cars[0].startCount = 2;
  data.cars[3].startCount = 4;
  data.upgrades = {TrackData{"Car Amount", 10, 5, 2, {}}, TrackData{"Size Up", 0, 0, 0, {50, 75.5f}},
                   TrackData{"Income", 100, 50, 25, {}}};
  data.merge = MergeData{"Merge", 20, 0, 0};
  data.sounds = {SoundData{"sounds/tap.wav", 1}};
  const char* names[] = {"FeverCar", "AutoTap", "SpeedUp", "AddIncome", "EvolveCars", "AddLastCar"};
  for (int i = 0; i < kBoostSlotCount; ++i)
    data.boostSlots.push_back(BoostSlotData{names[i], 30, kNeutralMultiplier[static_cast<std::size_t>(i)]});
  return data;
}

class CoreScene : public ::testing::Test {
 protected:
  CoreScene() { engine.SetStore(store); }

  // Creates the managers: the game manager reads the store as it is now.
  void Build() { managers = CreateCoreManagers(engine.scene(), data); }
  GM& gm() { return *managers.gm; }
  UIM& ui() { return *managers.ui; }
  AdsM& ads() { return *managers.ads; }

  Engine engine;
  ManualClock clock;
  std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
  GameData data = MakeTestData();
  CoreManagers managers;
};

}  // namespace lt::testing_core

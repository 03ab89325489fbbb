// A small game scene for the core tests: an engine on a memory store and the core managers built
// from scene data chosen to make the figures easy to follow.
#pragma once

#include "ads/ad_manager.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "platform/engine.h"
#include "platform/store/key_value_store.h"
#include "play/game_setup.h"
#include "tests/support/game_test_data.h"
#include "ui/interface_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lt::testing_core {

// Kinds "K0".."K16"; a new player owns 2 of K0 and 4 of K3. K10..K16 are special.
inline GameData MakeTestData() {
  GameData data = testing_data::MakeGameTestData();
  data.cars[0].startCount = 2;
  data.cars[3].startCount = 4;
  data.upgrades[kSizeUpTrack].upgradeValues = {50, 75.5f};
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

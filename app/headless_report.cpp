// Gathers the headless report from the engine and the game's managers.
#include "app/headless_report.h"

#include "ads/ad_manager.h"
#include "core/game_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store/key_value_store.h"
#include "ui/interface_manager.h"

namespace lt {

// Collects the figures of a run, as they stand at the time of the call, into one JSON object.
// Engine time, the store and the error count are always there, while the keys for money, boosts
// and tutorial appear only if the manager that holds them is found in the scene.
nlohmann::json BuildHeadlessReport(Engine& engine) {
  nlohmann::json r;
  r["frames"] = engine.time().frameCount();
  r["fixed_steps"] = engine.time().fixedStepCount();
  r["game_seconds"] = engine.time().time();
  if (const GM* gm = engine.scene().FindObjectOfType<GM>()) {
    r["gold"] = gm->gold;
    r["cars_created"] = gm->stats.carsCreated;
    r["cars_finished"] = gm->stats.carsFinished;
    r["gate_passes"] = gm->stats.gatePasses;
    r["money_earned"] = gm->stats.moneyEarned;
    int onRoad = 0;
    nlohmann::json owned = nlohmann::json::array();
    for (const GM::CarClass& kind : gm->cars) {
      // A Ref that tests false counts as 0, so only cars that still exist are added up.
      for (const Ref<Car>& car : kind.cars) onRoad += car ? 1 : 0;
      // One entry per class in the order of gm->cars, even for a class with no car on the road.
      owned.push_back(kind.carLevel);
    }
    r["cars_on_road"] = onRoad;
    r["owned_cars"] = owned;
    r["traffic_density"] = gm->trafficDensity;
    nlohmann::json levels = nlohmann::json::array();
    for (const GM::UpgradeClass& track : gm->upgrades) levels.push_back(track.upgradeLevel);
    r["upgrade_levels"] = levels;
    r["merge_level"] = gm->merge.mergeLevel;
  }
  if (const AdsM* ads = engine.scene().FindObjectOfType<AdsM>()) {
    r["boosts_granted"] = ads->stats.rewardsGranted;
    r["interstitials_shown"] = ads->stats.interstitialsShown;
  }
  if (const UIM* ui = engine.scene().FindObjectOfType<UIM>())
    r["tutorial_progression"] = ui->tutorialProgression;
  // Starts as an object so that an empty store is reported as {} and not as null.
  nlohmann::json store = nlohmann::json::object();
  for (const auto& [key, value] : engine.store().Snapshot()) store[key] = value;
  r["store"] = store;
  r["log_errors"] = Log::ErrorCount();
  return r;
}

}  // namespace lt

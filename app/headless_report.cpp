// Gathers the headless report from the engine and the game's managers.
#include "app/headless_report.h"

#include "ads/ad_manager.h"
#include "core/game_manager.h"
#include "levels/level_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store/key_value_store.h"
#include "ui/interface_manager.h"

#include <fmt/format.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

namespace lt {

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
      for (const Ref<Car>& car : kind.cars) onRoad += car ? 1 : 0;
      owned.push_back(kind.carLevel);
    }
    r["cars_on_road"] = onRoad;
    r["owned_cars"] = owned;
    r["traffic_density"] = gm->trafficDensity;
    nlohmann::json levels = nlohmann::json::array();
    for (const GM::UpgradeClass& track : gm->upgrades) levels.push_back(track.upgradeLevel);
    r["upgrade_levels"] = levels;
    r["merge_level"] = gm->merge.mergeLevel;
    // Offline earnings of this start-up: offered (before any doubling) and added to the money.
    r["offline_earned"] = gm->offline.earned;
    r["offline_collected"] = gm->offlineCollected;
    r["offline_away_seconds"] = gm->offline.awaySeconds;
  }
  // The size-ups there are to buy: the sections of every level after the first one.
  if (const LM* lm = engine.scene().FindObjectOfType<LM>()) r["size_up_limit"] = lm->SectionCount() - 1;
  if (const AdsM* ads = engine.scene().FindObjectOfType<AdsM>()) {
    r["boosts_granted"] = ads->stats.rewardsGranted;
    r["interstitials_shown"] = ads->stats.interstitialsShown;
  }
  if (const UIM* ui = engine.scene().FindObjectOfType<UIM>())
    r["tutorial_progression"] = ui->tutorialProgression;
  nlohmann::json store = nlohmann::json::object();
  for (const auto& [key, value] : engine.store().Snapshot()) store[key] = value;
  r["store"] = store;
  r["log_errors"] = Log::ErrorCount();
  return r;
}

std::string DataFilesHash(const std::vector<std::filesystem::path>& files) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a offset basis
  const auto feed = [&h](const std::string& bytes) {
    for (const char c : bytes) {
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ull;  // FNV prime
    }
  };
  for (const std::filesystem::path& file : files) {
    feed(file.filename().string());
    feed(std::string(1, '\0'));
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      feed("?");
      continue;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    feed(std::move(bytes).str());
    feed(std::string(1, '\0'));
  }
  return fmt::format("{:016x}", h);
}

}  // namespace lt

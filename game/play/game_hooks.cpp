// Who answers the lower layers' hooks: the scene singletons of the running scene, found at each
// call as a direct call finds them.
#include "play/game_hooks.h"

#include "ads/ad_manager.h"
#include "analytics/analytics.h"
#include "core/game_hooks.h"
#include "levels/level_manager.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "play/production_manager.h"
#include "traffic/traffic_controller.h"
#include "ui/interface_manager.h"
#include "ui/options.h"

#include <cstddef>

namespace lt {

// Fills the shared table from Hooks() so that lower layers can reach the managers above them. The
// lambdas capture nothing and look up their target when called, so installing needs no manager to
// exist yet, and repeating it assigns the same answers.
void InstallGameHooks() {
  GameHooks& h = Hooks();
  h.view = []() -> GameView* { return UIM::Instance(); };
  h.play = []() -> GamePlay* { return PM::Instance(); };
  h.boostValue = [](int slot) {
    const AdsM& ads = *AdsM::Instance();
    // A slot past the end of adDetails answers with its neutral multiplier.
    if (slot < 0 || slot >= static_cast<int>(ads.adDetails.size()))
      return kNeutralMultiplier.at(static_cast<std::size_t>(slot));
    return ads.adDetails[static_cast<std::size_t>(slot)].multiplierValue;
  };
  h.createLevel = [] {
    // Searches the scene instead of using LM::Instance(), so without a level manager the call does
    // nothing.
    if (LM* levels = Engine::Current().scene().FindObjectOfType<LM>()) levels->CreateLevel();
  };
  h.findTraffic = [] {
    return Ref<TrafficController>(Engine::Current().scene().FindObjectOfType<TrafficController>());
  };
  h.processProductionIndex = [](TrafficController& traffic) { traffic.ProcessProductionIndex(); };
  h.startTraffic = [](TrafficController& traffic) {
    // Started under a name, which is how routines are stopped elsewhere.
    traffic.StartRoutine("StartTrafficRoutine", traffic.StartTrafficRoutine());
  };
  h.earnedMoney = [](std::int64_t amount) { Analytics::Instance()->EarnedMoney(amount); };
  h.playOneShot = &Options::PlayOneShot;
}

}  // namespace lt

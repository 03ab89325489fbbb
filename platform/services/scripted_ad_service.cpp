// The scripted ad service: pending rewarded callbacks resolved by the test.
#include "platform/services/scripted_ad_service.h"

#include "platform/log.h"

namespace lt {

// Queues each rewarded callback until the test resolves it, oldest first; a request without a
// callback is recorded in rewardedShown but never becomes pending.
void ScriptedAdService::ShowRewarded(std::string_view placement, RewardedCallback onResult) {
  rewardedShown.emplace_back(placement);
  if (!onResult) {
    LT_LOG_ERROR("Ads: ShowRewarded for \"{}\" was given no result callback; nothing was shown", placement);
    return;
  }
  pending_.push_back(std::move(onResult));
}

bool ScriptedAdService::ResolveRewarded(RewardedResult result) {
  if (pending_.empty()) {
    LT_LOG_ERROR("Ads: ResolveRewarded({}) with no rewarded ad pending", ToString(result));
    return false;
  }
  // Removed before the call, so the callback may show or resolve another ad.
  RewardedCallback cb = std::move(pending_.front());
  pending_.pop_front();
  cb(result);
  return true;
}

}  // namespace lt

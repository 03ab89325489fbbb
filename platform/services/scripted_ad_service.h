// The ad service's twin for tests: the test decides availability and outcomes and fires events by hand.
#pragma once

#include "platform/services/ad_service.h"

#include <deque>
#include <string>
#include <vector>

namespace lt {

// Nothing happens by itself: ShowRewarded keeps its callback until the test calls ResolveRewarded,
// whatever `rewardedAvailable` says (a game must ask first; the twin records what it was asked).
class ScriptedAdService final : public AdService {
 public:
  // Set by the test.
  bool rewardedAvailable = true;
  bool interstitialReady = true;

  // Recorded calls.
  std::vector<std::string> initializeKeys;  // every key passed to Initialize
  std::vector<std::string> rewardedShown;   // placements, in call order
  std::vector<std::string> interstitialsShown;
  int bannerLoads = 0;

  void Initialize(std::string_view appKey) override { initializeKeys.emplace_back(appKey); }
  [[nodiscard]] bool IsInitialized() const override { return !initializeKeys.empty(); }
  [[nodiscard]] bool IsRewardedAvailable() const override { return rewardedAvailable; }
  void ShowRewarded(std::string_view placement, RewardedCallback onResult) override;
  [[nodiscard]] bool IsInterstitialReady() const override { return interstitialReady; }
  void ShowInterstitial(std::string_view placement) override { interstitialsShown.emplace_back(placement); }
  void LoadBanner() override {
    ++bannerLoads;
    bannerVisible_ = true;
  }
  void ShowBanner() override { bannerVisible_ = true; }
  void HideBanner() override { bannerVisible_ = false; }
  [[nodiscard]] bool IsBannerVisible() const override { return bannerVisible_; }
  [[nodiscard]] std::optional<AdCard> CurrentCard() const override { return std::nullopt; }
  void CloseCard() override {}
  void Update(float) override {}

  // Rewarded ads shown and not yet resolved.
  [[nodiscard]] std::size_t pendingRewarded() const { return pending_.size(); }
  // Calls the oldest pending rewarded callback with `result`; false (and an error line) when none
  // is pending.
  bool ResolveRewarded(RewardedResult result);

  void FireInitialized() { onInitialized.Invoke(); }
  void FireAdFailed(const std::string& message) { onAdFailed.Invoke(message); }
  void FireImpression(const AdImpression& impression) { onImpression.Invoke(impression); }

 private:
  std::deque<RewardedCallback> pending_;
  bool bannerVisible_ = false;
};

}  // namespace lt

// The local ad-mediation service: a simulated network whose ads are cards counted down in real time.
#pragma once

#include "platform/services/ad_service.h"
#include "platform/services/settings.h"

#include <optional>
#include <string>
#include <vector>

namespace lt {

struct SimulatedAdConfig {
  std::string networkName;           // reported as the impression's ad network
  float rewardedFillRate = 1.0f;     // chance, 0 to 1, that a rewarded request is filled
  float rewardedSeconds = 5.0f;      // real seconds
  float interstitialSeconds = 3.0f;  // real seconds
  bool interstitialsReady = true;
  float reloadSeconds = 2.0f;               // real seconds before an unfilled request is made again
  std::optional<double> impressionRevenue;  // USD per impression; absent = reported without revenue
  // Set in headless runs: every shown ad ends by itself after its length with this outcome.
  // Unset: the player decides (CloseCard early = Skipped, to the end = Finished).
  std::optional<AdOutcomePolicy> headlessPolicy;

  // The settings' values; `headless` takes the settings' outcome policy.
  [[nodiscard]] static SimulatedAdConfig FromSettings(const ServiceSettings& settings, bool headless);
};

// Rewarded requests: one at initialisation, one whenever a shown rewarded ad ends, and one
// `reloadSeconds` after a request that was not filled. Each request draws once from lt::Random
// against the fill rate (a fill rate of 1 is always filled, 0 never), so a seed fixes which
// requests are filled. A filled ad stays available until it is shown.
class SimulatedAdNetwork final : public AdService {
 public:
  explicit SimulatedAdNetwork(SimulatedAdConfig config);

  void Initialize(std::string_view appKey) override;
  [[nodiscard]] bool IsInitialized() const override { return initialized_; }
  [[nodiscard]] bool IsRewardedAvailable() const override;
  void ShowRewarded(std::string_view placement, RewardedCallback onResult) override;
  [[nodiscard]] bool IsInterstitialReady() const override;
  void ShowInterstitial(std::string_view placement) override;
  void LoadBanner() override;
  void ShowBanner() override;
  void HideBanner() override;
  [[nodiscard]] bool IsBannerVisible() const override { return bannerLoaded_ && bannerShown_; }
  [[nodiscard]] std::optional<AdCard> CurrentCard() const override { return card_; }
  void CloseCard() override;
  void Update(float realDt) override;

  [[nodiscard]] const SimulatedAdConfig& config() const { return config_; }

 private:
  void RequestRewarded();
  void EndCard(std::optional<RewardedResult> result);
  void Post(std::function<void()> task) { posted_.push_back(std::move(task)); }
  void PostImpression(std::string_view adUnit, std::string_view instance);

  SimulatedAdConfig config_;
  bool initialized_ = false;
  bool rewardedLoaded_ = false;
  float reloadIn_ = -1;  // real seconds until the next rewarded request; below 0 = none waiting
  bool bannerLoaded_ = false;
  bool bannerShown_ = false;
  std::optional<AdCard> card_;
  RewardedCallback cardCallback_;
  std::vector<std::function<void()>> posted_;  // run in the next Update, in order
};

}  // namespace lt

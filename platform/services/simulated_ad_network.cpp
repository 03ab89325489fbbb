// The simulated ad network: fill draws, card countdowns, headless outcomes and posted callbacks.
#include "platform/services/simulated_ad_network.h"

#include "platform/log.h"
#include "platform/random.h"

namespace lt {

// Plays an ad network inside the process: a shown ad is a card held in card_, one at a time, that
// Update counts down. Initialize has to succeed before anything can be shown; it makes the first
// rewarded request, and the end of a rewarded card makes the next. Results, impressions and
// failures are queued with Post and run by Update, so without regular Update calls no card
// expires, no unfilled request is repeated and no callback arrives.
std::string_view ToString(RewardedResult result) {
  switch (result) {
    case RewardedResult::Failed:
      return "Failed";
    case RewardedResult::Skipped:
      return "Skipped";
    case RewardedResult::Finished:
      return "Finished";
  }
  return "?";
}

SimulatedAdConfig SimulatedAdConfig::FromSettings(const ServiceSettings& settings, bool headless) {
  SimulatedAdConfig c;
  c.networkName = settings.adNetworkName;
  c.rewardedFillRate = settings.rewardedFillRate;
  c.rewardedSeconds = settings.rewardedSeconds;
  c.interstitialSeconds = settings.interstitialSeconds;
  c.interstitialsReady = settings.interstitialsReady;
  c.reloadSeconds = settings.adReloadSeconds;
  c.impressionRevenue = settings.adImpressionRevenue;
  // Left unset in a windowed run, which Update treats as watched to the end when the countdown
  // runs out.
  if (headless) c.headlessPolicy = settings.adOutcome;
  return c;
}

SimulatedAdNetwork::SimulatedAdNetwork(SimulatedAdConfig config) : config_(std::move(config)) {}

void SimulatedAdNetwork::Initialize(std::string_view appKey) {
  if (initialized_) {
    Log::Warning("Ads: Initialize called again; the service is already initialised");
    return;
  }
  if (appKey.empty()) {
    Log::Error("Ads: no application key (setting adAppKey); no ads will be shown");
    // initialized_ stays false here, so a later call with a key can still succeed.
    Post([this] { onAdFailed.Invoke("no application key"); });
    return;
  }
  initialized_ = true;
  LT_LOG_INFO("Ads: simulated network \"{}\" initialised", config_.networkName);
  Post([this] { onInitialized.Invoke(); });
  RequestRewarded();
}

bool SimulatedAdNetwork::IsRewardedAvailable() const {
  return initialized_ && rewardedLoaded_ && !card_;
}

void SimulatedAdNetwork::RequestRewarded() {
  reloadIn_ = -1;
  // Returns before the draw and with reloadIn_ already cleared, so under this policy nothing loads
  // and no retry is waiting.
  if (config_.headlessPolicy == AdOutcomePolicy::None) {
    rewardedLoaded_ = false;
    return;
  }
  // Always draw, even at fill rate 0 or 1, so that changing the rate never shifts the
  // random stream of the rest of the game.
  const float draw = Random::Value();
  rewardedLoaded_ = config_.rewardedFillRate >= 1.0f || draw < config_.rewardedFillRate;
  if (!rewardedLoaded_) reloadIn_ = config_.reloadSeconds;
}

void SimulatedAdNetwork::ShowRewarded(std::string_view placement, RewardedCallback onResult) {
  if (!onResult) {
    LT_LOG_ERROR("Ads: ShowRewarded for \"{}\" was given no result callback; nothing was shown", placement);
    return;
  }
  if (!IsRewardedAvailable()) {
    LT_LOG_WARNING("Ads: no rewarded ad available for \"{}\"; reporting Failed", placement);
    Post([cb = std::move(onResult)] { cb(RewardedResult::Failed); });
    return;
  }
  // The ad is used up as soon as it is shown; EndCard asks for the next one.
  rewardedLoaded_ = false;
  card_ = AdCard{AdKind::Rewarded, std::string(placement), config_.rewardedSeconds, config_.rewardedSeconds,
                 "Skip"};
  cardCallback_ = std::move(onResult);
  PostImpression("rewarded_video", placement);
}

bool SimulatedAdNetwork::IsInterstitialReady() const {
  return initialized_ && config_.interstitialsReady && config_.headlessPolicy != AdOutcomePolicy::None &&
         !card_;
}

void SimulatedAdNetwork::ShowInterstitial(std::string_view placement) {
  if (!IsInterstitialReady()) {
    LT_LOG_WARNING("Ads: no interstitial ready for \"{}\"; nothing was shown", placement);
    return;
  }
  card_ = AdCard{AdKind::Interstitial, std::string(placement), config_.interstitialSeconds,
                 config_.interstitialSeconds, "Close"};
  PostImpression("interstitial", placement);
}

void SimulatedAdNetwork::LoadBanner() {
  if (!initialized_) {
    Post([this] { onAdFailed.Invoke("banner requested before the ad service was initialised"); });
    return;
  }
  if (config_.headlessPolicy == AdOutcomePolicy::None) {
    Post([this] { onAdFailed.Invoke("no banner available"); });
    return;
  }
  // A repeated call neither reports a second impression nor brings back a banner that HideBanner
  // has hidden.
  if (bannerLoaded_) return;
  bannerLoaded_ = true;
  bannerShown_ = true;
  PostImpression("banner", "banner");
}

void SimulatedAdNetwork::ShowBanner() {
  bannerShown_ = true;
}
void SimulatedAdNetwork::HideBanner() {
  bannerShown_ = false;
}

void SimulatedAdNetwork::CloseCard() {
  if (!card_) return;
  if (card_->kind == AdKind::Rewarded) {
    // Closing a 5 second card with 1.5 seconds left gives Skipped.
    EndCard(card_->secondsLeft > 0 ? RewardedResult::Skipped : RewardedResult::Finished);
  } else {
    EndCard(std::nullopt);
  }
}

void SimulatedAdNetwork::EndCard(std::optional<RewardedResult> result) {
  // Has to be read before the reset, which discards the kind.
  const bool rewarded = card_ && card_->kind == AdKind::Rewarded;
  card_.reset();
  if (rewarded && cardCallback_) {
    Post([cb = std::move(cardCallback_), r = result.value_or(RewardedResult::Failed)] { cb(r); });
    cardCallback_ = nullptr;
  }
  if (rewarded) RequestRewarded();
}

// The third value joins unit and instance: "interstitial" and "menu" give "interstitial_menu", and
// an empty instance gives "interstitial_default".
void SimulatedAdNetwork::PostImpression(std::string_view adUnit, std::string_view instance) {
  AdImpression impression{std::string(adUnit), config_.networkName,
                          fmt::format("{}_{}", adUnit, instance.empty() ? "default" : instance),
                          config_.impressionRevenue};
  Post([this, impression = std::move(impression)] { onImpression.Invoke(impression); });
}

void SimulatedAdNetwork::Update(float realDt) {
  // The countdown comes before the queue is taken below, so the result of a card that ends in this
  // call is delivered in this same call.
  if (card_) {
    card_->secondsLeft -= realDt;
    if (card_->secondsLeft <= 0) {
      card_->secondsLeft = 0;
      std::optional<RewardedResult> result = RewardedResult::Finished;
      if (config_.headlessPolicy == AdOutcomePolicy::Skip) result = RewardedResult::Skipped;
      if (config_.headlessPolicy == AdOutcomePolicy::Fail) result = RewardedResult::Failed;
      EndCard(card_->kind == AdKind::Rewarded ? result : std::nullopt);
    }
  }
  // A wait of 0 still counts as pending; only a negative value means that no retry is due.
  // RequestRewarded resets the timer, so it fires once per unfilled request.
  if (initialized_ && reloadIn_ >= 0) {
    reloadIn_ -= realDt;
    if (reloadIn_ <= 0) RequestRewarded();
  }
  // Callbacks may show the next ad or post more work; that waits for the next Update.
  std::vector<std::function<void()>> tasks;
  tasks.swap(posted_);
  for (auto& task : tasks) task();
}

}  // namespace lt

// The ad-mediation service the game talks to: rewarded ads, interstitials, a banner and their events.
#pragma once

#include "platform/event.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lt {

// Numbered as the game's result handler counts them.
enum class RewardedResult { Failed = 0, Skipped = 1, Finished = 2 };
[[nodiscard]] std::string_view ToString(RewardedResult result);

// Receives the outcome of one rewarded ad, exactly once per ShowRewarded call, on the main thread.
using RewardedCallback = std::function<void(RewardedResult)>;

// What a network reports when an ad has been shown.
struct AdImpression {
  std::string adUnit;             // "rewarded_video", "interstitial" or "banner"
  std::string adNetwork;          // the network that filled the ad
  std::string instanceName;       // the network's ad instance
  std::optional<double> revenue;  // USD; absent when the network reports none
};

enum class AdKind { Rewarded, Interstitial };

// A full-screen advertisement being shown, as the client draws it: a card with a countdown and
// one close control. Tapping the control calls AdService::CloseCard.
struct AdCard {
  AdKind kind = AdKind::Rewarded;
  std::string placement;
  float secondsLeft = 0;    // real seconds until the ad has been watched to the end
  float lengthSeconds = 0;  // the ad's whole length, real seconds
  std::string closeLabel;   // text of the close control: "Skip" on a running rewarded ad, else "Close"
};

// Main thread only. Every callback and event is raised from inside Update, never from the call
// that caused it, so the game sees them between its own steps.
class AdService {
 public:
  virtual ~AdService() = default;

  // Starts the service with the application key. The initialised event follows in an Update; a
  // key the service refuses raises the ad-failed event instead and no ad is ever available.
  virtual void Initialize(std::string_view appKey) = 0;
  [[nodiscard]] virtual bool IsInitialized() const = 0;

  // True when ShowRewarded would show an ad now.
  [[nodiscard]] virtual bool IsRewardedAvailable() const = 0;
  // Shows a rewarded ad for `placement` (the reward's name). `onResult` is called once: Finished
  // when watched to the end, Skipped when closed early, Failed when no ad could be shown.
  virtual void ShowRewarded(std::string_view placement, RewardedCallback onResult) = 0;

  [[nodiscard]] virtual bool IsInterstitialReady() const = 0;
  // Shows an interstitial; does nothing (with a warning) when none is ready.
  virtual void ShowInterstitial(std::string_view placement) = 0;

  // Loads the banner strip and shows it once loaded; before initialisation it raises ad-failed.
  virtual void LoadBanner() = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  [[nodiscard]] virtual bool IsBannerVisible() const = 0;

  // The full-screen ad being shown, if any, for the client to draw.
  [[nodiscard]] virtual std::optional<AdCard> CurrentCard() const = 0;
  // The player closed the card: a rewarded ad closed before its end counts as Skipped.
  virtual void CloseCard() = 0;

  // Once per frame with the frame's unscaled (real) time in seconds; delivers callbacks and events.
  virtual void Update(float realDt) = 0;

  Event<> onInitialized;                    // the service is ready
  Event<const std::string&> onAdFailed;     // an error message (banner or initialisation)
  Event<const AdImpression&> onImpression;  // an ad was shown
};

}  // namespace lt

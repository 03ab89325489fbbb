// Settings of the outside services, read from JSON settings files and LANETOWN_* environment variables.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

// How every shown advertisement ends in a headless run, once its length in real seconds has passed:
// accept = watched to the end, skip = closed early, fail = the ad failed; none = no ad is ever
// available (nothing is shown, every rewarded request fails at once).
enum class AdOutcomePolicy { Accept, Skip, Fail, None };

// "accept", "skip", "fail" or "none" (exactly, lower case); nullopt for anything else.
[[nodiscard]] std::optional<AdOutcomePolicy> ParseAdOutcomePolicy(std::string_view text);
[[nodiscard]] std::string_view ToString(AdOutcomePolicy policy);

// Attribution events: one per completed size-up level from 1 to 5.
inline constexpr int kAttributionTokenCount = 5;

// Everything the services need from outside the code. Each value has a field in a settings file
// (a flat JSON object, e.g. assets/settings.json or <data dir>/settings.json) and an environment
// variable; the column below gives both and the default used when neither sets it.
// Identity values (key, tokens, network name) have no default here: assets/settings.json ships
// the game's own, so no key or token lives in the code.
struct ServiceSettings {
  // adAppKey / LANETOWN_AD_APP_KEY: the ad-mediation service's application key, 9 decimal digits.
  // Default: empty (the ad service then reports an initialisation failure).
  std::string adAppKey;
  // attributionTokenLevel1..5 / LANETOWN_ATTRIBUTION_TOKEN_LEVEL_1..5: the attribution event token
  // sent when size-up level L (1 to 5) is completed; six lower-case letters or digits each.
  // Default: empty (the event is not sent, with a warning).
  std::array<std::string, kAttributionTokenCount> attributionTokens;
  // adNetworkName / LANETOWN_AD_NETWORK_NAME: the mediation network's name, reported with every
  // impression. Default: empty.
  std::string adNetworkName;
  // applicationId / LANETOWN_APPLICATION_ID: reverse-domain application identifier (letters,
  // digits, '_' and at least one '.'); forms the store page address.
  std::string applicationId = "com.lanetown.game";
  // rewardedFillRate / LANETOWN_REWARDED_FILL_RATE: chance, 0 to 1, that a rewarded ad request of
  // the simulated network is filled.
  float rewardedFillRate = 1.0f;
  // rewardedSeconds / LANETOWN_REWARDED_SECONDS: length of a rewarded ad, real seconds, above 0.
  float rewardedSeconds = 5.0f;
  // interstitialSeconds / LANETOWN_INTERSTITIAL_SECONDS: length of an interstitial, real seconds, above 0.
  float interstitialSeconds = 3.0f;
  // interstitialsReady / LANETOWN_INTERSTITIALS_READY: whether the simulated network has interstitials.
  bool interstitialsReady = true;
  // adReloadSeconds / LANETOWN_AD_RELOAD_SECONDS: real seconds, 0 or more, before an unfilled
  // rewarded request is made again.
  float adReloadSeconds = 2.0f;
  // adImpressionRevenue / LANETOWN_AD_IMPRESSION_REVENUE: revenue in USD, 0 or more, that the
  // simulated network reports for each impression.
  double adImpressionRevenue = 0.002;
  // adOutcome / LANETOWN_AD_OUTCOME: how shown ads end in headless runs ("accept", "skip", "fail",
  // "none"). Windowed runs ignore it: the player closes the card or watches to the end.
  AdOutcomePolicy adOutcome = AdOutcomePolicy::Accept;
  // adReady / LANETOWN_AD_READY: development mode only (--dev): true (the default) stands for an
  // available rewarded ad and rewards are granted without showing one; false makes every rewarded
  // request show the no-video notice, to try that path.
  bool adReady = true;

  // The token of the attribution event for completed size-up level `level`; empty for levels
  // outside 1 to 5 and for tokens that are not set.
  [[nodiscard]] const std::string& AttributionTokenForLevel(int level) const;
};

// Reads one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;
[[nodiscard]] std::optional<std::string> SystemEnvironment(const std::string& name);

// Defaults, then each file of `files` in order (later files override earlier ones; a missing file
// is noted in the log and skipped), then the environment. A file that is not valid JSON or not an
// object is an error naming the file and the reason, and none of its values are used; a field of the
// wrong type or out of range is an error naming the file, the field and the reason, and that value
// keeps what it had; an unknown field is a warning. Never throws.
[[nodiscard]] ServiceSettings LoadServiceSettings(const std::vector<std::filesystem::path>& files,
                                                  const EnvironmentLookup& environment = SystemEnvironment);

}  // namespace lt

// Fuzzes the settings reader of the outside services (assets/settings.json, <data dir>/settings.json).
#include "fuzz/fuzz_support.h"
#include "platform/services/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lt::fuzz::Quiet();
  const lt::ServiceSettings s = lt::ParseServiceSettings(lt::fuzz::Text(data, size), "fuzz.json");
  // Whatever the text, the numbers stay where the services work.
  if (!(s.rewardedFillRate >= 0 && s.rewardedFillRate <= 1)) __builtin_trap();
  if (!(s.rewardedSeconds > 0 && s.interstitialSeconds > 0 && s.adReloadSeconds >= 0)) __builtin_trap();
  (void)s.AttributionTokenForLevel(3);
  return 0;
}

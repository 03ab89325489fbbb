// The offline earnings rule.
#include "core/offline_earnings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace lt {

// Works out the payout for the time away from a saved stamp and an income rate. The checks run in
// order and the first that fails returns at once with its reason and a payout of 0, so the
// arithmetic below them needs no guards for a missing or future stamp.
OfflineEarnings ComputeOfflineEarnings(std::optional<std::int64_t> savedStamp, std::int64_t now,
                                       std::int64_t incomePerMinute, double efficiency, double capHours,
                                       bool tutorialLaunch) {
  OfflineEarnings result;
  if (tutorialLaunch) {
    result.reason = "the tutorial launch";
    return result;
  }
  if (!savedStamp) {
    result.reason = "no saved time of the last save";
    return result;
  }
  if (*savedStamp <= 0) {
    result.reason = "the saved time of the last save is not a time";
    return result;
  }
  if (*savedStamp > now) {
    result.reason = "the saved time of the last save lies ahead of the clock";
    return result;
  }
  // Cannot overflow: here 0 < stamp <= now. It is set before the minimum check, so a short break
  // still reports its seconds.
  result.awaySeconds = now - *savedStamp;
  if (result.awaySeconds <= kOfflineMinimumSeconds) {
    result.reason = "away a minute or less";
    return result;
  }
  // Three hours away with a cap of 2 gives min(10800, 7200) = 7200 seconds; at 50 a minute and
  // efficiency 0.5 that pays 50 x 120 x 0.5 = 3000.
  const double cappedSeconds =
      std::min(static_cast<double>(result.awaySeconds), std::max(capHours, 0.0) * 3600.0);
  const double amount = static_cast<double>(std::max<std::int64_t>(incomePerMinute, 0)) *
                        (cappedSeconds / 60.0) * std::max(efficiency, 0.0);
  // 2^63 as a double: anything at or above it saturates.
  constexpr double kLimit = 9223372036854775808.0;
  // The limit is tested before the cast because converting a double beyond the int64 range is
  // undefined.
  result.earned = amount >= kLimit ? std::numeric_limits<std::int64_t>::max()
                                   : static_cast<std::int64_t>(std::nearbyint(amount));
  if (result.earned == 0) result.reason = "the network earns nothing";
  return result;
}

std::int64_t WallClockSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace lt

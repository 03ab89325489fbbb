// Offline earnings: what the network earned while the player was away, from the saved wall-clock
// time of the last save.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lt {

// The result of one start-up: what the welcome-back panel offers (nothing when `earned` is 0).
struct OfflineEarnings {
  std::int64_t awaySeconds = 0;  // wall-clock seconds since the last save; 0 when not known
  std::int64_t earned = 0;       // money to collect (before any doubling); 0 shows no panel
  std::string reason;            // why nothing is offered, empty when something is
};

// The rule. `savedStamp` is the saved wall-clock time of the last save (UTC seconds since 1970),
// nothing when the key is missing; `now` the clock at start-up. Away longer than a minute earns
// `incomePerMinute` x the minutes away (at most `capHours` of them) x `efficiency`, rounded to the
// nearest whole amount and saturating at the largest int64. Nothing is earned on the tutorial
// launch, for a missing stamp, a stamp that is not a positive time, or one ahead of `now` (the clock
// went backwards or the stamp lies in the future).
[[nodiscard]] OfflineEarnings ComputeOfflineEarnings(std::optional<std::int64_t> savedStamp, std::int64_t now,
                                                     std::int64_t incomePerMinute, double efficiency,
                                                     double capHours, bool tutorialLaunch);

// Seconds away that earn nothing: a short break is not a return.
inline constexpr std::int64_t kOfflineMinimumSeconds = 60;

// The wall clock in whole UTC seconds since 1970.
[[nodiscard]] std::int64_t WallClockSeconds();

}  // namespace lt

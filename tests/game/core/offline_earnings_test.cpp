// The offline earnings rule: a table of times away and bad stamps.
#include "core/offline_earnings.h"

#include <gtest/gtest.h>

#include <limits>

namespace lt {
namespace {

TEST(OfflineEarnings, TheRuleByTimeAwayAndStamp) {
  constexpr std::int64_t kNow = 1'800'000'000;  // 2027-01-15, UTC seconds
  constexpr std::int64_t kPerMinute = 1000;
  struct Case {
    const char* what;
    std::optional<std::int64_t> stamp;
    bool tutorialLaunch;
    std::int64_t earned;
    std::int64_t away;
  };
  const Case cases[] = {
      {"away 0 s", kNow, false, 0, 0},
      {"away 59 s", kNow - 59, false, 0, 59},
      {"away exactly a minute", kNow - 60, false, 0, 60},
      {"away 61 s: the whole time counts", kNow - 61, false, 508, 61},  // 1000 x 61/60 x 0.5 = 508.3
      {"away 1 h", kNow - 3600, false, 30'000, 3600},
      {"away 10 h: counted up to the 4 h cap", kNow - 36'000, false, 120'000, 36'000},
      {"clock went backwards an hour", kNow + 3600, false, 0, 0},
      {"stamp a second in the future", kNow + 1, false, 0, 0},
      {"garbled stamp (not a positive time)", -5, false, 0, 0},
      {"zero stamp", 0, false, 0, 0},
      {"no stamp saved", std::nullopt, false, 0, 0},
      {"the tutorial launch", kNow - 3600, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OfflineEarnings e = ComputeOfflineEarnings(c.stamp, kNow, kPerMinute, 0.5, 4, c.tutorialLaunch);
    EXPECT_EQ(e.earned, c.earned);
    EXPECT_EQ(e.awaySeconds, c.away);
    EXPECT_EQ(e.reason.empty(), c.earned > 0) << e.reason;
  }
}

TEST(OfflineEarnings, TuningValuesAndHugeIncomes) {
  constexpr std::int64_t kNow = 1'800'000'000;
  // Efficiency 1 and a one-hour cap: two hours away earn one hour's income.
  EXPECT_EQ(ComputeOfflineEarnings(kNow - 7200, kNow, 100, 1.0, 1, false).earned, 6000);
  // Nothing earned is no panel, even after a long absence.
  const OfflineEarnings none = ComputeOfflineEarnings(kNow - 7200, kNow, 0, 0.5, 4, false);
  EXPECT_EQ(none.earned, 0);
  EXPECT_FALSE(none.reason.empty());
  // An income near the top of the range saturates instead of wrapping.
  EXPECT_EQ(
      ComputeOfflineEarnings(kNow - 36'000, kNow, std::numeric_limits<std::int64_t>::max() / 2, 0.5, 4, false)
          .earned,
      std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace lt

// Frequent one-shots: a minimum gap between starts, quieter while they crowd, full again after a
// pause; clips without a rule always play.
#include "platform/services/sound_rate_limit.h"

#include <gtest/gtest.h>

namespace lt {
namespace {

TEST(SoundRateLimit, GapCrowdAndRecovery) {
  SoundRateLimit limit;
  limit.SetRule("coin", {0.05, 0.8f, 0.4f, 0.5});
  EXPECT_FLOAT_EQ(limit.Admit("coin", 10.0), 1.0f);
  EXPECT_FLOAT_EQ(limit.Admit("coin", 10.03), 0.0f);  // inside the gap: refused, not remembered
  EXPECT_FLOAT_EQ(limit.Admit("coin", 10.06), 0.8f);  // 0.06 after the last start that played
  EXPECT_FLOAT_EQ(limit.Admit("coin", 10.12), 0.64f);
  for (int i = 0; i < 20; ++i) static_cast<void>(limit.Admit("coin", 10.2 + 0.06 * i));
  EXPECT_FLOAT_EQ(limit.Admit("coin", 11.5), 0.4f);  // never below the quietest level
  EXPECT_FLOAT_EQ(limit.Admit("coin", 12.1), 1.0f);  // after a pause of the crowd time
  EXPECT_FLOAT_EQ(limit.Admit("tap", 12.1), 1.0f);
  EXPECT_FLOAT_EQ(limit.Admit("tap", 12.1), 1.0f);
}

TEST(SoundRateLimit, TwoHundredPassesInASecondStartAtMostTwentyTimes) {
  SoundRateLimit limit;
  limit.SetRule("coin", {0.05, 0.85f, 0.35f, 0.4});
  int started = 0;
  float loudest = 0;
  for (int i = 0; i < 200; ++i) {
    const float level = limit.Admit("coin", 100.0 + i * 0.005);
    if (level > 0) ++started;
    if (i > 100) loudest = std::max(loudest, level);
  }
  EXPECT_LE(started, 20);
  EXPECT_GE(started, 19);
  EXPECT_FLOAT_EQ(loudest, 0.35f);  // a steady crowd stays at the quietest level
}

}  // namespace
}  // namespace lt

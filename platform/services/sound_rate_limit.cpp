// The gap and crowd rules of frequent one-shots.
#include "platform/services/sound_rate_limit.h"

#include <algorithm>

namespace lt {

// Decides from each clip's last admitted start whether it may play again and how loudly; replacing
// a rule keeps that history.
void SoundRateLimit::SetRule(std::string_view clip, const Rule& rule) {
  State& s = clips_[std::string(clip)];
  s.rule = rule;
}

float SoundRateLimit::Admit(std::string_view clip, double now) {
  const auto it = clips_.find(std::string(clip));
  if (it == clips_.end()) return 1.0f;
  State& s = it->second;
  const double since = now - s.lastStart;
  if (since < s.rule.minimumGapSeconds) return 0.0f;
  // With crowdFactor 0.5 and quietest 0.2, a crowd hears 1, 0.5, 0.25, then 0.2.
  s.level = since < s.rule.crowdSeconds ? std::max(s.rule.quietest, s.level * s.rule.crowdFactor) : 1.0f;
  s.lastStart = now;
  return s.level;
}

}  // namespace lt

// Keeps frequent one-shots (a coin for every gate pass) from roaring when hundreds of cars pay at
// once: each clip may start again only after a gap, and a clip that keeps being asked for grows
// quieter while the crowd lasts.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace lt {

class SoundRateLimit {
 public:
  struct Rule {
    double minimumGapSeconds = 0;  // real seconds between two starts of the clip
    // Each start within `crowdSeconds` of the previous one plays this much quieter than it
    // (down to `quietest`); a pause of crowdSeconds brings the clip back to full volume.
    float crowdFactor = 1.0f;
    float quietest = 1.0f;
    double crowdSeconds = 0;
  };

  // Clips without a rule always play at their own volume.
  void SetRule(std::string_view clip, const Rule& rule);

  // Whether `clip` may start at real time `now` (seconds), and at what fraction of its volume
  // (0 when it may not). A start that is allowed is remembered; a refused one is not.
  [[nodiscard]] float Admit(std::string_view clip, double now);

 private:
  struct State {
    Rule rule;
    double lastStart = -1e300;
    float level = 1.0f;
  };
  std::unordered_map<std::string, State> clips_;
};

}  // namespace lt

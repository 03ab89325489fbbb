// The economy scene with its scripted outside services in reach, and the reports as short lines.
#pragma once

#include "analytics/analytics.h"
#include "platform/services/reporting.h"
#include "platform/services/scripted_ad_service.h"
#include "platform/services/services.h"
#include "tests/support/economy_scene.h"

#include <string>
#include <vector>

namespace lt::testing_ads {

// "kind name level params", e.g. `event rw_tapped 1 {"activity_name":"SpeedUp"}`.
inline std::string Line(const ReportedCall& call) {
  std::string line = call.kind + " " + call.name;
  if (call.level) line += " " + std::to_string(*call.level);
  if (!call.params.empty()) line += " " + call.params.dump();
  return line;
}

inline std::vector<std::string> Lines(const std::vector<ReportedCall>& calls) {
  std::vector<std::string> lines;
  for (const ReportedCall& call : calls) lines.push_back(Line(call));
  return lines;
}

class AdsScene : public testing_economy::EconomyScene {
 protected:
  ScriptedAdService& adService() { return static_cast<ScriptedAdService&>(*engine.services().ads); }
  ScriptedAnalytics& analytics() { return static_cast<ScriptedAnalytics&>(*engine.services().analytics); }
  ScriptedCrashReporter& reporter() {
    return static_cast<ScriptedCrashReporter&>(*engine.services().reporter);
  }
  ScriptedAttribution& attribution() {
    return static_cast<ScriptedAttribution&>(*engine.services().attribution);
  }
  std::vector<std::string> Events() { return Lines(analytics().calls); }
  // Advances `seconds` of real time in frames of 0.1 s (the time scale stays 1 without taps).
  void RealSeconds(double seconds) {
    const int frames = static_cast<int>(seconds * 10 + 0.5);
    for (int i = 0; i < frames; ++i) engine.RunFrame(0.1);
  }
};

}  // namespace lt::testing_ads

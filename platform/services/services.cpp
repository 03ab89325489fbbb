// Building the service bundles and driving them once per frame.
#include "platform/services/services.h"

#include "platform/services/scripted_ad_service.h"
#include "platform/services/simulated_ad_network.h"

namespace lt {

// Builds a bundle of either local services or scripted twins, then drives and flushes it through
// the base interfaces. The local reporting services share one EventLog, which the bundle also
// holds so that Flush can reach it; twins leave it empty and Flush does nothing.
Services::~Services() {
  Flush();
}

// Ads go first, so events reported from their callbacks reach the log before the reporting
// services update it in the same frame. Any member may be unset.
void Services::Update(float realDt) {
  if (ads) ads->Update(realDt);
  if (reporter) reporter->Update(realDt);
  if (analytics) analytics->Update(realDt);
  if (attribution) attribution->Update(realDt);
  if (platform) platform->Update(realDt);
}

void Services::Flush() {
  if (eventLog) eventLog->Flush();
}

std::unique_ptr<Services> MakeLocalServices(ServiceSettings settings, const LocalServiceOptions& options) {
  auto s = std::make_unique<Services>();
  const std::filesystem::path events =
      options.dataDir.empty() ? std::filesystem::path() : options.dataDir / kEventsFileName;
  // Must exist before the reporting services: each takes a share of it, and LocalCrashReporter
  // reads its file path on construction.
  s->eventLog = std::make_shared<EventLog>(events, options.clock);
  s->ads = std::make_unique<SimulatedAdNetwork>(SimulatedAdConfig::FromSettings(settings, options.headless));
  s->analytics = std::make_unique<LocalAnalytics>(s->eventLog);
  s->reporter = std::make_unique<LocalCrashReporter>(s->eventLog);
  s->attribution = std::make_unique<LocalAttribution>(s->eventLog);
  s->platform = std::make_unique<DesktopPlatform>(settings.applicationId, options.devMode, options.headless);
  s->haptics = std::make_unique<NullHaptics>();
  s->audio = std::make_unique<NullAudio>();
  // Moved last, because the ad configuration and applicationId are read from it above.
  s->settings = std::move(settings);
  return s;
}

std::unique_ptr<Services> MakeScriptedServices(ServiceSettings settings) {
  auto s = std::make_unique<Services>();
  s->ads = std::make_unique<ScriptedAdService>();
  s->analytics = std::make_unique<ScriptedAnalytics>();
  s->reporter = std::make_unique<ScriptedCrashReporter>();
  s->attribution = std::make_unique<ScriptedAttribution>();
  s->platform = std::make_unique<ScriptedPlatform>(settings.applicationId);
  s->haptics = std::make_unique<ScriptedHaptics>();
  s->audio = std::make_unique<ScriptedAudio>();
  s->settings = std::move(settings);
  return s;
}

}  // namespace lt

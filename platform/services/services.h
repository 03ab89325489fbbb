// The bundle of outside services the application builds and the game reaches.
#pragma once

#include "platform/services/ad_service.h"
#include "platform/services/event_log.h"
#include "platform/services/feedback.h"
#include "platform/services/platform_service.h"
#include "platform/services/reporting.h"
#include "platform/services/settings.h"

#include <filesystem>
#include <memory>

namespace lt {

struct LocalServiceOptions {
  // The events file goes here (created on the first write); empty = no events file.
  std::filesystem::path dataDir;
  RealClockFn clock;      // real seconds since start, stamped on every report
  bool headless = false;  // ads end by the settings' outcome policy; addresses are not opened
  bool devMode = false;
};

// One of each service. Main thread only. The owner calls Update once per frame and Flush when the
// application goes to the background; destruction flushes too.
struct Services {
  Services() = default;
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  ServiceSettings settings;
  std::unique_ptr<AdService> ads;
  std::unique_ptr<AnalyticsService> analytics;
  std::unique_ptr<CrashReporter> reporter;
  std::unique_ptr<AttributionService> attribution;
  std::unique_ptr<PlatformService> platform;
  std::unique_ptr<Haptics> haptics;            // the client replaces the null one with its device's
  std::unique_ptr<AudioService> audio;         // likewise
  std::unique_ptr<FeedbackSwitches> switches;  // the game's options install theirs at start
  std::shared_ptr<EventLog> eventLog;          // shared by the reporting services; empty for twins

  // `realDt`: the frame's unscaled time, real seconds. Delivers ad callbacks and finished
  // dependency checks and lets the events file write.
  void Update(float realDt);
  // Writes every waiting event line now.
  void Flush();
};

// The simulated ad network, the events file in options.dataDir (none when it is empty), the desktop platform
// and null haptics and audio.
[[nodiscard]] std::unique_ptr<Services> MakeLocalServices(ServiceSettings settings,
                                                          const LocalServiceOptions& options);

// The scripted twins (ScriptedAdService, ScriptedAnalytics, ...); nothing touches the disk or the
// system. Tests reach a twin with e.g. static_cast<ScriptedAdService&>(*services->ads).
[[nodiscard]] std::unique_ptr<Services> MakeScriptedServices(ServiceSettings settings = {});

}  // namespace lt

// The reporter component: the reporter's dependency check and collection switch, and impressions.
#include "analytics/controller_reporter.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/services/services.h"

namespace lt {
namespace {

// The reporter whose dependency check is running; its continuation clears it.
const CrashReporter* g_checking = nullptr;

// Counts a check still in flight as started, since collection is switched on only in its callback.
bool Started(const CrashReporter& reporter) {
  return reporter.collectionEnabled() || g_checking == &reporter;
}

}  // namespace

void ControllerReporter::Awake() {
  // A duplicate leaves before StartReporter, so it adds no impression listener and OnDestroy finds
  // kNoEventListener.
  if (Instance && Instance.Get() != this) {
    gameObject().SetActive(false);
    scene().Destroy(&gameObject());
    return;
  }
  Instance = Ref<ControllerReporter>(this);
  StartReporter();
}

void ControllerReporter::StartReporter() {
  Services& services = engine().services();
  if (CrashReporter* reporter = services.reporter.get(); reporter && !Started(*reporter)) {
    // Set before the call, because a callback that runs at once must find the pointer it clears.
    g_checking = reporter;
    reporter->CheckDependenciesAsync([reporter](const std::string& status) {
      if (g_checking == reporter) g_checking = nullptr;
      // Runs whatever the status, so a failed check is logged but not repeated by the next
      // component.
      reporter->EnableCollection();
      if (status == CrashReporter::kAvailable) return;  // the default instance is the reporter itself
      LT_LOG_ERROR("Reporter: could not resolve all dependencies: {}", status);
    });
  }
  if (AdService* ads = services.ads.get()) {
    // The listener holds a Ref rather than this, so an impression arriving after the component is
    // gone finds null and is dropped.
    const Ref<ControllerReporter> self(this);
    impressionListener_ = ads->onImpression.AddListener([self](const AdImpression& impression) {
      if (ControllerReporter* r = self.Get()) r->OnImpressionTrackedEvent(impression);
    });
  }
}

void ControllerReporter::OnDestroy() {
  if (impressionListener_ == kNoEventListener) return;
  // The engine may already be gone at this point, so it is asked for without assuming that it
  // exists.
  if (Engine* engine = Engine::CurrentOrNull())
    if (AdService* ads = engine->services().ads.get()) ads->onImpression.RemoveListener(impressionListener_);
}

void ControllerReporter::OnImpressionTrackedEvent(const AdImpression& impression) {
  // Revenue is optional and is dereferenced below, so this test has to come first.
  if (!impression.revenue) return;
  Services& services = engine().services();
  if (!services.reporter) return;
  const EventParams params{{"ad_platform", services.settings.adNetworkName},
                           {"ad_source", impression.adNetwork},
                           {"ad_unit_name", impression.instanceName},
                           {"ad_format", impression.adUnit},
                           {"value", *impression.revenue},
                           {"currency", std::string("USD")}};
  services.reporter->LogEvent("ad_impression", params);
  services.reporter->LogEvent("custom_ad_impression", params);
}

}  // namespace lt

// ControllerReporter: starts the crash and analytics reporter once and forwards every ad
// impression to it as "ad_impression" and "custom_ad_impression".
#pragma once

#include "platform/event.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace lt {

struct AdImpression;

// The engine rebuilds every object when a scene loads, so the reporter's start is remembered by
// the reporter itself (collection switched on, or a check in flight) and a component of a reloaded
// scene does not start it again; each live component holds the one impression subscription.
class ControllerReporter : public ComponentOf<ControllerReporter> {
 public:
  static inline Ref<ControllerReporter> Instance;  // the one live component; empty before creation

  // Becomes Instance and starts the reporter (unless already started), or, when another component
  // is Instance, switches its object off and destroys it.
  void Awake() override;
  void OnDestroy() override;

  // Six parameters (platform, source, unit name, format, value, currency "USD") logged twice;
  // an impression without revenue logs nothing.
  void OnImpressionTrackedEvent(const AdImpression& impression);

 private:
  void StartReporter();
  EventListenerId impressionListener_ = kNoEventListener;
};

}  // namespace lt

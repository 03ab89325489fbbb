// The traffic's physics layers: defined on first use, so scenes built in any order agree.
#include "traffic/traffic_layers.h"

#include "platform/scene.h"

namespace lt {

int CarLayer() {
  static const int layer = Layers::Define("Car");
  return layer;
}

uint32_t CarLayerMask() {
  return 1u << static_cast<uint32_t>(CarLayer());
}

int CrashLayer() {
  static const int layer = Layers::Define("CrashLayer");
  return layer;
}

}  // namespace lt

// Puts the three developer overlays into a scene.
#include "extensions/debug/debug_overlays.h"

namespace lt::ext {

DebugOverlays AddDebugOverlays(Scene& scene) {
  GameObject* holder = scene.CreateObject("Debug Overlays");
  DebugOverlays overlays;
  overlays.fpsCounter = holder->AddComponent<FPSCounter>();
  overlays.debugManager = holder->AddComponent<DebugManager>();
  overlays.guiDebugger = GUIDebugger::Instance();
  return overlays;
}

}  // namespace lt::ext

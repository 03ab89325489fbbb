// Puts the three developer overlays into a scene: frame counter, debug panel and value debugger.
#pragma once

#include "extensions/debug/debug_manager.h"
#include "extensions/debug/fps_counter.h"
#include "extensions/debug/gui_debugger.h"

namespace lt::ext {

struct DebugOverlays {
  FPSCounter* fpsCounter = nullptr;
  DebugManager* debugManager = nullptr;
  GUIDebugger* guiDebugger = nullptr;  // the scene's one value debugger; register values on it
};

// Adds an object "Debug Overlays" with a frame counter and a debug panel, and makes sure the scene
// has its value debugger. They draw in the immediate-mode pass (DrawDebugGui); meant for
// development mode, whose scene decides to call this.
DebugOverlays AddDebugOverlays(Scene& scene);

}  // namespace lt::ext

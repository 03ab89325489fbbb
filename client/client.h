// The desktop client's entry point: opens the window and plays an engine's scene in it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lt {
class Engine;
}

namespace lt::client {

// Exit code when no window (display or OpenGL 3.3 context) could be opened; scripts then fall
// back to a headless run.
inline constexpr int kExitNoDisplay = 3;

struct WindowOptions {
  int width = 540;  // window size in window points (portrait by default)
  int height = 960;
  std::string title = "lanetown";
  // Real seconds of play (time spent paused in the background excluded) before the window closes
  // by itself; negative plays until the window is closed.
  double seconds = -1;
  // Non-empty: run `frames` frames on the manual clock as fast as possible, draw each one, write
  // the last as a PNG to this path and exit.
  std::string screenshotPath;
  int frames = 30;
  // The game's sound list in order (files relative to assetsDir); empty = no clips.
  std::filesystem::path assetsDir;
  std::vector<std::string> soundClips;
  // Print at exit the median and 99th percentile of the frame time (engine frame plus issuing the
  // draw, in real milliseconds), of the engine frame alone and of the swap.
  bool frameStats = false;
  bool vsync = true;  // ignored by screenshot runs, which never wait for the display
};

// Runs the engine's current scene in a window until it is closed or a limit is reached. The
// engine's screen() follows the drawable size in pixels and the display's pixel density.
// Returns 0, kExitNoDisplay when no window could be opened or drawn in (no display, no OpenGL 3.3
// context, shaders the driver refuses), or 1 when a screenshot could not be
// written. The key-value store is flushed on every trip to the background and before returning.
int RunWindowed(Engine& engine, const WindowOptions& options);

}  // namespace lt::client

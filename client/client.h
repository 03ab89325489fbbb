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
  // The music loop (relative to assetsDir), played at the music volume; empty = none.
  std::string musicFile;
  // Clips that many cars can ask for at once (the gate coin): how often they may start.
  std::string crowdedClip;
  // Print at exit the median and 99th percentile of the frame time (engine frame plus issuing the
  // draw, in real milliseconds), of the engine frame alone and of the swap.
  bool frameStats = false;
  bool vsync = true;  // ignored by screenshot runs, which never wait for the display
  // OpenGL ES 3.0 instead of desktop OpenGL 3.3 core; without it ES is still used when no desktop
  // context can be had.
  bool gles = false;
  // The cheapest picture whatever the saved settings say: no shadow pass.
  bool lowQuality = false;
  // Car parts drawn flat magenta for measuring them on a screenshot.
  bool carMask = false;
  // Start in full screen (F11 toggles it while playing).
  bool fullscreen = false;
  // Screenshots of the menus: open the pause menu (or its options page) after three seconds of play.
  enum class PausePage { None, Menu, Options };
  PausePage openPause = PausePage::None;
  // The size came from the command line: the one saved at the last close is not used.
  bool sizeGiven = false;
};

// Runs the engine's current scene in a window until it is closed or a limit is reached. The
// engine's screen() follows the drawable size in pixels and the display's pixel density.
// Returns 0, kExitNoDisplay when no window could be opened or drawn in (no display, no OpenGL 3.3
// context, shaders the driver refuses), or 1 when a screenshot could not be
// written. The key-value store is flushed on every trip to the background and before returning.
int RunWindowed(Engine& engine, const WindowOptions& options);

// A modal message window with one button, for problems that stop the game before its window opens
// (the saved game in use by another game). Returns false when no window could be shown (no
// display); the caller has printed the message to stderr anyway.
bool ShowMessageWindow(const std::string& title, const std::string& text);

}  // namespace lt::client

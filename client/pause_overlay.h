// The pause button, the pause menu (resume, options, quit) and the options page, drawn with ImGui
// and hit-tested here, so mouse and fingers work alike.
#pragma once

#include "client/ad_overlay.h"
#include "platform/pause_menu.h"
#include "platform/store/player_settings.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace lt {
class Engine;
class Clock;
}  // namespace lt

namespace lt::client {

class ImGuiLayer;
class Window;

class PauseOverlay {
 public:
  // What a change on the options page asks the rest of the client to apply.
  struct Changes {
    bool picture = false;  // shadows or the stop-lamp cue
    bool sound = false;    // a volume or the sound switch
    bool text = false;     // the text size
  };

  PauseOverlay(Engine& engine, Clock& clock, PlayerSettings& settings)
      : engine_(engine), clock_(clock), settings_(settings) {}

  // Escape opens, goes back and resumes; a press on the pause button opens. While the menu is
  // open every pointer and key event is taken here. Returns true when the event was taken.
  bool HandleEvent(const SDL_Event& event, const Window& window);
  // Queues the pause button (while playing) or the menu on ImGui's foreground list.
  void Draw(const ImGuiLayer& imgui, int width, int height, float dpiScale);

  [[nodiscard]] PauseMenu& menu() { return menu_; }
  // The changes made since the last call, cleared.
  Changes TakeChanges() {
    Changes c = changes_;
    changes_ = {};
    return c;
  }

 private:
  enum class Control {
    None,
    PauseButton,
    Resume,
    Options,
    Quit,
    Back,
    Sounds,
    Effects,
    Music,
    Vibrations,
    Text100,
    Text125,
    Text150,
    ReducedMotion,
    Shadows,
    StopLampCue
  };
  struct Item {
    Control control;
    PixelRect rect;
  };
  // The controls of the page shown on a width x height drawable, top to bottom.
  [[nodiscard]] std::vector<Item> Layout(int width, int height, float dpiScale) const;
  void Press(Control control, float x, const PixelRect& rect);
  void Slide(Control control, float x, const PixelRect& rect);
  void Toggle(Control control);

  Engine& engine_;
  Clock& clock_;
  PlayerSettings& settings_;
  PauseMenu menu_;
  Changes changes_;
  Control held_ = Control::None;  // the control a press went down on
  PixelRect heldRect_;
  int width_ = 0, height_ = 0;
  float dpiScale_ = 1;
};

}  // namespace lt::client

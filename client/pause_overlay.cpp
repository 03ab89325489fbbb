// The pause button, menu and options page: layout, drawing and hit tests from one list of
// controls, so what is drawn is what is pressed.
#include "client/pause_overlay.h"

#include "client/imgui_layer.h"
#include "client/window.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/services/feedback.h"
#include "platform/services/services.h"
#include "platform/store/key_value_store.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace lt::client {
namespace {

// Handles pointer and key events for the in-game pause menu and paints it over the game picture.
// Layout turns the menu's state and the drawable size into a list of controls with pixel
// rectangles; Draw paints that list, and HandleEvent searches a fresh copy of it built from the
// size Draw last stored, so Draw has to run before a press can land correctly. A hit goes to
// Press, which drives the menu or passes on to Slide and Toggle. Those two write the player
// settings and raise flags in changes_, which stay set until TakeChanges collects them.
constexpr ImU32 kShade = IM_COL32(10, 16, 30, 170);
constexpr ImU32 kPanel = IM_COL32(32, 44, 72, 245);
constexpr ImU32 kButton = IM_COL32(255, 160, 40, 255);
constexpr ImU32 kButtonDim = IM_COL32(70, 86, 120, 255);
constexpr ImU32 kText = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kTextDim = IM_COL32(190, 200, 220, 255);
constexpr ImU32 kOn = IM_COL32(80, 200, 110, 255);

// Pixels per design unit of a 540 x 960 page: 1080 x 1920 gives 2. The smaller ratio wins so the
// page fits both ways. The floor of half the pixel scale keeps small windows legible: 270 x 300 at
// scale 1 would give 0.31 but gets 0.5, which is why the options page also has to cap its row
// height.
float Unit(int width, int height, float dpiScale) {
  return std::max(std::min(static_cast<float>(width) / 540.0f, static_cast<float>(height) / 960.0f),
                  0.5f * std::max(dpiScale, 1.0f));
}

ImVec2 MousePixels(int x, int y, const Window& window) {
  const Window::PixelPoint p = window.PointToPixels(static_cast<float>(x), static_cast<float>(y));
  return {p.x, p.y};
}

ImVec2 FingerPixels(float x, float y, const Window& window) {
  const Window::PixelPoint p = window.FingerToPixels(x, y);
  return {p.x, p.y};
}

// Measures the text on one unwrapped line and offsets it by half its extent. The corner is rounded
// to whole pixels so the glyphs stay sharp.
void Centred(ImDrawList& list, ImFont* font, float size, ImVec2 centre, ImU32 color,
             const std::string& text) {
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
  list.AddText(font, size,
               ImVec2(std::round(centre.x - extent.x * 0.5f), std::round(centre.y - extent.y * 0.5f)), color,
               text.c_str());
}

// A borrowed pointer that may be null, so callers test it each time; the services keep ownership.
FeedbackSwitches* Switches(Engine& engine) {
  return engine.services().switches.get();
}

}  // namespace

std::vector<PauseOverlay::Item> PauseOverlay::Layout(int width, int height, float dpiScale) const {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float u = Unit(width, height, dpiScale);
  std::vector<Item> items;
  if (!menu_.open()) {
    // Just under the game's Options button, as tall and as far from the right edge: the canvas
    // (1536 x 2048 units, scaled to fit) puts that button 330..470 units below the top and 25 units
    // from the right.
    const float canvas = std::min(w / 1536.0f, h / 2048.0f);
    // The button starts at 490 units, 20 below the lower edge of the Options button. On a 768 x
    // 1024 drawable the canvas scale is 0.5, so it is 70 pixels square, its top is at 245 and its
    // right edge at 755.5.
    const float size = 140 * canvas;
    const float top = std::min(490 * canvas, h - size);
    const float right = w - 25 * canvas;
    items.push_back({Control::PauseButton, {right - size, top, right, top + size}});
    return items;
  }
  // Draw works out the same panel width and edges for the background, so a change here must be
  // made there too.
  const float panelW = std::min(w - 24 * u, 460 * u);
  const float x0 = (w - panelW) * 0.5f, x1 = x0 + panelW;
  if (menu_.page() == PauseMenu::Page::Menu) {
    const float rowH = 64 * u, gap = 18 * u;
    // Centres three rows and two gaps, then shifts them down 30 units to leave room for the title.
    // At 540 x 960 the block is 228 high and starts at 480 - 114 + 30 = 396.
    float y = h * 0.5f - (3 * rowH + 2 * gap) * 0.5f + 30 * u;
    for (Control c : {Control::Resume, Control::Options, Control::Quit}) {
      items.push_back({c, {x0 + 40 * u, y, x1 - 40 * u, y + rowH}});
      y += rowH + gap;
    }
    return items;
  }
  // The options page: one row per setting, scaled down to fit a short window.
  const int rows = 10;
  // The extra row is for the title. Eight setting rows, a 0.2 gap and a 0.9 high Back button use
  // 9.1 of the ten, so a new setting means raising the count. In a 270 x 300 window at scale 1 the
  // unit is 0.5, and rows shrink from 28 to 280 / 11 = 25.5 pixels.
  const float rowH = std::min(56 * u, (h - 40 * u) / static_cast<float>(rows + 1));
  float y = std::max(20 * u, (h - rowH * static_cast<float>(rows + 1)) * 0.5f) + rowH;
  const float controlX = x0 + panelW * 0.52f, right = x1 - 20 * u;
  // The rectangle covers only the control in the right part of the panel and the middle 70 % of
  // the row, so a press on the label hits nothing.
  auto row = [&](Control c) {
    items.push_back({c, {controlX, y + rowH * 0.15f, right, y + rowH * 0.85f}});
    y += rowH;
  };
  row(Control::Sounds);
  row(Control::Effects);
  row(Control::Music);
  row(Control::Vibrations);
  {
    // Three choices share one row, each inset by 2 units a side, which leaves 4 units between
    // neighbours.
    const float third = (right - controlX) / 3.0f;
    const Control sizes[] = {Control::Text100, Control::Text125, Control::Text150};
    for (int i = 0; i < 3; ++i)
      items.push_back({sizes[i],
                       {controlX + third * static_cast<float>(i) + 2 * u, y + rowH * 0.15f,
                        controlX + third * static_cast<float>(i + 1) - 2 * u, y + rowH * 0.85f}});
    y += rowH;
  }
  row(Control::ReducedMotion);
  row(Control::Shadows);
  row(Control::StopLampCue);
  y += rowH * 0.2f;
  items.push_back({Control::Back, {x0 + 60 * u, y, x1 - 60 * u, y + rowH * 0.9f}});
  return items;
}

bool PauseOverlay::HandleEvent(const SDL_Event& event, const Window& window) {
  if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
    // Key repeats are taken but ignored, otherwise holding Escape would step through the pages or
    // flip the menu open and shut.
    if (!event.key.repeat) menu_.Back(engine_, clock_);
    return true;
  }
  // Read before the event acts, because a press can open or close the menu and the answer must
  // reflect the state the event arrived in.
  const bool open = menu_.open();
  auto down = [&](ImVec2 at) {
    for (const Item& item : Layout(width_, height_, dpiScale_)) {
      if (!item.rect.Contains(at.x, at.y)) continue;
      // Stored before Press runs, since Press may close the menu and the release still has to be
      // recognised as belonging to this press.
      held_ = item.control;
      heldRect_ = item.rect;
      Press(item.control, at.x, item.rect);
      return true;
    }
    // A miss is swallowed while the menu is open, so it cannot reach the game behind the shade.
    return open;
  };
  auto move = [&](ImVec2 at) {
    // The drag uses the rectangle from the press, not a new hit test, so the slider keeps
    // following a pointer that strays above, below or past its ends.
    if (held_ == Control::Effects || held_ == Control::Music) Slide(held_, at.x, heldRect_);
    return open;
  };
  auto up = [&]() {
    const bool wasHeld = held_ != Control::None;
    held_ = Control::None;
    // After Resume the menu is already closed when the button comes up; wasHeld still takes that
    // release, so the game does not get one without its press.
    return open || wasHeld;
  };
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report a touch as a mouse event. Those copies are skipped because the finger
      // cases handle the touch, and acting on both would flip a toggle twice.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return open;
      return down(MousePixels(event.button.x, event.button.y, window));
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return open;
      return move(MousePixels(event.motion.x, event.motion.y, window));
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return open;
      return up();
    case SDL_FINGERDOWN:
      return down(FingerPixels(event.tfinger.x, event.tfinger.y, window));
    case SDL_FINGERMOTION:
      return move(FingerPixels(event.tfinger.x, event.tfinger.y, window));
    case SDL_FINGERUP:
      return up();
    case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MULTIGESTURE:
      return open;
    default:
      // Other events, such as window changes and quit, pass through even while the menu is open.
      return false;
  }
}

// Runs when the press goes down, not on release. Only the sliders use x and rect, so pressing a
// track moves its knob there at once.
void PauseOverlay::Press(Control control, float x, const PixelRect& rect) {
  switch (control) {
    case Control::PauseButton:
      menu_.Open(engine_);
      break;
    case Control::Resume:
      menu_.Resume(engine_, clock_);
      break;
    case Control::Options:
      menu_.ShowOptions();
      break;
    case Control::Quit:
      menu_.Quit();
      break;
    case Control::Back:
      menu_.Back(engine_, clock_);
      break;
    case Control::Effects:
    case Control::Music:
      Slide(control, x, rect);
      break;
    default:
      Toggle(control);
      break;
  }
}

void PauseOverlay::Slide(Control control, float x, const PixelRect& rect) {
  // The width is held to at least 1 to avoid dividing by zero, and the clamp pins a drag beyond
  // either end to 0 or 100 %.
  const float t = std::clamp((x - rect.x0) / std::max(rect.x1 - rect.x0, 1.0f), 0.0f, 1.0f);
  // On a track from 200 to 400, x = 267 gives t = 0.335, which rounds from 6.7 to 7 steps, or 35
  // %.
  const int percent = static_cast<int>(std::lround(t * 20.0f)) * 5;  // steps of 5 %
  KeyValueStore& store = engine_.store();
  if (control == Control::Effects) {
    settings_.SetEffectsVolume(store, percent);
    // Draw copies the switch back into settings_.soundsOn, so the two must agree here or the next
    // Draw would overwrite the setting.
    if (FeedbackSwitches* sw = Switches(engine_)) sw->SetSoundsOn(settings_.soundsOn);
  } else {
    settings_.SetMusicVolume(store, percent);
  }
  changes_.sound = true;
}

void PauseOverlay::Toggle(Control control) {
  KeyValueStore& store = engine_.store();
  switch (control) {
    case Control::Sounds:
      // The game's switch: its object and "Sounds" follow, as with the game's own options.
      if (FeedbackSwitches* sw = Switches(engine_)) {
        sw->SetSoundsOn(!sw->soundsOn());
        // Reads the switch back instead of assuming the flip, so the setting mirrors what the
        // switch reports.
        settings_.soundsOn = sw->soundsOn();
      } else {
        settings_.SetSoundsOn(store, !settings_.soundsOn);
      }
      changes_.sound = true;
      break;
    case Control::Vibrations:
      // This state lives only in the switches: nothing is stored in settings_ and no change flag
      // is raised. Without switches the press does nothing and the row shows Off.
      if (FeedbackSwitches* sw = Switches(engine_)) sw->SetVibrationsOn(!sw->vibrationsOn());
      break;
    case Control::Text100:
      settings_.SetTextSize(store, 100), changes_.text = true;
      break;
    case Control::Text125:
      settings_.SetTextSize(store, 125), changes_.text = true;
      break;
    case Control::Text150:
      settings_.SetTextSize(store, 150), changes_.text = true;
      break;
    case Control::ReducedMotion:
      settings_.SetReducedMotion(store, !settings_.reducedMotion);
      changes_.picture = true;
      break;
    case Control::Shadows:
      settings_.SetShadows(store, !settings_.shadows), changes_.picture = true;
      break;
    case Control::StopLampCue:
      settings_.SetStopLampCue(store, !settings_.stopLampCue);
      changes_.picture = true;
      break;
    default:
      break;
  }
}

void PauseOverlay::Draw(const ImGuiLayer& imgui, int width, int height, float dpiScale) {
  // Kept for HandleEvent, which has no size of its own and must test against the layout last
  // shown.
  width_ = width;
  height_ = height;
  dpiScale_ = dpiScale;
  ImDrawList& list = *imgui.Overlay();
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float u = Unit(width, height, dpiScale);
  const std::vector<Item> items = Layout(width, height, dpiScale);
  auto box = [&](const PixelRect& r, ImU32 color) {
    list.AddRectFilled(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), color,
                       std::min(r.y1 - r.y0, r.x1 - r.x0) * 0.25f);
  };
  if (!menu_.open()) {
    // With the menu closed, Layout returns exactly one item, the pause button.
    const PixelRect& r = items.front().rect;
    box(r, IM_COL32(255, 160, 40, 235));
    // The two bars are centred 1.1 bar widths either side of the middle, leaving a gap of 1.2
    // widths. On a 70 pixel button each bar is 9.8 wide and 32.2 high.
    const float bw = (r.x1 - r.x0) * 0.14f, bh = (r.y1 - r.y0) * 0.46f;
    const ImVec2 c((r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f);
    for (float side : {-1.0f, 1.0f})
      list.AddRectFilled(ImVec2(c.x + side * bw * 1.1f - bw * 0.5f, c.y - bh * 0.5f),
                         ImVec2(c.x + side * bw * 1.1f + bw * 0.5f, c.y + bh * 0.5f), kText, bw * 0.3f);
    return;
  }
  list.AddRectFilled(ImVec2(0, 0), ImVec2(w, h), kShade);
  // The panel is sized from the first and last items, so Layout must list controls from top to
  // bottom.
  float top = items.front().rect.y0, bottom = items.back().rect.y1;
  const float panelW = std::min(w - 24 * u, 460 * u);
  const float x0 = (w - panelW) * 0.5f, x1 = x0 + panelW;
  const bool optionsPage = menu_.page() == PauseMenu::Page::Options;
  // On the options page the distance between the first two controls is one row height, so the
  // title shrinks with the rows in a short window.
  const float headH = optionsPage ? (items[1].rect.y0 - items[0].rect.y0) : 70 * u;
  top -= headH * (optionsPage ? 1.0f : 1.3f);
  list.AddRectFilled(ImVec2(x0, top - 10 * u), ImVec2(x1, bottom + 20 * u), kPanel, 26 * u);
  const float titleSize = std::min(40 * u, headH * 0.7f);
  Centred(list, imgui.Font(true, titleSize), titleSize, ImVec2(w * 0.5f, top + headH * 0.45f), kText,
          optionsPage ? "Options" : "Paused");

  auto button = [&](const PixelRect& r, const char* label, ImU32 color) {
    box(r, color);
    const float size = (r.y1 - r.y0) * 0.46f;
    Centred(list, imgui.Font(true, size), size, ImVec2((r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f), kText,
            label);
  };
  // Takes only the height and vertical position from the control's rectangle; the text starts at
  // the panel's left edge.
  auto label = [&](const PixelRect& r, const char* text) {
    const float size = (r.y1 - r.y0) * 0.5f;
    list.AddText(imgui.Font(false, size), size,
                 ImVec2(std::round(x0 + 22 * u), std::round((r.y0 + r.y1) * 0.5f - size * 0.6f)), kTextDim,
                 text);
  };
  auto toggle = [&](const PixelRect& r, const char* text, bool on) {
    label(r, text);
    button(r, on ? "On" : "Off", on ? kOn : kButtonDim);
  };
  auto slider = [&](const PixelRect& r, const char* text, int percent, bool heard) {
    label(r, text);
    const float cy = (r.y0 + r.y1) * 0.5f, th = (r.y1 - r.y0) * 0.18f;
    list.AddRectFilled(ImVec2(r.x0, cy - th), ImVec2(r.x1, cy + th), kButtonDim, th);
    // The knob sits in proportion along the track: 35 % of a track from 200 to 400 puts it at 270,
    // the inverse of the mapping in Slide.
    const float x = r.x0 + (r.x1 - r.x0) * static_cast<float>(percent) / 100.0f;
    list.AddRectFilled(ImVec2(r.x0, cy - th), ImVec2(x, cy + th), heard ? kButton : kTextDim, th);
    list.AddCircleFilled(ImVec2(x, cy), (r.y1 - r.y0) * 0.36f, kText);
    const std::string value = fmt::format("{}%", percent);
    const float size = (r.y1 - r.y0) * 0.34f;
    list.AddText(imgui.Font(true, size), size,
                 ImVec2(std::round(r.x0 - size * 2.6f), std::round(cy - size * 0.6f)), kText, value.c_str());
  };
  // The game's own panel may have switched sound since: show what it says.
  if (const FeedbackSwitches* sw = Switches(engine_)) settings_.soundsOn = sw->soundsOn();
  const FeedbackSwitches* switches = Switches(engine_);
  for (const Item& item : items) {
    const PixelRect& r = item.rect;
    switch (item.control) {
      case Control::Resume:
        button(r, "Resume", kButton);
        break;
      case Control::Options:
        button(r, "Options", kButton);
        break;
      case Control::Quit:
        button(r, "Quit", kButtonDim);
        break;
      case Control::Back:
        button(r, "Back", kButton);
        break;
      case Control::Sounds:
        toggle(r, "Sound", settings_.soundsOn);
        break;
      case Control::Effects:
        // Shows the volume as heard, and greys the filled part while sound is off.
        slider(r, "Effects volume", settings_.heardEffectsVolume(), settings_.soundsOn);
        break;
      case Control::Music:
        // Passes true because the music bar's colour does not depend on the sound switch.
        slider(r, "Music volume", settings_.musicVolume, true);
        break;
      case Control::Vibrations:
        toggle(r, "Vibration", switches ? switches->vibrationsOn() : false);
        break;
      case Control::Text100:
        // The three sizes share one row, so only the first draws the label before falling through
        // to draw its button.
        label(r, "Text size");
        [[fallthrough]];
      case Control::Text125:
      case Control::Text150: {
        const int size = item.control == Control::Text100   ? 100
                         : item.control == Control::Text125 ? 125
                                                            : 150;
        const std::string text = fmt::format("{}%", size);
        button(r, text.c_str(), settings_.textSize == size ? kOn : kButtonDim);
        break;
      }
      case Control::ReducedMotion:
        toggle(r, "Reduced motion", settings_.reducedMotion);
        break;
      case Control::Shadows:
        toggle(r, "Shadows", settings_.shadows);
        break;
      case Control::StopLampCue:
        toggle(r, "Light shape cue", settings_.stopLampCue);
        break;
      default:
        break;
    }
  }
}

}  // namespace lt::client

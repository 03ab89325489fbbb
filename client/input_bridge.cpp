// SDL keyboard, mouse and touch events into the engine's input queue, in engine screen pixels.
#include "client/input_bridge.h"

#include "client/window.h"
#include "platform/engine.h"
#include "platform/input/input.h"

#include <algorithm>

namespace lt::client {
namespace {

// SDL events become queued calls on the engine's Input, with Handle as the entry point. Positions
// are converted to drawable pixels from the bottom-left and then lowered by the banner inset, so a
// negative y lies on the banner. Mouse buttons double as pointers with negative ids, while fingers
// count up from 0, so the two cannot collide. mouseButtonsDown_ and fingers_ record the accepted
// presses: Accept reads them to keep the two sources apart, releases are matched against them, and
// ReleaseAll empties both.
Key ToKey(SDL_Scancode code) {
  // The ranges map by offset, so the letters, Alpha1 to Alpha9 and F1 to F12 must each be
  // consecutive in Key: SDL_SCANCODE_C is two past A and gives Key::A + 2.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
  // SDL orders the digit row 1..9, 0.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Alpha1) + (code - SDL_SCANCODE_1));
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
  switch (code) {
    case SDL_SCANCODE_0:
      return Key::Alpha0;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Return;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_DELETE:
      return Key::Delete;
    case SDL_SCANCODE_UP:
      return Key::UpArrow;
    case SDL_SCANCODE_DOWN:
      return Key::DownArrow;
    case SDL_SCANCODE_LEFT:
      return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT:
      return Key::RightArrow;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightControl;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    default:
      return Key::None;
  }
}

// SDL's buttons 1..5 as the engine's 0 left, 1 right, 2 middle, 3 and 4 extra; -1 for others.
int ToMouseButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    case SDL_BUTTON_X2:
      return 4;
    default:
      return -1;
  }
}

constexpr int kPointerButtons = 3;  // left, right and middle also act as pointers

}  // namespace

// When PointToPixels turns a point into (20, 200) and the drawable is 1920 high, the result is
// (20, 1720).
Vec2 WindowPointToScreen(float x, float y, const Window& window) {
  // Screen positions have their origin at the bottom-left, SDL's at the top-left.
  const Window::PixelPoint p = window.PointToPixels(x, y);
  return {p.x, static_cast<float>(window.drawableSize().height) - p.y};
}

// Touch points are fractions of the window, so the drawable size is enough and no density is
// needed: (0.5, 0.25) on 1080 by 1920 gives (540, 1440).
Vec2 TouchPointToScreen(float x, float y, const Window& window) {
  const PixelSize pixels = window.drawableSize();
  return {x * static_cast<float>(pixels.width), (1.0f - y) * static_cast<float>(pixels.height)};
}

// Further presses of the same source pass: a second finger beside the first, or a second button
// beside a held one.
bool InputBridge::Accept(Source source) const {
  const bool mouseHeld = mouseButtonsDown_ != 0;
  const bool touchHeld = !fingers_.empty();
  if (source == Source::Mouse && touchHeld) return false;
  return !(source == Source::Touch && mouseHeld);
}

// An id stays with its finger until the lift. With fingers on 0 and 1, lifting the first frees 0
// for the next touch while the other keeps 1.
int InputBridge::TouchPointerId(SDL_FingerID finger) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  // The lowest id not in use, as touch screens number fingers.
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == id; })) ++id;
  fingers_.emplace(finger, id);
  return id;
}

void InputBridge::Pointer(Phase phase, int pointerId, Vec2 screen) {
  Input& input = engine_.input();
  switch (phase) {
    case Phase::Down:
      input.QueuePointerDown(pointerId, screen);
      break;
    case Phase::Move:
      input.QueuePointerMove(pointerId, screen);
      break;
    case Phase::Up:
      input.QueuePointerUp(pointerId, screen);
      break;
  }
}

// True means the event was input, even if it was dropped, such as a key repeat, an unmapped key or
// a press on the banner.
bool InputBridge::Handle(const SDL_Event& event, const Window& window) {
  Input& input = engine_.input();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.repeat) return true;  // held keys stay held; repeats are not presses
      // A scancode names the physical key, so the result does not follow the keyboard layout: the
      // key right of Tab is Q on an AZERTY keyboard too.
      const Key key = ToKey(event.key.keysym.scancode);
      if (key != Key::None) input.QueueKey(key, event.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_MOUSEMOTION: {
      // With touch-to-mouse off SDL should send none of these, but some drivers still do.
      if (event.motion.which == SDL_TOUCH_MOUSEID || !fingers_.empty()) return true;
      mousePosition_ = Inset(WindowPointToScreen(static_cast<float>(event.motion.x),
                                                 static_cast<float>(event.motion.y), window));
      input.QueueMouseMove(mousePosition_);
      // The left-button pointer also moves while up, so widgets see the mouse hover.
      Pointer(Phase::Move, kMouseLeftPointerId, mousePosition_);
      // Bit b stands for button b, whose pointer id is -1 - b, so a held middle button (2) moves
      // pointer -3. The left one has already moved above.
      for (int b = 1; b < kPointerButtons; ++b)
        if (mouseButtonsDown_ & (1 << b)) Pointer(Phase::Move, -1 - b, mousePosition_);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) return true;
      const int button = ToMouseButton(event.button.button);
      if (button < 0) return true;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      const bool held = (mouseButtonsDown_ & (1 << button)) != 0;
      // A press counts once and only while no finger is down. A release passes only if its press
      // was recorded, so the engine gets no up without a down.
      if (down && (held || !Accept(Source::Mouse))) return true;
      if (!down && !held) return true;
      const Vec2 at = Inset(WindowPointToScreen(static_cast<float>(event.button.x),
                                                static_cast<float>(event.button.y), window));
      // Only presses stop here. A drag that began in the game may end on the banner, and its
      // release must still go through or the button would stay held.
      if (down && at.y < 0) return true;  // on the banner
      mousePosition_ = at;
      input.QueueMouseButton(button, down);
      if (down)
        mouseButtonsDown_ |= 1 << button;
      else
        mouseButtonsDown_ &= ~(1 << button);
      // The extra buttons 3 and 4 are queued as mouse buttons but have no pointer.
      if (button < kPointerButtons) Pointer(down ? Phase::Down : Phase::Up, -1 - button, mousePosition_);
      return true;
    }
    case SDL_FINGERDOWN: {
      if (!Accept(Source::Touch)) return true;
      const Vec2 at = Inset(TouchPointToScreen(event.tfinger.x, event.tfinger.y, window));
      if (at.y < 0) return true;  // on the banner
      // The id is given out after the banner check, so a finger that landed there is not in
      // fingers_ and its later motion and lift are dropped.
      const int id = TouchPointerId(event.tfinger.fingerId);
      Pointer(Phase::Down, id, at);
      return true;
    }
    case SDL_FINGERMOTION: {
      auto it = fingers_.find(event.tfinger.fingerId);
      if (it != fingers_.end())
        Pointer(Phase::Move, it->second, Inset(TouchPointToScreen(event.tfinger.x, event.tfinger.y, window)));
      return true;
    }
    case SDL_FINGERUP: {
      auto it = fingers_.find(event.tfinger.fingerId);
      if (it == fingers_.end()) return true;
      Pointer(Phase::Up, it->second, Inset(TouchPointToScreen(event.tfinger.x, event.tfinger.y, window)));
      // Erased after the up is queued, because the id is read from this entry; from here on it can
      // be given to another finger.
      fingers_.erase(it);
      return true;
    }
    default:
      return false;
  }
}

// Queues an up for each held button and finger, then forgets them, so a late up event from SDL
// finds nothing held and is not passed on a second time.
void InputBridge::ReleaseAll() {
  Input& input = engine_.input();
  for (int b = 0; b < Input::kMouseButtonCount; ++b) {
    if (!(mouseButtonsDown_ & (1 << b))) continue;
    input.QueueMouseButton(b, false);
    if (b < kPointerButtons) Pointer(Phase::Up, -1 - b, mousePosition_);
  }
  mouseButtonsDown_ = 0;
  for (const auto& [finger, id] : fingers_) Pointer(Phase::Up, id, mousePosition_);
  fingers_.clear();
}

}  // namespace lt::client

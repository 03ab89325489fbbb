// Haptic impulses as SDL rumble.
#include "client/sdl_haptics.h"

#include "platform/log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace lt::client {
namespace {

Uint16 MotorLevel(float strength) {
  return static_cast<Uint16>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF));
}

const char* OrUnnamed(const char* name) {
  return name ? name : "an unnamed device";
}

}  // namespace

void SdlHaptics::ControllerClose::operator()(SDL_GameController* c) const {
  SDL_GameControllerClose(c);
}
void SdlHaptics::HapticClose::operator()(SDL_Haptic* h) const {
  SDL_HapticClose(h);
}
void SdlHaptics::JoystickClose::operator()(SDL_Joystick* j) const {
  SDL_JoystickClose(j);
}

SdlHaptics::SdlHaptics() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    LT_LOG_WARNING("Vibrations do nothing: SDL cannot read controllers ({})", SDL_GetError());
    return;
  }
  subsystem_ = true;
  // Only plain joysticks need the haptic subsystem; controllers rumble without it.
  hapticSubsystem_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
  Refresh();
}

SdlHaptics::~SdlHaptics() {
  // SDL_Quit closes and frees every open controller, joystick and haptic itself; closing them
  // again would free them twice, so after it the handles are only let go.
  if (subsystem_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
    Close();
    if (hapticSubsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  } else {
    static_cast<void>(controller_.release());
    static_cast<void>(haptic_.release());
    static_cast<void>(joystick_.release());
  }
}

void SdlHaptics::Light() {
  Rumble(0.25f, 40);
}
void SdlHaptics::Medium() {
  Rumble(0.6f, 90);
}

void SdlHaptics::Rumble(float strength, int ms) {
  if (!subsystem_) return;
  Refresh();
  if (controller_) {
    // The low-frequency motor is the heavy one: it gets less, so a tap stays a tick, not a thud.
    SDL_GameControllerRumble(controller_.get(), MotorLevel(strength * 0.6f), MotorLevel(strength),
                             static_cast<Uint32>(ms));
  } else if (haptic_) {
    SDL_HapticRumblePlay(haptic_.get(), std::clamp(strength, 0.0f, 1.0f), static_cast<Uint32>(ms));
  }
}

void SdlHaptics::Refresh() {
  // The joystick list only changes while events are pumped; the window's loop does that.
  const int count = SDL_NumJoysticks();
  const bool pulledOut = (controller_ && SDL_GameControllerGetAttached(controller_.get()) == SDL_FALSE) ||
                         (joystick_ && SDL_JoystickGetAttached(joystick_.get()) == SDL_FALSE);
  if (count == joystickCount_ && !pulledOut) return;
  joystickCount_ = count;
  Close();
  Open();
}

void SdlHaptics::Open() {
  for (int i = 0; i < joystickCount_ && !hasDevice(); ++i) {
    if (SDL_IsGameController(i) == SDL_TRUE) {
      std::unique_ptr<SDL_GameController, ControllerClose> c(SDL_GameControllerOpen(i));
      if (c && SDL_GameControllerHasRumble(c.get()) == SDL_TRUE) {
        LT_LOG_INFO("Vibrations rumble on {}", OrUnnamed(SDL_GameControllerName(c.get())));
        controller_ = std::move(c);
        continue;
      }
    }
    if (!hapticSubsystem_) continue;
    std::unique_ptr<SDL_Joystick, JoystickClose> j(SDL_JoystickOpen(i));
    if (!j || SDL_JoystickIsHaptic(j.get()) != 1) continue;
    std::unique_ptr<SDL_Haptic, HapticClose> h(SDL_HapticOpenFromJoystick(j.get()));
    if (h && SDL_HapticRumbleInit(h.get()) == 0) {
      LT_LOG_INFO("Vibrations rumble on {}", OrUnnamed(SDL_JoystickName(j.get())));
      haptic_ = std::move(h);
      joystick_ = std::move(j);
    }
  }
  if (hasDevice()) {
    reportedNone_ = false;
  } else if (!reportedNone_) {
    reportedNone_ = true;
    LT_LOG_INFO("Vibrations do nothing: no controller with rumble is connected");
  }
}

void SdlHaptics::Close() {
  // The haptic goes before the joystick it was opened from.
  controller_.reset();
  haptic_.reset();
  joystick_.reset();
}

}  // namespace lt::client

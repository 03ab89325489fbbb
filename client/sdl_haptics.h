// Haptic impulses as rumble on a game controller (or a joystick with a rumble motor) through SDL.
#pragma once

#include "platform/services/feedback.h"

#include <SDL.h>

#include <memory>

namespace lt::client {

// Main thread only. Without a device that rumbles, Light and Medium do nothing. A controller
// plugged in or pulled out later is picked up at the next impulse. Destroy it before SDL_Quit
// (the window's destruction).
class SdlHaptics final : public Haptics {
 public:
  SdlHaptics();
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  void Light() override;   // about 40 real ms, gentle
  void Medium() override;  // about 90 real ms, firmer

  [[nodiscard]] bool hasDevice() const { return controller_ != nullptr || haptic_ != nullptr; }

 private:
  struct ControllerClose {
    void operator()(SDL_GameController* c) const;
  };
  struct HapticClose {
    void operator()(SDL_Haptic* h) const;
  };
  struct JoystickClose {
    void operator()(SDL_Joystick* j) const;
  };

  // `strength` 0..1 of the motors' range; `ms` real milliseconds.
  void Rumble(float strength, int ms);
  // Looks again for a device when the joystick count changed or the open one was pulled out.
  void Refresh();
  void Open();
  void Close();

  std::unique_ptr<SDL_GameController, ControllerClose> controller_;
  // The fallback for plain joysticks: the joystick stays open while its haptic is in use.
  std::unique_ptr<SDL_Joystick, JoystickClose> joystick_;
  std::unique_ptr<SDL_Haptic, HapticClose> haptic_;
  bool subsystem_ = false;  // SDL's game-controller subsystem was started here
  bool hapticSubsystem_ = false;
  int joystickCount_ = -1;
  bool reportedNone_ = false;
};

}  // namespace lt::client

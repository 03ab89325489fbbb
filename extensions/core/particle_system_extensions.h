// Existence-checked play and stop of particle effects.
#pragma once

#include "platform/render/particle_system.h"

namespace lt::ext {

struct ParticleSystemExtensions {
  ParticleSystemExtensions() = delete;

  // Plays the effect (and its child effects) when it exists; otherwise nothing.
  static void SafePlay(ParticleSystem* effect, bool withChildren = true) {
    if (Exists(effect)) effect->Play(withChildren);
  }
  // Stops the effect when it exists; the default keeps live particles until they expire.
  static void SafeStop(ParticleSystem* effect, bool withChildren = true,
                       ParticleSystem::StopBehavior behavior = ParticleSystem::StopBehavior::StopEmitting) {
    if (Exists(effect)) effect->Stop(withChildren, behavior);
  }
};

}  // namespace lt::ext

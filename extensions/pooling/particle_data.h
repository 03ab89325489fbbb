// One-off particle effects: a template effect played, or copied, played and destroyed after a lifetime.
#pragma once

#include "platform/render/particle_system.h"

namespace lt::ext {

// Both fields are set where the scene is built.
struct ParticleData {
  Ref<ParticleSystem> effect;  // the template effect
  float lifeTime = 1;          // game seconds a created copy lives

  // Plays `effect` with the effects below it; logs an error when it is absent.
  void Play() const;
  // A copy of the effect's object at a world position and rotation under `parent` (the scene root
  // when null), playing, destroyed `lifeTime` game seconds later. Null (logged) without an effect.
  ParticleSystem* CreateAndPlay(Vec3 position, Quat rotation, GameObject* parent = nullptr) const;
  // The same, the copy keeping the template's own placement relative to `parent`.
  ParticleSystem* CreateAndPlay(GameObject* parent) const;

 private:
  // The copy's effect that matches `effect`, played and given its lifetime.
  ParticleSystem* Launch(GameObject& copy) const;
};

}  // namespace lt::ext

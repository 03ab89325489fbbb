// One-off particle effects: playing, copying with a lifetime.
#include "extensions/pooling/particle_data.h"

#include "platform/log.h"

#include <algorithm>

namespace lt::ext {
namespace {

constexpr const char* kNoEffect = "Particle effect has not been assigned";

}  // namespace

void ParticleData::Play() const {
  if (!effect) {
    Log::Error(kNoEffect);
    return;
  }
  effect->Play(true);
}

ParticleSystem* ParticleData::Launch(GameObject& copy) const {
  // The effect may be one of several on its object: take the copy's effect in the same place.
  const std::vector<ParticleSystem*> originals = effect->gameObject().GetComponents<ParticleSystem>();
  const std::vector<ParticleSystem*> copies = copy.GetComponents<ParticleSystem>();
  const auto index =
      static_cast<size_t>(std::find(originals.begin(), originals.end(), effect.Get()) - originals.begin());
  ParticleSystem* launched = index < copies.size() ? copies[index] : nullptr;
  if (launched) launched->Play(true);
  copy.scene().DestroyAfter(&copy, lifeTime);
  return launched;
}

ParticleSystem* ParticleData::CreateAndPlay(Vec3 position, Quat rotation, GameObject* parent) const {
  if (!effect) {
    Log::Error(kNoEffect);
    return nullptr;
  }
  GameObject& source = effect->gameObject();
  return Launch(*source.scene().Instantiate(source, position, rotation, parent));
}

ParticleSystem* ParticleData::CreateAndPlay(GameObject* parent) const {
  if (!effect) {
    Log::Error(kNoEffect);
    return nullptr;
  }
  GameObject& source = effect->gameObject();
  return Launch(*source.scene().Instantiate(source, parent));
}

}  // namespace lt::ext

// Emission, ageing and the play/stop rules of particle effects.
#include "platform/render/particle_system.h"

#include "platform/engine.h"

#include <algorithm>
#include <cmath>

namespace lt {

// Emits particles, moves and ages them, and decides when an effect is over. Play resets the clock
// and fires the burst, Update then emits at the steady rate, and Stop ends emission but lets live
// particles age out unless told to clear them. Calls meant for children pass false onward, so that
// each child acts for itself and does not forward the call again.
std::vector<ParticleSystem*> ParticleSystem::Children() const {
  std::vector<ParticleSystem*> out;
  for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(true))
    if (p != this) out.push_back(p);
  return out;
}

void ParticleSystem::Play(bool withChildren) {
  playing_ = true;
  emitting_ = true;
  playTime_ = 0;
  emitDebt_ = 0;
  if (burstCount > 0) Emit(burstCount);
  if (withChildren)
    for (ParticleSystem* c : Children()) c->Play(false);
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
  playing_ = false;
  emitting_ = false;
  if (behavior == StopBehavior::StopEmittingAndClear) particles_.clear();
  if (withChildren)
    for (ParticleSystem* c : Children()) c->Stop(false, behavior);
}

void ParticleSystem::Clear(bool withChildren) {
  particles_.clear();
  if (withChildren)
    for (ParticleSystem* c : Children()) c->Clear(false);
}

void ParticleSystem::Start() {
  // An effect already started by a Play call is not restarted, which would fire its burst twice.
  if (playOnAwake && !playing_) Play(false);
}

// Uses its own rng_ and not Random, so effects leave the game's seeded stream alone. The state
// must not be 0, since xorshift maps 0 to itself.
float ParticleSystem::NextUnit() {
  // xorshift32: enough for visual scatter.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) / 16777215.0f;
}

void ParticleSystem::Emit(int count) {
  const Vec3 origin = transform().position();
  const Quat rot = transform().rotation();
  const float maxTilt = spreadAngle * kDeg2Rad;
  // At maxParticles the rest of the request is dropped, not postponed.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    const float tilt = maxTilt * NextUnit();
    const float turn = 6.2831853f * NextUnit();
    // A direction tilted from local +z by up to spreadAngle and turned freely around it.
    const Vec3 local{std::sin(tilt) * std::cos(turn), std::sin(tilt) * std::sin(turn), std::cos(tilt)};
    Particle p;
    p.position = origin;
    p.velocity = rot * local * startSpeed;
    p.lifetime = startLifetime;
    p.color = startColor;
    p.size = startSize;
    particles_.push_back(p);
  }
}

void ParticleSystem::Update() {
  const float dt = engine().time().deltaTime();
  for (Particle& p : particles_) {
    p.age += dt;
    p.position += p.velocity * dt;
  }
  // Removal comes before emission, which frees room under the cap and lets new particles start at
  // age 0.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (!playing_) return;
  playTime_ += dt;
  if (emitting_) {
    float emitSpan = dt;
    if (!loop && playTime_ >= duration) {
      // Counts only the part of the frame before the end: with duration 1, dt 0.1 and playTime_
      // 1.04, emission covers 0.06 seconds.
      emitSpan = std::max(0.0f, dt - (playTime_ - duration));
      emitting_ = false;
    }
    emitDebt_ += emissionRate * emitSpan;
    // The fraction carries over: 25 per second at dt 0.1 gives 2.5, so 2 now and 3 next frame.
    const int whole = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(whole);
    Emit(whole);
  }
  // A finished one-shot effect stops playing once its last particle is gone.
  if (!emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace lt

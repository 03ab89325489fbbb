// Particle effects: a simple emitter (rate, lifetime, start colour and size) simulated in game time.
#pragma once

#include "platform/math_types.h"
#include "platform/scene.h"

#include <cstdint>
#include <vector>

namespace lt {

enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

struct Particle {
  Vec3 position{0, 0, 0};  // world space
  Vec3 velocity{0, 0, 0};  // world units per game second
  float age = 0;           // game seconds
  float lifetime = 1;      // game seconds
  Color color;
  float size = 0.1f;  // world units (the client may draw a box of this edge)
};

class ParticleSystem : public ComponentOf<ParticleSystem> {
 public:
  using StopBehavior = ParticleSystemStopBehavior;

  float emissionRate = 10;  // particles per game second while emitting
  int burstCount = 0;       // particles emitted at once by each Play
  float startLifetime = 1;  // game seconds
  float startSpeed = 1;     // world units per game second, along the object's forward
  float spreadAngle = 25;   // degrees of the emission cone around forward
  float startSize = 0.1f;   // world units
  Color startColor;
  float duration = 1;  // game seconds of emission when not looping
  bool loop = true;
  bool playOnAwake = false;  // plays when play starts (the first Start) if set by then
  int maxParticles = 1000;

  // Starts emitting (restarting the duration); withChildren also plays every effect below it.
  void Play(bool withChildren = true);
  // Stops emitting; StopEmittingAndClear also removes the live particles.
  void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  // Removes the live particles without changing play state.
  void Clear(bool withChildren = true);

  [[nodiscard]] bool isPlaying() const { return playing_; }
  [[nodiscard]] bool isEmitting() const { return playing_ && emitting_; }
  // Stopped and no particle left.
  [[nodiscard]] bool isStopped() const { return !playing_ && particles_.empty(); }
  [[nodiscard]] int particleCount() const { return static_cast<int>(particles_.size()); }
  [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }

  void Start() override;
  void Update() override;

 private:
  // The effects on descendant objects, inactive ones included, without this one.
  std::vector<ParticleSystem*> Children() const;
  void Emit(int count);
  float NextUnit();  // own stream: effects must not disturb the game's shared random sequence

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float playTime_ = 0;
  float emitDebt_ = 0;
  uint32_t rng_ = 0x9E3779B9u;
};

}  // namespace lt

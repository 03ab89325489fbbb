// Light value types shared by the physics API: force modes, trigger filtering, hits, debug views.
#pragma once

#include "platform/math_types.h"

#include <cstdint>

namespace lt {

class Collider;

// How Rigidbody::AddForce reads its vector.
enum class ForceMode {
  Force,           // newtons, spread over one physics step (depends on mass)
  Acceleration,    // metres per second squared over one physics step (ignores mass)
  Impulse,         // newton-seconds, at once (depends on mass)
  VelocityChange,  // metres per second, at once (ignores mass)
};

// Whether queries report trigger colliders.
enum class QueryTriggers { Collide, Ignore };

// Every layer (the default query mask).
inline constexpr uint32_t kAllLayers = ~0u;

// The first collider met by a ray or a swept sphere.
struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0, 0, 0};   // world point on the collider's surface
  Vec3 normal{0, 0, 0};  // world surface normal at the point, facing the caster
  float distance = 0;    // metres travelled along the direction before the contact
};

// World shape of one registered collider, for debug drawing.
struct ColliderDebugView {
  const Collider* collider = nullptr;
  bool isBox = false;
  bool isTrigger = false;
  Vec3 center{0, 0, 0};       // world centre
  Quat rotation{1, 0, 0, 0};  // boxes: world orientation
  Vec3 halfExtents{0, 0, 0};  // boxes: world half size along its own axes
  float radius = 0;           // spheres: world radius
  Vec3 boundsMin{0, 0, 0};    // world axis-aligned bounds as the grid holds them
  Vec3 boundsMax{0, 0, 0};
};

}  // namespace lt

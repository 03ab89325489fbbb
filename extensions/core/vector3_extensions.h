// Pure vector helpers: rotating into and out of a transform's frame, jitter, and NaN cleaning.
#pragma once

#include "platform/math_types.h"
#include "platform/scene.h"

namespace lt::ext {

struct Vector3Extensions {
  Vector3Extensions() = delete;

  // The transform's world rotation applied to v (no translation, no scale).
  static Vec3 LocalToWorld(Vec3 v, const Transform& t) { return t.rotation() * v; }
  // The inverse of the transform's world rotation applied to v.
  static Vec3 WorldToLocal(Vec3 v, const Transform& t) { return glm::inverse(t.rotation()) * v; }

  // Each component c becomes c + c * r with r uniform in [-jit, jit]. Always makes three draws
  // from the shared random generator, x then y then z, so a seed fixes the whole result.
  static Vec3 JitterVector(Vec3 v, float xJit = 0, float yJit = 0, float zJit = 0);

  // NaN components become 0; infinities are kept.
  static Vec3 GetNaNSafeVector3(Vec3 v);
};

}  // namespace lt::ext

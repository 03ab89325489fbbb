// Directional light: shines along its object's forward axis.
#pragma once

#include "platform/math_types.h"
#include "platform/scene.h"

namespace lt {

class Light : public ComponentOf<Light> {
 public:
  Color color;
  float intensity = 1.0f;

  [[nodiscard]] Vec3 direction() const { return transform().forward(); }
  // The first active enabled light, or nullptr (the client then lights from a fixed direction).
  static Light* main();
};

}  // namespace lt

// Pictures of the car kinds for the interface (garage rows, the new-car button and offers): each
// a view of the kind's own model from its right side and a little above, built from the model's
// parts, so a picture has the colours and marks the car shows on the road.
#pragma once

#include "platform/ui/vector_sprite.h"

#include <string>

namespace lt {

class Car;
class GameObject;

// The sprite name of car kind `kind`'s picture ("car icon 0" for the first level).
[[nodiscard]] std::string CarIconName(int kind);

// The picture of one car model (an object whose children carry the MeshRenderer parts): boxes as
// their side and top faces, wheels and spheres as discs, cones as triangles, in the parts' base
// colours; the front points right. Empty for an object without parts.
[[nodiscard]] VectorSprite CarIcon(const GameObject& model);

// Registers CarIconName(k) for every model the car template lists. Returns how many it registered.
int RegisterCarIcons(SpriteLibrary& sprites, const Car& carTemplate);

}  // namespace lt

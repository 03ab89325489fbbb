// The car template built in code: one model per car kind from the kinds' looks (kept in a model
// library template that cars copy from on first use), a collider on layer "Car" under the root, a
// kinematic rigid body and a hidden emoji.
#pragma once

#include "core/game_data.h"

#include <vector>

namespace lt {

class Car;
class Scene;

// Size of the one car collider every kind shares (world units: width, height, length).
inline constexpr Vec3 kCarColliderSize{1.0f, 1.0f, 2.0f};

// Builds the template object "Car Template" and its model library "Car Models" from one look per
// kind (index = kind; 17 expected: 0..9 levels, 10..15 specials, 16 the fever car, whose model
// carries a crash volume on its nose). The template's Car lists every model; a car made from it
// copies a model under its root the first time it shows that kind (Car::ShowModel).
// Returns its Car, or nullptr (logged) when no look is given. The template never takes part in
// play; the traffic controller copies it through GM.carTemplate.
Car* BuildCarTemplate(Scene& scene, const std::vector<CarLook>& looks);
// The same from the car kinds of the scene data.
Car* BuildCarTemplate(Scene& scene, const GameData& data);

}  // namespace lt

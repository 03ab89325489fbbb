// Emoji: the face a car shows once it has lost patience; one face at random, turned to the camera.
#pragma once

#include "platform/routine.h"
#include "platform/scene.h"

namespace lt {

class Emoji : public ComponentOf<Emoji> {
 public:
  // Every showing picks a new face.
  void OnEnable() override { Randomize(); }

  // Shows one of the renderers among the emoji's object and descendants (hidden ones included),
  // each with equal chance, hides the others and starts "LookAtUserRoutine".
  void Randomize();
  // Turns the emoji's forward axis to the main camera before every drawn frame (never in a
  // headless run); ends when the object is hidden.
  Routine LookAtUserRoutine();
  // Turns the emoji's forward axis to GM's camera, when there is one.
  void FaceCamera();
};

}  // namespace lt

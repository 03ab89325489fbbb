// Hand: an on-screen hand image that follows the finger, pressing while it touches the screen.
#pragma once

#include "platform/object.h"
#include "platform/scene.h"

#include <array>

namespace lt {

class Image;

class Hand : public ComponentOf<Hand> {
 public:
  std::array<Ref<Image>, 2> handSpriteRenderers;  // 0: the hand pressing, 1: the hand resting
  float scale = 1;                                // screen pixels per canvas unit, taken at start

  void Start() override;
  // Follows the pointer: anchored position = pointer pixels / scale; the pressing image exactly
  // while the primary button or a finger is down.
  void Update() override;
  void OnCloned(const CloneMap& map) override;
};

}  // namespace lt

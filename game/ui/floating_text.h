// The motion of a floating income text: it rises and fades, then removes its own object.
#pragma once

#include "platform/scene.h"

namespace lt {

// Sits on the floating-text template, so every copy rises from where it was placed. Counts real
// time: a speed-up or a boost makes the traffic faster, not the figures harder to read.
class FloatingText : public ComponentOf<FloatingText> {
 public:
  float rise = 150;       // canvas units climbed over the whole life
  float lifetime = 1.0f;  // real seconds from appearing to removal
  float fadeFrom = 0.5f;  // fraction of the life after which the text starts to fade

  void Start() override;
  void Update() override;
  float popSeconds = 0.18f;  // real seconds of the size pop as the text appears
  float popSize = 0.45f;     // how much larger the text grows at the pop's height

 private:
  Vec2 start_{0, 0};
  float startAlpha_ = 1;
  float age_ = 0;
};

}  // namespace lt

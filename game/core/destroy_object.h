// DestroyObject: removes the object it sits on; for scene events and animations to call.
#pragma once

#include "platform/scene.h"

namespace lt {

class DestroyObject : public ComponentOf<DestroyObject> {
 public:
  void DestroyIt() { scene().Destroy(&gameObject()); }
};

}  // namespace lt

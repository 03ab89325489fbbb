// Finding the scene's light.
#include "platform/render/light.h"

#include "platform/engine.h"

namespace lt {

Light* Light::main() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->scene().FindObjectOfType<Light>() : nullptr;
}

}  // namespace lt

// One pooled copy of a template: binding it to its pool.
#include "extensions/pooling/poolable_object.h"

#include "platform/log.h"

namespace lt::ext {

Transform* PoolableObject::transform() const {
  GameObject* object = sceneObject.Get();
  return object ? &object->transform() : nullptr;
}

void PoolableObject::Init(std::string newPoolId) {
  if (isInitialized) {
    Log::Error("You are attempting to initialize a poolable object, but it's already initialized!!");
    return;
  }
  poolId = std::move(newPoolId);
  isInitialized = true;
}

}  // namespace lt::ext

// One pooled copy of a template: its scene object, the pool it belongs to, and its use events.
#pragma once

#include "platform/event.h"
#include "platform/scene.h"

#include <memory>
#include <string>

namespace lt::ext {

// Wraps a scene object that a pool hands out and takes back. Pools, callers and the release
// schedule share it through PoolableObjectPtr, so a queued release never outlives its copy.
class PoolableObject {
 public:
  explicit PoolableObject(GameObject* object) : sceneObject(object) {}

  Event<> OnReleasedEvent;  // raised when the copy goes back to its pool
  Event<> OnUseEvent;       // raised each time the copy is handed out
  bool isInitialized = false;
  std::string poolId;
  Ref<GameObject> sceneObject;  // reads as absent once the copy was destroyed

  [[nodiscard]] const std::string& PoolId() const { return poolId; }
  // The wrapped object's transform; nullptr once the object is gone.
  [[nodiscard]] Transform* transform() const;

  // Binds the copy to its pool once; a second call is refused with an error line and keeps the
  // first identifier.
  void Init(std::string newPoolId);
  void OnUse() { OnUseEvent.Invoke(); }
  void OnReleased() { OnReleasedEvent.Invoke(); }
};

using PoolableObjectPtr = std::shared_ptr<PoolableObject>;

}  // namespace lt::ext

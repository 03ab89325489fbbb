// The scene's pools by template: finding or making a template's pool, hand-outs, delayed releases.
#pragma once

#include "extensions/core/singleton_component.h"
#include "extensions/pooling/object_pool.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace lt::ext {

// Owns every pool of the scene; pools are never removed. Releases queued with a delay are taken
// back once their game time has passed, at most one per frame. Main thread only.
class PoolingManager : public SingletonComponent<PoolingManager> {
 public:
  PoolingManager() { pools.reserve(50); }
  // A copy (Instantiate) starts with no pools and nothing queued: pools belong to one manager.
  PoolingManager(const PoolingManager& other) : SingletonComponent<PoolingManager>(other) {
    pools.reserve(50);
  }

  // A template's pool identifier: its instanceId in decimal.
  [[nodiscard]] static std::string PoolIdOf(const GameObject& templateObject);

  // The template's pool: the existing one unchanged (the sizes and flags given are then ignored),
  // else a new one under this manager's object. Null (logged) for an absent template.
  ObjectPool* CreatePool(GameObject* templateObject, int minSize, int maxSize, bool autoShrink,
                         float autoReleaseDelay = kNeverAutoRelease);
  // A copy of the template placed at a world position and rotation, then moved under `parent`
  // (the scene root when null) keeping that placement. The template's pool is made on first use
  // with 10 copies and room for 30. Null for an absent template or when the pool has none.
  [[nodiscard]] PoolableObjectPtr GetObject(GameObject* templateObject, Vec3 position, Quat rotation,
                                            GameObject* parent);
  // As above, the copy staying under its pool's parent.
  [[nodiscard]] PoolableObjectPtr GetObject(GameObject* templateObject, Vec3 position, Quat rotation);
  // Copies from a registered pool only: an unknown identifier gives null and makes no pool.
  [[nodiscard]] PoolableObjectPtr GetObject(const std::string& poolId, Vec3 position, Quat rotation,
                                            GameObject* parent);
  [[nodiscard]] PoolableObjectPtr GetObject(const std::string& poolId, Vec3 position, Quat rotation);
  // Leaves the copy where its pool put it.
  [[nodiscard]] PoolableObjectPtr GetObject(const std::string& poolId);

  // Schedules the copy's release `delay` game seconds from now. A time already taken is moved on
  // by a random 0.05 to 0.5 s, so every scheduled time is distinct.
  void QueueObjectRelease(PoolableObjectPtr obj, float delay);
  // Gives the copy back to its pool now; false for an absent copy, an unknown pool (logged as
  // "KeyNotFound: <id>") or a refusal by the pool.
  bool ReleaseObject(const PoolableObjectPtr& obj);

  // Releases the earliest queued copy once the game time is past its time.
  void Update() override;

  std::unordered_map<std::string, std::unique_ptr<ObjectPool>> pools;
  std::map<double, PoolableObjectPtr> objectsToRelease;  // by release time, game seconds

 private:
  [[nodiscard]] ObjectPool* FindPool(const std::string& poolId) const;
  static PoolableObjectPtr Place(ObjectPool& pool, Vec3 position, Quat rotation);
};

}  // namespace lt::ext

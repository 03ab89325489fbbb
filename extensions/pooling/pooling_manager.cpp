// The scene's pools by template: lookups, placement of hand-outs and the release schedule.
#include "extensions/pooling/pooling_manager.h"

#include "platform/log.h"
#include "platform/random.h"

namespace lt::ext {

// Routes requests to pools through a text key made from the template's instanceId; each pooled
// copy carries the same key. The GetObject overloads find the pool, or make it when given a
// template, then take a copy and, where asked, place and reparent it. Releases run the other way:
// a pool queues its copy through QueueObjectRelease, Update picks the earliest entry that is due,
// and ReleaseObject finds the pool again from the copy's poolId.
std::string PoolingManager::PoolIdOf(const GameObject& templateObject) {
  return std::to_string(templateObject.instanceId());
}

ObjectPool* PoolingManager::CreatePool(GameObject* templateObject, int minSize, int maxSize, bool autoShrink,
                                       float autoReleaseDelay) {
  if (!Exists(templateObject)) {
    Log::Error("You want to create an object pool for an object that is null!!");
    return nullptr;
  }
  std::string poolId = PoolIdOf(*templateObject);
  // Looked up before anything is built, because the ObjectPool constructor instantiates its copies
  // at once.
  if (ObjectPool* existing = FindPool(poolId)) return existing;
  auto pool = std::make_unique<ObjectPool>(poolId, templateObject, minSize, maxSize, autoShrink,
                                           autoReleaseDelay, &gameObject());
  // Taken before ownership moves into the map. Moving the unique_ptr does not move the pool, so
  // the pointer stays valid, also when the map rehashes later.
  ObjectPool* raw = pool.get();
  pools.emplace(std::move(poolId), std::move(pool));
  return raw;
}

ObjectPool* PoolingManager::FindPool(const std::string& poolId) const {
  const auto it = pools.find(poolId);
  return it == pools.end() ? nullptr : it->second.get();
}

PoolableObjectPtr PoolingManager::Place(ObjectPool& pool, Vec3 position, Quat rotation) {
  PoolableObjectPtr copy = pool.GetObject();
  // The copy is placed after the pool has activated it and raised OnUseEvent, so those listeners
  // still see its previous placement.
  if (copy) copy->sceneObject->transform().SetPositionAndRotation(position, rotation);
  return copy;
}

PoolableObjectPtr PoolingManager::GetObject(GameObject* templateObject, Vec3 position, Quat rotation,
                                            GameObject* parent) {
  PoolableObjectPtr copy = GetObject(templateObject, position, rotation);
  if (copy) copy->sceneObject->SetParent(parent, true);
  return copy;
}

PoolableObjectPtr PoolingManager::GetObject(GameObject* templateObject, Vec3 position, Quat rotation) {
  if (!Exists(templateObject)) {
    Log::Warning("PoolingManager.GetObject was given no template; nothing was handed out");
    return nullptr;
  }
  ObjectPool* pool = FindPool(PoolIdOf(*templateObject));
  // CreatePool returns null only for an absent template, which was ruled out above, so the pool
  // can be dereferenced below.
  if (!pool) pool = CreatePool(templateObject, 10, 30, true, kNeverAutoRelease);
  return Place(*pool, position, rotation);
}

PoolableObjectPtr PoolingManager::GetObject(const std::string& poolId, Vec3 position, Quat rotation,
                                            GameObject* parent) {
  PoolableObjectPtr copy = GetObject(poolId, position, rotation);
  if (copy) copy->sceneObject->SetParent(parent, true);
  return copy;
}

PoolableObjectPtr PoolingManager::GetObject(const std::string& poolId, Vec3 position, Quat rotation) {
  ObjectPool* pool = FindPool(poolId);
  return pool ? Place(*pool, position, rotation) : nullptr;
}

PoolableObjectPtr PoolingManager::GetObject(const std::string& poolId) {
  ObjectPool* pool = FindPool(poolId);
  return pool ? pool->GetObject() : nullptr;
}

void PoolingManager::QueueObjectRelease(PoolableObjectPtr obj, float delay) {
  if (!obj) {
    Log::Warning("PoolingManager.QueueObjectRelease was given no object; nothing was queued");
    return;
  }
  double key = engine().time().time() + static_cast<double>(delay);
  // The schedule is keyed by time; a second collision after the random push is all but impossible,
  // but it must not drop a release either.
  while (objectsToRelease.contains(key)) key += static_cast<double>(Random::Range(0.05f, 0.5f));
  objectsToRelease.emplace(key, std::move(obj));
}

bool PoolingManager::ReleaseObject(const PoolableObjectPtr& obj) {
  if (!obj) return false;
  ObjectPool* pool = FindPool(obj->poolId);
  if (!pool) {
    Log::Info("KeyNotFound: " + obj->poolId);
    return false;
  }
  return pool->TryPoolObject(obj);
}

void PoolingManager::Update() {
  if (objectsToRelease.empty()) return;
  // The map is sorted by release time, so its first entry is the earliest and no other needs
  // checking.
  const auto earliest = objectsToRelease.begin();
  // The comparison is strict: a release queued with delay 0 waits until game time has moved on,
  // and while game time stands still nothing is released.
  if (!(engine().time().time() > earliest->first)) return;
  // Moved out first, because erasing the entry destroys the pointer stored in it.
  PoolableObjectPtr due = std::move(earliest->second);
  objectsToRelease.erase(earliest);  // before releasing, so a listener may queue it again
  ReleaseObject(due);
}

}  // namespace lt::ext

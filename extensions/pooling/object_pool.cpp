// A pool of reusable copies of one template: hand-out order, taking copies back, shrinking.
#include "extensions/pooling/object_pool.h"

#include "extensions/pooling/pooling_manager.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>

namespace lt::ext {
namespace {

// Keeps idle and in-use copies in two lists that share one count, which is checked against the
// maximum. GetObject forgets copies destroyed elsewhere, chooses a copy, lists it as in use,
// activates it and, with a finite delay, queues its release with PoolingManager. The manager later
// returns it through TryPoolObject, which moves it back to the idle list. Update destroys surplus
// idle copies one step at a time. The constructor sets `initialized` last, and GetObject and
// TryPoolObject refuse to work until then.
constexpr const char* kUnusablePool = "This pool can not be used, it's not initialized properly!";

double GameNow() {
  return Engine::Current().time().time();
}

// A non-null pointer is not enough: the shared wrapper stays alive after its scene object is
// destroyed, so both are checked.
bool IsDestroyed(const PoolableObjectPtr& p) {
  return !p || !Exists(p->sceneObject);
}

}  // namespace

ObjectPool::ObjectPool(std::string poolId, GameObject* original, int minCopies, int maxCopies, bool shrink,
                       float releaseDelay, GameObject* parentObject) {
  if (!Exists(original)) {
    Log::Error("You want to create an object pool for an object that is null!!");
    return;
  }
  // A scene template never plays, so switching it off for the copy wakes nothing; the copy is then
  // born inactive, and so is every copy made from it, whose components wake at their first hand-out.
  const bool wasActive = original->activeSelf();
  if (original->isTemplate()) original->SetActive(false);
  GameObject* own = original->scene().Instantiate(*original, Exists(parentObject) ? parentObject : nullptr);
  if (original->isTemplate()) original->SetActive(wasActive);
  // An original that is not a scene template may be active, so its copy has to be switched off
  // here.
  own->SetActive(false);
  templateObject = own;
  parent = parentObject;
  id = std::move(poolId);
  // A negative minimum counts as 0 and the maximum is never below the minimum: 10 and 5 become 10
  // and 10, while -1 and -1 become 0 and 0.
  minSize = std::max(0, minCopies);
  maxSize = std::max(maxCopies, minSize);
  currentSize = minSize;
  // The clamps above keep maxSize at 0 or more; a negative value cast to size_t would ask for an
  // enormous reservation.
  availableObjects.reserve(static_cast<size_t>(maxSize));
  inUseObjects.reserve(static_cast<size_t>(maxSize));
  for (int i = 0; i < minSize; ++i) {
    PoolableObjectPtr copy = CreateNewObject(own, parentObject, id);
    copy->sceneObject->SetActive(false);
    availableObjects.push_back(std::move(copy));
  }
  autoReleaseDelay = releaseDelay;
  autoShrink = shrink;
  initialized = true;
}

PoolableObjectPtr ObjectPool::CreateNewObject(GameObject* original, GameObject* parentObject,
                                              const std::string& poolId) {
  if (!Exists(original)) return nullptr;
  GameObject* clone = original->scene().Instantiate(*original, Exists(parentObject) ? parentObject : nullptr);
  auto copy = std::make_shared<PoolableObject>(clone);
  copy->Init(poolId);
  return copy;
}

void ObjectPool::ForgetDestroyedCopies() {
  const auto forget = [this](std::vector<PoolableObjectPtr>& list) {
    // The count falls by as many entries as were erased, which frees room for growth: with 30
    // copies counted and 2 destroyed elsewhere it drops to 28, so two new ones can be made.
    currentSize -= static_cast<int>(std::erase_if(list, IsDestroyed));
  };
  forget(availableObjects);
  forget(inUseObjects);
}

PoolableObjectPtr ObjectPool::GetObject() {
  if (!initialized) {
    Log::Error(kUnusablePool);
    return nullptr;
  }
  // Has to run before a copy is chosen, because the chosen copy's scene object is dereferenced
  // below.
  ForgetDestroyedCopies();
  PoolableObjectPtr copy;
  if (!availableObjects.empty()) {
    copy = std::move(availableObjects.back());
    availableObjects.pop_back();
    inUseObjects.push_back(copy);
  } else if (currentSize < maxSize) {
    copy = CreateNewObject(templateObject.Get(), parent.Get(), id);
    if (!copy) {
      Log::Error("This pool can not create a new object, its template was destroyed!");
      return nullptr;
    }
    // Counted only once the copy exists, so a failed creation uses up no room.
    ++currentSize;
    inUseObjects.push_back(copy);
  } else if (!inUseObjects.empty()) {
    // Full and nothing idle: the oldest copy is taken over and becomes the newest.
    copy = inUseObjects.front();
    // Swapping the two ends avoids shifting the whole list, at the price of strict age order: [A,
    // B, C] becomes [C, B, A]. With a single entry the swap changes nothing.
    inUseObjects.front() = inUseObjects.back();
    inUseObjects.back() = copy;
  } else {
    Log::Error("This pool has no object to hand out, its maximum size is 0!");
    return nullptr;
  }
  lastObjectGetTime = GameNow();
  // Activation comes first, so OnUse listeners already see an active object.
  copy->sceneObject->SetActive(true);
  copy->OnUse();
  if (!std::isinf(autoReleaseDelay)) PoolingManager::Instance()->QueueObjectRelease(copy, autoReleaseDelay);
  return copy;
}

bool ObjectPool::TryPoolObject(const PoolableObjectPtr& obj) {
  if (!initialized) {
    Log::Error(kUnusablePool);
    return false;
  }
  if (!obj) {
    Log::Error("The object you want to pool is null!!");
    return false;
  }
  if (obj->poolId != id) {
    Log::Error("You want to put an object back in this pool, but it doesn't belong here!!");
    return false;
  }
  // Taking an idle copy back twice would let two callers be handed the same copy.
  if (std::find(availableObjects.begin(), availableObjects.end(), obj) != availableObjects.end()) {
    Log::Warning("You want to put an object back in this pool, but it's already there!!");
    return false;
  }
  const auto inUse = std::find(inUseObjects.begin(), inUseObjects.end(), obj);
  if (!Exists(obj->sceneObject)) {
    // A destroyed copy is subtracted only while it is still listed. ForgetDestroyedCopies may have
    // removed and counted it already, and a second subtraction would let the pool grow past its
    // maximum.
    if (inUse != inUseObjects.end()) {
      inUseObjects.erase(inUse);
      --currentSize;
    }
    Log::Error("You want to put an object back in this pool, but it was destroyed!!");
    return false;
  }
  if (inUse != inUseObjects.end()) inUseObjects.erase(inUse);
  availableObjects.push_back(obj);
  // Listeners run while the copy is already listed as idle but still active and under its current
  // parent; the move back and the switch-off follow.
  obj->OnReleased();
  GameObject& object = *obj->sceneObject;
  object.SetParent(parent.Get(), true);
  object.SetActive(false);
  return true;
}

void ObjectPool::Update() {
  if (!autoShrink || availableObjects.size() <= static_cast<size_t>(std::max(0, minSize))) return;
  const double now = GameNow();
  // Both limits are strict. With the last hand-out at game time 100, the first step can run only
  // after 160, and the next one more than 0.5 seconds after that step.
  if (now - lastObjectGetTime <= kIdleSecondsBeforeShrink || now <= nextShrinkTime) return;
  PoolableObjectPtr newest = std::move(availableObjects.back());
  availableObjects.pop_back();
  // The object may have been destroyed elsewhere already. The count still falls below, because
  // this entry was counted until now.
  if (GameObject* object = newest->sceneObject.Get()) object->scene().Destroy(object);
  nextShrinkTime = now + kShrinkInterval;
  --currentSize;
}

}  // namespace lt::ext

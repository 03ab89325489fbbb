// A pool of reusable copies of one template: idle and in-use lists, growth up to a limit, shrinking.
#pragma once

#include "extensions/pooling/poolable_object.h"

#include <limits>
#include <string>
#include <vector>

namespace lt::ext {

inline constexpr float kNeverAutoRelease = std::numeric_limits<float>::infinity();

// Hands out copies of a template and takes them back. Copies are made under `parent` from the
// pool's own inactive copy of the template, so later changes to the original do not reach them.
// Times are game seconds (they follow the engine's time scale). Main thread only.
class ObjectPool {
 public:
  static constexpr double kIdleSecondsBeforeShrink = 60;  // game seconds without a hand-out
  static constexpr double kShrinkInterval = 0.5;          // game seconds between two shrink steps

  // Makes the pool's template copy and `minSize` idle copies under `parent` (the scene root when
  // null). `maxSize` is raised to `minSize` when below it. An absent template is logged as an error
  // and leaves the pool unusable. `autoReleaseDelay` (game seconds) releases every handed-out copy
  // that long after its hand-out; kNeverAutoRelease turns that off.
  ObjectPool(std::string id, GameObject* templateObject, int minSize, int maxSize, bool autoShrink,
             float autoReleaseDelay, GameObject* parent);
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // A new copy of `templateObject` under `parent`, bound to `poolId`; null when the template is
  // absent. The copy is as active as the template (the pool's own template is inactive).
  [[nodiscard]] static PoolableObjectPtr CreateNewObject(GameObject* templateObject, GameObject* parent,
                                                         const std::string& poolId);

  // An active copy: the most recently released idle one, else a new one while below maxSize,
  // else the oldest in-use copy taken over without being released. Null (logged) when the pool is
  // unusable or has nothing it could hand out.
  [[nodiscard]] PoolableObjectPtr GetObject();
  // Takes a copy of this pool back: idle, inactive and under `parent` again. False (logged) for an
  // unusable pool, an absent copy, a copy of another pool, a copy already idle here or one whose
  // object was destroyed.
  bool TryPoolObject(const PoolableObjectPtr& obj);
  // One shrink step when due: with autoShrink, more than minSize idle copies, no hand-out for
  // kIdleSecondsBeforeShrink and kShrinkInterval since the last step, destroys the newest idle copy.
  // Only the pool's owner calls it.
  void Update();

  [[nodiscard]] const std::string& Id() const { return id; }

  Ref<GameObject> templateObject;  // the pool's inactive copy of the template
  Ref<GameObject> parent;          // where copies are made and where released copies go back
  std::string id;
  std::vector<PoolableObjectPtr> availableObjects;  // idle; the last one is handed out first
  std::vector<PoolableObjectPtr> inUseObjects;      // handed out, oldest first until one is reused
  int minSize = 0;
  int maxSize = 0;
  int currentSize = 0;  // copies made minus copies destroyed
  bool initialized = false;
  double lastObjectGetTime = 0;  // game seconds
  bool autoShrink = false;
  double nextShrinkTime = 0;  // game seconds
  float autoReleaseDelay = kNeverAutoRelease;

 private:
  // Copies destroyed by someone else no longer count and are never handed out.
  void ForgetDestroyedCopies();
};

}  // namespace lt::ext

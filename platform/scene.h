// The scene model: game objects with transforms and components, templates, finding and destruction.
#pragma once

#include "platform/math_types.h"
#include "platform/object.h"
#include "platform/routine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace lt {

class Component;
class GameObject;
class Scene;
class Engine;
class Collider;
class Transform;

// Told whenever a watched transform's world pose changes (its own move or an ancestor's), so the
// physics world keeps collider bounds exact without scanning every transform. Called while the
// pose is being changed: read nothing from the transform but its identity and watchTag().
class TransformWatcher {
 public:
  virtual ~TransformWatcher() = default;
  virtual void OnWorldPoseChanged(Transform& transform) = 0;
};

// Parent-relative pose plus lazily derived world values.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  [[nodiscard]] GameObject* gameObject() const { return owner_; }
  // The parent object's transform, kept here so a walk up the hierarchy reads no game objects.
  [[nodiscard]] Transform* parent() const { return parent_; }

  [[nodiscard]] Vec3 localPosition() const { return localPosition_; }
  [[nodiscard]] Quat localRotation() const { return localRotation_; }
  [[nodiscard]] Vec3 localScale() const { return localScale_; }
  [[nodiscard]] Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

  // A transform at the root whose world values were built there has them as its local ones: a
  // moving car asks for its own every step.
  [[nodiscard]] Vec3 position() const { return WorldIsLocal() ? localPosition_ : BuiltPosition(); }
  [[nodiscard]] Quat rotation() const { return WorldIsLocal() ? localRotation_ : BuiltRotation(); }
  [[nodiscard]] Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
  [[nodiscard]] Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 degrees) { SetRotation(QuatFromEuler(degrees)); }
  void SetPositionAndRotation(Vec3 p, Quat q);
  // SetPositionAndRotation, unless it would leave the pose bit for bit as it is: then nothing is
  // marked moved and the version stays. True when the pose was set. Made in place: a moving car
  // sets its pose every step, and through a call the rotation arrived in two halves that were put
  // together again in memory, a load the processor had to wait for.
  bool SetPositionAndRotationIfChanged(Vec3 p, Quat q) {
    if (!parent_) return SetLocalPoseIfChanged(p, glm::normalize(q));
    return SetPoseBelowParentIfChanged(p, q);
  }
  // The same, with `unit` (glm::normalize(q), bit for bit) at hand: at the root that is the new
  // local rotation, and the square root and division it costs sit on the way to the compare.
  bool SetPositionAndRotationIfChanged(Vec3 p, Quat q, const Quat& unit) {
    if (!parent_) return SetLocalPoseIfChanged(p, unit);
    return SetPoseBelowParentIfChanged(p, q);
  }

  [[nodiscard]] Vec3 forward() const { return rotation() * vec3::forward; }
  [[nodiscard]] Vec3 right() const { return rotation() * vec3::right; }
  [[nodiscard]] Vec3 up() const { return rotation() * vec3::up; }
  void LookAt(Vec3 worldTarget, Vec3 worldUp = vec3::up);
  void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }

  [[nodiscard]] const Mat4& localToWorld() const;
  // The last column of localToWorld() (its translation), without building the rest of the matrix
  // where only the position moved: what a watcher of a moving part needs most steps.
  [[nodiscard]] Vec3 worldTranslation() const;
  // The version of the axis columns (0 to 2) of the world matrix as last built: read it right after
  // localToWorld(). It changes whenever they are built anew (not when only the position column is
  // rewritten), and a transform that copies its parent's matrix takes its parent's. So two equal
  // values, of any transforms, mean the same columns bit for bit.
  [[nodiscard]] uint64_t builtBasisVersion() const { return basisVersion_; }
  [[nodiscard]] Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
  [[nodiscard]] Vec3 TransformPoint(Vec3 local) const;
  [[nodiscard]] Vec3 InverseTransformPoint(Vec3 world) const;
  [[nodiscard]] Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  [[nodiscard]] Vec3 InverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }

  // Grows whenever the world pose of this transform changes (own or an ancestor's move). Versions
  // are drawn from one counter, so no two poses of any transforms share one.
  [[nodiscard]] uint64_t worldVersion() const {
    UpdateWorld();
    return worldVersion_;
  }

  // The bytes from the start that a move at the root and its watchers' update read: the first two
  // cache lines, for a transform that starts on one. The matrix, in the third, is written when a
  // turn or a new scale builds it anew, or when a reader asks for the whole of it.
  static constexpr size_t kMoveBytes = 128;
  // Hints for a loop over many objects: ask the memory for what a move reads of this transform, or
  // for what it reads of the watched children a move would tell (as last found), ahead of use.
  void Prefetch() const { object_memory::PrefetchBytes(this, kMoveBytes); }
  // For the watched children, their first line: all that one sharing its parent's matrix reads.
  void PrefetchWatchedKids() const {
    ForEachWatchedKid([](const Transform& kid) { object_memory::PrefetchLine(&kid); });
  }
  // Calls fn(kid) for the children that hold a watcher, as far as this transform knows them now
  // (for memory hints: none while the list is stale or longer than it keeps).
  template <class Fn>
  void ForEachWatchedKid(Fn&& fn) const {
    if (watchedKidsStale_ || watchedKidCount_ > kWatchedKids) return;
    for (uint8_t i = 0; i < watchedKidCount_; ++i) fn(*watchedKids_[i]);
  }

  // At most one watcher; `tag` is the watcher's own bookkeeping. Copies (Instantiate) start unwatched.
  void SetWatcher(TransformWatcher* watcher, uint32_t tag = 0);
  [[nodiscard]] TransformWatcher* watcher() const { return watcher_; }
  [[nodiscard]] uint32_t watchTag() const { return watchTag_; }

  [[nodiscard]] int childCount() const;
  [[nodiscard]] Transform* GetChild(int index) const;
  [[nodiscard]] Transform* Find(std::string_view childName) const;  // direct children only

 private:
  friend class GameObject;
  friend class Scene;
  // `basisToo`: the rotation or scale changed, not only the position.
  void MarkWorldDirty(bool basisToo = true);
  // The local position and rotation that put this transform at world pose (p, q).
  void LocalPoseFor(Vec3 p, Quat q, Vec3& position, Quat& rotation) const;
  // Sets the local pose unless it is the same bit for bit; true when it was set.
  bool SetLocalPoseIfChanged(Vec3 position, const Quat& rotation) {
    const bool samePosition = SameBits(position, localPosition_);
    const bool sameRotation = SameBits(rotation, localRotation_);
    if (samePosition && sameRotation) return false;
    localPosition_ = position;
    localRotation_ = rotation;
    MarkWorldDirty(!sameRotation);
    return true;
  }
  bool SetPoseBelowParentIfChanged(Vec3 p, Quat q) {
    Vec3 position;
    Quat rotation;
    LocalPoseFor(p, q, position, rotation);
    return SetLocalPoseIfChanged(position, rotation);
  }
  void TellWatchers();
  void MarkWatchedUp();
  void UpdateWorld() const;
  // The transform whose world_ holds this one's world matrix: itself, or for one that copies its
  // parent's, the nearest ancestor that does not (valid after UpdateWorld, as copiesParent_ is).
  [[nodiscard]] const Transform& MatrixHolder() const {
    const Transform* t = this;
    while (t->copiesParent_ && t->parent_) t = t->parent_;
    return *t;
  }
  // The world matrix as last built, its pending translation written in.
  [[nodiscard]] const Mat4& BuiltWorld() const {
    const Transform& holder = MatrixHolder();
    if (holder.translationStale_) holder.StorePendingTranslation();
    return holder.world_;
  }
  // world_'s translation column from the local position, which it is at the root.
  void StorePendingTranslation() const;
  // Before the parent changes: the pose as it is now, in world_ (a destroyed child keeps answering
  // it).
  void KeepOwnWorld();
  // At the root, built, and built at the root (not kept from a parent it has lost since).
  [[nodiscard]] bool WorldIsLocal() const { return !parent_ && !localDirty_ && !basisStale_; }
  [[nodiscard]] Vec3 BuiltPosition() const;
  // By reference: a rotation returned by value comes back in two halves, which the caller then
  // puts together in memory.
  [[nodiscard]] const Quat& BuiltRotation() const;

  // In the order a step reads them, a transform in a game object starting on a cache line. A
  // watched child that shares its parent's matrix (a moving car's hit box) reads the first line
  // only: the parent, the versions, the marks and the watcher. A car's root that moves without
  // turning also reads the second (its local pose and watched children); the matrix, third, only
  // when it turns. What only few readers want comes last.
  Transform* parent_ = nullptr;         // set with the owner's parent (GameObject::LinkParent)
  mutable uint64_t worldVersion_ = 0;   // the version of world_ (or of the change not yet built)
  mutable uint64_t parentVersion_ = 0;  // the parent's version world_ was built from
  mutable uint64_t basisVersion_ = 0;   // see builtBasisVersion()
  TransformWatcher* watcher_ = nullptr;
  uint32_t watchTag_ = 0;
  mutable bool rotationBuilt_ = false;  // worldRotation_ matches world_
  mutable bool localDirty_ = true;      // own pose or parent changed since world_ was built
  // The local pose is the identity, so the world matrix is the parent's (world_ unused); found at
  // the last build after a change of the local pose or the parent (valid while a parent is and
  // !localDirty_).
  mutable bool copiesParent_ = false;
  mutable bool watcherTold_ = false;  // the watcher heard of a change world_ does not show yet
  // world_'s rotation and scale columns are not (or may not be) those of the local rotation and
  // scale of a transform without a parent; while they are, a move rewrites only the translation.
  mutable bool basisStale_ = true;
  // At the root, only the position moved since world_ was built: its translation column is the
  // local position, written when the whole matrix is asked for (BuiltWorld).
  mutable bool translationStale_ = false;
  bool watchedBelow_ = false;  // a watcher on this transform or below (never cleared)
  // The children with watchedBelow_ (watchedKids_), in child order, while there are at most
  // kWatchedKids of them (a count above that: look through every child instead). A moved car
  // tells its hit box without reading its model, wheels and emoji. Found again after the children
  // or their marks change.
  static constexpr uint8_t kWatchedKids = 3;
  bool watchedKidsStale_ = true;
  uint8_t watchedKidCount_ = 0;
  GameObject* owner_;  // in what the marks leave of the first line
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  std::array<Transform*, kWatchedKids> watchedKids_{};
  // The world values are built on demand: a move marks only this transform, and a descendant
  // sees that its parent's version is not the one it was built from. Only the watchers below a
  // moved transform are visited (a moving car has a dozen parts and one hit box).
  mutable Mat4 world_{1.0f};
  // Read by few (the world rotation of a transform below another), so past the step's lines.
  mutable Quat worldRotation_{1, 0, 0, 0};
  void FindWatchedKids();
  void ChildrenChanged() { watchedKidsStale_ = true; }
};

// Named layers for physics filtering; 32 slots, as collision masks are 32-bit.
class Layers {
 public:
  static int NameToLayer(std::string_view name);  // -1 when unknown
  static std::string LayerToName(int layer);
  static int Define(std::string_view name);  // defines (or finds) a layer, returns its index
  static uint32_t Mask(std::initializer_list<std::string_view> names);
};

class GameObject final : public Object {
 public:
  GameObject(Scene* scene, std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  // The physics layer (0..31); its colliders hear of a change.
  [[nodiscard]] int layer() const { return layer_; }
  void SetLayer(int layer);

  [[nodiscard]] Scene& scene() const { return *scene_; }
  [[nodiscard]] Transform& transform() { return transform_; }
  [[nodiscard]] const Transform& transform() const { return transform_; }

  [[nodiscard]] bool activeSelf() const { return activeSelf_; }
  [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  [[nodiscard]] bool isTemplate() const { return isTemplate_; }
  [[nodiscard]] bool CompareTag(std::string_view t) const { return tag == t; }

  [[nodiscard]] GameObject* parent() const { return parent_; }
  [[nodiscard]] const std::vector<GameObject*>& children() const { return children_; }
  // Re-parents; keeps the world pose when worldPositionStays.
  void SetParent(GameObject* newParent, bool worldPositionStays = true);
  // Order among the parent's children (or the scene's roots); widgets draw in this order.
  [[nodiscard]] int siblingIndex() const;
  void SetSiblingIndex(int index);  // clamped to the valid range
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  [[nodiscard]] T* GetComponent() const;
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponents() const;
  // Depth-first, this object first; inactive objects only when includeInactive.
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitDepthFirst(includeInactive, [&](const GameObject& g) {
      if (!found) found = g.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitDepthFirst(includeInactive, [&](const GameObject& g) {
      for (auto* t : g.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  template <class T>
  [[nodiscard]] T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Visits this object and its descendants depth-first, this object first; inactive objects only
  // when includeInactive. f returns false to stop; the result is false when it stopped.
  bool VisitDepthFirst(bool includeInactive, const std::function<bool(const GameObject&)>& f) const;

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;
  void Attach(std::unique_ptr<Component> c);
  void UpdateActiveInHierarchy(bool parentActive);
  // Sets the parent, and the parent's transform the transform keeps (the only place either is set).
  void LinkParent(GameObject* parent) {
    if (transform_.parent_) transform_.KeepOwnWorld();
    parent_ = parent;
    transform_.parent_ = parent ? &parent->transform_ : nullptr;
    // A new parent has the world values built again. Losing one does not: the pose the transform
    // had then stays in its own matrix (KeepOwnWorld, above), and a destroyed child keeps
    // answering it.
    if (parent) transform_.localDirty_ = true;
  }

  Scene* scene_;
  // Starts a cache line (after the header, the name and the scene): see Transform's fields.
  Transform transform_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isTemplate_ = false;
  bool destroyed_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;

 public:
  std::string tag = "Untagged";  // after the transform, which starts the object's second line
};

// Maps objects of a template tree to their copies while Instantiate rewires references.
class CloneMap {
 public:
  template <class T>
  void Remap(Ref<T>& ref) const {
    T* p = ref.Get();
    if (!p) return;
    auto it = map_.find(static_cast<const Object*>(p));
    if (it != map_.end()) ref = Ref<T>(static_cast<T*>(const_cast<Object*>(it->second)));
  }
  template <class T>
  void Remap(std::vector<Ref<T>>& refs) const {
    for (auto& r : refs) Remap(r);
  }
  void Add(const Object* from, const Object* to) { map_[from] = to; }

 private:
  std::unordered_map<const Object*, const Object*> map_;
};

// Base of every script component. Hooks follow the engine's frame order (see Engine::RunFrame).
class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override;

  [[nodiscard]] GameObject& gameObject() const { return *owner_; }
  [[nodiscard]] Transform& transform() const { return owner_->transform(); }
  [[nodiscard]] Scene& scene() const { return owner_->scene(); }
  [[nodiscard]] bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  // Enabled and on an object that is active in the hierarchy.
  [[nodiscard]] bool isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy() && IsAlive();
  }
  template <class T>
  [[nodiscard]] T* GetComponent() const {
    return owner_->GetComponent<T>();
  }
  [[nodiscard]] Engine& engine() const { return *engine_; }

  // Runs the routine's first step before returning. Refused (logged, empty handle) when the
  // object is inactive.
  RoutineHandle StartRoutine(std::string name, Routine routine);
  RoutineHandle StartRoutine(Routine routine) { return StartRoutine(std::string(), std::move(routine)); }
  void StopRoutine(const std::string& name);  // every running instance of that name
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();
  [[nodiscard]] bool IsRoutineRunning(const std::string& name) const;

  // Copy for Instantiate; components opt in through ComponentOf<Derived>.
  [[nodiscard]] virtual std::unique_ptr<Component> Clone() const = 0;
  // After a whole tree was copied: point references into the source tree at the copies.
  virtual void OnCloned(const CloneMap&) {}

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  // The object's layer changed.
  virtual void OnLayerChanged() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}

  // Which hooks a class overrides; read once when the component joins the scene.
  [[nodiscard]] virtual bool WantsStart() const { return true; }
  [[nodiscard]] virtual bool WantsUpdate() const { return true; }
  [[nodiscard]] virtual bool WantsFixedUpdate() const { return true; }
  [[nodiscard]] virtual bool WantsLateUpdate() const { return true; }

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  // The owner's scene's engine, kept when the component joins: neither ever changes, and the hot
  // callers (a car's look-ahead) need not read the owner for it.
  Engine* engine_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyed_ = false;
  // Positions in the scene's lists (32 bits: with them the component's own fields start on its
  // second cache line, so a car's step reads one line of the car it gives way to, not two).
  uint32_t sceneIndex_ = 0;
  // Slots in the scene's per-hook lists; kNoSlot when the component has no such hook.
  static constexpr uint32_t kNoSlot = 0xffffffffu;
  uint32_t fixedSlot_ = kNoSlot, updateSlot_ = kNoSlot, lateSlot_ = kNoSlot;
};

// dynamic_cast<T*>(c), remembered per class of component: the cast walks the class tree and
// compares type names, while lookups by type (hit boxes finding their body, widgets under a
// pointer) run in hot loops over few classes. For one class of object the cast either fails or
// moves the pointer by the same offset every time.
template <class T>
T* ComponentCast(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    struct Seen {
      const std::type_info* type = nullptr;
      std::ptrdiff_t offset = 0;
      bool isT = false;
    };
    // Room for every class a lookup meets in practice (a canvas holds a dozen kinds of widget),
    // two classes to a set: which classes share a set depends on where the build put their type
    // records, and two a loop meets in turn would otherwise evict each other, every lookup casting.
    struct Set {
      Seen way[2];
      uint8_t next = 0;  // the way a newcomer takes
    };
    static thread_local Set sets[64];
    const std::type_info* type = &typeid(*c);
    Set& set = sets[(reinterpret_cast<uintptr_t>(type) >> 3) & 63];
    for (const Seen& e : set.way)
      if (e.type == type)
        return e.isT ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset) : nullptr;
    T* t = dynamic_cast<T*>(c);
    Seen& e = set.way[set.next];
    set.next ^= 1;
    e.type = type;
    e.isT = t != nullptr;
    e.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : 0;
    return t;
  }
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = ComponentCast<T>(c.get()); t && c->IsAlive()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = ComponentCast<T>(c.get()); t && c->IsAlive()) out.push_back(t);
  return out;
}

// CRTP helper giving a component its Clone through the copy constructor.
// It also tells the scene which per-frame hooks the class overrides, so the frame only visits
// components that have work in that stage.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  using Base::Base;
  // A class may name the pool of its objects' liveness tokens (kLivenessPool); the rest share one.
  ComponentOf() { UseOwnLivenessPool(); }
  ComponentOf(const ComponentOf& other) : Base(other) { UseOwnLivenessPool(); }
  ComponentOf& operator=(const ComponentOf&) = default;
  [[nodiscard]] std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  // A member pointer names the class that declares the function, so the type differs exactly when
  // Derived or one of its bases overrides the hook.
  [[nodiscard]] bool WantsStart() const override {
    return !std::is_same_v<decltype(&Derived::Start), void (Component::*)()>;
  }
  [[nodiscard]] bool WantsUpdate() const override {
    return !std::is_same_v<decltype(&Derived::Update), void (Component::*)()>;
  }
  [[nodiscard]] bool WantsFixedUpdate() const override {
    return !std::is_same_v<decltype(&Derived::FixedUpdate), void (Component::*)()>;
  }
  [[nodiscard]] bool WantsLateUpdate() const override {
    return !std::is_same_v<decltype(&Derived::LateUpdate), void (Component::*)()>;
  }

 private:
  void UseOwnLivenessPool() {
    if constexpr (requires { Derived::kLivenessPool; }) this->UseLivenessPool(Derived::kLivenessPool);
  }
};

class Scene {
 public:
  explicit Scene(Engine* engine);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  [[nodiscard]] Engine& engine() const { return *engine_; }

  // A new active object at the root (or under parent).
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // An object that never takes part in play; Instantiate copies it.
  GameObject* CreateTemplate(std::string name);
  // Deep copy of a tree: components clone themselves, references inside the tree are rewired.
  GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                          GameObject* parent = nullptr);
  // Deactivates at once, drops colliders, makes every handle read absent; frees at frame end.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  void DestroyAfter(GameObject* object, float gameSeconds);

  // First or all active-and-enabled components of T, in creation order.
  template <class T>
  [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : components_)
      if (c && Eligible(*c, includeInactive))
        if (auto* t = ComponentCast<T>(c)) return t;
    return nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (c && Eligible(*c, includeInactive))
        if (auto* t = ComponentCast<T>(c)) out.push_back(t);
    return out;
  }
  [[nodiscard]] GameObject* FindWithTag(std::string_view tag) const;
  [[nodiscard]] std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  [[nodiscard]] GameObject* Find(std::string_view name) const;  // active objects, creation order
  [[nodiscard]] const std::vector<GameObject*>& roots() const { return roots_; }
  // Objects not destroyed.
  [[nodiscard]] size_t objectCount() const { return objects_.size() - destroyedObjects_; }
  // Grows whenever an object changes parent, so a cache of something found up the hierarchy
  // (a collider's body) can tell it may be stale without walking the ancestors.
  [[nodiscard]] uint64_t hierarchyVersion() const { return hierarchyVersion_; }

  // Frame stages, called by the engine.
  void RunFixedUpdate();
  void RunStartAndUpdate();
  void RunLateUpdate();
  void FlushDestroyed();
  void Clear();  // destroys everything (scene reload)

 private:
  friend class GameObject;
  friend class Component;
  static bool Eligible(const Component& c, bool includeInactive) {
    if (!c.IsAlive() || c.owner_->isTemplate_) return false;
    return includeInactive || c.isActiveAndEnabled();
  }
  void Register(Component* c);
  void Unregister(Component* c);
  void DestroyRecursive(GameObject* object);
  GameObject* CloneTree(const GameObject& src, GameObject* parent, CloneMap& map,
                        std::vector<std::pair<const Component*, Component*>>& pairs);

  Engine* engine_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;  // creation order; nulls compacted at frame end
  // The components with each per-frame hook, in creation order (same compaction).
  std::vector<Component*> fixedUpdaters_, updaters_, lateUpdaters_;
  std::vector<Component*> pendingStart_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  size_t destroyedObjects_ = 0;  // destroyed objects still in objects_, freed in batches
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  struct TimedDestroy {
    Ref<GameObject> object;
    double atGameTime;
  };
  std::vector<TimedDestroy> timedDestroys_;
  bool componentsDirty_ = false;
  uint64_t hierarchyVersion_ = 1;
  // Emptied slots in the hook lists since they were last closed up: the lists are closed up once
  // the holes are a fair share, not on every destruction (their loops skip holes anyway).
  size_t listHoles_ = 0;
  // Components destroyed on their own (their object lives) since the last flush.
  size_t looseComponentsDestroyed_ = 0;
};

}  // namespace lt

// Scene objects, their lifecycle hooks, templates, Instantiate and deferred destruction.
#include "platform/scene.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/time.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace lt {

// ---------------------------------------------------------------- Transform

namespace {
// One counter for every transform's versions: a version never repeats, even across parents.
uint64_t g_poseVersion = 0;
// The same for the axis columns of world matrices (see Transform::builtBasisVersion).
uint64_t g_basisVersion = 0;

// Puts (t, 1) in the matrix's last column with one 16-byte store. A column written in pieces
// cannot be handed to a whole-column read (a child's product with its parent's matrix) before the
// pieces have reached the cache, and that read often comes right after.
inline void StoreTranslation(Mat4& m, Vec3 t) {
#if defined(__SSE2__)
  _mm_storeu_ps(&m[3].x, _mm_setr_ps(t.x, t.y, t.z, 1.0f));
#else
  m[3] = Vec4(t, 1.0f);
#endif
}
}  // namespace

// Passing null stops the notices but leaves the watchedBelow_ marks in place. Clearing
// watcherTold_ lets a new watcher hear the next change even if its predecessor was told of one
// that nobody has read yet.
void Transform::SetWatcher(TransformWatcher* watcher, uint32_t tag) {
  watcher_ = watcher;
  watchTag_ = tag;
  watcherTold_ = false;
  if (watcher) MarkWatchedUp();
}

// Climbs only to the first transform already marked. That relies on a rule: when watchedBelow_ is
// set here, it is set on the whole chain above. GameObject::SetParent restores the rule after a
// marked tree moves under a new parent.
void Transform::MarkWatchedUp() {
  for (Transform* t = this; t && !t->watchedBelow_; t = t->parent()) {
    t->watchedBelow_ = true;
    // The parent's short list of watched children was found before this mark, so it has to be
    // found again.
    if (Transform* p = t->parent()) p->ChildrenChanged();
  }
}

// Takes the new version at once but leaves the matrix for UpdateWorld, so several changes before a
// read cost one build.
void Transform::MarkWorldDirty(bool basisToo) {
  worldVersion_ = ++g_poseVersion;
  localDirty_ = true;
  // Sticky until the next build: a turn followed by a plain move must still rebuild the axis
  // columns, although the move passes false.
  basisStale_ = basisStale_ || basisToo;
  if (watchedBelow_) TellWatchers();
}

// The walk goes on below even when this transform's own watcher was already told, since a
// descendant may have read its pose, and so armed its watcher again, in the meantime.
void Transform::TellWatchers() {
  // A watcher hears of a change once until the new pose is read.
  if (watcher_ && !watcherTold_) {
    watcherTold_ = true;
    watcher_->OnWorldPoseChanged(*this);
  }
  if (watchedKidsStale_) FindWatchedKids();
  if (watchedKidCount_ <= kWatchedKids) {
    for (uint8_t i = 0; i < watchedKidCount_; ++i) watchedKids_[i]->TellWatchers();
    return;
  }
  for (GameObject* c : owner_->children())
    if (c->transform_.watchedBelow_) c->transform_.TellWatchers();
}

// Collects up to three marked children. On meeting a fourth it stores a count of 4, one past the
// array, which TellWatchers takes as the sign to scan the full child list instead.
void Transform::FindWatchedKids() {
  watchedKidsStale_ = false;
  uint8_t n = 0;
  for (GameObject* c : owner_->children()) {
    if (!c->transform_.watchedBelow_) continue;
    if (n == kWatchedKids) {
      watchedKidCount_ = kWatchedKids + 1;
      return;
    }
    watchedKids_[n++] = &c->transform_;
  }
  watchedKidCount_ = n;
}

// Brings the ancestors up to date first, then compares the parent's version with the one this
// matrix was built from. Say it was built from parent version 7 and the parent is now at 12: the
// versions differ, so this transform draws a new version and rebuilds. A change of its own already
// got its version in MarkWorldDirty.
void Transform::UpdateWorld() const {
  const Transform* p = parent();
  const bool ownChanged = localDirty_;
  bool stale = ownChanged;
  if (p) {
    p->UpdateWorld();
    if (p->worldVersion_ != parentVersion_) {
      if (!stale) worldVersion_ = ++g_poseVersion;  // moved with an ancestor
      stale = true;
    }
  }
  if (!stale) return;
  rotationBuilt_ = false;  // built by rotation(), which few readers of a pose need
  translationStale_ = false;
  localDirty_ = false;
  // The pose is being read now, so the watcher may be told of the next change.
  watcherTold_ = false;
  if (p) {
    // Where its parent is (a car's hit box, the model under it): the product with an identity
    // would give the parent's matrix, so take that. Whether the pose is the identity is looked at
    // only when it changed (a new parent counts: see GameObject::LinkParent), not each time the
    // parent moves.
    if (ownChanged)
      copiesParent_ =
          localPosition_ == vec3::zero && localScale_ == vec3::one && localRotation_ == Quat(1, 0, 0, 0);
    if (copiesParent_) {
      // Its matrix is its parent's, read there (see BuiltWorld): a moving car's hit box copies
      // nothing.
      basisVersion_ = p->basisVersion_;
      parentVersion_ = p->worldVersion_;
      // The axis columns in world_ are not this transform's own root columns, so a later build at
      // the root must not take the translation-only path below.
      basisStale_ = true;
      return;
    }
  }
  if (!p && !basisStale_) {
    // Only the position moved (a car on a straight stretch): the other columns stand, and the
    // translation is written when the whole matrix is asked for.
    translationStale_ = true;
    // Nothing was built from a parent; 0 is below the versions the counter hands out, which start
    // at 1.
    parentVersion_ = 0;
    return;
  }
  // T * R * S built directly (rotation columns scaled, translation in the last column): the same
  // matrix without two 4x4 products, as every moving collider pays for this.
  Mat4 local = glm::mat4_cast(localRotation_);
  // Scaling the rotation's columns equals multiplying by S on the right: a local scale of (2, 1,
  // 1) doubles column 0 and leaves the other two.
  local[0] *= localScale_.x;
  local[1] *= localScale_.y;
  local[2] *= localScale_.z;
  local[3] = Vec4(localPosition_, 1.0f);
  if (p) {
    world_ = p->BuiltWorld() * local;
    parentVersion_ = p->worldVersion_;
  } else {
    world_ = local;
    StoreTranslation(world_, localPosition_);  // one store: read whole by the parts right after
    parentVersion_ = 0;
  }
  basisVersion_ = ++g_basisVersion;
  // Below a parent the columns include the parent's rotation and scale, so they can't be kept for
  // a position-only move after the parent is gone.
  basisStale_ = p != nullptr;
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkWorldDirty(false);
}
void Transform::SetLocalRotation(Quat q) {
  // Normalized here because the matrix build and the world rotation take the quaternion as unit
  // length.
  localRotation_ = glm::normalize(q);
  MarkWorldDirty();
}
void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkWorldDirty();
}

const Mat4& Transform::localToWorld() const {
  UpdateWorld();
  return BuiltWorld();
}

// While a root's translation is pending, its local position is the answer, so this returns it
// without touching the matrix. The holder may be an ancestor when this transform copies its
// parent's matrix.
Vec3 Transform::worldTranslation() const {
  UpdateWorld();
  const Transform& holder = MatrixHolder();
  return holder.translationStale_ ? holder.localPosition_ : Vec3(holder.world_[3]);
}

void Transform::StorePendingTranslation() const {
  StoreTranslation(world_, localPosition_);
  translationStale_ = false;
}

// Has to run while parent_ is still set, as both the update and the matrix lookup go through it.
// copiesParent_ is cleared last, because BuiltWorld needs it to find the ancestor that holds the
// matrix.
void Transform::KeepOwnWorld() {
  UpdateWorld();
  world_ = BuiltWorld();  // its own when it copies nothing (with any pending translation written)
  copiesParent_ = false;
}

Vec3 Transform::BuiltPosition() const {
  UpdateWorld();
  return Vec3(BuiltWorld()[3]);
}

// Multiplies quaternions up the chain instead of extracting a rotation from the matrix, so scale
// does not enter into it. UpdateWorld clears rotationBuilt_ on a rebuild, and the product is then
// made once per built pose.
const Quat& Transform::BuiltRotation() const {
  UpdateWorld();
  if (!rotationBuilt_) {
    const Transform* p = parent();
    worldRotation_ = p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
    rotationBuilt_ = true;
  }
  return worldRotation_;
}

// A component-wise product of the local scales that leaves rotation out: a parent at (2, 1, 1) and
// a child at (3, 1, 1) give (6, 1, 1), however the child is turned.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}

// Converts through the inverse of the parent's world matrix, so the parent's scale must not be
// zero on any axis.
void Transform::SetPosition(Vec3 p) {
  if (const Transform* par = parent())
    SetLocalPosition(par->InverseTransformPoint(p));
  else
    SetLocalPosition(p);
}

// The world rotation is parent * local, so the local one is inverse(parent) * q.
void Transform::SetRotation(Quat q) {
  if (const Transform* par = parent())
    SetLocalRotation(glm::inverse(par->rotation()) * q);
  else
    SetLocalRotation(q);
}

// Only computes; the caller stores the result and marks the change. This lets
// SetPoseBelowParentIfChanged compare it with the present pose first.
void Transform::LocalPoseFor(Vec3 p, Quat q, Vec3& position, Quat& rotation) const {
  if (const Transform* par = parent()) {
    position = par->InverseTransformPoint(p);
    rotation = glm::normalize(glm::inverse(par->rotation()) * q);
  } else {
    position = p;
    rotation = glm::normalize(q);
  }
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  // Writes both fields before a single mark, so the move costs one version and tells watchers
  // once.
  LocalPoseFor(p, q, localPosition_, localRotation_);
  MarkWorldDirty();
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp) {
  const Vec3 dir = worldTarget - position();
  // A target at nearly the same point gives no direction to face, so the rotation stays as it was.
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(LookRotation(dir, worldUp));
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  return Vec3(localToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.0f));
}

int Transform::childCount() const {
  return static_cast<int>(owner_->children().size());
}

Transform* Transform::GetChild(int index) const {
  const auto& ch = owner_->children();
  if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
  return &ch[static_cast<size_t>(index)]->transform();
}

// Returns the first match in child order; inactive children count too.
Transform* Transform::Find(std::string_view childName) const {
  for (GameObject* c : owner_->children())
    if (c->name == childName) return &c->transform();
  return nullptr;
}

// ---------------------------------------------------------------- Layers

namespace {
// Built on the first call, so it is ready even for code that runs during static initialization.
// Slots 3, 6 and 7 stay empty, and Define does not hand them out because it starts at 8.
std::array<std::string, 32>& LayerNames() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n{};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

// Empty slots are skipped, so an unnamed layer can't match a lookup.
int Layers::NameToLayer(std::string_view name) {
  auto& n = LayerNames();
  for (int i = 0; i < 32; ++i)
    if (!n[static_cast<size_t>(i)].empty() && n[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return {};
  return LayerNames()[static_cast<size_t>(layer)];
}

// Reuses the index when the name exists, so repeated calls are harmless. New names take the first
// free slot from 8 to 31; when none is left the error is logged and the caller gets layer 0,
// "Default".
int Layers::Define(std::string_view name) {
  if (int existing = NameToLayer(name); existing >= 0) return existing;
  auto& n = LayerNames();
  for (int i = 8; i < 32; ++i) {
    if (n[static_cast<size_t>(i)].empty()) {
      n[static_cast<size_t>(i)] = std::string(name);
      return i;
    }
  }
  LT_LOG_ERROR("No free layer for \"{}\": all 32 are in use", name);
  return 0;
}

// Unknown names add no bit. "Default" (0) and "UI" (5) give 1 | 32 = 33. The shifted 1 is unsigned
// so that layer 31 works too.
uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (auto nm : names)
    if (int l = NameToLayer(nm); l >= 0) mask |= 1u << l;
  return mask;
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene), transform_(this) {
  // offsetof is only conditionally supported on a class with virtual functions; GCC gives it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  static_assert(offsetof(GameObject, transform_) % object_memory::kLineBytes == 0,
                "a game object's transform starts a cache line (of an object that starts one)");
  // A field added or resized ahead of world_ breaks the build here. With kMoveBytes at 128, the
  // matrix must begin exactly two 64-byte lines in.
  static_assert(offsetof(Transform, world_) == 2 * object_memory::kLineBytes &&
                    Transform::kMoveBytes == offsetof(Transform, world_),
                "what a move at the root reads comes first, then the matrix");
  static_assert(offsetof(Transform, localPosition_) == object_memory::kLineBytes,
                "what a child sharing its parent's matrix reads is in the transform's first line");
#pragma GCC diagnostic pop
}

GameObject::~GameObject() = default;

// Owner and engine are set before Register and the hooks, which may use them. On an active object
// Awake and OnEnable run before AddComponent returns; on an inactive one they wait for
// UpdateActiveInHierarchy.
void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  raw->engine_ = &scene_->engine();
  components_.push_back(std::move(c));
  scene_->Register(raw);
  if (activeInHierarchy_) {
    // Set before the call, so that toggling the object from inside Awake does not run Awake again.
    raw->awoken_ = true;
    raw->Awake();
    // Everything is checked again because Awake may have disabled or destroyed the component,
    // deactivated the object, or already caused OnEnable to run.
    if (raw->enabled_ && raw->IsAlive() && activeInHierarchy_ && !raw->onEnableCalled_) {
      raw->onEnableCalled_ = true;
      raw->OnEnable();
    }
  }
}

void GameObject::SetLayer(int layer) {
  if (layer == layer_) return;
  layer_ = layer;
  // A range loop, unlike the activation one: OnLayerChanged must not add components to this
  // object.
  for (const auto& c : components_)
    if (!c->destroyed_) c->OnLayerChanged();
}

// Records the object's own flag even under an inactive parent; the hooks then wait until the
// parent becomes active.
void GameObject::SetActive(bool active) {
  if (destroyed_ || activeSelf_ == active) return;
  activeSelf_ = active;
  UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

// Active means not a template, not destroyed, own flag set and parent active. Hooks run only on a
// change of that result, and a parent's components are handled before its children.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  const bool now = !isTemplate_ && !destroyed_ && parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    // Index loops: hooks may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) {
      // A raw pointer stays good if a hook makes the vector grow, because the components are held
      // by unique_ptr. Components added meanwhile were already handled by Attach, and their flags
      // make this loop pass over them.
      Component* c = components_[i].get();
      if (!c->IsAlive()) continue;
      if (now) {
        if (!c->awoken_) {
          c->awoken_ = true;
          c->Awake();
        }
        if (c->enabled_ && c->IsAlive() && activeInHierarchy_ && !c->onEnableCalled_) {
          c->onEnableCalled_ = true;
          c->OnEnable();
        }
      } else {
        // Leaving the hierarchy stops the component's routines, as a deactivated object runs none.
        scene_->engine().routines().StopAll(c);
        if (c->onEnableCalled_) {
          c->onEnableCalled_ = false;
          c->OnDisable();
        }
      }
    }
  }
  // Read after the hooks, which may have switched this object again; the children must follow its
  // present state.
  const bool mine = activeInHierarchy_;
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(mine);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_ || newParent == this) return;
  // Walking up from the new parent finds a cycle before anything is changed.
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) {
      LT_LOG_ERROR("Cannot parent \"{}\" under its own descendant \"{}\"", name, newParent->name);
      return;
    }
  // The world pose has to be read before the link changes, as it comes through the old parent.
  const Vec3 wp = transform_.position();
  const Quat wr = transform_.rotation();
  auto& oldList = parent_ ? parent_->children_ : scene_->roots_;
  oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
  if (parent_) parent_->transform_.ChildrenChanged();
  // Sits between the removal and the insertion: it changes parent_, which the next line uses to
  // pick the new list.
  LinkParent(newParent);
  (parent_ ? parent_->children_ : scene_->roots_).push_back(this);
  if (parent_) parent_->transform_.ChildrenChanged();
  ++scene_->hierarchyVersion_;
  if (transform_.watchedBelow_ && parent_) parent_->transform_.MarkWatchedUp();
  // Keeps position and rotation only; the local scale is untouched, so the world scale follows the
  // new parent. Without worldPositionStays the local pose stands, but the world pose may differ,
  // so it is still marked for the watchers.
  if (worldPositionStays)
    transform_.SetPositionAndRotation(wp, wr);
  else
    transform_.MarkWorldDirty();
  UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

int GameObject::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  if (parent_) parent_->transform_.ChildrenChanged();  // the order of the watched ones may change
  list.erase(it);
  // The size is taken after the erase, so it is the last valid place. With four siblings three
  // remain, and SetAsLastSibling's 1 << 30 becomes 3, the end.
  const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + clamped, this);
}

bool GameObject::VisitDepthFirst(bool includeInactive,
                                 const std::function<bool(const GameObject&)>& f) const {
  if (destroyed_) return true;
  // Skips the whole subtree yet returns true, since false would end the walk for the siblings as
  // well.
  if (!includeInactive && !activeInHierarchy_) return true;
  if (!f(*this)) return false;
  for (GameObject* c : children_)
    if (!c->VisitDepthFirst(includeInactive, f)) return false;
  return true;
}

// ---------------------------------------------------------------- Component

Component::~Component() = default;

// On an inactive object only the flag changes, and UpdateActiveInHierarchy reads it later.
// onEnableCalled_ keeps OnEnable and OnDisable strictly paired.
void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (!owner_ || !owner_->activeInHierarchy_ || !IsAlive()) return;
  if (e && !onEnableCalled_) {
    onEnableCalled_ = true;
    OnEnable();
  } else if (!e && onEnableCalled_) {
    onEnableCalled_ = false;
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(std::string name, Routine routine) {
  if (!owner_ || !owner_->activeInHierarchy() || !IsAlive()) {
    LT_LOG_ERROR("Routine \"{}\" couldn't be started because the object \"{}\" is inactive", name,
                 owner_ ? owner_->name : std::string("?"));
    return {};
  }
  return engine().routines().Start(this, std::move(name), std::move(routine));
}

void Component::StopRoutine(const std::string& name) {
  engine().routines().Stop(this, name);
}
void Component::StopRoutine(const RoutineHandle& handle) {
  engine().routines().Stop(handle);
}
void Component::StopAllRoutines() {
  engine().routines().StopAll(this);
}
bool Component::IsRoutineRunning(const std::string& name) const {
  return engine().routines().RunningCount(this, name) > 0;
}

// ---------------------------------------------------------------- Scene

Scene::Scene(Engine* engine) : engine_(engine) {}

Scene::~Scene() {
  Clear();
}

// Stores the component's place in each list it joins, so Unregister can empty those slots without
// searching.
void Scene::Register(Component* c) {
  c->sceneIndex_ = static_cast<uint32_t>(components_.size());
  components_.push_back(c);
  auto join = [c](std::vector<Component*>& list, uint32_t& slot) {
    slot = static_cast<uint32_t>(list.size());
    list.push_back(c);
  };
  const bool fixed = c->WantsFixedUpdate(), update = c->WantsUpdate(), late = c->WantsLateUpdate();
  if (fixed) join(fixedUpdaters_, c->fixedSlot_);
  if (update) join(updaters_, c->updateSlot_);
  if (late) join(lateUpdaters_, c->lateSlot_);
  // Starting matters only to a component with a Start or a per-frame hook (being started lets the
  // hooks run); the rest (renderers, colliders, most parts of a car) would only make the list
  // of components waiting to start long: many wait on inactive objects for ever.
  if (c->WantsStart() || fixed || update || late)
    pendingStart_.push_back(c);
  else
    c->started_ = true;
}

// Empties slots instead of erasing them: a hook may destroy components while a Run loop walks
// these lists by index. kNoSlot fails the size test, so lists never joined are left alone.
void Scene::Unregister(Component* c) {
  auto leave = [c](std::vector<Component*>& list, uint32_t slot) {
    if (slot < list.size() && list[slot] == c) list[slot] = nullptr;
  };
  leave(components_, c->sceneIndex_);
  leave(fixedUpdaters_, c->fixedSlot_);
  leave(updaters_, c->updateSlot_);
  leave(lateUpdaters_, c->lateSlot_);
  ++listHoles_;
  componentsDirty_ = true;
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(this, std::move(name)));
  GameObject* g = objects_.back().get();
  g->LinkParent(parent);
  (parent ? parent->children_ : roots_).push_back(g);
  if (parent) parent->transform_.ChildrenChanged();
  // Set directly, without hooks, as the new object has no components yet.
  g->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
  return g;
}

GameObject* Scene::CreateTemplate(std::string name) {
  objects_.push_back(std::make_unique<GameObject>(this, std::move(name)));
  GameObject* g = objects_.back().get();
  // With the template flag set the object can't become active, so components added to it are
  // registered but not awoken.
  g->isTemplate_ = true;
  g->activeInHierarchy_ = false;
  roots_.push_back(g);
  return g;
}

// Copies the tree without running Awake or OnEnable, recording old-to-new pairs for objects and
// components alike. The caller rewires references and activates the result. Watchers are not
// copied.
GameObject* Scene::CloneTree(const GameObject& src, GameObject* parent, CloneMap& map,
                             std::vector<std::pair<const Component*, Component*>>& pairs) {
  objects_.push_back(std::make_unique<GameObject>(this, src.name));
  GameObject* g = objects_.back().get();
  g->tag = src.tag;
  g->layer_ = src.layer_;
  g->activeSelf_ = src.activeSelf_;
  g->activeInHierarchy_ = false;  // switched on after the whole tree is wired
  g->LinkParent(parent);
  if (parent) {
    parent->children_.push_back(g);
    parent->transform_.ChildrenChanged();
  }
  g->transform_.localPosition_ = src.transform_.localPosition_;
  g->transform_.localRotation_ = src.transform_.localRotation_;
  g->transform_.localScale_ = src.transform_.localScale_;
  map.Add(&src, g);
  for (const auto& c : src.components_) {
    if (!c->IsAlive()) continue;
    std::unique_ptr<Component> copy = c->Clone();
    Component* raw = copy.get();
    raw->owner_ = g;
    raw->engine_ = &engine();
    g->components_.push_back(std::move(copy));
    Register(raw);
    map.Add(c.get(), raw);
    pairs.emplace_back(c.get(), raw);
  }
  for (const GameObject* child : src.children_)
    if (!child->destroyed_) CloneTree(*child, g, map, pairs);
  return g;
}

// The order matters: the whole tree is copied first so that OnCloned can remap references to parts
// anywhere in it, and activation comes last so that Awake sees the rewired references.
GameObject* Scene::Instantiate(const GameObject& original, GameObject* parent) {
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> pairs;
  GameObject* root = CloneTree(original, parent, map, pairs);
  if (!parent) roots_.push_back(root);
  for (auto& [from, to] : pairs) to->OnCloned(map);
  root->transform_.MarkWorldDirty();
  root->UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
  return root;
}

GameObject* Scene::Instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> pairs;
  GameObject* root = CloneTree(original, parent, map, pairs);
  if (!parent) roots_.push_back(root);
  // Placed before OnCloned and Awake, so those hooks already see the final world pose.
  root->transform_.SetPositionAndRotation(position, rotation);
  for (auto& [from, to] : pairs) to->OnCloned(map);
  root->UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
  return root;
}

void Scene::DestroyRecursive(GameObject* g) {
  if (g->destroyed_) return;
  // Deactivate first: OnDisable runs, colliders leave physics, routines stop.
  if (g->activeInHierarchy_) {
    // Switches off the whole subtree while its components are still alive, because
    // UpdateActiveInHierarchy skips dead ones and their OnDisable would be lost.
    g->activeSelf_ = false;
    g->UpdateActiveInHierarchy(false);
  }
  g->destroyed_ = true;
  ++destroyedObjects_;
  // Descendants are torn down first, so their OnDestroy runs before that of this object's
  // components.
  for (size_t i = 0; i < g->children_.size(); ++i) DestroyRecursive(g->children_[i]);
  for (auto& c : g->components_) {
    if (c->destroyed_) continue;
    // Set before the hook, so a Destroy of the same component from inside OnDestroy returns at
    // once. MarkDead waits until the hook has run.
    c->destroyed_ = true;
    engine_->routines().StopAll(c.get());
    if (c->awoken_) c->OnDestroy();
    c->MarkDead();
    Unregister(c.get());
  }
  g->MarkDead();
}

// Only the top object is unlinked; its descendants keep their links to it. The memory stays until
// a flush frees it, so raw pointers hold for the rest of the hook that called this.
void Scene::Destroy(GameObject* object) {
  if (!object || object->destroyed_) return;
  DestroyRecursive(object);
  auto& list = object->parent_ ? object->parent_->children_ : roots_;
  list.erase(std::remove(list.begin(), list.end(), object), list.end());
  if (object->parent_) object->parent_->transform_.ChildrenChanged();
  object->LinkParent(nullptr);
  // Set here too, since an object without components never reaches Unregister and the flush would
  // return early.
  componentsDirty_ = true;
}

void Scene::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  if (c->onEnableCalled_) {
    c->onEnableCalled_ = false;
    c->OnDisable();
  }
  c->destroyed_ = true;
  engine_->routines().StopAll(c);
  if (c->awoken_) c->OnDestroy();
  c->MarkDead();
  Unregister(c);
  // Tells the flush to search the living objects for components to free.
  ++looseComponentsDestroyed_;
}

// Holds a Ref, so an object destroyed before its time simply reads as absent when the entry is
// examined.
void Scene::DestroyAfter(GameObject* object, float gameSeconds) {
  if (!object) return;
  timedDestroys_.push_back(
      {Ref<GameObject>(object), engine_->time().time() + static_cast<double>(gameSeconds)});
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
  return out;
}

GameObject* Scene::Find(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->name == name) return o.get();
  return nullptr;
}

void Scene::RunFixedUpdate() {
  // The count is fixed up front, so components added by a hook wait for the next pass. The list
  // must not shrink during the loop, which is why compaction is left to FlushDestroyed.
  const size_t n = fixedUpdaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = fixedUpdaters_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) c->FixedUpdate();
  }
}

void Scene::RunStartAndUpdate() {
  if (!pendingStart_.empty()) {
    std::vector<Component*> pending;
    // Start may add components; they go into the emptied member list and start next frame, while
    // this loop walks its own copy.
    pending.swap(pendingStart_);
    for (size_t i = 0; i < pending.size(); ++i) {
      Component* c = pending[i];
      if (c->destroyed_) continue;
      if (c->isActiveAndEnabled()) {
        c->started_ = true;
        c->Start();
      } else {
        pendingStart_.push_back(c);  // starts once it is first enabled
      }
    }
  }
  const size_t n = updaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i];
    // A component whose Start ran above gets its first Update in the same frame. One added during
    // a Start is in the list but not started, so it is passed over.
    if (c && c->started_ && c->isActiveAndEnabled()) c->Update();
  }
}

void Scene::RunLateUpdate() {
  const size_t n = lateUpdaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = lateUpdaters_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
  }
}

void Scene::FlushDestroyed() {
  if (!timedDestroys_.empty()) {
    const double now = engine_->time().time();
    // Moves entries still waiting to the front in their order. An entry due exactly now fires, and
    // those whose object is gone fall into the second part and are dropped.
    auto due = std::stable_partition(timedDestroys_.begin(), timedDestroys_.end(),
                                     [&](const TimedDestroy& t) { return t.object && t.atGameTime > now; });
    // Taken out before firing, because Destroy runs hooks that may call DestroyAfter and grow
    // timedDestroys_.
    std::vector<TimedDestroy> fire(due, timedDestroys_.end());
    timedDestroys_.erase(due, timedDestroys_.end());
    for (auto& t : fire)
      if (GameObject* g = t.object.Get()) Destroy(g);
  }
  if (!componentsDirty_) return;
  componentsDirty_ = false;
  // Compact the creation-order lists, keeping order.
  auto compact = [](std::vector<Component*>& list, uint32_t Component::*slot) {
    // The write index never passes the read index, so closing up works in place and the hooks keep
    // their creation order.
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
      Component* c = list[r];
      if (!c) continue;
      c->*slot = static_cast<uint32_t>(w);
      list[w++] = c;
    }
    list.resize(w);
  };
  // Closing up writes every later component's slot, so it waits until the holes are a fair share.
  constexpr size_t kMinimumHoles = 256;
  // With 800 entries, 100 holes are enough (100 * 8 = 800) and 99 are not; from 2048 entries up,
  // the fixed 256 decides.
  if (listHoles_ >= kMinimumHoles || listHoles_ * 8 >= components_.size()) {
    listHoles_ = 0;
    compact(components_, &Component::sceneIndex_);
    compact(fixedUpdaters_, &Component::fixedSlot_);
    compact(updaters_, &Component::updateSlot_);
    compact(lateUpdaters_, &Component::lateSlot_);
  }
  // Not subject to the threshold: this list holds raw pointers, and the components are freed just
  // below.
  pendingStart_.erase(
      std::remove_if(pendingStart_.begin(), pendingStart_.end(), [](Component* c) { return c->destroyed_; }),
      pendingStart_.end());
  // Components destroyed on their own (their object lives on).
  for (auto& o : objects_) {
    if (looseComponentsDestroyed_ == 0) break;
    if (o->destroyed_) continue;
    auto& cs = o->components_;
    for (auto it = cs.begin(); it != cs.end();) {
      if ((*it)->destroyed_) {
        // Moved out first, so the destructor runs later, when the object's vector is no longer
        // being edited.
        componentGraveyard_.push_back(std::move(*it));
        it = cs.erase(it);
      } else {
        ++it;
      }
    }
  }
  looseComponentsDestroyed_ = 0;
  componentGraveyard_.clear();
  // Objects: free the destroyed ones, keeping creation order of the rest. The walk reads every
  // object, so it waits until the destroyed ones are a fair share (a car leaving the road every
  // few frames made it walk ten thousand objects each time).
  constexpr size_t kMinimumToFree = 256;
  // Of 1000 objects, 125 destroyed ones trigger the walk; of 10,000, 256 do. Until then they stay
  // in objects_ and the searches skip them.
  if (destroyedObjects_ == 0 ||
      (destroyedObjects_ < kMinimumToFree && destroyedObjects_ * 8 < objects_.size()))
    return;
  size_t wo = 0;
  for (size_t r = 0; r < objects_.size(); ++r) {
    if (objects_[r]->destroyed_)
      graveyard_.push_back(std::move(objects_[r]));
    else
      objects_[wo++] = std::move(objects_[r]);
  }
  objects_.resize(wo);
  destroyedObjects_ = 0;
  graveyard_.clear();
}

void Scene::Clear() {
  // A copy, since Destroy removes each object from roots_ while this loop runs.
  std::vector<GameObject*> roots = roots_;
  for (GameObject* r : roots) Destroy(r);
  timedDestroys_.clear();
  componentsDirty_ = true;
  FlushDestroyed();
  // Frees the destroyed objects that the flush may have kept back for a later batch.
  objects_.clear();
  destroyedObjects_ = 0;
  roots_.clear();
  components_.clear();
  listHoles_ = 0;
  looseComponentsDestroyed_ = 0;
  fixedUpdaters_.clear();
  updaters_.clear();
  lateUpdaters_.clear();
  pendingStart_.clear();
}

}  // namespace lt

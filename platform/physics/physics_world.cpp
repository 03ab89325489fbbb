// The physics world: collider registration, keeping grid bounds in step with transforms, the step.
#include "platform/physics/physics_world.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/physics_world_impl.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace lt {

using physics::Aabb;
using physics::WorldShape;

bool PhysicsWorld::Impl::SettingsDiffer(const Collider& c, const Cold& cd, const Hot& h) {
  if (c.isTrigger() != h.trigger || c.center() != cd.seenCenter) return true;
  if (c.shape() == Collider::Shape::Box) return static_cast<const BoxCollider&>(c).size() != cd.seenSize;
  return static_cast<const SphereCollider&>(c).radius() != cd.seenRadius;
}

// ---------------------------------------------------------------- records

PhysicsWorld::Impl::Impl(PhysicsWorld& w) : world(w) {
  dirty.resize(1024);
}

PhysicsWorld::Impl::~Impl() = default;

uint32_t PhysicsWorld::Impl::NextStamp() {
  if (++stamp == 0) {
    for (Record& r : records) r.hot.stamp = 0;
    stamp = 1;
  }
  return stamp;
}

void PhysicsWorld::Impl::OnWorldPoseChanged(Transform& t) {
  for (uint32_t slot = t.watchTag(); slot != kNone; slot = cold[slot].nextOnTransform) MarkDirty(slot);
}

void PhysicsWorld::Impl::MarkDirty(uint32_t slot) {
  Cold& cd = cold[slot];
  if (cd.dirty) return;
  cd.dirty = true;
  if (dirtyCount == dirty.size()) [[unlikely]]
    GrowDirty();
  dirty[dirtyCount++] = slot;
}

void PhysicsWorld::Impl::GrowDirty() {
  dirty.resize(dirty.size() * 2);
}

uint32_t PhysicsWorld::Impl::Add(Collider& c) {
  uint32_t slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(hot.size());
    records.emplace_back();
    cold.emplace_back();
    bodyOf.emplace_back();
    pairKeys.emplace_back();
    triggerPairs.emplace_back();
  }
  triggerPairs[slot].valid = false;
  triggerPairs[slot].reported = false;
  assert(!triggerPairs[slot].watching && "a freed slot still watches its cells");
  Hot& h = hot[slot];
  h = Hot{};
  h.trigger = c.isTrigger();
  ids[slot] = {nextOrder++, &c, c.queryTag};
  Cold& cd = cold[slot];
  cd = Cold{};
  cd.transform = &c.transform();
  cd.box = c.shape() == Collider::Shape::Box;
  pairKeys[slot] = {&c.gameObject(), nullptr};
  cd.scene = &c.gameObject().scene();
  // Chain the collider onto its transform's watch list.
  Transform& t = *cd.transform;
  assert((t.watcher() == nullptr || t.watcher() == this) && "a transform may have one watcher only");
  cd.nextOnTransform = t.watcher() == this ? t.watchTag() : kNone;
  t.SetWatcher(this, slot);
  if (h.trigger) triggersDirty = true;
  ++liveCount;
  // Shape and cells are built at the next flush, so settings made right after AddComponent count.
  MarkDirty(slot);
  return slot;
}

void PhysicsWorld::Impl::Remove(Collider& c) {
  const uint32_t slot = c.slot_;
  assert(slot < ids.size() && ids[slot].collider == &c && "collider record mismatch");
  Unplace(slot);
  Cold& cd = cold[slot];
  Transform& t = *cd.transform;
  if (t.watchTag() == slot) {
    if (cd.nextOnTransform == kNone)
      t.SetWatcher(nullptr, 0);
    else
      t.SetWatcher(this, cd.nextOnTransform);
  } else {
    uint32_t s = t.watchTag();
    while (cold[s].nextOnTransform != slot) s = cold[s].nextOnTransform;
    cold[s].nextOnTransform = cd.nextOnTransform;
  }
  if (hot[slot].trigger) triggersDirty = true;
  StopWatching(slot);
  // What it touched ends without messages (the pairs name a collider that is no longer there).
  triggerPairs[slot].valid = false;
  triggerPairs[slot].reported = false;
  MarkBodyShapeDirty(bodyOf[slot].Get());
  bodyOf[slot].Reset();
  hot[slot] = Hot{};
  ids[slot] = Id{};
  pairKeys[slot] = PairKey{};
  cd = Cold{};
  freeSlots.push_back(slot);
  --liveCount;
}

void PhysicsWorld::Impl::FlushDirty() {
  for (size_t i = 0; i < dirtyCount; ++i) {
    const uint32_t slot = dirty[i];
    // Only a live collider is marked: Remove clears the mark with the rest of the record.
    if (!cold[slot].dirty) continue;
    assert(ids[slot].collider && "a marked slot without a collider");
    cold[slot].dirty = false;
    Refresh(slot);
  }
  dirtyCount = 0;
}

void PhysicsWorld::Impl::SyncEdits() {
  // Poses need no look here: the transform watcher reports every move, turn, scaling and
  // re-parenting, and a body joining or leaving marks the colliders it concerns. The setters list
  // the colliders whose trigger flag, center, size, radius or layer were set; they are looked at
  // in slot order, as a walk over every collider would.
  std::sort(edited.begin(), edited.end());
  for (const uint32_t slot : edited) {
    Cold& cd = cold[slot];
    if (!cd.edited) continue;  // listed twice, or left the world since
    cd.edited = false;
    const Collider* live = ids[slot].collider;
    if (!live) continue;
    if (cd.dirty) {
      // Moved as well: the flush below refreshes it, and reads its settings with the pose.
      cd.readSettings = true;
      continue;
    }
    if (LayerOf(*live) != hot[slot].layer || SettingsDiffer(*live, cd, hot[slot])) {
      cd.readSettings = true;
      MarkDirty(slot);
    }
  }
  edited.clear();
  Flush();
}

void PhysicsWorld::Impl::BodyChangedAt(const GameObject& object) {
  const Transform& t = object.transform();
  if (t.watcher() == this)
    for (uint32_t slot = t.watchTag(); slot != kNone; slot = cold[slot].nextOnTransform) {
      cold[slot].bodyStale = true;
      MarkDirty(slot);
    }
  for (const GameObject* child : object.children()) BodyChangedAt(*child);
}

void PhysicsWorld::Impl::RefreshBody(uint32_t slot, uint64_t hierarchy) {
  Cold& cd = cold[slot];
  cd.bodyStale = false;
  cd.seenHierarchy = hierarchy;
  const Collider& c = *ids[slot].collider;
  Rigidbody* now = c.attachedRigidbody();
  Rigidbody* before = bodyOf[slot].Get();
  pairKeys[slot].body = now;
  if (now == before) return;
  MarkBodyShapeDirty(before);
  MarkBodyShapeDirty(now);
  bodyOf[slot] = Ref<Rigidbody>(now);
}

void PhysicsWorld::Impl::Refresh(uint32_t slot) {
  Cold& cd = cold[slot];
  const uint64_t hierarchy = cd.scene->hierarchyVersion();
  if (cd.bodyStale || cd.seenHierarchy != hierarchy) RefreshBody(slot, hierarchy);
  if (cd.readSettings || cd.edited) ReadSettings(slot);
  const Transform& t = *cd.transform;
  if (cd.basisKept) {
    // Only the translation, which does not build the rest of a matrix whose position alone moved.
    const Vec3 at = t.worldTranslation();
    if (t.builtBasisVersion() == cd.seenBasisVersion) {
      // Moved without turning or scaling: the axes, sizes and bounds' half size are as they were,
      // and so are the axis columns' terms of the center's product (m * (center, 1) sums them as
      // (m0 x + m1 y) + (m2 z + m3), the order kept here).
      WorldShape& s = shapes[slot];
      s.center = cd.centerXY + (cd.centerZ + at * 1.0f);
      Place(slot, physics::Aabb{s.center - cd.extent, s.center + cd.extent});
      return;
    }
  }
  Reshape(slot, t.localToWorld());
}

void PhysicsWorld::Impl::ReadSettings(uint32_t slot) {
  Hot& h = hot[slot];
  Cold& cd = cold[slot];
  const Collider& c = *ids[slot].collider;
  const bool isBox = cd.box;
  cd.readSettings = false;
  h.layer = LayerOf(c);
  if (SettingsDiffer(c, cd, h)) {
    if (h.trigger != c.isTrigger()) triggersDirty = true;
    h.trigger = c.isTrigger();
    cd.seenCenter = c.center();
    cd.seenSize = isBox ? static_cast<const BoxCollider&>(c).size() : Vec3(0);
    cd.seenRadius = isBox ? 0.0f : static_cast<const SphereCollider&>(c).radius();
    MarkBodyShapeDirty(bodyOf[slot].Get());
    cd.basisKept = false;
  }
}

void PhysicsWorld::Impl::Reshape(uint32_t slot, const Mat4& m) {
  Cold& cd = cold[slot];
  const Transform& t = *cd.transform;
  WorldShape& s = shapes[slot];
  const bool isBox = cd.box;
  // The matrix columns carry the world axes scaled by the lossy scale.
  const Vec3 size = cd.seenSize;
  const float radius = cd.seenRadius;
  s.center = Vec3(m * Vec4(cd.seenCenter, 1.0f));
  const std::array<Vec3, 3> basis = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
  float len[3];
  for (int i = 0; i < 3; ++i) {
    const float len2 = glm::dot(basis[i], basis[i]);
    // Most objects are unscaled: skip the square root there.
    len[i] = std::fabs(len2 - 1.0f) < 1e-6f ? 1.0f : std::sqrt(len2);
  }
  bool degenerate = false;
  if (isBox) {
    for (int i = 0; i < 3; ++i) {
      if (len[i] == 1.0f)
        s.axis[i] = basis[i];
      else if (len[i] > 1e-12f)
        s.axis[i] = basis[i] / len[i];
      else
        degenerate = true;
      s.half[i] = std::fabs(size[i]) * len[i] * 0.5f;
    }
    if (degenerate) {  // a zero scale loses the axis: take it from the rotation
      const glm::mat3 r = glm::mat3_cast(t.rotation());
      for (int i = 0; i < 3; ++i)
        if (!(len[i] > 1e-12f)) s.axis[i] = r[i];
    }
    s.radius = -1;
  } else {
    s.radius = std::fabs(radius) * std::max(len[0], std::max(len[1], len[2]));
  }
  // A lost axis comes from the rotation, which the columns do not show: build it every time.
  cd.basisKept = !degenerate;
  cd.seenBasisVersion = t.builtBasisVersion();
  cd.centerXY = basis[0] * cd.seenCenter.x + basis[1] * cd.seenCenter.y;
  cd.centerZ = basis[2] * cd.seenCenter.z;
  cd.extent = physics::BoundsExtent(s);
  Place(slot, physics::Aabb{s.center - cd.extent, s.center + cd.extent});
}

void PhysicsWorld::Impl::Place(uint32_t slot, const Aabb& bounds) {
  Hot& h = hot[slot];
  Cold& cd = cold[slot];
  h.bounds = bounds;
  // A trigger placed anew searches again when its cells say so; one lifted out of reach (watching
  // nothing) finds out here whether it is back within reach.
  if (h.trigger) QueueTrigger(slot);
  // The height first: it is rarely a new top, and the body's handle would read its liveness.
  if (bounds.max.y > pairableTop && (!h.trigger || bodyOf[slot])) {
    pairableTop = bounds.max.y;
    globalMark = changeMark;
  }
  if (!anyBounds) {
    worldBounds = bounds;
    anyBounds = true;
  } else {
    worldBounds.min = glm::min(worldBounds.min, bounds.min);
    worldBounds.max = glm::max(worldBounds.max, bounds.max);
  }
  const physics::CellRange range = grid.RangeOf(bounds);
  if (cd.cellsChunk >= 0 && range == cd.cells) {
    // The usual move, within the same cells of one chunk (a collider with a chunk is not
    // oversized): only their marks are new.
    assert(!cd.oversized && "an oversized collider keeps no chunk");
    grid.MarkIn(cd.cellsChunk, range, physics::SpatialGrid::CellBits(range), changeMark, TriggerQueuer());
    return;
  }
  PlaceInCells(slot, range);
}

void PhysicsWorld::Impl::PlaceInCells(uint32_t slot, physics::CellRange range) {
  Cold& cd = cold[slot];
  const auto reached = TriggerQueuer();
  if (range.count() > kMaxCellsPerCollider) {
    globalMark = changeMark;
    if (!cd.oversized) {
      grid.Remove(slot, cd.cells);
      cd.cells = {};
      cd.cellsChunk = -1;
      cd.oversized = true;
      oversized.push_back(slot);
    }
    return;
  }
  if (cd.oversized) {
    oversized.erase(std::find(oversized.begin(), oversized.end(), slot));
    cd.oversized = false;
    globalMark = changeMark;
  }
  if (range != cd.cells) {
    grid.Mark(cd.cells, changeMark, reached);
    grid.Move(slot, cd.cells, range);
    cd.cells = range;
    cd.cellsChunk = grid.ChunkOf(range);
  }
  if (cd.cellsChunk >= 0)
    grid.MarkIn(cd.cellsChunk, range, physics::SpatialGrid::CellBits(range), changeMark, reached);
  else
    grid.Mark(range, changeMark, reached);
}

void PhysicsWorld::Impl::Unplace(uint32_t slot) {
  Cold& cd = cold[slot];
  if (cd.oversized) {
    oversized.erase(std::find(oversized.begin(), oversized.end(), slot));
    cd.oversized = false;
    globalMark = changeMark;
  } else {
    grid.Mark(cd.cells, changeMark, TriggerQueuer());
    grid.Remove(slot, cd.cells);
  }
  cd.cells = {};
  cd.cellsChunk = -1;
}

void PhysicsWorld::Impl::RebucketAll() {
  globalMark = changeMark;  // the grid starts over, marks and watches and all
  for (TriggerPairs& tp : triggerPairs) tp.watching = false;
  oversized.clear();
  for (uint32_t slot = 0; slot < hot.size(); ++slot) {
    if (!ids[slot].collider) continue;
    cold[slot].cells = {};
    cold[slot].cellsChunk = -1;
    cold[slot].oversized = false;
    MarkDirty(slot);
  }
  Flush();
}

void PhysicsWorld::Impl::ClearAll() {
  for (uint32_t slot = 0; slot < hot.size(); ++slot) {
    if (!ids[slot].collider) continue;
    ids[slot].collider->world_ = nullptr;
    cold[slot].transform->SetWatcher(nullptr, 0);
  }
  for (Rigidbody* rb : bodies) {
    rb->world_ = nullptr;
    rb->dynamicSlot_ = -1;
    rb->listed_ = false;
  }
  listedBodies.clear();
  records.clear();
  pairKeys.clear();
  cold.clear();
  bodyOf.clear();
  freeSlots.clear();
  dirtyCount = 0;
  edited.clear();
  oversized.clear();
  liveCount = 0;
  grid.Clear();
  anyBounds = false;
  pairableTop = -std::numeric_limits<float>::infinity();
  triggerSlots.clear();
  triggersDirty = false;
  exits.clear();
  enters.clear();
  triggerPairs.clear();
  triggersToVisit.clear();
  changeMark = 1;
  globalMark = 0;
  ++clears;
  events.clear();
  bodies.clear();
  sim.clear();
  dynamics.reset();
}

// ---------------------------------------------------------------- released bodies

physics::BodyMaterial PhysicsWorld::Impl::MaterialOf(const Rigidbody& rb, float dt) const {
  // Bullet keeps (1 - d)^dt of the velocity each step; the engine's drag keeps 1 / (1 + drag dt).
  auto damping = [dt](float drag) {
    if (!(drag > 0)) return 0.0f;
    const float d = 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
    return std::clamp(d, 0.0f, 1.0f);
  };
  return {std::max(rb.mass, 0.001f), damping(rb.drag), damping(rb.angularDrag)};
}

void PhysicsWorld::Impl::MarkBodyShapeDirty(Rigidbody* rb) {
  if (rb && rb->dynamicSlot_ >= 0) sim[static_cast<size_t>(rb->dynamicSlot_)].shapeDirty = true;
}

void PhysicsWorld::Impl::BodyParts(Rigidbody& rb, std::vector<physics::BodyPart>& out) {
  out.clear();
  const Transform& bt = rb.transform();
  const Vec3 pos = bt.position();
  const Quat inv = glm::inverse(bt.rotation());
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>()) {
    if (!c->world_ || c->isTrigger()) continue;
    const uint32_t slot = c->slot_;
    if (bodyOf[slot].Get() != &rb) continue;  // belongs to a nearer body
    const WorldShape& s = shapes[slot];
    physics::BodyPart p;
    p.isBox = s.isBox();
    p.localCenter = inv * (s.center - pos);
    if (s.isBox()) {
      p.localRotation = glm::normalize(inv * glm::quat_cast(glm::mat3(s.axis[0], s.axis[1], s.axis[2])));
      p.half = s.half;
    } else {
      p.radius = s.radius;
    }
    out.push_back(p);
  }
}

void PhysicsWorld::Impl::Release(Rigidbody& rb, float dt) {
  if (!dynamics) dynamics = std::make_unique<physics::Dynamics>(ignore);
  BodyParts(rb, partsScratch);
  const Transform& t = rb.transform();
  const int layer = rb.gameObject().layer();
  const int32_t id = dynamics->Add(partsScratch, t.position(), t.rotation(), MaterialOf(rb, dt),
                                   layer >= 0 && layer < 32 ? layer : 0);
  if (sim.size() <= static_cast<size_t>(id)) sim.resize(static_cast<size_t>(id) + 1);
  SimBody& sb = sim[static_cast<size_t>(id)];
  sb = SimBody{};
  sb.rb = &rb;
  sb.writtenVersion = t.worldVersion();
  sb.builtScale = t.lossyScale();
  rb.dynamicSlot_ = id;
  // Start from the velocity the game gave it; force the first push.
  sb.writtenVelocity = rb.velocity + Vec3(1);
}

void PhysicsWorld::Impl::Unrelease(Rigidbody& rb) {
  dynamics->Remove(rb.dynamicSlot_);
  sim[static_cast<size_t>(rb.dynamicSlot_)] = SimBody{};
  rb.dynamicSlot_ = -1;
}

void PhysicsWorld::Impl::PreStep(Rigidbody& rb, float dt) {
  const int32_t id = rb.dynamicSlot_;
  SimBody& sb = sim[static_cast<size_t>(id)];
  Transform& t = rb.transform();
  if (t.worldVersion() != sb.writtenVersion) {
    // The game moved, turned or scaled a released body: teleport it.
    if (t.lossyScale() != sb.builtScale) sb.shapeDirty = true;
    dynamics->SetPose(id, t.position(), t.rotation());
    sb.writtenVersion = t.worldVersion();
  }
  if (sb.shapeDirty) {
    BodyParts(rb, partsScratch);
    dynamics->Rebuild(id, partsScratch, MaterialOf(rb, dt));
    sb.builtScale = t.lossyScale();
    sb.shapeDirty = false;
  } else {
    dynamics->SetMaterial(id, MaterialOf(rb, dt));
  }
  const int layer = rb.gameObject().layer();
  dynamics->SetLayer(id, layer >= 0 && layer < 32 ? layer : 0);
  dynamics->SetGravity(id, rb.useGravity ? world.gravity : Vec3(0));
  if (rb.velocity != sb.writtenVelocity || rb.angularVelocity != sb.writtenAngular) {
    dynamics->SetVelocity(id, rb.velocity, rb.angularVelocity);
    sb.writtenVelocity = rb.velocity;
    sb.writtenAngular = rb.angularVelocity;
  }
  if (rb.hasPending_) {
    const float mass = std::max(rb.mass, 0.001f);
    const auto L = [&](ForceMode m) { return rb.pendingLinear_[static_cast<int>(m)]; };
    const auto A = [&](ForceMode m) { return rb.pendingAngular_[static_cast<int>(m)]; };
    dynamics->Apply(id, L(ForceMode::Force) + L(ForceMode::Acceleration) * mass,
                    L(ForceMode::Impulse) + L(ForceMode::VelocityChange) * mass, A(ForceMode::Force),
                    A(ForceMode::Impulse), A(ForceMode::Acceleration), A(ForceMode::VelocityChange));
  }
}

void PhysicsWorld::Impl::WriteBack() {
  for (SimBody& sb : sim) {
    if (!sb.rb) continue;
    Rigidbody& rb = *sb.rb;
    Vec3 p, v, w;
    Quat q;
    if (!dynamics->Read(rb.dynamicSlot_, p, q, v, w)) continue;
    Transform& t = rb.transform();
    t.SetPositionAndRotation(p, q);
    sb.writtenVersion = t.worldVersion();
    rb.velocity = sb.writtenVelocity = v;
    rb.angularVelocity = sb.writtenAngular = w;
  }
}

void PhysicsWorld::Impl::StepBodies(float dt) {
  if (listedBodies.empty()) return;
  // A kinematic body that was not switched has nothing to do here; the others go in the order
  // they joined the world.
  std::sort(listedBodies.begin(), listedBodies.end(),
            [](const Rigidbody* a, const Rigidbody* b) { return a->bodyOrder_ < b->bodyOrder_; });
  size_t kept = 0;
  for (size_t i = 0; i < listedBodies.size(); ++i) {
    Rigidbody& rb = *listedBodies[i];
    const bool released = !rb.isKinematic_;
    if (released && rb.dynamicSlot_ < 0)
      Release(rb, dt);
    else if (!released && rb.dynamicSlot_ >= 0)
      Unrelease(rb);
    if (rb.dynamicSlot_ >= 0) PreStep(rb, dt);
    rb.ClearPending();
    if (released || rb.dynamicSlot_ >= 0)
      listedBodies[kept++] = &rb;
    else
      rb.listed_ = false;
  }
  listedBodies.resize(kept);
  if (!dynamics || dynamics->bodyCount() == 0) return;
  dynamics->SetGround(world.groundEnabled, world.groundHeight);
  dynamics->Simulate(dt);
  WriteBack();
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  impl_->ClearAll();
}

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.world_) return;
  c.slot_ = impl_->Add(c);
  c.world_ = this;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (c.world_ != this) return;
  impl_->Remove(c);
  c.world_ = nullptr;
}

void PhysicsWorld::AddBody(Rigidbody& b) {
  if (b.world_) return;
  b.world_ = this;
  impl_->bodies.push_back(&b);
  b.bodyOrder_ = impl_->nextBodyOrder++;
  if (!b.isKinematic_) NoteBody(b);
  impl_->BodyChangedAt(b.gameObject());
}

void PhysicsWorld::NoteBody(Rigidbody& b) {
  if (b.listed_ || b.world_ != this) return;
  b.listed_ = true;
  impl_->listedBodies.push_back(&b);
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
  if (b.world_ != this) return;
  if (b.dynamicSlot_ >= 0) impl_->Unrelease(b);
  auto& list = impl_->bodies;
  list.erase(std::find(list.begin(), list.end(), &b));
  if (b.listed_) {
    auto& listed = impl_->listedBodies;
    listed.erase(std::find(listed.begin(), listed.end(), &b));
    b.listed_ = false;
  }
  impl_->BodyChangedAt(b.gameObject());
  b.world_ = nullptr;
}

void PhysicsWorld::NoteEdit(uint32_t slot) {
  Impl::Cold& cd = impl_->cold[slot];
  if (cd.edited) return;
  cd.edited = true;
  impl_->edited.push_back(slot);
}

void PhysicsWorld::Step(float dt) {
  if (impl_->dispatching) {
    LT_LOG_ERROR("PhysicsWorld::Step called from a trigger message; ignored");
    return;
  }
  impl_->SyncEdits();
  impl_->StepBodies(dt);
  impl_->Flush();
  impl_->UpdateTriggers();
}

void PhysicsWorld::Clear() {
  impl_->ClearAll();
}

void PhysicsWorld::SetCellSize(float metres) {
  if (!(metres > 0) || !std::isfinite(metres)) {
    LT_LOG_ERROR("Physics grid cell size must be a positive number of metres, got {}", metres);
    return;
  }
  impl_->grid.SetCellSize(metres);
  impl_->RebucketAll();
}

float PhysicsWorld::cellSize() const {
  return impl_->grid.cellSize();
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) {
    LT_LOG_ERROR("IgnoreLayerCollision: layers must be 0..31, got {} and {}", layerA, layerB);
    return;
  }
  uint32_t* m = impl_->ignore;
  if (ignore) {
    m[layerA] |= 1u << layerB;
    m[layerB] |= 1u << layerA;
  } else {
    m[layerA] &= ~(1u << layerB);
    m[layerB] &= ~(1u << layerA);
  }
  impl_->globalMark = impl_->changeMark;
  if (impl_->dynamics) impl_->dynamics->RefilterAll();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
  if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) {
    LT_LOG_ERROR("GetIgnoreLayerCollision: layers must be 0..31, got {} and {}", layerA, layerB);
    return false;
  }
  return (impl_->ignore[layerA] & (1u << layerB)) != 0;
}

bool PhysicsWorld::ChangedSince(Vec3 lo, Vec3 hi, ChangeMark since) {
  Impl& w = *impl_;
  w.Flush();
  // Marks made at `since.mark` itself count: they may come after the mark was taken.
  if (since.world != w.clears || since.mark == 0 || w.globalMark >= since.mark) return true;
  const physics::CellRange r = w.grid.ClipToOccupied(w.grid.RangeOf(physics::Aabb{lo, hi}));
  if (r.empty()) return false;
  return w.grid.MarkedAfter(r, w.grid.ChunkOf(r), since.mark - 1);
}

bool PhysicsWorld::UnchangedAlongSince(std::span<const Vec3> centers, float radius, ChangeMark since) {
  Vec3 lo{0, 0, 0}, hi{0, 0, 0};
  return physics::BoxOfPointsOnTheMap(centers, lo, hi) &&
         !ChangedSince(lo - Vec3(radius), hi + Vec3(radius), since);
}

PhysicsWorld::ChangeMark PhysicsWorld::CurrentChangeMark() const {
  return {impl_->clears, impl_->changeMark};
}

void PhysicsWorld::SyncColliders() {
  impl_->SyncEdits();
}

void PhysicsWorld::FlushMoves() {
  impl_->Flush();
}

namespace {
physics::CellRange RangeOf(const PhysicsWorld::SearchedCells& s) {
  return {s.x0, s.z0, s.x1, s.z1};
}
}  // namespace

void PhysicsWorld::PrefetchSearched(const SearchedCells& searched) const {
  impl_->grid.PrefetchIn(searched.chunk, RangeOf(searched));
}

void PhysicsWorld::PrefetchSearchedColliders(const SearchedCells& searched) const {
  const Impl& w = *impl_;
  w.grid.PrefetchWatchesIn(searched.chunk, RangeOf(searched));
  w.grid.ForEachInlineSlot(searched.chunk, RangeOf(searched),
                           [&w](uint32_t slot) { w.PrefetchTested(slot, false); });
}

void PhysicsWorld::PrefetchMoveOf(const Transform& t) const {
  const Impl& w = *impl_;
  if (t.watcher() != &w) return;
  if (const uint32_t slot = t.watchTag(); slot < w.cold.size()) {
    object_memory::PrefetchBytes(&w.cold[slot], sizeof(Impl::Cold));
    // And the record a move rewrites: on a step without a look-ahead nothing asked for it.
    w.PrefetchTested(slot, false);
  }
}

int PhysicsWorld::colliderCount() const {
  return impl_->liveCount;
}

int PhysicsWorld::simulatedBodyCount() const {
  return impl_->dynamics ? impl_->dynamics->bodyCount() : 0;
}

}  // namespace lt

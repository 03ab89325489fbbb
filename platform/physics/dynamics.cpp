// The Bullet side of released bodies: world set-up, compound shapes, layer filtering and stepping.
#include "platform/physics/dynamics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <vector>

namespace lt::physics {
namespace {

// Runs rigid bodies in a Bullet world and addresses them by id, an index into State::bodies that
// Remove frees for a later Add. Callers speak in object poses while Bullet's body frame sits at
// the centre of mass, so Add, SetPose and Rebuild convert with BodyFrame and Read converts back. A
// body's shapes and layer must be set before it enters the world, and it must leave the world
// before they are freed. Simulate advances the bodies, and Read then reports those still awake.
constexpr int kGroundLayer = -1;  // the ground meets every layer

btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
btQuaternion ToBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
Quat FromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

// Asks the engine's layer matrix whether two proxies may touch.
struct LayerFilter final : btOverlapFilterCallback {
  const uint32_t* ignore = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    const int la = oa->getUserIndex(), lb = ob->getUserIndex();
    if (la == kGroundLayer || lb == kGroundLayer) return true;
    // Bit lb of row la means the pair is ignored: layers 2 and 5 test ignore[2] against 32. Only
    // one row is read and Bullet picks which proxy is a, so both rows must agree, and layers must
    // stay within 0 to 31.
    return (ignore[la] & (1u << lb)) == 0;
  }
};

// Owns what Bullet holds by raw pointer. Growing the vector may move a Body, but its heap objects
// stay put, so the world's pointers remain valid.
struct Body {
  bool used = false;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<std::unique_ptr<btCollisionShape>> children;
  std::unique_ptr<btEmptyShape> empty;  // a body without solid colliders still falls
  std::unique_ptr<btRigidBody> rigid;
  Vec3 centerOfMass{0, 0, 0};  // in the object's frame: Bullet's body frame sits here
  BodyMaterial material;
};

}  // namespace

struct Dynamics::State {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // Built from the addresses of the members above, so it must be declared after them and is
  // destroyed before them.
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  LayerFilter filter;
  std::vector<Body> bodies;
  std::vector<int32_t> freeIds;
  int live = 0;
  std::unique_ptr<btStaticPlaneShape> groundShape;
  std::unique_ptr<btRigidBody> ground;
  float groundHeight = 0;

  btCollisionShape* BuildShape(Body& b, std::span<const BodyPart> parts) {
    b.children.clear();
    b.compound.reset();
    b.empty.reset();
    // Centre of mass: volume-weighted centre of the parts.
    Vec3 com(0);
    float total = 0;
    for (const BodyPart& p : parts) {
      // Volume from half extents or radius. A unit cube at x = 0 and a box of volume 2 at x = 3
      // give a centre of (0 * 1 + 3 * 2) / 3 = 2.
      const float v =
          p.isBox ? 8.0f * p.half.x * p.half.y * p.half.z : 4.18879f * p.radius * p.radius * p.radius;
      com += p.localCenter * v;
      total += v;
    }
    // Parts with next to no volume would divide by about zero, so the first part's centre is used.
    b.centerOfMass = total > 1e-9f ? com / total : (parts.empty() ? Vec3(0) : parts[0].localCenter);
    if (parts.empty()) {
      b.empty = std::make_unique<btEmptyShape>();
      return b.empty.get();
    }
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
    for (const BodyPart& p : parts) {
      std::unique_ptr<btCollisionShape> shape;
      if (p.isBox)
        shape = std::make_unique<btBoxShape>(ToBt(glm::max(p.half, Vec3(0.005f))));
      else
        shape = std::make_unique<btSphereShape>(std::max(p.radius, 0.005f));
      btTransform local(ToBt(p.localRotation), ToBt(p.localCenter - b.centerOfMass));
      b.compound->addChildShape(local, shape.get());
      b.children.push_back(std::move(shape));
    }
    return b.compound.get();
  }

  static btVector3 Inertia(btCollisionShape* shape, float mass) {
    btVector3 inertia(0, 0, 0);
    if (shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE)
      inertia.setValue(mass, mass, mass);  // a unit-sized stand-in so spin stays finite
    else
      shape->calculateLocalInertia(mass, inertia);
    return inertia;
  }

  btTransform BodyFrame(const Body& b, Vec3 position, Quat rotation) const {
    return btTransform(ToBt(rotation), ToBt(position + rotation * b.centerOfMass));
  }
};

Dynamics::Dynamics(const uint32_t* ignoreMatrix) : s_(std::make_unique<State>()) {
  s_->filter.ignore = ignoreMatrix;
  s_->world.getPairCache()->setOverlapFilterCallback(&s_->filter);
}

Dynamics::~Dynamics() {
  // The bodies and ground are declared after world and so are destroyed first; the world must let
  // go of them before that.
  for (Body& b : s_->bodies)
    if (b.used) s_->world.removeRigidBody(b.rigid.get());
  if (s_->ground) s_->world.removeRigidBody(s_->ground.get());
}

int32_t Dynamics::Add(std::span<const BodyPart> parts, Vec3 position, Quat rotation, const BodyMaterial& m,
                      int layer) {
  int32_t id;
  if (!s_->freeIds.empty()) {
    id = s_->freeIds.back();
    s_->freeIds.pop_back();
  } else {
    id = static_cast<int32_t>(s_->bodies.size());
    s_->bodies.emplace_back();
  }
  Body& b = s_->bodies[static_cast<size_t>(id)];
  b.used = true;
  b.material = m;
  btCollisionShape* shape = s_->BuildShape(b, parts);
  btRigidBody::btRigidBodyConstructionInfo info(m.mass, nullptr, shape, State::Inertia(shape, m.mass));
  info.m_startWorldTransform = s_->BodyFrame(b, position, rotation);
  info.m_linearDamping = m.linearDamping;
  info.m_angularDamping = m.angularDamping;
  b.rigid = std::make_unique<btRigidBody>(info);
  // Set before the body is added, since adding can run the layer filter at once; Bullet's default
  // index is -1, which the filter would take for the ground.
  b.rigid->setUserIndex(layer);
  if (parts.empty())
    b.rigid->setCollisionFlags(b.rigid->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  s_->world.addRigidBody(b.rigid.get());
  ++s_->live;
  return id;
}

void Dynamics::Remove(int32_t id) {
  Body& b = s_->bodies[static_cast<size_t>(id)];
  assert(b.used && "removing a body that is not simulated");
  s_->world.removeRigidBody(b.rigid.get());
  // Frees the rigid body and its shapes, so the world must have let go of it by now. The emptied
  // entry stays in the vector, which keeps the other ids valid.
  b = Body{};
  s_->freeIds.push_back(id);
  --s_->live;
}

void Dynamics::Rebuild(int32_t id, std::span<const BodyPart> parts, const BodyMaterial& m) {
  Body& b = s_->bodies[static_cast<size_t>(id)];
  btRigidBody& r = *b.rigid;
  // Keep the object's pose: the body frame moves with the centre of mass.
  const btTransform old = r.getWorldTransform();
  const Quat rot = FromBt(old.getRotation());
  // Must use the old centre of mass, which BuildShape overwrites below. Unrotated, an origin at x
  // = 5 with centre 2 puts the object at 3; a new centre of 1 then puts the origin at 4.
  const Vec3 objectPos = FromBt(old.getOrigin()) - rot * b.centerOfMass;
  // BuildShape frees the shape this body still points to, so the world must not hold the body
  // meanwhile.
  s_->world.removeRigidBody(&r);
  btCollisionShape* shape = s_->BuildShape(b, parts);
  r.setCollisionShape(shape);
  r.setMassProps(m.mass, State::Inertia(shape, m.mass));
  r.updateInertiaTensor();
  r.setDamping(m.linearDamping, m.angularDamping);
  b.material = m;
  int flags = r.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (parts.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r.setCollisionFlags(flags);
  r.setWorldTransform(s_->BodyFrame(b, objectPos, rot));
  s_->world.addRigidBody(&r);
  r.activate(true);
}

void Dynamics::SetMaterial(int32_t id, const BodyMaterial& m) {
  Body& b = s_->bodies[static_cast<size_t>(id)];
  if (b.material == m) return;
  btRigidBody& r = *b.rigid;
  if (m.mass != b.material.mass) {
    r.setMassProps(m.mass, State::Inertia(r.getCollisionShape(), m.mass));
    r.updateInertiaTensor();
  }
  r.setDamping(m.linearDamping, m.angularDamping);
  b.material = m;
}

void Dynamics::SetLayer(int32_t id, int layer) {
  btRigidBody& r = *s_->bodies[static_cast<size_t>(id)].rigid;
  if (r.getUserIndex() == layer) return;
  r.setUserIndex(layer);
  if (r.getBroadphaseHandle())
    s_->world.getPairCache()->cleanProxyFromPairs(r.getBroadphaseHandle(), &s_->dispatcher);
}

void Dynamics::SetPose(int32_t id, Vec3 position, Quat rotation) {
  Body& b = s_->bodies[static_cast<size_t>(id)];
  b.rigid->setWorldTransform(s_->BodyFrame(b, position, rotation));
  // A sleeping body must wake, or Read would return false and the new pose would go unreported.
  b.rigid->activate(true);
}

void Dynamics::SetVelocity(int32_t id, Vec3 linear, Vec3 angular) {
  btRigidBody& r = *s_->bodies[static_cast<size_t>(id)].rigid;
  r.setLinearVelocity(ToBt(linear));
  r.setAngularVelocity(ToBt(angular));
  r.activate(true);
}

void Dynamics::SetGravity(int32_t id, Vec3 gravity) {
  btRigidBody& r = *s_->bodies[static_cast<size_t>(id)].rigid;
  const btVector3 g = ToBt(gravity);
  // Waking on an unchanged value would keep a body from falling asleep if this were called every
  // step.
  if (r.getGravity() != g) {
    r.setGravity(g);
    r.activate(true);
  }
}

void Dynamics::Apply(int32_t id, Vec3 force, Vec3 impulse, Vec3 torque, Vec3 torqueImpulse,
                     Vec3 angularAcceleration, Vec3 angularVelocityChange) {
  btRigidBody& r = *s_->bodies[static_cast<size_t>(id)].rigid;
  r.activate(true);
  r.applyCentralForce(ToBt(force));
  r.applyCentralImpulse(ToBt(impulse));
  // These two inputs are independent of mass, so inertia turns them into a torque and a torque
  // impulse: about an axis with inertia 2, an acceleration of 3 needs a torque of 6.
  const btMatrix3x3 inertiaWorld = r.getInvInertiaTensorWorld().inverse();
  r.applyTorque(ToBt(torque) + inertiaWorld * ToBt(angularAcceleration));
  r.applyTorqueImpulse(ToBt(torqueImpulse) + inertiaWorld * ToBt(angularVelocityChange));
}

void Dynamics::RefilterAll() {
  for (Body& b : s_->bodies)
    if (b.used && b.rigid->getBroadphaseHandle())
      s_->world.getPairCache()->cleanProxyFromPairs(b.rigid->getBroadphaseHandle(), &s_->dispatcher);
}

void Dynamics::SetGround(bool enabled, float height) {
  // The height is fixed in the plane's shape, so a new height drops the old ground and the block
  // below builds another; the same height changes nothing.
  if (s_->ground && (!enabled || height != s_->groundHeight)) {
    s_->world.removeRigidBody(s_->ground.get());
    s_->ground.reset();
    s_->groundShape.reset();
  }
  if (enabled && !s_->ground) {
    s_->groundHeight = height;
    s_->groundShape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), height);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s_->groundShape.get());
    s_->ground = std::make_unique<btRigidBody>(info);
    s_->ground->setUserIndex(kGroundLayer);
    s_->world.addRigidBody(s_->ground.get());
    for (Body& b : s_->bodies)
      if (b.used) b.rigid->activate(true);  // resting bodies must notice the new floor
  }
}

void Dynamics::Simulate(float dt) {
  // One step of exactly dt: the engine already runs physics at a fixed rate.
  s_->world.stepSimulation(dt, 0);
}

bool Dynamics::Read(int32_t id, Vec3& position, Quat& rotation, Vec3& linear, Vec3& angular) const {
  const Body& b = s_->bodies[static_cast<size_t>(id)];
  const btRigidBody& r = *b.rigid;
  // A body at rest leaves the outputs untouched, so the caller must keep its last pose.
  if (!r.isActive()) return false;
  const btTransform& t = r.getWorldTransform();
  rotation = FromBt(t.getRotation());
  position = FromBt(t.getOrigin()) - rotation * b.centerOfMass;
  linear = FromBt(r.getLinearVelocity());
  angular = FromBt(r.getAngularVelocity());
  return true;
}

// Counts bodies in use; the size of the vector would include slots waiting for reuse.
int Dynamics::bodyCount() const {
  return s_->live;
}

}  // namespace lt::physics

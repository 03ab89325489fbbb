// Level objects from level data: each made hidden, wired, then shown by its section.
#include "levels/level_builder.h"

#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene.h"
#include "traffic/car_collision.h"
#include "traffic/gate.h"
#include "traffic/road.h"
#include "traffic/traffic_light.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <map>

namespace lt {
namespace {

// Lane geometry the stop boxes and gates are sized for (world units).
constexpr float kStopBoxWidth = 1.6f;  // inside a 2-unit lane: never reaches the next lane's cars
// Depths are measured along the lane and widths across it, because PlaceOnRoad turns local +z to
// the direction of travel.
constexpr float kStopBoxDepth = 1.0f;
constexpr float kGateDepth = 0.6f;
// MakePiece sinks each piece by half of this, so its top lies at y = 0 and its underside at -0.1.
constexpr float kPieceThickness = 0.1f;
// Added on each side, so the ground grows by 16 units in both directions.
constexpr float kGroundMargin = 8.0f;

// One set of materials for a whole BuildLevel call. Objects receive copies of the shared pointers,
// so they do not depend on the palette itself, which ends with the call.
struct Palette {
  std::shared_ptr<Material> asphalt = Material::Create("asphalt", Color(0.24f, 0.25f, 0.28f));
  std::shared_ptr<Material> ground = Material::Create("ground", Color(0.45f, 0.68f, 0.38f));
  std::shared_ptr<Material> pole = Material::Create("pole", Color(0.2f, 0.2f, 0.22f));
  std::shared_ptr<Material> green = Material::Create("lamp green", Color(0.2f, 0.95f, 0.35f), true);
  std::shared_ptr<Material> red = Material::Create("lamp red", Color(0.95f, 0.2f, 0.2f), true);
  std::shared_ptr<Material> gatePost = Material::Create("gate post", Color(0.95f, 0.95f, 0.95f));
  std::shared_ptr<Material> barrier = Material::Create("gate barrier", Color(0.96f, 0.76f, 0.15f));
  std::shared_ptr<Material> effect = Material::Create("gate effect", Color(1.0f, 0.9f, 0.4f), true);
};

// A hidden object under `parent`: components are set up before its first activation.
GameObject* Hidden(Scene& scene, std::string name, GameObject* parent) {
  GameObject* g = scene.CreateObject(std::move(name), parent);
  // Stays off until BuildLevel or SwitchSection activates a section that lists the object; one
  // that no section lists is never shown by them.
  g->SetActive(false);
  return g;
}

// Unlike Hidden, this leaves the object itself active: a shape inside a light or gate appears as
// soon as that parent is shown. Position and scale are relative to the parent.
GameObject* Shape(Scene& scene, std::string name, GameObject* parent, MeshKind mesh, std::shared_ptr<Material> m,
                  Vec3 localPosition, Vec3 localScale) {
  GameObject* g = scene.CreateObject(std::move(name), parent);
  g->AddComponent<MeshRenderer>(mesh, std::move(m));
  g->transform().SetLocalPosition(localPosition);
  g->transform().SetLocalScale(localScale);
  return g;
}

// The pose `distance` units along `road`, facing its direction of travel.
void PlaceOnRoad(Transform& t, const Road& road, float distance) {
  // Turns a distance into a fraction of the path: 5 units along a 20-unit road gives 0.25. A road
  // of no length uses its start instead of dividing by zero. The fraction is not clamped here, so
  // the distance should lie within the road.
  const float f = road.pathLength > 0 ? distance / road.pathLength : 0.0f;
  t.SetPositionAndRotation(road.PointAt(f), LookRotation(road.tween.TangentAt(f), vec3::up));
}

// Needs at least one waypoint, since front() reads the first without a test.
Road* MakeRoad(Scene& scene, GameObject* parent, const LevelRoad& data) {
  GameObject* g = Hidden(scene, "Road " + data.id, parent);
  // Lanes are told apart by their objects' positions (same position, same lane): stand at the start.
  g->transform().SetPosition(data.waypoints.front());
  auto* road = g->AddComponent<Road>();
  road->path.wps = data.waypoints;
  road->path.type = data.curve;
  // Comes after the waypoints and curve type are set. Lights and gates are placed along the road
  // later, so BuildLevel makes every road first.
  road->TakePath();
  return road;
}

TrafficLight* MakeLight(Scene& scene, GameObject* parent, const LevelLight& data, const Road& road, const Palette& p) {
  GameObject* g = Hidden(scene, "Light " + data.id, parent);
  PlaceOnRoad(g->transform(), road, data.distance);
  auto* box = g->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = Vec3(kStopBoxWidth, 1.0f, kStopBoxDepth);
  box->center = Vec3(0, TrafficLight::kRedHeight, 0);
  auto* light = g->AddComponent<TrafficLight>();
  light->trafficCollider = Ref<BoxCollider>(box);
  light->timer = data.greenSeconds;
  light->trafficIndex = data.phase;
  // The pole stands on the lane's right-hand side.
  Shape(scene, "Pole", g, MeshKind::Cylinder, p.pole, Vec3(1.5f, 1.1f, 0), Vec3(0.15f, 2.2f, 0.15f));
  // Both lamps sit at the same spot on top of the pole, so they are told apart by which one is
  // active.
  GameObject* green = Shape(scene, "Green", g, MeshKind::Sphere, p.green, Vec3(1.5f, 2.4f, 0), Vec3(0.45f));
  GameObject* red = Shape(scene, "Red", g, MeshKind::Sphere, p.red, Vec3(1.5f, 2.4f, 0), Vec3(0.45f));
  // The order matters: green is element 0 and red is element 1.
  light->lights = {Ref<GameObject>(green), Ref<GameObject>(red)};
  // Called last, when the collider, timer, phase and both lamps are already in place.
  light->Pass(false);
  return light;
}

Gate* MakeGate(Scene& scene, GameObject* parent, const LevelGate& data, const Road& road, int number,
               const Palette& p) {
  GameObject* g = Hidden(scene, "Gate " + data.id, parent);
  PlaceOnRoad(g->transform(), road, data.distance);
  auto* box = g->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = Vec3(kStopBoxWidth, 2.0f, kGateDepth);
  // A box 2 units high centred at 1 reaches from the road surface up to y = 2.
  box->center = Vec3(0, 1.0f, 0);
  // The posts stand at 1.25 either side and are 0.25 wide, which leaves an opening of 2.25 units,
  // wider than the 1.6-unit trigger box.
  Shape(scene, "Post L", g, MeshKind::Box, p.gatePost, Vec3(-1.25f, 0.8f, 0), Vec3(0.25f, 1.6f, 0.25f));
  Shape(scene, "Post R", g, MeshKind::Box, p.gatePost, Vec3(1.25f, 0.8f, 0), Vec3(0.25f, 1.6f, 0.25f));
  // The barrier pivots on the left post; at yaw 90 its arm (local +z) spans the lane, at 180 it
  // points back along the lane (open).
  GameObject* model = scene.CreateObject("Barrier", g);
  model->transform().SetLocalPosition(Vec3(-1.1f, 1.2f, 0));
  model->transform().SetLocalEulerAngles(Vec3(0, 90, 0));
  // The arm is 2.2 long and centred 1.1 from the pivot, so one end sits on the pivot. Closed, it
  // reaches from x = -1.1 to x = 1.1.
  Shape(scene, "Arm", model, MeshKind::Box, p.barrier, Vec3(0, 0, 1.1f), Vec3(0.15f, 0.15f, 2.2f));
  GameObject* effect = Shape(scene, "Landing Effect", g, MeshKind::Sphere, p.effect, Vec3(0, 0.05f, 0), vec3::zero);
  // The effect begins switched off and at zero scale; the gate reaches it through particleObject.
  effect->SetActive(false);
  auto* gate = g->AddComponent<Gate>();
  gate->model = Ref<GameObject>(model);
  gate->particleObject = Ref<GameObject>(effect);
  // The value is the gate's place in the level data, counted from 1, so reordering gates in the
  // data changes it.
  gate->value = static_cast<float>(number);
  return gate;
}

// The ends are ground points whose y is world z. From (0, 0) to (0, 10) with width 4, the piece is
// centred at z = 5 and scaled to 4 by 0.1 by 10. The two ends must differ, or there is no
// direction to face.
GameObject* MakePiece(Scene& scene, GameObject* parent, const LevelPiece& data, const Palette& p) {
  GameObject* g = Hidden(scene, "Piece " + data.id, parent);
  g->tag = kRoadPieceTag;
  const Vec2 mid = (data.from + data.to) * 0.5f;
  const Vec2 along = data.to - data.from;
  g->transform().SetPositionAndRotation(Vec3(mid.x, -kPieceThickness * 0.5f, mid.y),
                                        LookRotation(Vec3(along.x, 0, along.y), vec3::up));
  g->transform().SetLocalScale(Vec3(data.width, kPieceThickness, glm::length(along)));
  g->AddComponent<MeshRenderer>(MeshKind::Box, p.asphalt);
  return g;
}

CarCollision* MakeCrashVolume(Scene& scene, GameObject* parent, const LevelCrashVolume& data) {
  GameObject* g = Hidden(scene, "Crash " + data.id, parent);
  g->transform().SetPositionAndRotation(data.position, QuatFromEuler(Vec3(0, data.yaw, 0)));
  auto* box = g->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = data.size;
  auto* crash = g->AddComponent<CarCollision>();
  crash->forwardForce = data.forwardForce;
  return crash;
}

// A ground plane under every piece, with a margin.
void MakeGround(Scene& scene, GameObject* parent, const LevelData& level, const Palette& p) {
  // The bounds start inside out, so the first waypoint replaces both. They are taken from the
  // roads' waypoints, not from the pieces, so at least one waypoint is needed and the margin has
  // to cover the piece widths.
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const LevelRoad& r : level.roads)
    for (const Vec3& w : r.waypoints) {
      lo = glm::min(lo, Vec2(w.x, w.z));
      hi = glm::max(hi, Vec2(w.x, w.z));
    }
  const Vec2 mid = (lo + hi) * 0.5f, size = hi - lo + Vec2(2 * kGroundMargin);
  // The plane lies 0.01 below the undersides of the pieces, so the surfaces never coincide and
  // flicker.
  Shape(scene, "Ground", parent, MeshKind::Plane, p.ground, Vec3(mid.x, -kPieceThickness - 0.01f, mid.y),
        Vec3(size.x, 1, size.y));
}

}  // namespace

// Builds the objects of all sections at once and shows only one section, so a later switch merely
// toggles objects. Roads come first because lights and gates look theirs up by id. The grouping
// objects stay active; hiding rests on the individual objects below them.
BuiltLevel BuildLevel(Scene& scene, const LevelData& level, int shownSection) {
  const Palette palette;
  BuiltLevel built;
  GameObject* root = scene.CreateObject("Level " + level.name);
  built.root = Ref<GameObject>(root);
  MakeGround(scene, root, level, palette);

  // These maps turn the ids of the level data into objects and live only during the build. If an
  // id repeats within a kind, the later object takes its place in the map, though both stay in the
  // built lists.
  std::map<std::string, GameObject*> byRoad, byLight, byGate, byPiece, byCrash;
  std::map<std::string, const Road*> roadById;
  GameObject* roads = scene.CreateObject("Roads", root);
  for (const LevelRoad& r : level.roads) {
    Road* road = MakeRoad(scene, roads, r);
    built.roads.emplace_back(road);
    byRoad[r.id] = &road->gameObject();
    roadById[r.id] = road;
  }
  GameObject* pieces = scene.CreateObject("Pieces", root);
  for (const LevelPiece& piece : level.pieces) {
    GameObject* g = MakePiece(scene, pieces, piece, palette);
    built.pieces.emplace_back(g);
    byPiece[piece.id] = g;
  }
  GameObject* lights = scene.CreateObject("Lights", root);
  for (const LevelLight& l : level.lights) {
    // An unknown road id makes at() throw std::out_of_range, which ends the build here; gates do
    // the same.
    TrafficLight* light = MakeLight(scene, lights, l, *roadById.at(l.road), palette);
    built.lights.emplace_back(light);
    byLight[l.id] = &light->gameObject();
  }
  GameObject* gates = scene.CreateObject("Gates", root);
  for (size_t i = 0; i < level.gates.size(); ++i) {
    const LevelGate& g = level.gates[i];
    Gate* gate = MakeGate(scene, gates, g, *roadById.at(g.road), static_cast<int>(i) + 1, palette);
    built.gates.emplace_back(gate);
    byGate[g.id] = &gate->gameObject();
  }
  GameObject* crashes = scene.CreateObject("Crash Volumes", root);
  for (const LevelCrashVolume& c : level.crashVolumes) {
    CarCollision* crash = MakeCrashVolume(scene, crashes, c);
    built.crashVolumes.emplace_back(crash);
    byCrash[c.id] = &crash->gameObject();
  }

  for (size_t i = 0; i < level.sections.size(); ++i) {
    const LevelSection& s = level.sections[i];
    // One entry is added for every section, with or without a camera, so indices match those of
    // the level data. The reference stays valid because nothing else is appended during this pass.
    BuiltLevel::SectionClass& section = built.sections.emplace_back();
    if (s.camera) {
      GameObject* marker = scene.CreateObject(fmt::format("Camera {}", i), root);
      marker->transform().SetPositionAndRotation(s.camera->position,
                                                 LookRotation(s.camera->lookAt - s.camera->position, vec3::up));
      section.cam = Ref<GameObject>(marker);
    }
    // Ids that were never built throw from at(). An object may be listed by several sections.
    auto add = [&](const std::vector<std::string>& ids, const std::map<std::string, GameObject*>& objects) {
      for (const std::string& id : ids) section.elements.emplace_back(objects.at(id));
    };
    add(s.roads, byRoad);
    add(s.pieces, byPiece);
    add(s.lights, byLight);
    add(s.gates, byGate);
    add(s.crashVolumes, byCrash);
  }

  // The level is still returned complete, with its ground visible and every section's objects
  // hidden, so SwitchSection can show one later.
  if (shownSection < 0 || shownSection >= static_cast<int>(built.sections.size())) {
    LT_LOG_ERROR("Level \"{}\" has no section {} (it has {}); nothing is shown", level.name, shownSection,
                 built.sections.size());
    return built;
  }
  for (const Ref<GameObject>& g : built.sections[static_cast<size_t>(shownSection)].elements)
    if (g) g->SetActive(true);
  return built;
}

// Hiding comes before showing, so an object listed in both sections ends up active; the other
// order would leave it hidden. An index out of range skips its half: from -1 to 2 only shows
// section 2.
void SwitchSection(const BuiltLevel& level, int from, int to) {
  const int count = static_cast<int>(level.sections.size());
  if (from >= 0 && from < count)
    for (const Ref<GameObject>& g : level.sections[static_cast<size_t>(from)].elements)
      if (g) g->SetActive(false);
  if (to >= 0 && to < count)
    for (const Ref<GameObject>& g : level.sections[static_cast<size_t>(to)].elements)
      if (g) g->SetActive(true);
}

}  // namespace lt

// Level objects from level data: each made hidden, wired, then shown by its section; road pieces
// carry their markings, and low-poly trees fill the ground around the network.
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
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

namespace lt {
namespace {

// Lane geometry the stop boxes and gates are sized for (world units).
constexpr float kStopBoxWidth = 1.6f;  // inside a 2-unit lane: never reaches the next lane's cars
constexpr float kStopBoxDepth = 1.0f;
constexpr float kGateDepth = 0.6f;
constexpr float kPieceThickness = 0.1f;
// The ground reaches far past the network, so that any window shape and any zoom sees grass up
// to the haze at the horizon, never the end of the world.
constexpr float kGroundMargin = 400.0f;

// Road markings (world units): painted boxes standing this high on the road surface.
constexpr float kMarkHeight = 0.02f;
constexpr float kLineWidth = 0.14f;
constexpr float kEdgeInset = 0.3f;  // from the piece's side to its edge line's centre
constexpr float kDashLength = 1.0f;
constexpr float kDashPeriod = 2.5f;
constexpr float kZebraDepth = 1.1f;  // along the road, ending at the crossing
constexpr float kZebraStripe = 0.5f;
constexpr float kArrowMinPiece = 7.0f;  // shorter pieces have no room beside the zebras
constexpr float kArrowTwoPiece = 14.0f;

// Lights (world units, in the light's frame: +z the lane's direction, +x its right-hand side).
constexpr float kPoleSide = 1.5f;
constexpr float kPoleHeight = 2.7f;
constexpr float kHeadHeight = 2.85f;  // centre of the lamp head
constexpr float kLampSize = 0.8f;
constexpr float kLampSpacing = 0.85f;

// Trees between the roads: one candidate every kTreeSpacing units, kept clear of every piece.
constexpr float kTreeSpacing = 5.0f;
constexpr float kTreeClearance = 2.2f;
constexpr float kTreeBand = 24.0f;  // how far past the network's edge trees still grow

std::shared_ptr<Material> StopLamp(std::shared_ptr<Material> m) {
  m->SetColor(kStopLampProperty, Color::White());
  return m;
}

struct Palette {
  std::shared_ptr<Material> asphalt = Material::Create("asphalt", Color(0.30f, 0.32f, 0.37f));
  std::shared_ptr<Material> crossing = Material::Create("crossing", Color(0.42f, 0.44f, 0.49f));
  std::shared_ptr<Material> paint = Material::Create("road paint", Color(0.97f, 0.97f, 0.93f));
  std::shared_ptr<Material> arrow = Material::Create("lane arrow", Color(0.85f, 0.87f, 0.90f));
  std::shared_ptr<Material> ground = Material::Create("ground", Color(0.52f, 0.80f, 0.38f));
  std::shared_ptr<Material> pole = Material::Create("pole", Color(0.30f, 0.31f, 0.34f));
  std::shared_ptr<Material> head = Material::Create("lamp head", Color(0.10f, 0.11f, 0.13f));
  std::shared_ptr<Material> green = Material::Create("lamp green", Color(0.25f, 1.0f, 0.40f), true);
  std::shared_ptr<Material> red = StopLamp(Material::Create("lamp red", Color(1.0f, 0.22f, 0.18f), true));
  std::shared_ptr<Material> greenOff = Material::Create("lamp green off", Color(0.14f, 0.34f, 0.19f));
  std::shared_ptr<Material> redOff = Material::Create("lamp red off", Color(0.40f, 0.12f, 0.11f));
  std::shared_ptr<Material> gatePost = Material::Create("gate post", Color(0.93f, 0.93f, 0.95f));
  std::shared_ptr<Material> booth = Material::Create("gate booth", Color(1.0f, 0.78f, 0.16f));
  std::shared_ptr<Material> barrier = Material::Create("gate barrier", Color(0.98f, 0.98f, 0.98f));
  std::shared_ptr<Material> stripe = Material::Create("gate stripe", Color(0.92f, 0.16f, 0.14f));
  std::shared_ptr<Material> effect = Material::Create("gate effect", Color(1.0f, 0.92f, 0.55f, 0.55f), true);
  std::shared_ptr<Material> trunk = Material::Create("tree trunk", Color(0.50f, 0.34f, 0.22f));
  std::shared_ptr<Material> leaves = Material::Create("tree leaves", Color(0.24f, 0.58f, 0.30f));
  std::shared_ptr<Material> leavesLight = Material::Create("tree leaves light", Color(0.38f, 0.68f, 0.30f));
};

// A hidden object under `parent`: components are set up before its first activation.
GameObject* Hidden(Scene& scene, std::string name, GameObject* parent) {
  GameObject* g = scene.CreateObject(std::move(name), parent);
  g->SetActive(false);
  return g;
}

GameObject* Shape(Scene& scene, std::string name, GameObject* parent, MeshKind mesh,
                  std::shared_ptr<Material> m, Vec3 localPosition, Vec3 localScale) {
  GameObject* g = scene.CreateObject(std::move(name), parent);
  g->AddComponent<MeshRenderer>(mesh, std::move(m));
  g->transform().SetLocalPosition(localPosition);
  g->transform().SetLocalScale(localScale);
  return g;
}

// The pose `distance` units along `road`, facing its direction of travel.
void PlaceOnRoad(Transform& t, const Road& road, float distance) {
  const float f = road.pathLength > 0 ? distance / road.pathLength : 0.0f;
  t.SetPositionAndRotation(road.PointAt(f), LookRotation(road.tween.TangentAt(f), vec3::up));
}

Road* MakeRoad(Scene& scene, GameObject* parent, const LevelRoad& data) {
  GameObject* g = Hidden(scene, "Road " + data.id, parent);
  // Lanes are told apart by their objects' positions (same position, same lane): stand at the start.
  g->transform().SetPosition(data.waypoints.front());
  auto* road = g->AddComponent<Road>();
  road->path.wps = data.waypoints;
  road->path.type = data.curve;
  road->TakePath();
  return road;
}

TrafficLight* MakeLight(Scene& scene, GameObject* parent, const LevelLight& data, const Road& road,
                        const Palette& p) {
  GameObject* g = Hidden(scene, "Light " + data.id, parent);
  PlaceOnRoad(g->transform(), road, data.distance);
  auto* box = g->AddComponent<BoxCollider>();
  box->SetTrigger(true);
  box->SetSize(Vec3(kStopBoxWidth, 1.0f, kStopBoxDepth));
  box->SetCenter(Vec3(0, TrafficLight::kRedHeight, 0));
  auto* light = g->AddComponent<TrafficLight>();
  light->trafficCollider = Ref<BoxCollider>(box);
  light->timer = data.greenSeconds;
  light->trafficIndex = data.phase;
  // The pole stands on the lane's right-hand side, just off the road; the head lies along the lane
  // with its lamps bulging out of its top, so they read from a camera high above. Each
  // lamp is a bright sphere or a dark one, never both at once: a town has over a hundred lights and
  // spheres are the costliest shape in software rendering.
  Shape(scene, "Pole", g, MeshKind::Cylinder, p.pole, Vec3(kPoleSide, kPoleHeight * 0.5f, 0),
        Vec3(0.16f, kPoleHeight, 0.16f));
  const float headH = kLampSize * 0.6f;
  Shape(scene, "Head", g, MeshKind::Box, p.head, Vec3(kPoleSide, kHeadHeight, 0),
        Vec3(kLampSize * 0.8f, headH, kLampSpacing + kLampSize * 0.9f));
  // Red nearer the crossing, green on the side the cars come from.
  // The lamps sit mostly above the head: seen from the camera high above, the head hides no more
  // than their lower part.
  const float lampY = kHeadHeight + headH * 0.5f + kLampSize * 0.12f;
  const Vec3 redAt(kPoleSide, lampY, kLampSpacing * 0.5f);
  const Vec3 greenAt(kPoleSide, lampY, -kLampSpacing * 0.5f);
  GameObject* redOff = Shape(scene, "Red Off", g, MeshKind::Sphere, p.redOff, redAt, Vec3(kLampSize * 0.92f));
  GameObject* greenOff =
      Shape(scene, "Green Off", g, MeshKind::Sphere, p.greenOff, greenAt, Vec3(kLampSize * 0.92f));
  GameObject* green = Shape(scene, "Green", g, MeshKind::Sphere, p.green, greenAt, Vec3(kLampSize));
  GameObject* red = Shape(scene, "Red", g, MeshKind::Sphere, p.red, redAt, Vec3(kLampSize));
  light->unlitLamps = {Ref<GameObject>(greenOff), Ref<GameObject>(redOff)};
  light->lights = {Ref<GameObject>(green), Ref<GameObject>(red)};
  light->Pass(false);
  return light;
}

Gate* MakeGate(Scene& scene, GameObject* parent, const LevelGate& data, const Road& road, int number,
               const Palette& p) {
  GameObject* g = Hidden(scene, "Gate " + data.id, parent);
  PlaceOnRoad(g->transform(), road, data.distance);
  auto* box = g->AddComponent<BoxCollider>();
  box->SetTrigger(true);
  box->SetSize(Vec3(kStopBoxWidth, 2.0f, kGateDepth));
  box->SetCenter(Vec3(0, 1.0f, 0));
  // Everything that drops in hangs under one model object.
  GameObject* model = scene.CreateObject("Gate Model", g);
  Shape(scene, "Post L", model, MeshKind::Box, p.gatePost, Vec3(-1.3f, 0.75f, 0), Vec3(0.3f, 1.5f, 0.3f));
  Shape(scene, "Post R", model, MeshKind::Box, p.gatePost, Vec3(1.3f, 0.6f, 0), Vec3(0.25f, 1.2f, 0.25f));
  Shape(scene, "Booth", model, MeshKind::Box, p.booth, Vec3(-1.75f, 0.8f, 0), Vec3(0.6f, 1.6f, 0.9f));
  // The barrier pivots on the left post; at yaw 90 its arm (local +z) spans the lane, and opening
  // lifts it about its own x axis.
  GameObject* pivot = scene.CreateObject("Barrier", model);
  pivot->transform().SetLocalPosition(Vec3(-1.2f, 1.2f, 0));
  pivot->transform().SetLocalEulerAngles(Vec3(0, 90, 0));
  Shape(scene, "Arm", pivot, MeshKind::Box, p.barrier, Vec3(0, 0, 1.25f), Vec3(0.16f, 0.16f, 2.5f));
  // Red bands a hair thicker than the white arm: a striped barrier from four instances.
  for (int i = 0; i < 3; ++i)
    Shape(scene, fmt::format("Stripe {}", i), pivot, MeshKind::Box, p.stripe, Vec3(0, 0, 0.35f + 0.8f * i),
          Vec3(0.18f, 0.18f, 0.4f));
  GameObject* effect = scene.CreateObject("Landing Effect", g);
  effect->transform().SetLocalPosition(Vec3(0, 0.03f, 0));
  effect->transform().SetLocalScale(vec3::zero);
  Shape(scene, "Dust", effect, MeshKind::Cylinder, p.effect, vec3::zero, Vec3(1.0f, 0.02f, 1.0f));
  effect->SetActive(false);
  auto* gate = g->AddComponent<Gate>();
  gate->model = Ref<GameObject>(model);
  gate->barrier = Ref<GameObject>(pivot);
  gate->particleObject = Ref<GameObject>(effect);
  gate->value = static_cast<float>(number);
  return gate;
}

// A piece whose length is no more than its width is where streets cross.
bool IsCrossing(const LevelPiece& piece) {
  return glm::length(piece.to - piece.from) <= piece.width + 1e-3f;
}

// Whether ground point `q` lies on `piece` (with `margin` added all round).
bool OnPiece(const LevelPiece& piece, Vec2 q, float margin) {
  const Vec2 along = piece.to - piece.from;
  const float length = glm::length(along);
  if (length < 1e-5f) return false;
  const Vec2 dir = along / length;
  const Vec2 d = q - (piece.from + piece.to) * 0.5f;
  return std::fabs(glm::dot(d, dir)) <= length * 0.5f + margin &&
         std::fabs(dir.x * d.y - dir.y * d.x) <= piece.width * 0.5f + margin;
}

// Paints the markings of one piece as its children: they drop in with it. The piece's own scale
// (its width, thickness and length) is divided out of every mark.
class PiecePainter {
 public:
  PiecePainter(Scene& scene, GameObject* piece, float width, float length)
      : scene_(scene), piece_(piece), width_(width), length_(length) {}

  // A flat mark centred `across` units right of the centre line and `along` units ahead of the
  // piece's middle; `size` is (across, along) in world units.
  void Mark(const char* name, const std::shared_ptr<Material>& m, float across, float along, Vec2 size) {
    Shape(scene_, name, piece_, MeshKind::Box, m, Lift(across, along),
          Vec3(size.x / width_, kMarkHeight / kPieceThickness, size.y / length_));
  }

  // A lane arrow: a stem and a flattened cone for its head, pointing along +z (`sign` 1) or -z.
  void Arrow(const std::shared_ptr<Material>& m, float across, float along, float sign) {
    Mark("Arrow", m, across, along - sign * 0.35f, Vec2(0.22f, 0.9f));
    // The cone's tip (its +y) turned onto the piece's z axis; its own z becomes the piece's y.
    GameObject* head =
        Shape(scene_, "Arrow Head", piece_, MeshKind::Cone, m, Lift(across, along + sign * 0.45f),
              Vec3(0.75f / width_, 0.7f / length_, kMarkHeight / kPieceThickness));
    head->transform().SetLocalEulerAngles(Vec3(sign > 0 ? 90.0f : -90.0f, 0, 0));
  }

 private:
  Vec3 Lift(float across, float along) const {
    return Vec3(across / width_, 0.5f + kMarkHeight * 0.5f / kPieceThickness, along / length_);
  }

  Scene& scene_;
  GameObject* piece_;
  float width_, length_;
};

// The lanes running along `piece`: their offset right of the centre line and their direction (1 from
// `from` to `to`, -1 back).
std::vector<std::pair<float, float>> LanesAlong(const LevelPiece& piece,
                                                const std::vector<LevelRoad>& roads) {
  std::vector<std::pair<float, float>> lanes;
  const Vec2 along = piece.to - piece.from;
  const float length = glm::length(along);
  if (length < 1e-5f) return lanes;
  const Vec2 dir = along / length, mid = (piece.from + piece.to) * 0.5f;
  const Vec2 right(dir.y, -dir.x);  // left-handed, y up: +x is right of +z
  for (const LevelRoad& r : roads)
    for (size_t i = 0; i + 1 < r.waypoints.size(); ++i) {
      const Vec2 a(r.waypoints[i].x, r.waypoints[i].z), b(r.waypoints[i + 1].x, r.waypoints[i + 1].z);
      const float segment = glm::length(b - a);
      if (segment < 1e-5f) continue;
      const Vec2 sdir = (b - a) / segment;
      const float cosine = glm::dot(sdir, dir);
      if (std::fabs(cosine) < 0.999f) continue;
      const float offset = glm::dot(a - mid, right);
      if (std::fabs(offset) >= piece.width * 0.5f) continue;
      // The segment must cover the piece's middle stretch, not just touch one end.
      const float t0 = glm::dot(a - mid, dir), t1 = glm::dot(b - mid, dir);
      if (std::min(t0, t1) > -length * 0.25f || std::max(t0, t1) < length * 0.25f) continue;
      const float sign = cosine > 0 ? 1.0f : -1.0f;
      const bool known = std::any_of(lanes.begin(), lanes.end(), [&](const auto& l) {
        return std::fabs(l.first - offset) < 0.1f && l.second == sign;
      });
      if (!known) lanes.emplace_back(offset, sign);
    }
  return lanes;
}

GameObject* MakePiece(Scene& scene, GameObject* parent, const LevelData& level, const LevelPiece& data,
                      const Palette& p) {
  GameObject* g = Hidden(scene, "Piece " + data.id, parent);
  g->tag = kRoadPieceTag;
  const Vec2 mid = (data.from + data.to) * 0.5f;
  const Vec2 along = data.to - data.from;
  const float length = glm::length(along);
  g->transform().SetPositionAndRotation(Vec3(mid.x, -kPieceThickness * 0.5f, mid.y),
                                        LookRotation(Vec3(along.x, 0, along.y), vec3::up));
  g->transform().SetLocalScale(Vec3(data.width, kPieceThickness, length));
  const bool crossing = IsCrossing(data);
  g->AddComponent<MeshRenderer>(MeshKind::Box, crossing ? p.crossing : p.asphalt);
  if (crossing || length < 1e-3f) return g;

  PiecePainter paint(scene, g, data.width, length);
  const float half = length * 0.5f, edge = data.width * 0.5f - kEdgeInset;
  paint.Mark("Edge L", p.paint, -edge, 0, Vec2(kLineWidth, length));
  paint.Mark("Edge R", p.paint, edge, 0, Vec2(kLineWidth, length));

  // Zebra stripes where the piece meets a crossing.
  bool zebra[2] = {false, false};
  for (const LevelPiece& other : level.pieces) {
    if (&other == &data || !IsCrossing(other)) continue;
    if (OnPiece(other, data.from, 0.05f)) zebra[0] = true;
    if (OnPiece(other, data.to, 0.05f)) zebra[1] = true;
  }
  const float usable = data.width - 2 * kEdgeInset;
  const int stripes = std::max(1, static_cast<int>(usable / (2 * kZebraStripe) + 0.5f));
  for (int end = 0; end < 2; ++end) {
    if (!zebra[end]) continue;
    const float sign = end == 0 ? -1.0f : 1.0f;
    const float at = sign * (half - 0.1f - kZebraDepth * 0.5f);
    for (int i = 0; i < stripes; ++i) {
      const float across =
          (static_cast<float>(i) - static_cast<float>(stripes - 1) * 0.5f) * 2 * kZebraStripe;
      paint.Mark("Zebra", p.paint, across, at, Vec2(kZebraStripe, kZebraDepth));
    }
  }

  // The dashed centre line, clear of the zebras.
  const float dashFrom = -half + (zebra[0] ? kZebraDepth + 0.6f : 0.6f);
  const float dashTo = half - (zebra[1] ? kZebraDepth + 0.6f : 0.6f);
  const int dashes = static_cast<int>((dashTo - dashFrom + kDashPeriod - kDashLength) / kDashPeriod);
  const float dashStart = (dashFrom + dashTo) * 0.5f - (static_cast<float>(dashes - 1) * kDashPeriod) * 0.5f;
  for (int i = 0; i < dashes; ++i)
    paint.Mark("Dash", p.paint, 0, dashStart + kDashPeriod * static_cast<float>(i),
               Vec2(kLineWidth, kDashLength));

  if (length >= kArrowMinPiece) {
    for (const auto& [offset, sign] : LanesAlong(data, level.roads)) {
      if (length >= kArrowTwoPiece) {
        paint.Arrow(p.arrow, offset, -length * 0.25f, sign);
        paint.Arrow(p.arrow, offset, length * 0.25f, sign);
      } else {
        paint.Arrow(p.arrow, offset, 0, sign);
      }
    }
  }
  return g;
}

CarCollision* MakeCrashVolume(Scene& scene, GameObject* parent, const LevelCrashVolume& data) {
  GameObject* g = Hidden(scene, "Crash " + data.id, parent);
  g->transform().SetPositionAndRotation(data.position, QuatFromEuler(Vec3(0, data.yaw, 0)));
  auto* box = g->AddComponent<BoxCollider>();
  box->SetTrigger(true);
  box->SetSize(data.size);
  auto* crash = g->AddComponent<CarCollision>();
  crash->forwardForce = data.forwardForce;
  return crash;
}

// A repeatable value in [0, 1) for a grid cell: the scenery must not draw on the shared random
// generator, whose sequence the traffic's runs are seeded by.
float CellNoise(int x, int z, uint32_t salt) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u ^ salt * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000u);
}

// A ground plane under every piece, with a wide margin, and trees on the grass between the roads
// (every piece of every section is kept clear, so a size-up never lays road through a tree).
void MakeGround(Scene& scene, GameObject* parent, const LevelData& level, const Palette& p) {
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const LevelRoad& r : level.roads)
    for (const Vec3& w : r.waypoints) {
      lo = glm::min(lo, Vec2(w.x, w.z));
      hi = glm::max(hi, Vec2(w.x, w.z));
    }
  const Vec2 mid = (lo + hi) * 0.5f, size = hi - lo + Vec2(2 * kGroundMargin);
  Shape(scene, "Ground", parent, MeshKind::Plane, p.ground, Vec3(mid.x, -kPieceThickness - 0.01f, mid.y),
        Vec3(size.x, 1, size.y));

  GameObject* scenery = scene.CreateObject("Scenery", parent);
  const int cellsX = static_cast<int>((hi.x - lo.x + 2 * kTreeBand) / kTreeSpacing);
  const int cellsZ = static_cast<int>((hi.y - lo.y + 2 * kTreeBand) / kTreeSpacing);
  for (int ix = 0; ix <= cellsX; ++ix)
    for (int iz = 0; iz <= cellsZ; ++iz) {
      if (CellNoise(ix, iz, 1) > 0.55f) continue;
      const Vec2 q(
          lo.x - kTreeBand + (static_cast<float>(ix) + 0.2f + 0.6f * CellNoise(ix, iz, 2)) * kTreeSpacing,
          lo.y - kTreeBand + (static_cast<float>(iz) + 0.2f + 0.6f * CellNoise(ix, iz, 3)) * kTreeSpacing);
      const bool onRoad = std::any_of(level.pieces.begin(), level.pieces.end(), [&](const LevelPiece& piece) {
        return OnPiece(piece, q, kTreeClearance);
      });
      if (onRoad) continue;
      const float h = 1.6f + 1.4f * CellNoise(ix, iz, 4);
      GameObject* tree = scene.CreateObject("Tree", scenery);
      tree->transform().SetPosition(Vec3(q.x, 0, q.y));
      Shape(scene, "Trunk", tree, MeshKind::Box, p.trunk, Vec3(0, 0.3f, 0), Vec3(0.28f, 0.6f, 0.28f));
      Shape(scene, "Crown", tree, MeshKind::Cone, CellNoise(ix, iz, 5) < 0.5f ? p.leaves : p.leavesLight,
            Vec3(0, 0.5f + h * 0.5f, 0), Vec3(h * 0.75f, h, h * 0.75f));
    }
}

}  // namespace
BuiltLevel BuildLevel(Scene& scene, const LevelData& level, int shownSection) {
  const Palette palette;
  BuiltLevel built;
  GameObject* root = scene.CreateObject("Level " + level.name);
  built.root = Ref<GameObject>(root);
  MakeGround(scene, root, level, palette);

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
    GameObject* g = MakePiece(scene, pieces, level, piece, palette);
    built.pieces.emplace_back(g);
    byPiece[piece.id] = g;
  }
  GameObject* lights = scene.CreateObject("Lights", root);
  for (const LevelLight& l : level.lights) {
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
    BuiltLevel::SectionClass& section = built.sections.emplace_back();
    if (s.camera) {
      GameObject* marker = scene.CreateObject(fmt::format("Camera {}", i), root);
      marker->transform().SetPositionAndRotation(
          s.camera->position, LookRotation(s.camera->lookAt - s.camera->position, vec3::up));
      section.cam = Ref<GameObject>(marker);
    }
    auto add = [&](const std::vector<std::string>& ids, const std::map<std::string, GameObject*>& objects) {
      for (const std::string& id : ids) section.elements.emplace_back(objects.at(id));
    };
    add(s.roads, byRoad);
    add(s.pieces, byPiece);
    add(s.lights, byLight);
    add(s.gates, byGate);
    add(s.crashVolumes, byCrash);
  }

  if (shownSection < 0 || shownSection >= static_cast<int>(built.sections.size())) {
    LT_LOG_ERROR("Level \"{}\" has no section {} (it has {}); nothing is shown", level.name, shownSection,
                 built.sections.size());
    return built;
  }
  for (const Ref<GameObject>& g : built.sections[static_cast<size_t>(shownSection)].elements)
    if (g) g->SetActive(true);
  return built;
}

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

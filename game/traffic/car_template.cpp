// Building the car template from MeshRenderer primitives: body, cabin, four wheels and a trail
// per kind, a few trim parts that tell the levels and the special cars apart, the shared collider,
// the body and the emoji faces.
#include "traffic/car_template.h"

#include "core/game_manager.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/scene.h"
#include "traffic/car.h"
#include "traffic/car_collision.h"
#include "traffic/car_hit_box.h"
#include "traffic/car_model.h"
#include "traffic/emoji.h"
#include "traffic/traffic_layers.h"

#include <fmt/format.h>

#include <memory>
#include <string>

namespace lt {
namespace {

// Every car is drawn a quarter larger than its look's body size, so the smallest kind still reads
// from the camera of the largest section. Only the drawing grows: the collider, the fever car's
// crash nose and so the spacing of the traffic keep the body sizes of the game data.
constexpr float kLookScale = 1.25f;
constexpr float kWheelRadius = 0.25f * kLookScale;
constexpr float kWheelWidth = 0.2f * kLookScale;
constexpr float kBodyShare = 0.55f;  // of the look's height; the cabin takes the rest
// The face floats over the tallest roof, large enough to read as a face from high above.
constexpr float kEmojiHeight = 3.0f;
constexpr float kEmojiSize = 1.6f;

// The wheels' template angles: the cylinder's axis (local y) laid along the car's x axis, so the
// spin about x turns the wheel about its axle.
constexpr Vec3 kWheelAngles{0.0f, 0.0f, 90.0f};

struct Face {
  const char* name;
  Color color;
  float expression;  // what the client draws on the quad: 1 angry, 2 annoyed, 3 shocked
};
// Impatient faces, told apart by colour and by the expression drawn on the quad.
constexpr Face kFaces[] = {
    {"Face Angry", Color(0.90f, 0.22f, 0.18f), 1},
    {"Face Annoyed", Color(0.98f, 0.62f, 0.12f), 2},
    {"Face Shocked", Color(0.98f, 0.86f, 0.20f), 3},
};

GameObject* Part(Scene& scene, GameObject* parent, std::string name, MeshKind mesh,
                 std::shared_ptr<Material> material, Vec3 position, Vec3 scale) {
  GameObject* g = scene.CreateObject(std::move(name), parent);
  g->AddComponent<MeshRenderer>(mesh, std::move(material));
  g->transform().SetLocalPosition(position);
  g->transform().SetLocalScale(scale);
  return g;
}

// Trim on top of the body, cabin and wheels. Each part is one more instance per car on the road,
// so a level gains at most three and a special car two.
void AddTrim(Scene& scene, GameObject* m, int kind, const CarLook& look, float bodyTop, float cabinTop) {
  const float w = look.bodySize.x, l = look.bodySize.z;
  const Color a = look.accentColor;
  auto accent = [&](const char* what) { return Material::Create(fmt::format("car {} {}", kind, what), a); };
  static const auto headlights = Material::Create("car headlights", Color(1.0f, 0.97f, 0.80f), true);
  static const auto chrome = Material::Create("car chrome", Color(0.80f, 0.82f, 0.86f));
  static const auto lampRed = Material::Create("car lamp red", Color(1.0f, 0.15f, 0.15f), true);
  static const auto lampBlue = Material::Create("car lamp blue", Color(0.20f, 0.45f, 1.0f), true);
  const float front = l * 0.5f;

  if (kind < 10) {
    // The levels (kinds 0..9): headlights from kind 3, a stripe over bonnet and roof from 5, a rear wing
    // from 7.
    if (kind >= 3)
      Part(scene, m, "Headlights", MeshKind::Box, headlights, Vec3(0, bodyTop - 0.12f, front + 0.01f),
           Vec3(w * 0.8f, 0.1f, 0.04f));
    if (kind >= 5)
      Part(scene, m, "Stripe", MeshKind::Box, accent("stripe"), Vec3(0, bodyTop + 0.005f, 0),
           Vec3(w * 0.24f, 0.02f, l * 1.002f));
    if (kind >= 7)
      Part(scene, m, "Spoiler", MeshKind::Box, kind >= 9 ? accent("wing") : chrome,
           Vec3(0, bodyTop + 0.18f, -front + 0.15f), Vec3(w * 1.02f, 0.06f, 0.32f));
    return;
  }
  switch (kind) {
    case 10:  // taxi: a roof sign and a dark band along its sides
      Part(scene, m, "Roof Sign", MeshKind::Box, accent("sign"), Vec3(0, cabinTop + 0.1f, -l * 0.1f),
           Vec3(w * 0.45f, 0.2f, 0.3f));
      Part(scene, m, "Band", MeshKind::Box, accent("band"), Vec3(0, bodyTop - 0.15f, 0),
           Vec3(w * 1.02f, 0.1f, l * 0.7f));
      break;
    case 11:  // police car: a red and blue light bar
      Part(scene, m, "Lamp Red", MeshKind::Box, lampRed, Vec3(-w * 0.18f, cabinTop + 0.07f, -l * 0.1f),
           Vec3(w * 0.32f, 0.14f, 0.22f));
      Part(scene, m, "Lamp Blue", MeshKind::Box, lampBlue, Vec3(w * 0.18f, cabinTop + 0.07f, -l * 0.1f),
           Vec3(w * 0.32f, 0.14f, 0.22f));
      break;
    case 12:  // ambulance: a red band round the box and a roof lamp
      Part(scene, m, "Band", MeshKind::Box, accent("band"), Vec3(0, bodyTop - 0.1f, 0),
           Vec3(w * 1.02f, 0.14f, l * 1.01f));
      Part(scene, m, "Lamp Red", MeshKind::Box, lampRed, Vec3(0, cabinTop + 0.07f, l * 0.1f),
           Vec3(w * 0.5f, 0.14f, 0.2f));
      break;
    case 13:  // fire truck: a ladder on the roof and a lamp
      Part(scene, m, "Ladder", MeshKind::Box, chrome, Vec3(0, cabinTop + 0.08f, -l * 0.05f),
           Vec3(w * 0.4f, 0.08f, l * 0.9f));
      Part(scene, m, "Lamp Red", MeshKind::Box, lampRed, Vec3(0, cabinTop + 0.07f, l * 0.17f),
           Vec3(w * 0.6f, 0.14f, 0.18f));
      break;
    case 14:  // ice cream van: a cone and its scoop on the roof
      Part(scene, m, "Cone", MeshKind::Cone, Material::Create("car 14 wafer", Color(0.93f, 0.72f, 0.42f)),
           Vec3(0, cabinTop + 0.25f, -l * 0.1f), Vec3(0.3f, 0.5f, 0.3f))
          ->transform()
          .SetLocalEulerAngles(Vec3(180, 0, 0));
      Part(scene, m, "Scoop", MeshKind::Sphere, accent("scoop"), Vec3(0, cabinTop + 0.55f, -l * 0.1f),
           Vec3(0.42f));
      break;
    case 15:  // limousine: chrome sills along its length
      Part(scene, m, "Sills", MeshKind::Box, chrome, Vec3(0, kWheelRadius + 0.08f, 0),
           Vec3(w * 1.02f, 0.08f, l * 0.8f));
      break;
    default:
      break;
  }
}

CarModel* BuildModel(Scene& scene, GameObject* root, int kind, const CarLook& data, bool fever) {
  GameObject* m = scene.CreateObject(fmt::format("Model {}", kind), root);
  auto* model = m->AddComponent<CarModel>();
  model->carSpeed = data.speed;
  model->feverCar = fever;
  CarLook look = data;
  look.bodySize *= kLookScale;

  const float w = look.bodySize.x, h = look.bodySize.y, l = look.bodySize.z;
  const float bodyH = h * kBodyShare, cabinH = h - bodyH;
  auto bodyMat = Material::Create(fmt::format("car {} body", kind), look.bodyColor, fever);
  auto accentMat = Material::Create(fmt::format("car {} cabin", kind), look.accentColor, fever);
  static const auto tyreMat = Material::Create("car tyre", Color(0.12f, 0.12f, 0.13f));

  GameObject* body = Part(scene, m, "Body", MeshKind::Box, bodyMat, Vec3(0, kWheelRadius + bodyH * 0.5f, 0),
                          Vec3(w, bodyH, l));
  auto* trail = body->AddComponent<TrailRenderer>();
  trail->color = look.bodyColor;
  trail->endColor = Color(look.bodyColor.r, look.bodyColor.g, look.bodyColor.b, 0);
  trail->startWidth = w * 0.6f;
  model->trail = Ref<GameObject>(body);
  // Vans and trucks (tall for their length) sit their cabin forward; cars sit it a little back.
  const bool boxy = h > 1.2f;
  const float cabinZ = boxy ? l * 0.12f : -l * 0.1f;
  const float cabinL = boxy ? l * 0.7f : l * 0.5f;
  Part(scene, m, "Cabin", MeshKind::Box, accentMat, Vec3(0, kWheelRadius + bodyH + cabinH * 0.5f, cabinZ),
       Vec3(w * 0.85f, cabinH, cabinL));
  AddTrim(scene, m, kind, look, kWheelRadius + bodyH, kWheelRadius + h);

  // Front wheels first: the car steers wheels 0 and 1.
  const float wx = w * 0.5f, wz = l * 0.32f;
  const Vec3 wheelAt[] = {
      {-wx, kWheelRadius, wz}, {wx, kWheelRadius, wz}, {-wx, kWheelRadius, -wz}, {wx, kWheelRadius, -wz}};
  const char* wheelName[] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
  for (int i = 0; i < 4; ++i) {
    GameObject* wheel = Part(scene, m, wheelName[i], MeshKind::Cylinder, tyreMat, wheelAt[i],
                             Vec3(2 * kWheelRadius, kWheelWidth, 2 * kWheelRadius));
    wheel->transform().SetLocalEulerAngles(kWheelAngles);
    model->wheels.emplace_back(wheel);
  }

  if (fever) {
    // A see-through glowing shell round the whole car: it reads as lit from any distance.
    Part(scene, m, "Glow", MeshKind::Box,
         Material::Create("car fever glow", Color(1.0f, 0.3f, 0.6f, 0.3f), true),
         Vec3(0, kWheelRadius + h * 0.45f, 0), Vec3(w * 1.3f, h * 1.25f, l * 1.15f));
    // The fever car rams through the traffic: a crash volume on its nose knocks out what it meets.
    GameObject* nose = scene.CreateObject("Crash Nose", m);
    nose->transform().SetLocalPosition(Vec3(0, 0.5f, data.bodySize.z * 0.5f + 0.3f));
    auto* box = nose->AddComponent<BoxCollider>();
    box->SetTrigger(true);
    box->SetSize(Vec3(data.bodySize.x + 0.2f, 1.0f, 0.6f));
    nose->AddComponent<CarCollision>();
  }
  return model;
}

Emoji* BuildEmoji(Scene& scene, GameObject* parent) {
  GameObject* e = scene.CreateObject("Emoji", parent);
  e->transform().SetLocalPosition(Vec3(0, kEmojiHeight, 0));
  e->AddComponent<Emoji>();
  for (const Face& face : kFaces) {
    auto material = Material::Create(face.name, face.color, true);
    material->SetColor(kFaceExpressionProperty, Color(face.expression, 0, 0, 0));
    Part(scene, e, face.name, MeshKind::Quad, std::move(material), vec3::zero, Vec3(kEmojiSize));
  }
  e->SetActive(false);
  return e->GetComponent<Emoji>();
}

}  // namespace

Car* BuildCarTemplate(Scene& scene, const std::vector<CarLook>& looks) {
  if (looks.empty()) {
    LT_LOG_ERROR("Car template: no car kinds to build models for");
    return nullptr;
  }
  if (static_cast<int>(looks.size()) < kMinimumKindCount)
    LT_LOG_WARNING("Car template: {} car kinds, the traffic can create {}", looks.size(), kMinimumKindCount);

  GameObject* root = scene.CreateTemplate("Car Template");
  root->AddComponent<Rigidbody>();  // kinematic until a crash releases it
  auto* car = root->AddComponent<Car>();
  car->wheelRotation = kWheelAngles;

  // The collider comes first under the root: retiring a car disables the first collider found.
  GameObject* hit = scene.CreateObject("Collider", root);
  hit->SetLayer(CarLayer());
  auto* box = hit->AddComponent<CarHitBox>();
  box->car = Ref<Car>(car);
  box->SetSize(kCarColliderSize);
  box->SetCenter(Vec3(0, kCarColliderSize.y * 0.5f, 0));

  // The models and the emoji wait in a library of their own: a car copies only what it shows. A car
  // drives one kind, rarely two, seldom loses patience, and every object and component it carries
  // costs each frame, each move and each creation, so seventeen models and an emoji per car would
  // make the traffic many times slower.
  GameObject* library = scene.CreateTemplate("Car Models");
  car->emoji = Ref<Emoji>(BuildEmoji(scene, library));
  for (size_t kind = 0; kind < looks.size(); ++kind) {
    CarModel* model =
        BuildModel(scene, library, static_cast<int>(kind), looks[kind], static_cast<int>(kind) == kFeverKind);
    car->cars.emplace_back(model);
  }
  return car;
}

Car* BuildCarTemplate(Scene& scene, const GameData& data) {
  std::vector<CarLook> looks;
  looks.reserve(data.cars.size());
  for (const CarKindData& kind : data.cars) looks.push_back(kind.look);
  return BuildCarTemplate(scene, looks);
}

}  // namespace lt

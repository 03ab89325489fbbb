// Building the car template from MeshRenderer primitives: body, cabin, four wheels and a trail
// per kind, the shared collider, the body and the emoji faces.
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

constexpr float kWheelRadius = 0.25f;
constexpr float kWheelWidth = 0.2f;
constexpr float kBodyShare = 0.55f;  // of the look's height; the cabin takes the rest
constexpr float kEmojiHeight = 2.4f;
constexpr float kEmojiSize = 0.9f;

// The wheels' template angles: the cylinder's axis (local y) laid along the car's x axis, so the
// spin about x turns the wheel about its axle.
constexpr Vec3 kWheelAngles{0.0f, 0.0f, 90.0f};

struct Face {
  const char* name;
  Color color;
};
// Impatient faces, told apart by colour on the quad.
constexpr Face kFaces[] = {
    {"Face Angry", Color(0.90f, 0.22f, 0.18f)},
    {"Face Annoyed", Color(0.98f, 0.62f, 0.12f)},
    {"Face Shocked", Color(0.98f, 0.86f, 0.20f)},
};

GameObject* Part(Scene& scene, GameObject* parent, std::string name, MeshKind mesh, std::shared_ptr<Material> material,
                 Vec3 position, Vec3 scale) {
  GameObject* g = scene.CreateObject(std::move(name), parent);
  g->AddComponent<MeshRenderer>(mesh, std::move(material));
  g->transform().SetLocalPosition(position);
  g->transform().SetLocalScale(scale);
  return g;
}

CarModel* BuildModel(Scene& scene, GameObject* root, int kind, const CarLook& look, bool fever) {
  GameObject* m = scene.CreateObject(fmt::format("Model {}", kind), root);
  auto* model = m->AddComponent<CarModel>();
  model->carSpeed = look.speed;
  model->feverCar = fever;

  const float w = look.bodySize.x, h = look.bodySize.y, l = look.bodySize.z;
  const float bodyH = h * kBodyShare, cabinH = h - bodyH;
  auto bodyMat = Material::Create(fmt::format("car {} body", kind), look.bodyColor, fever);
  auto accentMat = Material::Create(fmt::format("car {} cabin", kind), look.accentColor);
  static const auto tyreMat = Material::Create("car tyre", Color(0.12f, 0.12f, 0.13f));

  GameObject* body = Part(scene, m, "Body", MeshKind::Box, bodyMat, Vec3(0, kWheelRadius + bodyH * 0.5f, 0),
                          Vec3(w, bodyH, l));
  auto* trail = body->AddComponent<TrailRenderer>();
  trail->color = look.bodyColor;
  trail->endColor = Color(look.bodyColor.r, look.bodyColor.g, look.bodyColor.b, 0);
  trail->startWidth = w * 0.6f;
  model->trail = Ref<GameObject>(body);
  Part(scene, m, "Cabin", MeshKind::Box, accentMat, Vec3(0, kWheelRadius + bodyH + cabinH * 0.5f, -l * 0.1f),
       Vec3(w * 0.85f, cabinH, l * 0.5f));

  // Front wheels first: the car steers wheels 0 and 1.
  const float wx = w * 0.5f, wz = l * 0.32f;
  const Vec3 wheelAt[] = {{-wx, kWheelRadius, wz}, {wx, kWheelRadius, wz}, {-wx, kWheelRadius, -wz}, {wx, kWheelRadius, -wz}};
  const char* wheelName[] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
  for (int i = 0; i < 4; ++i) {
    GameObject* wheel = Part(scene, m, wheelName[i], MeshKind::Cylinder, tyreMat, wheelAt[i],
                             Vec3(2 * kWheelRadius, kWheelWidth, 2 * kWheelRadius));
    wheel->transform().SetLocalEulerAngles(kWheelAngles);
    model->wheels.emplace_back(wheel);
  }

  if (fever) {
    // The fever car rams through the traffic: a crash volume on its nose knocks out what it meets.
    GameObject* nose = scene.CreateObject("Crash Nose", m);
    nose->transform().SetLocalPosition(Vec3(0, 0.5f, l * 0.5f + 0.3f));
    auto* box = nose->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(w + 0.2f, 1.0f, 0.6f);
    nose->AddComponent<CarCollision>();
  }
  return model;
}

Emoji* BuildEmoji(Scene& scene, GameObject* parent) {
  GameObject* e = scene.CreateObject("Emoji", parent);
  e->transform().SetLocalPosition(Vec3(0, kEmojiHeight, 0));
  e->AddComponent<Emoji>();
  for (const Face& face : kFaces)
    Part(scene, e, face.name, MeshKind::Quad, Material::Create(face.name, face.color, true), vec3::zero,
         Vec3(kEmojiSize));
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
  hit->layer = CarLayer();
  auto* box = hit->AddComponent<CarHitBox>();
  box->car = Ref<Car>(car);
  box->size = kCarColliderSize;
  box->center = Vec3(0, kCarColliderSize.y * 0.5f, 0);

  // The models and the emoji wait in a library of their own: a car copies only what it shows. A car
  // drives one kind, rarely two, seldom loses patience, and every object and component it carries
  // costs each frame, each move and each creation, so seventeen models and an emoji per car would
  // make the traffic many times slower.
  GameObject* library = scene.CreateTemplate("Car Models");
  car->emoji = Ref<Emoji>(BuildEmoji(scene, library));
  for (size_t kind = 0; kind < looks.size(); ++kind) {
    CarModel* model = BuildModel(scene, library, static_cast<int>(kind), looks[kind], static_cast<int>(kind) == kFeverKind);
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

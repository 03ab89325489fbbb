// The demo scene: a few lit shapes, a slowly turning box, a camera and a canvas of texts.
#include "app/demo_scene.h"

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace lt::app {
namespace {

// Turns its object about y at a constant rate (degrees per game second).
class Spinner : public ComponentOf<Spinner> {
 public:
  float degreesPerSecond = 45;
  void Update() override {
    // Scaling by deltaTime keeps the rate equal at any frame rate: at 60 frames a second each
    // frame adds 0.75 degrees.
    angle_ += degreesPerSecond * engine().time().deltaTime();
    // Replaces the whole local rotation, so an x or z tilt given to the object when it was built
    // is lost at the first Update.
    transform().SetLocalEulerAngles({0, angle_, 0});
  }

 private:
  float angle_ = 0;
};

// Drives its object along +z and wraps around at the end of the road (game time).
class Driver : public ComponentOf<Driver> {
 public:
  float speed = 4;    // world units per game second
  float wrapAt = 11;  // z where the car reappears at -wrapAt
  void Update() override {
    Vec3 p = transform().localPosition();
    p.z += speed * engine().time().deltaTime();
    // Jumps to exactly -wrapAt and drops the overshoot: with the defaults a lap covers 22 units
    // and takes about 5.5 game seconds.
    if (p.z > wrapAt) p.z = -wrapAt;
    transform().SetLocalPosition(p);
  }
};

// Fills its Image over `period` game seconds, again and again.
class ProgressLoop : public ComponentOf<ProgressLoop> {
 public:
  // Used as a divisor, so it must stay above zero.
  float period = 3;
  // Derives the fill from the game clock, so there is no running sum to keep: at 7.5 s with a
  // period of 3, fmod leaves 1.5 and the fill is 0.5. Without an Image nothing happens.
  void Update() override {
    if (auto* image = GetComponent<Image>())
      image->fillAmount =
          static_cast<float>(std::fmod(engine().time().time(), static_cast<double>(period))) / period;
  }
};

// Shows the frame count and game time in its Text.
class FrameCounter : public ComponentOf<FrameCounter> {
 public:
  void Update() override {
    if (auto* text = GetComponent<Text>())
      text->text = fmt::format("frame {}   {:.1f} s", engine().time().frameCount(), engine().time().time());
  }
};

// Creates an object without a parent and gives it a mesh and a material. The object is returned so
// that callers can hang more on it, as the blue car and the crate do.
GameObject* Shape(Scene& scene, const char* name, MeshKind kind, Color color, Vec3 position, Vec3 scale,
                  Vec3 euler = {0, 0, 0}, bool emissive = false) {
  GameObject* g = scene.CreateObject(name);
  g->transform().SetLocalPosition(position);
  g->transform().SetLocalScale(scale);
  g->transform().SetLocalEulerAngles(euler);
  g->AddComponent<MeshRenderer>(kind, Material::Create(name, color, emissive));
  return g;
}

// A line of text across the top of the canvas, `fromTop` canvas units below the top edge.
RectTransform* Panel(Scene& scene, GameObject* parent, const char* name, Vec2 anchor, Vec2 position,
                     Vec2 size, Color color) {
  GameObject* g = scene.CreateObject(name, parent);
  auto* rect = g->AddComponent<RectTransform>();
  // With both anchors on one point the panel does not stretch with its parent, so sizeDelta is its
  // actual size.
  rect->anchorMin = rect->anchorMax = anchor;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  g->AddComponent<Image>()->color = color;
  return rect;
}

Text* Label(Scene& scene, GameObject* canvas, const char* name, std::string text, float fontSize, bool bold,
            float fromTop, float height, Color color) {
  GameObject* g = scene.CreateObject(name, canvas);
  auto* rect = g->AddComponent<RectTransform>();
  rect->anchorMin = {0, 1};
  rect->anchorMax = {1, 1};
  rect->pivot = {0.5f, 1};
  // y grows upwards, so the distance is negated. The pivot is the label's top: the title at 64
  // with height 160 ends at 224, just above the frame counter at 232.
  rect->anchoredPosition = {0, -fromTop};
  // The anchors span the canvas from side to side, so the width is relative: -96 leaves a margin
  // of 48 units on each side.
  rect->sizeDelta = {-96, height};
  auto* label = g->AddComponent<Text>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  label->bold = bold;
  label->color = color;
  label->raycastTarget = false;
  return label;
}

}  // namespace

void BuildDemoScene(Engine& engine) {
  Scene& scene = engine.scene();

  GameObject* cameraObject = scene.CreateObject("Main Camera");
  cameraObject->tag = "MainCamera";
  cameraObject->transform().SetLocalPosition({0, 11, -11});
  // Aims only after the position is set, because the direction depends on it: 11 down over 11.5
  // forward looks down at about 44 degrees.
  cameraObject->transform().LookAt({0, 0, 0.5f});
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->fieldOfView = 50;
  camera->backgroundColor = {0.53f, 0.78f, 0.92f, 1};

  Shape(scene, "Ground", MeshKind::Plane, {0.42f, 0.74f, 0.36f}, {0, 0, 0}, {12, 1, 24});
  // The flat layers are stacked so that their tops never coincide: with a box mesh one unit high
  // the road ends at 0.04 and the lane marks at 0.06, above the ground at 0.
  Shape(scene, "Road", MeshKind::Box, {0.36f, 0.38f, 0.42f}, {0, 0.02f, 0}, {2.2f, 0.04f, 24});
  // Eleven marks from z = -10 to 10, each 0.8 long with a gap of 1.2 to the next.
  for (int i = -5; i <= 5; ++i)
    Shape(scene, "Lane mark", MeshKind::Box, {0.96f, 0.96f, 0.92f}, {0, 0.05f, static_cast<float>(i) * 2},
          {0.12f, 0.02f, 0.8f});
  Shape(scene, "Red car", MeshKind::Box, {0.92f, 0.26f, 0.24f}, {-0.55f, 0.45f, -1.5f}, {0.8f, 0.6f, 1.6f});
  GameObject* blue = Shape(scene, "Blue car", MeshKind::Box, {0.22f, 0.46f, 0.92f}, {0.55f, 0.45f, 2.0f},
                           {0.8f, 0.6f, 1.6f});
  blue->AddComponent<Driver>();
  GameObject* exhaust = scene.CreateObject("Exhaust", blue);
  // The car's scale applies to this offset: 0.4 of its height 0.6 is 0.24 below the centre, and
  // 0.5 of its length 1.6 is 0.8 behind it, at the rear end.
  exhaust->transform().SetLocalPosition({0, -0.4f, -0.5f});
  auto* trail = exhaust->AddComponent<TrailRenderer>();
  trail->time = 0.6f;
  trail->startWidth = 0.5f;
  trail->color = {1, 1, 1, 0.8f};
  trail->endColor = {1, 1, 1, 0};
  Shape(scene, "Yellow crate", MeshKind::Box, {0.98f, 0.80f, 0.22f}, {-3.2f, 0.6f, 1.0f}, {1.2f, 1.2f, 1.2f})
      ->AddComponent<Spinner>();
  Shape(scene, "Tower", MeshKind::Cylinder, {0.95f, 0.58f, 0.20f}, {3.2f, 1.0f, 1.5f}, {1.2f, 2.0f, 1.2f});
  Shape(scene, "Silo", MeshKind::Cylinder, {0.78f, 0.80f, 0.86f}, {2.8f, 0.5f, -2.5f}, {1.6f, 1.0f, 1.6f});
  Shape(scene, "Ball", MeshKind::Sphere, {0.70f, 0.36f, 0.90f}, {-2.6f, 0.75f, -2.4f}, {1.5f, 1.5f, 1.5f});
  Shape(scene, "Tree top", MeshKind::Cone, {0.20f, 0.55f, 0.28f}, {-4.0f, 1.6f, 4.2f}, {1.4f, 1.8f, 1.4f});
  Shape(scene, "Tree trunk", MeshKind::Cylinder, {0.50f, 0.34f, 0.22f}, {-4.0f, 0.35f, 4.2f},
        {0.3f, 0.7f, 0.3f});
  Shape(scene, "Post", MeshKind::Capsule, {0.96f, 0.96f, 0.96f}, {1.9f, 0.6f, 4.5f}, {0.5f, 1.2f, 0.5f});
  Shape(scene, "Signal", MeshKind::Sphere, {1.0f, 0.92f, 0.45f}, {1.9f, 1.45f, 4.5f}, {0.4f, 0.4f, 0.4f}, {},
        true);

  GameObject* fountain = scene.CreateObject("Fountain");
  // Same x and z as the tower, at the height of its top: centre 1.0 plus half of its height 2.0.
  fountain->transform().SetLocalPosition({3.2f, 2.0f, 1.5f});
  fountain->transform().SetLocalEulerAngles({-90, 0, 0});
  auto* sparks = fountain->AddComponent<ParticleSystem>();
  sparks->emissionRate = 40;
  sparks->startSpeed = 2.5f;
  sparks->startSize = 0.12f;
  // At 40 particles a second this keeps about 32 alive at a time.
  sparks->startLifetime = 0.8f;
  sparks->startColor = {1.0f, 0.85f, 0.3f};
  sparks->playOnAwake = true;

  GameObject* canvasObject = scene.CreateObject("Canvas");
  canvasObject->AddComponent<Canvas>();
  canvasObject->AddComponent<RectTransform>()->StretchToParent();
  Label(scene, canvasObject, "Title", "lanetown", 120, true, 64, 160, Color::White());
  Label(scene, canvasObject, "Frame counter", "", 56, false, 232, 80, {1, 1, 1, 0.9f})
      ->gameObject()
      .AddComponent<FrameCounter>();

  // A button and a progress bar along the bottom, to show the widgets as the game draws them.
  RectTransform* button =
      Panel(scene, canvasObject, "Buy button", {0.5f, 0}, {-300, 200}, {560, 200}, {0.98f, 0.62f, 0.16f, 1});
  button->gameObject().AddComponent<Button>();
  GameObject* caption = scene.CreateObject("Caption", &button->gameObject());
  caption->AddComponent<RectTransform>()->StretchToParent();
  auto* buy = caption->AddComponent<Text>();
  buy->text = "Buy car";
  buy->fontSize = 72;
  buy->bold = true;
  // Lets a press on the caption reach the button's own Image beneath it.
  buy->raycastTarget = false;
  // Back and bar share one rectangle, so the order of creation matters: the bar comes second and
  // lies over the back.
  Panel(scene, canvasObject, "Progress back", {0.5f, 0}, {330, 200}, {520, 80}, {0, 0, 0, 0.35f});
  RectTransform* bar =
      Panel(scene, canvasObject, "Progress", {0.5f, 0}, {330, 200}, {520, 80}, {0.36f, 0.86f, 0.42f, 1});
  auto* fill = bar->gameObject().GetComponent<Image>();
  fill->type = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  bar->gameObject().AddComponent<ProgressLoop>();
}

}  // namespace lt::app

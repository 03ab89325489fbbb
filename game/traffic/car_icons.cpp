// The car kinds' pictures, projected from their models' parts.
#include "traffic/car_icons.h"

#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene.h"
#include "traffic/car.h"
#include "traffic/car_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace lt {
namespace {

// The view: the model's z (its length) runs right, y up, and a point nearer the viewer (larger x)
// sits lower by this share of its distance, so roofs, stripes and lamps show their top faces.
constexpr float kTopShare = 0.35f;
// Parts thinner than this (world units) are drawn this thick, so a stripe or a headlight stays a
// mark at icon size.
constexpr float kThinnest = 0.06f;
constexpr float kMargin = 0.05f;

Vec2 Project(Vec3 p) {
  return Vec2(p.z, p.y - kTopShare * p.x);
}

Color Lighter(Color c) {
  return Color(std::min(1.0f, c.r * 0.75f + 0.25f), std::min(1.0f, c.g * 0.75f + 0.25f),
               std::min(1.0f, c.b * 0.75f + 0.25f), c.a);
}

Color Darker(Color c, float f) {
  return Color(c.r * f, c.g * f, c.b * f, c.a);
}

struct Part {
  MeshKind mesh = MeshKind::Box;
  Color color;
  Vec3 min, max;  // the part's bounds in the model's space
  Vec3 centre;
  Vec3 axis;  // the mesh's local y in the model's space (a wheel's axle, a cone's tip)
  Vec3 scale;
};

std::vector<Part> Parts(const GameObject& model) {
  std::vector<Part> parts;
  for (const GameObject* child : model.children()) {
    const auto* renderer = child->GetComponent<MeshRenderer>();
    if (!renderer || !child->activeSelf()) continue;
    const Transform& t = child->transform();
    Part p;
    p.mesh = renderer->mesh;
    p.color = renderer->materials.empty() || !renderer->materials.front()
                  ? Color::White()
                  : renderer->materials.front()->color();
    p.centre = t.localPosition();
    p.scale = t.localScale();
    const Quat r = t.localRotation();
    p.axis = r * Vec3(0, 1, 0);
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 unit((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
      const Vec3 q = p.centre + r * (unit * p.scale);
      lo = glm::min(lo, q);
      hi = glm::max(hi, q);
    }
    for (int axis = 0; axis < 3; ++axis) {
      if (hi[axis] - lo[axis] < kThinnest) {
        const float mid = (lo[axis] + hi[axis]) * 0.5f;
        lo[axis] = mid - kThinnest * 0.5f;
        hi[axis] = mid + kThinnest * 0.5f;
      }
    }
    p.min = lo;
    p.max = hi;
    parts.push_back(p);
  }
  return parts;
}

SpriteShape RectShape(Vec2 a, Vec2 b, Color color, float rounding = 0.12f) {
  SpriteShape s;
  s.kind = SpriteShape::Kind::Rect;
  s.a = glm::min(a, b);
  s.b = glm::max(a, b);
  s.color = color;
  s.rounding = rounding;
  return s;
}

SpriteShape EllipseShape(Vec2 centre, Vec2 radius, Color color) {
  SpriteShape s;
  s.kind = SpriteShape::Kind::Ellipse;
  s.a = centre - radius;
  s.b = centre + radius;
  s.color = color;
  return s;
}

void AddPart(std::vector<SpriteShape>& shapes, const Part& p) {
  const bool axleAcross = std::fabs(p.axis.x) > 0.9f;  // a disc faces the viewer
  switch (p.mesh) {
    case MeshKind::Cylinder:
    case MeshKind::Capsule:
      if (axleAcross) {
        // A wheel: its near face, a hub to tell it from a hole.
        const Vec2 c = Project(Vec3(p.max.x, p.centre.y, p.centre.z));
        const Vec2 radius((p.max.z - p.min.z) * 0.5f, (p.max.y - p.min.y) * 0.5f);
        shapes.push_back(EllipseShape(c, radius, p.color));
        shapes.push_back(EllipseShape(c, radius * 0.45f, Color(0.72f, 0.74f, 0.78f, p.color.a)));
        return;
      }
      break;
    case MeshKind::Sphere:
      shapes.push_back(
          EllipseShape(Project(p.centre), Vec2(p.max.z - p.min.z, p.max.y - p.min.y) * 0.5f, p.color));
      return;
    case MeshKind::Cone: {
      // The tip along the mesh's y; the base as wide as the part.
      const Vec2 tip = Project(p.centre + p.axis * (p.scale.y * 0.5f));
      const Vec2 baseCentre = Project(p.centre - p.axis * (p.scale.y * 0.5f));
      const Vec2 along =
          glm::length(tip - baseCentre) > 1e-4f ? glm::normalize(tip - baseCentre) : Vec2(0, 1);
      const Vec2 across = Vec2(-along.y, along.x) * (p.scale.x * 0.5f);
      SpriteShape s;
      s.kind = SpriteShape::Kind::Triangle;
      s.a = tip;
      s.b = baseCentre + across;
      s.c = baseCentre - across;
      s.color = p.color;
      shapes.push_back(s);
      return;
    }
    default:
      break;
  }
  // A box seen from the side and above: the whole outline in a lighter top colour, then the near
  // side face over it.
  const Vec2 low = Project(Vec3(p.max.x, p.min.y, p.min.z));
  const Vec2 sideTop = Project(Vec3(p.max.x, p.max.y, p.max.z));
  const Vec2 farTop = Project(Vec3(p.min.x, p.max.y, p.max.z));
  shapes.push_back(RectShape(low, farTop, Lighter(p.color)));
  shapes.push_back(RectShape(low, sideTop, p.color));
}

}  // namespace

std::string CarIconName(int kind) {
  return "car icon " + std::to_string(kind);
}

VectorSprite CarIcon(const GameObject& model) {
  std::vector<Part> parts = Parts(model);
  VectorSprite sprite;
  if (parts.empty()) return sprite;
  // The far wheels go behind the body: a part wholly on the far side and below the body's top is
  // drawn first. Everything else keeps the model's order, which puts trim over the body.
  const float bodyTop = parts.front().max.y;
  std::stable_partition(parts.begin(), parts.end(),
                        [bodyTop](const Part& p) { return p.max.x < 0 && p.max.y < bodyTop; });
  for (const Part& p : parts) {
    // A far wheel is in the body's shade.
    Part shown = p;
    if (p.max.x < 0 && p.max.y < bodyTop) shown.color = Darker(p.color, 0.7f);
    AddPart(sprite.shapes, shown);
  }
  // Moved so the picture's box starts at (0, 0) with a margin round it.
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const SpriteShape& s : sprite.shapes) {
    const int corners = s.kind == SpriteShape::Kind::Triangle ? 3 : 2;
    const std::array<Vec2, 3> points{s.a, s.b, s.c};
    for (int i = 0; i < corners; ++i) {
      lo = glm::min(lo, points[static_cast<std::size_t>(i)]);
      hi = glm::max(hi, points[static_cast<std::size_t>(i)]);
    }
  }
  const Vec2 shift = Vec2(kMargin) - lo;
  for (SpriteShape& s : sprite.shapes) {
    s.a += shift;
    s.b += shift;
    s.c += shift;
  }
  sprite.size = hi - lo + Vec2(2 * kMargin);
  return sprite;
}

int RegisterCarIcons(SpriteLibrary& sprites, const Car& carTemplate) {
  int registered = 0;
  for (std::size_t kind = 0; kind < carTemplate.cars.size(); ++kind) {
    const CarModel* model = carTemplate.cars[kind].Get();
    if (!model) continue;
    sprites.Set(CarIconName(static_cast<int>(kind)), CarIcon(model->gameObject()));
    ++registered;
  }
  return registered;
}

}  // namespace lt

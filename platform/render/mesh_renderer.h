// Renderers of unit meshes (box, cylinder, ...) and of skinned meshes with named blend shapes.
#pragma once

#include "platform/render/material.h"
#include "platform/scene.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

// Unit meshes: size 1 along every axis, centred on the object's origin.
enum class MeshKind { Box, Cylinder, Sphere, Plane, Cone, Capsule, Quad };

// What every renderer shares: a disable switch (the component's enabled flag) and its materials.
class Renderer : public Component {
 public:
  std::vector<std::shared_ptr<Material>> materials;

  // The first material, or nullptr when there is none.
  [[nodiscard]] Material* material() const { return materials.empty() ? nullptr : materials.front().get(); }
  [[nodiscard]] std::shared_ptr<Material> sharedMaterial() const {
    return materials.empty() ? nullptr : materials.front();
  }
  void SetMaterial(std::shared_ptr<Material> m) { materials = {std::move(m)}; }
  void SetMaterials(std::vector<std::shared_ptr<Material>> list) { materials = std::move(list); }
  // Drawn by the client when enabled and on an active object.
  [[nodiscard]] bool isVisible() const { return isActiveAndEnabled(); }
};

// Draws the unit mesh `mesh` with the object's world transform (scale gives the size).
class MeshRenderer : public ComponentOf<MeshRenderer, Renderer> {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(MeshKind kind, std::shared_ptr<Material> m = nullptr) : mesh(kind) {
    if (m) materials.push_back(std::move(m));
  }
  MeshKind mesh = MeshKind::Box;
};

// A mesh description with named blend shapes; several renderers may share one.
struct Mesh {
  std::string name;
  MeshKind kind = MeshKind::Box;  // the unit shape the client draws for it
  std::vector<std::string> blendShapeNames;

  [[nodiscard]] int blendShapeCount() const { return static_cast<int>(blendShapeNames.size()); }
  // First shape whose name matches exactly (case-sensitive), or -1.
  [[nodiscard]] int GetBlendShapeIndex(std::string_view shapeName) const;
};

class SkinnedMeshRenderer : public ComponentOf<SkinnedMeshRenderer, Renderer> {
 public:
  std::shared_ptr<Mesh> sharedMesh;

  [[nodiscard]] int blendShapeCount() const { return sharedMesh ? sharedMesh->blendShapeCount() : 0; }
  // Weights are in percent (0 to 100 is the authored range, values outside it are kept).
  // An index outside [0, blendShapeCount) is logged as an error and changes nothing.
  void SetBlendShapeWeight(int index, float weight);
  // 0 for an index out of range or a shape never set.
  [[nodiscard]] float GetBlendShapeWeight(int index) const;

 private:
  std::vector<float> weights_;
};

}  // namespace lt

// Material colours, material slots of renderers, and blend-shape weights by index or name.
#pragma once

#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

#include <memory>
#include <string_view>

namespace lt::ext {

struct RendererExtensions {
  RendererExtensions() = delete;

  static inline const int ColorProperty = Material::PropertyToID("_Color");
  static inline const int BaseColorProperty = Material::PropertyToID("_BaseColor");

  // Sets "_BaseColor" when the material has it, else "_Color" (added if missing).
  static void SetColor(Material& material, Color color);
  // Sets that property only when the material has it.
  static void SetColor(Material& material, std::string_view property, Color color);
  static void SetColor(Material& material, int propertyId, Color color);

  // Puts `material` in slot `index` of the renderer's list; an index outside the list logs
  // "Renderer doesn't have a material at {index}" as an error. The list is assigned back either way.
  static void ChangeMaterial(Renderer& renderer, std::shared_ptr<Material> material, int index = 0);

  // The first blend shape of the renderer's mesh with exactly that name, or -1.
  static int GetBlendShapeIndex(const SkinnedMeshRenderer& renderer, std::string_view name);

  // By index: clamps the weight to [0, 100]. By name: sets it as given. Both do nothing for an
  // absent renderer or a shape out of range.
  static void SetBlendShapeWeight(SkinnedMeshRenderer* renderer, int index, float weight);
  static void SetBlendShapeWeight(SkinnedMeshRenderer* renderer, std::string_view name, float weight);
  // 0 for an absent renderer or a shape out of range.
  static float GetBlendShapeWeight(const SkinnedMeshRenderer* renderer, int index);
  static float GetBlendShapeWeight(const SkinnedMeshRenderer* renderer, std::string_view name);
};

}  // namespace lt::ext

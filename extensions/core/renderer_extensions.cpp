// Colour-property choice, material slot replacement and range-checked blend shapes.
#include "extensions/core/renderer_extensions.h"

#include "platform/log.h"

#include <algorithm>

namespace lt::ext {
namespace {

// Sets material colours, replaces a renderer's material slot, and reads or writes blend-shape
// weights. The blend-shape calls by name first resolve the name to an index, with -1 standing for
// no mesh or no match. InRange then rejects that -1 together with absent renderers and bad
// indices, so a write does nothing and a read gives 0.
bool InRange(const SkinnedMeshRenderer* r, int index) {
  return Exists(r) && index >= 0 && index < r->blendShapeCount();
}

}  // namespace

void RendererExtensions::SetColor(Material& material, Color color) {
  material.SetColor(material.HasProperty(BaseColorProperty) ? BaseColorProperty : ColorProperty, color);
}

void RendererExtensions::SetColor(Material& material, std::string_view property, Color color) {
  // The id overload makes the presence check, so a name the material lacks changes nothing.
  SetColor(material, Material::PropertyToID(property), color);
}

void RendererExtensions::SetColor(Material& material, int propertyId, Color color) {
  if (material.HasProperty(propertyId)) material.SetColor(propertyId, color);
}

void RendererExtensions::ChangeMaterial(Renderer& renderer, std::shared_ptr<Material> material, int index) {
  // The slot is replaced in a copy, and the whole list then goes back through SetMaterials.
  std::vector<std::shared_ptr<Material>> list = renderer.materials;
  // The negative test must come before the cast to size_t, which would turn -1 into a huge index.
  if (index >= 0 && index < static_cast<int>(list.size())) {
    list[static_cast<size_t>(index)] = std::move(material);
  } else {
    LT_LOG_ERROR("Renderer doesn't have a material at {}", index);
  }
  renderer.SetMaterials(std::move(list));
}

int RendererExtensions::GetBlendShapeIndex(const SkinnedMeshRenderer& renderer, std::string_view name) {
  return renderer.sharedMesh ? renderer.sharedMesh->GetBlendShapeIndex(name) : -1;
}

void RendererExtensions::SetBlendShapeWeight(SkinnedMeshRenderer* renderer, int index, float weight) {
  if (InRange(renderer, index)) renderer->SetBlendShapeWeight(index, std::clamp(weight, 0.0f, 100.0f));
}

void RendererExtensions::SetBlendShapeWeight(SkinnedMeshRenderer* renderer, std::string_view name,
                                             float weight) {
  // Needed ahead of InRange, because the name lookup below already dereferences the renderer.
  if (!Exists(renderer)) return;
  // Unlike the index form, the name form passes the weight through unclamped.
  const int index = GetBlendShapeIndex(*renderer, name);
  if (InRange(renderer, index)) renderer->SetBlendShapeWeight(index, weight);
}

float RendererExtensions::GetBlendShapeWeight(const SkinnedMeshRenderer* renderer, int index) {
  return InRange(renderer, index) ? renderer->GetBlendShapeWeight(index) : 0.0f;
}

float RendererExtensions::GetBlendShapeWeight(const SkinnedMeshRenderer* renderer, std::string_view name) {
  if (!Exists(renderer)) return 0.0f;
  return GetBlendShapeWeight(renderer, GetBlendShapeIndex(*renderer, name));
}

}  // namespace lt::ext

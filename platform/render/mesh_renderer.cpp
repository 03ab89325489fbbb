// Blend-shape lookup and weights of skinned renderers.
#include "platform/render/mesh_renderer.h"

#include "platform/log.h"

namespace lt {

// Resolves blend-shape names to indices and stores a weight per index for each renderer. The names
// live in the mesh, which may be shared, while the weights belong to the renderer.
int Mesh::GetBlendShapeIndex(std::string_view shapeName) const {
  for (size_t i = 0; i < blendShapeNames.size(); ++i)
    if (blendShapeNames[i] == shapeName) return static_cast<int>(i);
  return -1;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (index < 0 || index >= blendShapeCount()) {
    LT_LOG_ERROR("SkinnedMeshRenderer has no blend shape at index {} (it has {})", index, blendShapeCount());
    return;
  }
  // Grown on the first write and never shrunk, with unset shapes at 0.
  if (weights_.size() < static_cast<size_t>(blendShapeCount())) weights_.resize(blendShapeCount(), 0.0f);
  weights_[index] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  // The last test covers shapes beyond the stored weights, such as before the first write.
  if (index < 0 || index >= blendShapeCount() || static_cast<size_t>(index) >= weights_.size()) return 0.0f;
  return weights_[index];
}

}  // namespace lt

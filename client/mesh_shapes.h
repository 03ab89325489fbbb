// Vertex data of the unit meshes the renderer draws (box, cylinder, sphere, plane, cone, capsule, quad).
#pragma once

#include "platform/render/mesh_renderer.h"

#include <cstdint>
#include <vector>

namespace lt::client {

inline constexpr int kMeshKindCount = 7;

// An indexed triangle list of positions only: shading is flat, from each triangle's own plane in
// the fragment shader, so corners are shared between faces and a software rasteriser shades as few
// vertices as possible.
struct UnitMesh {
  std::vector<float> positions;   // x, y, z per vertex
  std::vector<uint16_t> indices;  // three per triangle
  [[nodiscard]] size_t vertexCount() const { return positions.size() / 3; }
};

// One unit mesh: size 1 along every axis, centred on the origin, y up. Plane lies in xz facing +y;
// quad lies in xy facing -z (towards a camera that looks along +z); cylinder, cone and capsule
// stand along y. The capsule keeps the unit box, so its end caps are half-ellipsoids a quarter
// unit high.
// Closed kinds' triangles wind counter-clockwise seen from outside, so their back faces can be
// culled; plane and quad are open and show from both sides.
[[nodiscard]] UnitMesh BuildUnitMesh(MeshKind kind);

[[nodiscard]] constexpr bool IsClosed(MeshKind kind) {
  return kind != MeshKind::Plane && kind != MeshKind::Quad;
}

}  // namespace lt::client

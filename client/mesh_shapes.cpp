// Vertex data of the unit meshes: low-poly, indexed, corners shared.
#include "client/mesh_shapes.h"

#include "platform/math_types.h"

#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace lt::client {
namespace {

// Builds the vertex positions and triangle indices of unit shapes centred on the origin.
// BuildUnitMesh picks a shape function, which fills a MeshBuilder: vertices are appended first,
// and the faces then refer to them by the returned index. The round shapes other than the sphere
// are rings joined by bands and closed by fans. Shapes for which IsClosed holds go through
// FaceOutwards last, so their builders may list corners in either direction; the others keep the
// order they were written in.
constexpr int kRoundSegments = 10;  // around cylinders, cones and capsules
constexpr float kTwoPi = 6.2831853f;

// Indices are 16 bits wide, which limits a mesh to 65536 vertices; the largest here, the capsule,
// has 82.
class MeshBuilder {
 public:
  uint16_t Vertex(Vec3 p) {
    mesh.positions.insert(mesh.positions.end(), {p.x, p.y, p.z});
    return static_cast<uint16_t>(mesh.vertexCount() - 1);
  }
  void Triangle(uint16_t a, uint16_t b, uint16_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
  // The corners must go round the edge, since the split runs from a to c; in zigzag order the two
  // triangles would overlap.
  void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // A ring of kRoundSegments vertices at height y; returns the first index.
  uint16_t Ring(float radius, float y) {
    // Read before anything is added: the ring's vertices follow one another, so Band and Fan reach
    // vertex i as first + i.
    const uint16_t first = static_cast<uint16_t>(mesh.vertexCount());
    for (int i = 0; i < kRoundSegments; ++i) {
      const float a = static_cast<float>(i) * kTwoPi / kRoundSegments;
      Vertex({std::cos(a) * radius, y, std::sin(a) * radius});
    }
    return first;
  }
  // Quads between two rings of equal size.
  void Band(uint16_t lower, uint16_t upper) {
    for (int i = 0; i < kRoundSegments; ++i) {
      // Wraps from the last vertex to 0, which closes the band without a doubled seam. Rings start
      // at the same angle, so equal offsets lie above each other.
      const int j = (i + 1) % kRoundSegments;
      Quad(static_cast<uint16_t>(lower + i), static_cast<uint16_t>(lower + j),
           static_cast<uint16_t>(upper + j), static_cast<uint16_t>(upper + i));
    }
  }
  // Triangles from a ring to one point (a cap or a cone's apex).
  void Fan(uint16_t ring, uint16_t tip) {
    for (int i = 0; i < kRoundSegments; ++i)
      Triangle(static_cast<uint16_t>(ring + i), static_cast<uint16_t>(ring + (i + 1) % kRoundSegments), tip);
  }
  UnitMesh mesh;
};

void Box(MeshBuilder& m) {
  // Bits 0, 1 and 2 of the index choose the side in x, y and z, so corner 5 is (0.5, -0.5, 0.5).
  // The face table depends on this: {0, 1, 5, 4} are the corners with bit 1 clear, the face at y =
  // -0.5.
  for (int i = 0; i < 8; ++i)
    m.Vertex({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
  const uint16_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) m.Quad(f[0], f[1], f[2], f[3]);
}

void Cylinder(MeshBuilder& m) {
  const uint16_t bottom = m.Ring(0.5f, -0.5f);
  const uint16_t top = m.Ring(0.5f, 0.5f);
  m.Band(bottom, top);
  m.Fan(bottom, m.Vertex({0, -0.5f, 0}));
  m.Fan(top, m.Vertex({0, 0.5f, 0}));
}

void Cone(MeshBuilder& m) {
  const uint16_t base = m.Ring(0.5f, -0.5f);
  m.Fan(base, m.Vertex({0, 0.5f, 0}));
  m.Fan(base, m.Vertex({0, -0.5f, 0}));
}

// An icosahedron split `depth` times, pushed onto the unit-diameter sphere.
void Sphere(MeshBuilder& m, int depth) {
  // The golden ratio, about 1.618, which makes all edges between the twelve points equally long.
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  std::vector<Vec3> points = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (Vec3& p : points) p = glm::normalize(p);
  std::vector<std::array<uint16_t, 3>> tris = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                               {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                               {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                               {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  // Each pass turns a triangle into four and adds one point per edge: depth 1 goes from 20
  // triangles and 12 points to 80 triangles and 42 points.
  for (int d = 0; d < depth; ++d) {
    std::map<std::pair<uint16_t, uint16_t>, uint16_t> middles;  // shared edge -> its midpoint
    auto middle = [&](uint16_t a, uint16_t b) {
      // Neighbouring triangles walk their shared edge in opposite directions; sorting the ends
      // lets both find the same midpoint instead of adding it twice.
      const auto key = std::minmax(a, b);
      auto it = middles.find(key);
      if (it != middles.end()) return it->second;
      // The midpoint of an edge lies inside the sphere; normalizing moves it out to the surface.
      points.push_back(glm::normalize(points[a] + points[b]));
      const auto index = static_cast<uint16_t>(points.size() - 1);
      middles.emplace(key, index);
      return index;
    };
    std::vector<std::array<uint16_t, 3>> next;
    for (const auto& [a, b, c] : tris) {
      const uint16_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
      next.push_back({a, ab, ca});
      next.push_back({b, bc, ab});
      next.push_back({c, ca, bc});
      next.push_back({ab, bc, ca});
    }
    tris = std::move(next);
  }
  for (const Vec3& p : points) m.Vertex(p * 0.5f);
  for (const auto& [a, b, c] : tris) m.Triangle(a, b, c);
}

// The straight part spans y from -0.25 to 0.25 and each cap adds another 0.25, so the whole is one
// unit high and the caps are flattened, half as high as their radius.
void Capsule(MeshBuilder& m) {
  constexpr int kRings = 4;  // latitude bands per cap
  constexpr float kCapHeight = 0.25f;
  const uint16_t lower = m.Ring(0.5f, -kCapHeight);
  const uint16_t upper = m.Ring(0.5f, kCapHeight);
  m.Band(lower, upper);
  for (float sign : {1.0f, -1.0f}) {
    uint16_t previous = sign > 0 ? upper : lower;
    // Stops before kRings, where the radius would shrink to zero; the fan to the tip closes that
    // last step. For r = 2 the angle is 45 degrees, giving radius 0.354 and height 0.427.
    for (int r = 1; r < kRings; ++r) {
      const float p = static_cast<float>(r) / kRings * 1.5707963f;
      const uint16_t ring = m.Ring(0.5f * std::cos(p), sign * kCapHeight * (1.0f + std::sin(p)));
      m.Band(previous, ring);
      previous = ring;
    }
    m.Fan(previous, m.Vertex({0, sign * 2.0f * kCapHeight, 0}));
  }
}

// Every closed unit mesh is convex around its origin, so a triangle faces outwards exactly when
// its normal (counter-clockwise corners) points away from the origin; the builders above do not
// keep to one winding, this makes them.
void FaceOutwards(UnitMesh& mesh) {
  auto at = [&](uint16_t v) {
    return Vec3(mesh.positions[v * 3u], mesh.positions[v * 3u + 1], mesh.positions[v * 3u + 2]);
  };
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const Vec3 a = at(mesh.indices[t]), b = at(mesh.indices[t + 1]), c = at(mesh.indices[t + 2]);
    // The corner sum is three times the triangle's centre, and only the sign matters, so it is not
    // divided. Swapping two corners reverses the winding.
    if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0)
      std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
  }
}

void Flat(MeshBuilder& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  // The order in which the arguments run is unspecified, so the numbering may vary, but each
  // corner still gets its own index.
  m.Quad(m.Vertex(a), m.Vertex(b), m.Vertex(c), m.Vertex(d));
}

}  // namespace

UnitMesh BuildUnitMesh(MeshKind kind) {
  MeshBuilder m;
  switch (kind) {
    case MeshKind::Box:
      Box(m);
      break;
    case MeshKind::Cylinder:
      Cylinder(m);
      break;
    case MeshKind::Sphere:
      Sphere(m, 1);
      break;
    case MeshKind::Plane:
      Flat(m, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f});
      break;
    case MeshKind::Cone:
      Cone(m);
      break;
    case MeshKind::Capsule:
      Capsule(m);
      break;
    case MeshKind::Quad:
      Flat(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0});
      break;
  }
  UnitMesh mesh = std::move(m.mesh);
  // A flat shape through the origin would give a dot product of zero, so the test could not tell
  // its sides apart.
  if (IsClosed(kind)) FaceOutwards(mesh);
  return mesh;
}

}  // namespace lt::client

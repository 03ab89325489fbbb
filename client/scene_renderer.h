// Draws the scene's meshes, particles and trails through its main camera with OpenGL 3.3.
#pragma once

#include "client/gl_program.h"
#include "client/mesh_shapes.h"
#include "platform/math_types.h"

#include <array>
#include <string>
#include <vector>

namespace lt {
class Engine;
class Camera;
}  // namespace lt

namespace lt::client {

// Everything of one kind of unit mesh is one instanced draw call (two when some of it is
// see-through): a per-instance model matrix and colour in a stream buffer.
class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Compiles the shaders and uploads the unit meshes; needs a current GL context. Returns false
  // with the driver's reason in `error`.
  bool Start(std::string& error);

  // Clears to the main camera's background and draws every visible renderer, particle and trail
  // of the engine's scene into the current framebuffer of width x height pixels. Without a main
  // camera only the clear happens.
  void Draw(Engine& engine, int width, int height);

  struct Counts {
    int instances = 0;
    int drawCalls = 0;
    int trailVertices = 0;
  };
  [[nodiscard]] const Counts& lastCounts() const { return counts_; }

 private:
  struct Instance {
    float model[16];
    float color[4];
    float emission[4];  // rgb glow; a = 1 draws the instance unlit in that colour
  };
  struct Batch {
    unsigned vao = 0;
    unsigned instanceBuffer = 0;
    std::vector<Instance> instances;
  };
  struct MeshSlot {
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    int indexCount = 0;
    Batch opaque;
    Batch transparent;
  };
  struct TrailVertex {
    float position[3];
    float color[4];
  };

  void Collect(Engine& engine, const Vec3& eye);
  void CollectTrails(Engine& engine, const Vec3& eye);
  void SetUpBatch(MeshSlot& slot, Batch& batch);
  void DrawBatch(const MeshSlot& slot, Batch& batch);

  GlProgram meshProgram_;
  GlProgram trailProgram_;
  std::array<MeshSlot, kMeshKindCount> slots_{};
  unsigned trailVao_ = 0;
  unsigned trailBuffer_ = 0;
  std::vector<TrailVertex> trailVertices_;
  Counts counts_;
  bool started_ = false;
};

}  // namespace lt::client

// Draws the scene's meshes, particles and trails through its main camera with OpenGL 3.3: a sun
// with a shadow map, hemisphere ambient light and haze toward the horizon.
#pragma once

#include "client/gl_program.h"
#include "client/mesh_shapes.h"
#include "platform/math_types.h"
#include "platform/object.h"
#include "platform/render/camera.h"
#include "platform/render/trail_renderer.h"

#include <array>
#include <string>
#include <vector>

namespace lt {
class Engine;
class Camera;
}  // namespace lt

namespace lt::client {

// Everything of one kind of unit mesh is one instanced draw call (two when some of it is
// see-through, or mirrored by a negative scale): a per-instance model matrix and colour in a
// stream buffer. Closed kinds cull their back faces, which software rasterisers would otherwise
// set up and shade for nothing.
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
  // of the engine's scene into a width x height pixel area of the current framebuffer whose lower
  // edge is `bottom` pixels above the framebuffer's (the clear covers the whole framebuffer).
  // Without a main camera only the clear happens.
  void Draw(Engine& engine, int width, int height, int bottom = 0);

  // What the player's quality and accessibility settings change in the picture.
  struct Settings {
    bool shadows = true;      // the sun's shadow pass (off: one pass, the cheapest frame)
    bool stopLampCue = true;  // a white bar across lit red lamps, for players who cannot tell red from green
    bool motion = true;       // a short shake of the view when the camera lands on a new section
    // Measuring: every car part (materials named "car ...") drawn flat magenta, so a script can
    // find the cars on a screenshot and measure them (scripts/measure_cars.py).
    bool carMask = false;
  };
  void SetSettings(const Settings& settings) { settings_ = settings; }
  [[nodiscard]] const Settings& settings() const { return settings_; }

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
    float params[4];    // x face expression drawn on a camera-facing quad (0 none), y stop-lamp cue
  };
  struct Batch {
    unsigned vao = 0;
    unsigned instanceBuffer = 0;
    std::vector<Instance> instances;  // the shadow casters first, then what lies flat on the ground
    std::vector<Instance> flat;       // gathered apart while collecting
    int casters = 0;
  };
  struct MeshSlot {
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    int indexCount = 0;
    Batch opaque;
    Batch mirrored;  // opaque instances of a closed kind whose matrix flips the winding
    Batch transparent;
  };
  struct TrailVertex {
    float position[3];
    float color[4];
  };

  // The six planes of a view or projection volume (inside: every plane's distance >= 0).
  struct ClipVolume {
    ClipVolume() = default;
    explicit ClipVolume(const Mat4& viewProjection);
    // Whether a sphere reaches inside; false only when it lies wholly outside one plane.
    [[nodiscard]] bool Touches(const Vec3& centre, float radius) const;
    std::array<Vec4, 6> planes{};
  };

  // Gathers every renderer and particle into the batches, leaving out what neither the camera
  // nor (for shadow casters) the sun can see.
  void Collect(Engine& engine, const Vec3& eye);
  void CollectTrails(Engine& engine, const Vec3& eye);
  void SetUpBatch(MeshSlot& slot, Batch& batch);
  bool StartShadowMap(std::string& error);
  bool StartShadowMap(unsigned texture, unsigned framebuffer, std::string& error);
  void Upload(Batch& batch);
  void DrawBatch(const MeshSlot& slot, const Batch& batch, int count);
  // The sun's view and projection, fitted around the ground the camera sees.
  [[nodiscard]] Mat4 FitSunToView(const Camera& camera, float aspect, const Vec3& lightDir) const;
  void DrawShadows(const Mat4& lightViewProjection, size_t map);
  // The offset of this frame's picture (zero unless a landing shake runs).
  [[nodiscard]] Vec3 LandingShake(const Camera& camera, double now);

  GlProgram meshProgram_;
  GlProgram trailProgram_;
  GlProgram shadowProgram_;
  GlProgram faceProgram_;
  GlProgram shadowedProgram_;
  std::array<unsigned, 2> shadowTextures_{};
  std::array<unsigned, 2> shadowFramebuffers_{};
  std::array<Mat4, 2> shadowMatrices_{Mat4(1.0f), Mat4(1.0f)};
  std::array<bool, 2> shadowReady_{false, false};
  size_t shadowWrite_ = 0;  // the map this frame's sun pass draws into
  Settings settings_;
  ClipVolume viewVolume_;
  ClipVolume sunVolume_;
  bool cullForSun_ = false;
  // The landing shake: the camera's own glide (its local position, not the rig's turn) is watched,
  // and the shake starts on the frame it comes to rest.
  Vec3 lastCameraLocal_{0.0f};
  int glideFrames_ = 0;
  double shakeStart_ = -1e9;
  std::array<MeshSlot, kMeshKindCount> slots_{};
  unsigned trailVao_ = 0;
  unsigned trailBuffer_ = 0;
  std::vector<TrailVertex> trailVertices_;
  std::vector<TrailPoint> trailPoints_;  // one trail's points, reused across trails and frames
  Ref<Camera> mainCamera_;
  Counts counts_;
  bool started_ = false;
};

}  // namespace lt::client

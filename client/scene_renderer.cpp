// Instanced drawing of the scene's unit meshes, particles and trails, lit from above.
#include "client/scene_renderer.h"

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/presentation.h"
#include "platform/render/trail_renderer.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lt::client {
namespace {

// The shader text keeps to what GLSL ES 3.00 also has (explicit input locations, flat varyings,
// one fragment output, precision lines), so the phone build shares it.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 iModel0;
layout(location = 2) in vec4 iModel1;
layout(location = 3) in vec4 iModel2;
layout(location = 4) in vec4 iModel3;
layout(location = 5) in vec4 iColor;
layout(location = 6) in vec4 iEmission;
uniform mat4 uViewProjection;
out vec3 vWorld;
flat out vec4 vColor;
flat out vec4 vEmission;
void main() {
  vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vColor = iColor;
  vEmission = iEmission;
  gl_Position = uViewProjection * world;
}
)";

// The normal comes from screen-space derivatives of the world position, so the meshes need no
// normal attribute. The emission's alpha is a switch: above 0.5 the fragment skips the lighting,
// and otherwise the glow is added to the lit colour. With n.y at 1 the ambient is all sky, at -1
// all ground, and at 0 an even mix. The final min holds bright sums at 1.
constexpr const char* kMeshFragment = R"(
precision highp float;
in vec3 vWorld;
flat in vec4 vColor;
flat in vec4 vEmission;
uniform vec4 uEye;          // xyz camera position and w = 1, or xyz towards the camera and w = 0
uniform vec3 uLightDir;     // the direction the light travels, unit length
uniform vec3 uLightColor;
uniform vec3 uSkyColor;     // ambient from above
uniform vec3 uGroundColor;  // ambient bounced from below
out vec4 fragColor;
void main() {
  if (vEmission.a > 0.5) {
    fragColor = vec4(vEmission.rgb, vColor.a);
    return;
  }
  // Flat shading: the normal of the triangle's own plane, whatever the object's scale, turned to
  // the camera (so planes and quads light the side that is seen).
  vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  if (dot(n, uEye.xyz - vWorld * uEye.w) < 0.0) n = -n;
  float diffuse = max(dot(n, -uLightDir), 0.0);
  vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
  vec3 lit = vColor.rgb * (ambient + uLightColor * diffuse) + vEmission.rgb;
  fragColor = vec4(min(lit, vec3(1.0)), vColor.a);
}
)";

// CollectTrails builds its vertices in world space, so there is no model matrix here. The colour
// is not flat, so it fades smoothly from one trail point to the next.
constexpr const char* kTrailVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kTrailFragment = R"(
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Used when the scene has no Light: from above, a little from the front-left, so the three
// visible faces of a box get three different shades.
const Vec3 kDefaultLightDirection = glm::normalize(Vec3(0.35f, -1.0f, 0.55f));
// Also the scale for a scene light: Draw multiplies the light's colour and intensity by this, so a
// white light of intensity 1 gives exactly the default.
const Vec3 kDefaultLightColor{0.62f, 0.60f, 0.56f};
// Added to the diffuse light before the clamp. A downward face under the default light gets no
// diffuse and shows the ground ambient alone, while an upright face mixes the two ambients evenly,
// about 0.46, 0.47, 0.49.
const Vec3 kSkyAmbient{0.56f, 0.60f, 0.66f};
const Vec3 kGroundAmbient{0.36f, 0.34f, 0.32f};

void CopyColor(float* out, Color c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

}  // namespace

// Needs the GL context to be current once Start has got past its shaders. Before that no buffer or
// vertex array exists, and the flag keeps this body from making any GL call.
SceneRenderer::~SceneRenderer() {
  if (!started_) return;
  for (MeshSlot& slot : slots_) {
    for (Batch* b : {&slot.opaque, &slot.mirrored, &slot.transparent}) {
      glDeleteVertexArrays(1, &b->vao);
      glDeleteBuffers(1, &b->instanceBuffer);
    }
    glDeleteBuffers(1, &slot.vertexBuffer);
    glDeleteBuffers(1, &slot.indexBuffer);
  }
  glDeleteVertexArrays(1, &trailVao_);
  glDeleteBuffers(1, &trailBuffer_);
}

// Builds both programs before creating any buffer, so a shader failure leaves no buffers or vertex
// arrays behind. Each mesh kind then gets one vertex and one index buffer, which its three batches
// share.
bool SceneRenderer::Start(std::string& error) {
  if (!meshProgram_.Build("mesh shader", kMeshVertex, kMeshFragment, error)) return false;
  if (!trailProgram_.Build("trail shader", kTrailVertex, kTrailFragment, error)) return false;
  for (int k = 0; k < kMeshKindCount; ++k) {
    MeshSlot& slot = slots_[static_cast<size_t>(k)];
    const UnitMesh mesh = BuildUnitMesh(static_cast<MeshKind>(k));
    // Kept because the mesh itself is dropped after the upload, and DrawBatch needs the count for
    // each draw call.
    slot.indexCount = static_cast<int>(mesh.indices.size());
    glGenBuffers(1, &slot.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, slot.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.positions.size() * sizeof(float)),
                 mesh.positions.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &slot.indexBuffer);
    // The element buffer binding belongs to the bound vertex array. SetUpBatch ends with none
    // bound, so loading the next kind's indices cannot replace the buffer recorded for the
    // previous kind.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint16_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // Each batch has its own vertex array because the attribute pointers record which instance
    // buffer they read.
    SetUpBatch(slot, slot.opaque);
    SetUpBatch(slot, slot.mirrored);
    SetUpBatch(slot, slot.transparent);
  }
  glGenVertexArrays(1, &trailVao_);
  glGenBuffers(1, &trailBuffer_);
  glBindVertexArray(trailVao_);
  glBindBuffer(GL_ARRAY_BUFFER, trailBuffer_);
  glEnableVertexAttribArray(0);
  // The pointer captures the buffer bound to GL_ARRAY_BUFFER at this moment, so trailBuffer_ must
  // be bound first. A vertex is seven floats: 28 bytes, with the colour at byte 12.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                        reinterpret_cast<const void*>(offsetof(TrailVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                        reinterpret_cast<const void*>(offsetof(TrailVertex, color)));
  glBindVertexArray(0);
  // Set before the error check, so that the destructor still frees the buffers when that check
  // makes Start fail.
  started_ = true;
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "the renderer's buffers could not be set up (GL error " + std::to_string(e) + ")";
    return false;
  }
  return true;
}

// Records in one vertex array how the mesh shader's inputs are fed: location 0 from the kind's
// shared vertex buffer, and 1 to 6 from the batch's own instance buffer. Both of the slot's
// buffers must already exist.
void SceneRenderer::SetUpBatch(MeshSlot& slot, Batch& batch) {
  glGenVertexArrays(1, &batch.vao);
  glGenBuffers(1, &batch.instanceBuffer);
  glBindVertexArray(batch.vao);
  glBindBuffer(GL_ARRAY_BUFFER, slot.vertexBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  // The vertex array remembers its element buffer.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot.indexBuffer);
  // Must come after the position pointer and before the perInstance calls, since each pointer
  // keeps the buffer bound when it is set.
  glBindBuffer(GL_ARRAY_BUFFER, batch.instanceBuffer);
  auto perInstance = [](GLuint location, GLint size, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offset));
    // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
    glVertexAttribDivisor(location, 1);
  };
  // A mat4 input is passed as four vec4 columns. Column 3, the translation, goes to location 4
  // from byte 48 of the matrix.
  for (GLuint c = 0; c < 4; ++c) perInstance(1 + c, 4, offsetof(Instance, model) + c * 4 * sizeof(float));
  perInstance(5, 4, offsetof(Instance, color));
  perInstance(6, 4, offsetof(Instance, emission));
  glBindVertexArray(0);
}

// Refills the batches from the scene on each call. Clearing keeps the vectors' capacity, so a
// steady scene soon stops allocating. The eye position serves only to sort the see-through
// instances.
void SceneRenderer::Collect(Engine& engine, const Vec3& eye) {
  for (MeshSlot& slot : slots_) {
    slot.opaque.instances.clear();
    slot.mirrored.instances.clear();
    slot.transparent.instances.clear();
  }
  static const int kEmission = Material::PropertyToID("_EmissionColor");
  // Picks the batch for one instance. Transparency is tested first, because that pass culls
  // nothing and so winding does not matter there. Among opaque closed shapes a negative
  // determinant means flipped winding: a scale of (-1, 1, 1) goes to mirrored, while (-1, -1, 1)
  // has determinant 1 and stays in opaque.
  auto add = [&](MeshKind kind, const Mat4& model, Color color, const Color* glow) {
    Instance inst{};
    std::memcpy(inst.model, glm::value_ptr(model), sizeof(inst.model));
    CopyColor(inst.color, color);
    if (glow) {
      CopyColor(inst.emission, *glow);
      // Overrides the glow's own alpha, because the shader reads this component as the unlit
      // switch. Without a glow it stays 0 from the zeroed instance.
      inst.emission[3] = 1;
    }
    MeshSlot& slot = slots_[static_cast<size_t>(kind)];
    if (color.a < 0.999f)
      slot.transparent.instances.push_back(inst);
    else if (IsClosed(kind) && glm::determinant(glm::mat3(model)) < 0)
      slot.mirrored.instances.push_back(inst);
    else
      slot.opaque.instances.push_back(inst);
  };

  Scene& scene = engine.scene();
  for (Renderer* r : scene.FindObjectsOfType<Renderer>()) {
    MeshKind kind;
    if (auto* mr = dynamic_cast<MeshRenderer*>(r))
      kind = mr->mesh;
    else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r); sr && sr->sharedMesh)
      kind = sr->sharedMesh->kind;
    else
      continue;
    const Material* m = r->material();
    // A renderer without a material is still drawn, in plain lit white.
    const Color color = m ? m->color() : Color::White();
    Color glow;
    const bool emissive = m && m->emissive();
    if (emissive) glow = m->GetColor(kEmission);
    add(kind, r->transform().localToWorld(), color, emissive ? &glow : nullptr);
  }
  // Particles are small unlit cubes: they are sparks and puffs, and shading would only add noise.
  for (ParticleSystem* ps : scene.FindObjectsOfType<ParticleSystem>()) {
    for (const Particle& p : ps->particles()) {
      // Scales first and then moves, so the size does not stretch the position. The position is
      // taken as a world position; the system's own transform is not applied.
      const Mat4 model = glm::scale(glm::translate(Mat4(1.0f), p.position), Vec3(p.size));
      // The colour is passed twice: as the glow it gives the unlit rgb, and as the base colour it
      // supplies the alpha, which also sends fading particles to the see-through batch.
      add(MeshKind::Box, model, p.color, &p.color);
    }
  }
  // See-through instances are blended back to front within their mesh kind.
  for (MeshSlot& slot : slots_) {
    auto& list = slot.transparent.instances;
    if (list.size() < 2) continue;
    // Elements 12 to 14 of the column-major matrix are the instance's origin. Squared distance
    // gives the same order without a square root: origins 5 and 2 units away compare as 25 and 4,
    // and the farther is drawn first.
    auto distance = [&](const Instance& i) {
      const Vec3 p(i.model[12], i.model[13], i.model[14]);
      return glm::dot(p - eye, p - eye);
    };
    std::sort(list.begin(), list.end(),
              [&](const Instance& a, const Instance& b) { return distance(a) > distance(b); });
  }
}

// Turns each visible trail into a camera-facing ribbon of separate triangles in trailVertices_,
// six vertices per segment, so a trail of 4 points gives 18. All trails share the one list and are
// drawn in a single call.
void SceneRenderer::CollectTrails(Engine& engine, const Vec3& eye) {
  trailVertices_.clear();
  const double now = engine.time().time();
  // Only the trails in view, sampled for this frame by the presentation step.
  for (TrailRenderer* trail : engine.presentation().visibleTrails()) {
    const size_t n = trail->pointCount();
    // Also guards the pts.back() below, which needs at least one point.
    if (n == 0) continue;
    // Oldest first, with the object's current position as the newest point.
    std::vector<TrailPoint>& pts = trailPoints_;
    pts.clear();
    for (size_t i = 0; i < n; ++i) pts.push_back(trail->point(i));
    const Vec3 head = trail->transform().position();
    // An object that has hardly moved since its last point adds no head, which would only make a
    // segment of almost no length.
    if (glm::length(head - pts.back().position) > 1e-4f) pts.push_back({head, now});
    if (pts.size() < 2) continue;
    // Finds the ribbon's two border points and its colour at point i. The direction runs from the
    // previous point to the next, and at either end from the point itself to its only neighbour.
    // Neighbouring segments share these borders, so the ribbon has no gaps at bends.
    auto edge = [&](size_t i, Vec3& left, Vec3& right, Color& color) {
      const Vec3 prev = pts[i == 0 ? 0 : i - 1].position;
      const Vec3 next = pts[std::min(i + 1, pts.size() - 1)].position;
      const Vec3 p = pts[i].position;
      // The ribbon turns its face to the camera around the direction of travel.
      Vec3 side = glm::cross(next - prev, eye - p);
      const float len = glm::length(side);
      // The cross product vanishes when the trail runs straight at the eye or the neighbours
      // coincide; a fixed axis then avoids dividing by zero.
      side = len > 1e-6f ? side / len : Vec3(1, 0, 0);
      const double age = now - pts[i].time;
      const float half = trail->WidthAt(age) * 0.5f;
      left = p - side * half;
      right = p + side * half;
      const float t =
          trail->time > 0 ? Clamp01(static_cast<float>(age / static_cast<double>(trail->time))) : 0.0f;
      // With a trail time of 2 seconds, a point 0.5 seconds old has t = 0.25, a quarter of the way
      // to the end colour. A trail time of zero keeps t at 0.
      color = LerpColor(trail->color, trail->endColor, t);
    };
    Vec3 l0, r0, l1, r1;
    Color c0, c1;
    edge(0, l0, r0, c0);
    for (size_t i = 1; i < pts.size(); ++i) {
      edge(i, l1, r1, c1);
      auto push = [&](const Vec3& p, Color c) {
        trailVertices_.push_back({{p.x, p.y, p.z}, {c.r, c.g, c.b, c.a}});
      };
      // The segment's quad is split along the diagonal from l0 to r1. Winding is free here,
      // because culling is off when trails are drawn.
      push(l0, c0), push(r0, c0), push(r1, c1);
      push(l0, c0), push(r1, c1), push(l1, c1);
      // The far border becomes the next segment's near one, so each point's edge is computed once.
      l0 = l1, r0 = r1, c0 = c1;
    }
  }
}

void SceneRenderer::DrawBatch(const MeshSlot& slot, Batch& batch) {
  if (batch.instances.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, batch.instanceBuffer);
  const auto bytes = static_cast<GLsizeiptr>(batch.instances.size() * sizeof(Instance));
  // Orphaning the old storage lets the driver keep drawing last frame's data without a stall.
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
  // The vertex array refers to the buffer by name, so the new storage needs no new attribute
  // setup.
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, batch.instances.data());
  glBindVertexArray(batch.vao);
  glDrawElementsInstanced(GL_TRIANGLES, slot.indexCount, GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(batch.instances.size()));
  counts_.instances += static_cast<int>(batch.instances.size());
  counts_.drawCalls++;
}

// Clears, lets the presentation step run, collects the scene, then draws opaque meshes,
// see-through meshes and trails in that order. The blended passes rely on the depth the opaque
// pass has written.
void SceneRenderer::Draw(Engine& engine, int width, int height, int bottom) {
  counts_ = {};
  glViewport(0, bottom, width, height);
  // Finding the main camera walks every component of the scene; the one found stays until it is
  // gone, switched off or no longer tagged.
  Camera* camera = mainCamera_.Get();
  if (!camera || !camera->isActiveAndEnabled() || !camera->gameObject().CompareTag("MainCamera")) {
    camera = Camera::main();
    mainCamera_ = Ref<Camera>(camera);
  }
  const Color bg = camera ? camera->backgroundColor : Color(0.19f, 0.30f, 0.47f, 1.0f);
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  glClearDepth(1.0);
  // The depth clear obeys the depth mask, so writing must be on before glClear.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // Also keeps a zero height out of the aspect ratio's division.
  if (!camera || width <= 0 || height <= 0) return;

  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  // The camera's matrices already map its left-handed view space into GL's clip space.
  const Mat4 viewProjection = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
  const Vec3 eyePosition = camera->transform().position();
  // An orthographic camera sees every point along the same direction, so w = 0 makes the shader
  // ignore the fragment's position when it turns normals to the viewer.
  const Vec4 eye =
      camera->orthographic ? Vec4(-camera->transform().forward(), 0.0f) : Vec4(eyePosition, 1.0f);

  Vec3 lightDir = kDefaultLightDirection;
  Vec3 lightColor = kDefaultLightColor;
  if (Light* light = Light::main()) {
    const Vec3 d = light->direction();
    // A direction of almost no length cannot be normalised, so the default stays.
    if (glm::length(d) > 1e-6f) lightDir = glm::normalize(d);
    lightColor = Vec3(light->color.r, light->color.g, light->color.b) * light->intensity * kDefaultLightColor;
  }

  // Wheel poses, trail lengths and trail points, for what the camera sees, before the scene is read.
  engine.presentation().Present(CameraView(viewProjection, engine.time().time()));
  Collect(engine, eyePosition);
  CollectTrails(engine, eyePosition);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Closed shapes wind counter-clockwise outside (in GL's window frame after the camera's
  // matrices); planes and quads must show from both sides.
  glCullFace(GL_BACK);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);

  // glUniform calls write to the program in use, so this must come before them.
  glUseProgram(meshProgram_.id());
  glUniformMatrix4fv(meshProgram_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform4fv(meshProgram_.Uniform("uEye"), 1, glm::value_ptr(eye));
  glUniform3fv(meshProgram_.Uniform("uLightDir"), 1, glm::value_ptr(lightDir));
  glUniform3fv(meshProgram_.Uniform("uLightColor"), 1, glm::value_ptr(lightColor));
  glUniform3fv(meshProgram_.Uniform("uSkyColor"), 1, glm::value_ptr(kSkyAmbient));
  glUniform3fv(meshProgram_.Uniform("uGroundColor"), 1, glm::value_ptr(kGroundAmbient));
  for (size_t k = 0; k < slots_.size(); ++k) {
    if (IsClosed(static_cast<MeshKind>(k))) {
      glEnable(GL_CULL_FACE);
      // The world is left-handed: a triangle whose corners turn counter-clockwise by the
      // right-hand rule seen from outside shows clockwise once projected for GL.
      glFrontFace(GL_CW);
      DrawBatch(slots_[k], slots_[k].opaque);
      glFrontFace(GL_CCW);
      DrawBatch(slots_[k], slots_[k].mirrored);
    } else {
      // Collect puts mirrored instances of open kinds in the opaque batch, so there is no second
      // batch to draw here.
      glDisable(GL_CULL_FACE);
      DrawBatch(slots_[k], slots_[k].opaque);
    }
  }
  glFrontFace(GL_CCW);
  // See-through shapes show their far side through the near one.
  glDisable(GL_CULL_FACE);

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Depth testing stays on, so opaque shapes still hide what is behind them, but see-through
  // surfaces write no depth and cannot cut out one another or the trails.
  glDepthMask(GL_FALSE);
  for (MeshSlot& slot : slots_) DrawBatch(slot, slot.transparent);

  // Trails come after all see-through meshes and are not sorted against them.
  if (!trailVertices_.empty()) {
    glUseProgram(trailProgram_.id());
    glUniformMatrix4fv(trailProgram_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glBindVertexArray(trailVao_);
    glBindBuffer(GL_ARRAY_BUFFER, trailBuffer_);
    const auto bytes = static_cast<GLsizeiptr>(trailVertices_.size() * sizeof(TrailVertex));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, trailVertices_.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(trailVertices_.size()));
    counts_.trailVertices = static_cast<int>(trailVertices_.size());
    counts_.drawCalls++;
  }

  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace lt::client

// Instanced drawing of the scene's unit meshes, particles and trails: sunlight with a shadow map,
// sky and ground ambient light, and haze toward the horizon.
#include "client/scene_renderer.h"

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/presentation.h"
#include "platform/render/trail_renderer.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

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
layout(location = 7) in vec4 iParams;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;  // world to the shadow map's texture coordinates and depth
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec3 vWorld;
#ifdef SHADOWS
out vec3 vShadow;
#endif
out vec3 vLocal;
flat out vec4 vColor;
flat out vec4 vEmission;
flat out vec4 vParams;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world;
  if (iParams.x > 0.5) {
    // A face: a sprite turned square to the camera at the instance's place and size.
    float size = length(iModel0.xyz);
    world = vec4(iModel3.xyz + (uCameraRight * aPosition.x + uCameraUp * aPosition.y) * size, 1.0);
  } else {
    world = model * vec4(aPosition, 1.0);
  }
  vWorld = world.xyz;
  vLocal = aPosition;
#ifdef SHADOWS
  vShadow = (uShadowMatrix * world).xyz;
#endif
  vColor = iColor;
  vEmission = iEmission;
  vParams = iParams;
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* kMeshFragment = R"(
precision highp float;
in vec3 vWorld;
#ifdef SHADOWS
precision highp sampler2DShadow;
in vec3 vShadow;
uniform vec2 uShadowTexel;  // one texel of the shadow map, in texture coordinates
uniform sampler2DShadow uShadowMap;
#endif
in vec3 vLocal;
flat in vec4 vColor;
flat in vec4 vEmission;
flat in vec4 vParams;       // y traffic-light cue (0 none, 1 stop)
uniform vec4 uEye;          // xyz camera position and w = 1, or xyz towards the camera and w = 0
uniform vec3 uLightDir;     // the direction the sunlight travels, unit length
uniform vec3 uLightColor;
uniform vec3 uSkyColor;     // ambient from above
uniform vec3 uGroundColor;  // ambient bounced from below
uniform vec3 uFogColor;     // the haze at the horizon
uniform vec2 uFog;          // distances where the haze starts and where it is complete
out vec4 fragColor;

float Sunlit() {
#ifndef SHADOWS
  return 1.0;
#else
  if (any(lessThan(vShadow, vec3(0.0))) || any(greaterThan(vShadow, vec3(1.0)))) return 1.0;
  // One comparison with linear filtering is a 2x2 percentage-closer lookup: soft enough edges at
  // the price of a single tap.
  return texture(uShadowMap, vShadow);
#endif
}

vec3 Haze(vec3 c) {
  float d = length(uEye.xyz - vWorld) * uEye.w;
  return mix(c, uFogColor, smoothstep(uFog.x, uFog.y, d) * 0.85);
}

void main() {
  if (vEmission.a > 0.5) {
    vec3 glow = vEmission.rgb;
    // The stop cue: a white bar across a lit red lamp, so red and green differ by shape too.
    if (vParams.y > 0.5 && abs(vLocal.x) < 0.36 && abs(vLocal.z) < 0.11) glow = vec3(1.0);
    fragColor = vec4(Haze(glow), vColor.a);
    return;
  }
  // Flat shading: the normal of the triangle's own plane, whatever the object's scale, turned to
  // the camera (so planes and quads light the side that is seen).
  vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  if (dot(n, uEye.xyz - vWorld * uEye.w) < 0.0) n = -n;
  float diffuse = max(dot(n, -uLightDir), 0.0);
  if (diffuse > 0.0) diffuse *= Sunlit();
  vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
  vec3 lit = vColor.rgb * (ambient + uLightColor * diffuse) + vEmission.rgb;
  fragColor = vec4(Haze(min(lit, vec3(1.0))), vColor.a);
}
)";

// The faces of impatient drivers, on quads only: a shader of their own keeps their drawing out of
// every other pixel's (a software rasteriser runs both sides of a branch that is not uniform).
constexpr const char* kFaceFragment = R"(
precision highp float;
in vec3 vWorld;
in vec3 vLocal;
flat in vec4 vColor;
flat in vec4 vEmission;
flat in vec4 vParams;  // x the expression: 1 angry, 2 annoyed, 3 shocked; 0 a plain square
out vec4 fragColor;

// A round face with eyes and a mouth for each expression, in the quad's own coordinates.
vec4 Face(vec2 p, float expression, vec3 skin) {
  vec2 q = p * 2.0;  // -1..1 over the quad
  float r = length(q);
  if (r > 1.0) discard;
  vec3 ink = vec3(0.16, 0.09, 0.07);
  if (r > 0.86) return vec4(ink, 1.0);  // the outline keeps it apart from any roof or road
  vec3 c = skin * (1.05 - 0.25 * r * r) + vec3(0.10) * smoothstep(0.2, 0.8, q.y) ;
  vec2 eye = vec2(abs(q.x) - 0.33, q.y - 0.18);
  float eyeSize = expression > 2.5 ? 0.17 : 0.13;
  if (length(eye) < eyeSize) return vec4(ink, 1.0);
  if (expression < 1.5) {
    // Angry: brows slanting down to the middle, a frown.
    float brow = q.y - (0.50 - 0.35 * (0.55 - abs(q.x)));
    if (abs(q.x) > 0.12 && abs(q.x) < 0.62 && abs(brow) < 0.07) return vec4(ink, 1.0);
    float frown = length(vec2(q.x, q.y + 0.78)) - 0.48;
    if (abs(frown) < 0.07 && q.y > -0.42) return vec4(ink, 1.0);
  } else if (expression < 2.5) {
    // Annoyed: a flat, tight mouth.
    if (abs(q.y + 0.38) < 0.07 && abs(q.x) < 0.38) return vec4(ink, 1.0);
  } else {
    // Shocked: a round open mouth.
    if (length(vec2(q.x, (q.y + 0.40) * 0.8)) < 0.2) return vec4(ink, 1.0);
  }
  return vec4(min(c, vec3(1.0)), 1.0);
}

void main() {
  if (vParams.x < 0.5) {
    fragColor = vec4(vEmission.a > 0.5 ? vEmission.rgb : vColor.rgb, vColor.a);
    return;
  }
  fragColor = Face(vLocal.xy, vParams.x, vColor.rgb);
}
)";

// Depth only, from the sun: the same vertex layout, so the colour pass's instance buffers serve.
constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 iModel0;
layout(location = 2) in vec4 iModel1;
layout(location = 3) in vec4 iModel2;
layout(location = 4) in vec4 iModel3;
uniform mat4 uLightViewProjection;
void main() {
  gl_Position = uLightViewProjection * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0));
}
)";

constexpr const char* kShadowFragment = R"(
precision mediump float;
void main() {}
)";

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
// A warm sun over a cool sky: the sky lights what faces up, the grass bounces green-brown light
// onto what faces down, and shade keeps the sky's tint rather than going grey.
const Vec3 kDefaultLightColor{0.70f, 0.66f, 0.58f};
const Vec3 kSkyAmbient{0.50f, 0.56f, 0.66f};
const Vec3 kGroundAmbient{0.33f, 0.36f, 0.28f};
// The haze toward the horizon, and the clear colour behind everything, which it matches so no
// edge shows where the ground would end.
const Vec3 kHorizonHaze{0.70f, 0.82f, 0.90f};
constexpr float kHazeStart = 130.0f;  // world units from the camera
constexpr float kHazeEnd = 420.0f;

// The sun's shadow map covers the ground the camera sees up to this distance from it.
constexpr int kShadowMapSize = 1024;
// The landing shake: a glide is this many frames of the camera moving more than the step; the
// shake then lasts its seconds and starts at its amplitude in world units.
constexpr float kGlideStep = 0.02f;
constexpr int kGlideFrames = 20;
constexpr double kShakeSeconds = 0.4;
constexpr float kShakeAmplitude = 0.35f;
constexpr float kSmallestCaster = 0.9f;  // world units along the longest axis
constexpr float kShadowReach = 170.0f;
constexpr float kCasterHeight = 6.0f;  // the tallest thing that throws a shadow into view

void CopyColor(float* out, Color c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

}  // namespace

SceneRenderer::ClipVolume::ClipVolume(const Mat4& m) {
  // Each plane from the rows of the matrix (Gribb and Hartmann), normalised so that the plane
  // equation gives distances.
  const glm::mat4 t = glm::transpose(m);
  const Vec4 rows[4] = {t[0], t[1], t[2], t[3]};
  for (int i = 0; i < 3; ++i) {
    planes[static_cast<size_t>(2 * i)] = rows[3] + rows[i];
    planes[static_cast<size_t>(2 * i + 1)] = rows[3] - rows[i];
  }
  for (Vec4& p : planes) {
    const float len = glm::length(Vec3(p));
    if (len > 1e-12f) p /= len;
  }
}

bool SceneRenderer::ClipVolume::Touches(const Vec3& centre, float radius) const {
  for (const Vec4& p : planes)
    if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
  return true;
}

SceneRenderer::~SceneRenderer() {
  if (!started_) return;
  glDeleteFramebuffers(2, shadowFramebuffers_.data());
  glDeleteTextures(2, shadowTextures_.data());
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

bool SceneRenderer::Start(std::string& error) {
  // Two builds of the mesh shader: the one without shadows carries no shadow coordinates and no
  // shadow lookup at all (a software rasteriser would interpolate and sample them for nothing).
  if (!meshProgram_.Build("mesh shader", kMeshVertex, kMeshFragment, error)) return false;
  const std::string shadowed = "#define SHADOWS 1\n";
  if (!shadowedProgram_.Build("shadowed mesh shader", shadowed + kMeshVertex, shadowed + kMeshFragment,
                              error))
    return false;
  if (!trailProgram_.Build("trail shader", kTrailVertex, kTrailFragment, error)) return false;
  if (!shadowProgram_.Build("shadow shader", kShadowVertex, kShadowFragment, error)) return false;
  if (!faceProgram_.Build("face shader", kMeshVertex, kFaceFragment, error)) return false;
  if (!StartShadowMap(error)) return false;
  for (int k = 0; k < kMeshKindCount; ++k) {
    MeshSlot& slot = slots_[static_cast<size_t>(k)];
    const UnitMesh mesh = BuildUnitMesh(static_cast<MeshKind>(k));
    slot.indexCount = static_cast<int>(mesh.indices.size());
    glGenBuffers(1, &slot.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, slot.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.positions.size() * sizeof(float)),
                 mesh.positions.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &slot.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint16_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    SetUpBatch(slot, slot.opaque);
    SetUpBatch(slot, slot.mirrored);
    SetUpBatch(slot, slot.transparent);
  }
  glGenVertexArrays(1, &trailVao_);
  glGenBuffers(1, &trailBuffer_);
  glBindVertexArray(trailVao_);
  glBindBuffer(GL_ARRAY_BUFFER, trailBuffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                        reinterpret_cast<const void*>(offsetof(TrailVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                        reinterpret_cast<const void*>(offsetof(TrailVertex, color)));
  glBindVertexArray(0);
  started_ = true;
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "the renderer's buffers could not be set up (GL error " + std::to_string(e) + ")";
    return false;
  }
  return true;
}

void SceneRenderer::SetUpBatch(MeshSlot& slot, Batch& batch) {
  glGenVertexArrays(1, &batch.vao);
  glGenBuffers(1, &batch.instanceBuffer);
  glBindVertexArray(batch.vao);
  glBindBuffer(GL_ARRAY_BUFFER, slot.vertexBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  // The vertex array remembers its element buffer.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot.indexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, batch.instanceBuffer);
  auto perInstance = [](GLuint location, GLint size, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(location, 1);
  };
  for (GLuint c = 0; c < 4; ++c) perInstance(1 + c, 4, offsetof(Instance, model) + c * 4 * sizeof(float));
  perInstance(5, 4, offsetof(Instance, color));
  perInstance(6, 4, offsetof(Instance, emission));
  perInstance(7, 4, offsetof(Instance, params));
  glBindVertexArray(0);
}

bool SceneRenderer::StartShadowMap(std::string& error) {
  glGenTextures(2, shadowTextures_.data());
  glGenFramebuffers(2, shadowFramebuffers_.data());
  for (size_t i = 0; i < 2; ++i)
    if (!StartShadowMap(shadowTextures_[i], shadowFramebuffers_[i], error)) return false;
  return true;
}

bool SceneRenderer::StartShadowMap(unsigned texture, unsigned framebuffer, std::string& error) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // Linear filtering of a comparison texture gives four-tap percentage-closer filtering.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = "the shadow map's framebuffer is incomplete (status " + std::to_string(status) + ")";
    return false;
  }
  return true;
}

void SceneRenderer::Collect(Engine& engine, const Vec3& eye) {
  for (MeshSlot& slot : slots_)
    for (Batch* b : {&slot.opaque, &slot.mirrored, &slot.transparent}) {
      b->instances.clear();
      b->flat.clear();
      b->casters = 0;
    }
  static const int kEmission = Material::PropertyToID("_EmissionColor");
  static const int kFace = Material::PropertyToID(kFaceExpressionProperty);
  static const int kStopLamp = Material::PropertyToID(kStopLampProperty);
  auto add = [&](MeshKind kind, const Mat4& model, Color color, const Color* glow, const Material* m) {
    Instance inst{};
    std::memcpy(inst.model, glm::value_ptr(model), sizeof(inst.model));
    CopyColor(inst.color, color);
    if (glow) {
      CopyColor(inst.emission, *glow);
      inst.emission[3] = 1;
    }
    if (m && m->HasProperty(kFace)) inst.params[0] = m->GetColor(kFace).r;
    if (m && settings_.stopLampCue && m->HasProperty(kStopLamp)) inst.params[1] = 1;
    // Half the diagonal of the unit shape's box bounds it whatever its turn.
    const Vec3 size(glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2])));
    const Vec3 centre(model[3]);
    const float radius = 0.5f * glm::length(size);
    const bool seen = viewVolume_.Touches(centre, radius);
    if (!seen && !(cullForSun_ && sunVolume_.Touches(centre, radius))) return;
    MeshSlot& slot = slots_[static_cast<size_t>(kind)];
    Batch* batch = &slot.opaque;
    if (color.a < 0.999f)
      batch = &slot.transparent;
    else if (IsClosed(kind) && glm::determinant(glm::mat3(model)) < 0)
      batch = &slot.mirrored;
    // Road pieces and their paint lie flat on the ground: their shadow would fall on themselves.
    // Wheels, lamps and trim are small beside the body or head they hang on, whose shadow covers
    // theirs. Both come after the casters, and the sun's pass stops short of them.
    const bool flat =
        (model[3].y < 0.2f && size.y < 0.2f) || std::max({size.x, size.y, size.z}) < kSmallestCaster;
    // What only the sun sees is drawn only if it throws a shadow.
    if (!seen && flat) return;
    (flat ? batch->flat : batch->instances).push_back(inst);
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
    Color color = m ? m->color() : Color::White();
    Color glow;
    bool emissive = m && m->emissive();
    if (emissive) glow = m->GetColor(kEmission);
    if (settings_.carMask && m && m->name.rfind("car ", 0) == 0) {
      color = glow = Color(1, 0, 1, 1);
      emissive = true;
    }
    add(kind, r->transform().localToWorld(), color, emissive ? &glow : nullptr, m);
  }
  // Particles are small unlit cubes: they are sparks and puffs, and shading would only add noise.
  for (ParticleSystem* ps : scene.FindObjectsOfType<ParticleSystem>()) {
    for (const Particle& p : ps->particles()) {
      const Mat4 model = glm::scale(glm::translate(Mat4(1.0f), p.position), Vec3(p.size));
      add(MeshKind::Box, model, p.color, &p.color, nullptr);
    }
  }
  for (MeshSlot& slot : slots_)
    for (Batch* b : {&slot.opaque, &slot.mirrored, &slot.transparent}) {
      b->casters = static_cast<int>(b->instances.size());
      b->instances.insert(b->instances.end(), b->flat.begin(), b->flat.end());
    }
  // See-through instances are blended back to front within their mesh kind.
  for (MeshSlot& slot : slots_) {
    auto& list = slot.transparent.instances;
    if (list.size() < 2) continue;
    auto distance = [&](const Instance& i) {
      const Vec3 p(i.model[12], i.model[13], i.model[14]);
      return glm::dot(p - eye, p - eye);
    };
    std::sort(list.begin(), list.end(),
              [&](const Instance& a, const Instance& b) { return distance(a) > distance(b); });
  }
}

void SceneRenderer::CollectTrails(Engine& engine, const Vec3& eye) {
  trailVertices_.clear();
  const double now = engine.time().time();
  // Only the trails in view, sampled for this frame by the presentation step.
  for (TrailRenderer* trail : engine.presentation().visibleTrails()) {
    const size_t n = trail->pointCount();
    if (n == 0) continue;
    // Oldest first, with the object's current position as the newest point.
    std::vector<TrailPoint>& pts = trailPoints_;
    pts.clear();
    for (size_t i = 0; i < n; ++i) pts.push_back(trail->point(i));
    const Vec3 head = trail->transform().position();
    if (glm::length(head - pts.back().position) > 1e-4f) pts.push_back({head, now});
    if (pts.size() < 2) continue;
    auto edge = [&](size_t i, Vec3& left, Vec3& right, Color& color) {
      const Vec3 prev = pts[i == 0 ? 0 : i - 1].position;
      const Vec3 next = pts[std::min(i + 1, pts.size() - 1)].position;
      const Vec3 p = pts[i].position;
      // The ribbon turns its face to the camera around the direction of travel.
      Vec3 side = glm::cross(next - prev, eye - p);
      const float len = glm::length(side);
      side = len > 1e-6f ? side / len : Vec3(1, 0, 0);
      const double age = now - pts[i].time;
      const float half = trail->WidthAt(age) * 0.5f;
      left = p - side * half;
      right = p + side * half;
      const float t =
          trail->time > 0 ? Clamp01(static_cast<float>(age / static_cast<double>(trail->time))) : 0.0f;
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
      push(l0, c0), push(r0, c0), push(r1, c1);
      push(l0, c0), push(r1, c1), push(l1, c1);
      l0 = l1, r0 = r1, c0 = c1;
    }
  }
}

void SceneRenderer::Upload(Batch& batch) {
  if (batch.instances.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, batch.instanceBuffer);
  const auto bytes = static_cast<GLsizeiptr>(batch.instances.size() * sizeof(Instance));
  // Orphaning the old storage lets the driver keep drawing last frame's data without a stall.
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, batch.instances.data());
}

void SceneRenderer::DrawBatch(const MeshSlot& slot, const Batch& batch, int count) {
  if (count <= 0) return;
  glBindVertexArray(batch.vao);
  glDrawElementsInstanced(GL_TRIANGLES, slot.indexCount, GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(count));
  counts_.instances += count;
  counts_.drawCalls++;
}

Mat4 SceneRenderer::FitSunToView(const Camera& camera, float aspect, const Vec3& lightDir) const {
  // Where the corners and the middle of the view meet the ground, no farther than the reach.
  const Mat4 inverse = glm::inverse(camera.ProjectionMatrix(aspect) * camera.ViewMatrix());
  const Vec3 eye = camera.transform().position();
  std::array<Vec3, 10> points{};
  size_t n = 0;
  for (Vec2 ndc : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1), Vec2(0, 0)}) {
    const Vec4 far = inverse * Vec4(ndc.x, ndc.y, 1.0f, 1.0f);
    const Vec3 dir = glm::normalize(Vec3(far) / far.w - eye);
    float t = kShadowReach;
    if (dir.y < -1e-4f) t = std::min(t, -eye.y / dir.y);
    const Vec3 ground = eye + dir * t;
    points[n++] = Vec3(ground.x, 0.0f, ground.z);
    points[n++] = Vec3(ground.x, kCasterHeight, ground.z);
  }
  Vec3 centre(0.0f);
  for (const Vec3& p : points) centre += p;
  centre /= static_cast<float>(points.size());
  const Vec3 up = std::fabs(lightDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 view = glm::lookAtLH(centre - lightDir * 200.0f, centre, up);
  Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Vec3& p : points) {
    const Vec3 v = Vec3(view * Vec4(p, 1.0f));
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  // Whole texels: the map slides by texels as the camera glides, so shadow edges do not crawl.
  const float texel = std::max(hi.x - lo.x, hi.y - lo.y) / static_cast<float>(kShadowMapSize);
  if (texel > 0) {
    lo.x = std::floor(lo.x / texel) * texel;
    lo.y = std::floor(lo.y / texel) * texel;
    hi.x = lo.x + texel * static_cast<float>(kShadowMapSize);
    hi.y = lo.y + texel * static_cast<float>(kShadowMapSize);
  }
  // Anything between the sun and the view may throw its shadow in: the depth range starts well
  // before the nearest point seen.
  return glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, std::max(0.1f, lo.z - 10.0f), hi.z + 1.0f) * view;
}

Vec3 SceneRenderer::LandingShake(const Camera& camera, double now) {
  const Vec3 local = camera.transform().localPosition();
  const float moved = glm::length(local - lastCameraLocal_);
  lastCameraLocal_ = local;
  if (moved > kGlideStep) {
    ++glideFrames_;
  } else {
    if (glideFrames_ >= kGlideFrames) shakeStart_ = now;
    glideFrames_ = 0;
  }
  const double age = now - shakeStart_;
  if (!settings_.motion || age < 0 || age >= kShakeSeconds) return Vec3(0.0f);
  const float fade = 1.0f - static_cast<float>(age / kShakeSeconds);
  const float a = kShakeAmplitude * fade * fade;
  const float t = static_cast<float>(age);
  return camera.transform().right() * (a * std::sin(t * 71.0f)) +
         camera.transform().up() * (a * std::cos(t * 53.0f));
}

void SceneRenderer::DrawShadows(const Mat4& lightViewProjection, size_t map) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffers_[map]);
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  // Both faces of every closed shape: a shape's own sunlit faces then never shade themselves, and
  // the offset keeps the ground from shadowing itself.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  glUseProgram(shadowProgram_.id());
  glUniformMatrix4fv(shadowProgram_.Uniform("uLightViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(lightViewProjection));
  for (size_t k = 0; k < slots_.size(); ++k) {
    // Flat planes and the face sprites throw no shadow worth drawing.
    if (!IsClosed(static_cast<MeshKind>(k))) continue;
    DrawBatch(slots_[k], slots_[k].opaque, slots_[k].opaque.casters);
    DrawBatch(slots_[k], slots_[k].mirrored, slots_[k].mirrored.casters);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::Draw(Engine& engine, int width, int height, int bottom) {
  counts_ = {};
  // Finding the main camera walks every component of the scene; the one found stays until it is
  // gone, switched off or no longer tagged.
  Camera* camera = mainCamera_.Get();
  if (!camera || !camera->isActiveAndEnabled() || !camera->gameObject().CompareTag("MainCamera")) {
    camera = Camera::main();
    mainCamera_ = Ref<Camera>(camera);
  }
  if (!camera || width <= 0 || height <= 0) {
    const Color bg = camera ? camera->backgroundColor : Color(0.19f, 0.30f, 0.47f, 1.0f);
    glViewport(0, bottom, width, height);
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return;
  }

  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  // The camera's matrices already map its left-handed view space into GL's clip space; a landing
  // shake moves only the picture, never the camera.
  const Mat4 viewProjection =
      camera->ProjectionMatrix(aspect) * camera->ViewMatrix() *
      glm::translate(Mat4(1.0f), -LandingShake(*camera, engine.time().unscaledTime()));
  const Vec3 eyePosition = camera->transform().position();
  const Vec4 eye =
      camera->orthographic ? Vec4(-camera->transform().forward(), 0.0f) : Vec4(eyePosition, 1.0f);

  Vec3 lightDir = kDefaultLightDirection;
  Vec3 lightColor = kDefaultLightColor;
  if (Light* light = Light::main()) {
    const Vec3 d = light->direction();
    if (glm::length(d) > 1e-6f) lightDir = glm::normalize(d);
    lightColor = Vec3(light->color.r, light->color.g, light->color.b) * light->intensity * kDefaultLightColor;
  }

  // Wheel poses, trail lengths and trail points, for what the camera sees, before the scene is read.
  engine.presentation().Present(CameraView(viewProjection, engine.time().time()));
  // The sun looks down too steeply to see under the horizon; a camera on the ground gets none.
  const bool shadows = settings_.shadows && !camera->orthographic && lightDir.y < -0.2f;
  Mat4 shadowMatrix(1.0f);
  Mat4 lightViewProjection(1.0f);
  if (shadows) lightViewProjection = FitSunToView(*camera, aspect, lightDir);
  viewVolume_ = ClipVolume(viewProjection);
  sunVolume_ = ClipVolume(lightViewProjection);
  cullForSun_ = shadows;

  Collect(engine, eyePosition);
  CollectTrails(engine, eyePosition);
  for (MeshSlot& slot : slots_)
    for (Batch* b : {&slot.opaque, &slot.mirrored, &slot.transparent}) Upload(*b);
  // Two maps in turn: this frame's sun pass fills one while the colour pass samples the other,
  // drawn a frame ago (its own matrix with it). A software rasteriser then never waits for the
  // map it has just been given; the shadows trail their casters by one frame.
  size_t sampled = shadowWrite_;
  if (shadows) {
    DrawShadows(lightViewProjection, shadowWrite_);
    // Clip space -1..1 to the map's 0..1 texture coordinates and depth.
    const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    shadowMatrices_[shadowWrite_] = bias * lightViewProjection;
    shadowReady_[shadowWrite_] = true;
    const size_t other = 1 - shadowWrite_;
    if (shadowReady_[other]) sampled = other;  // the very first frame samples its own
    shadowMatrix = shadowMatrices_[sampled];
    shadowWrite_ = other;
  } else {
    shadowReady_ = {false, false};
  }

  glViewport(0, bottom, width, height);
  // The clear shows only past the haze, and matches it.
  glClearColor(kHorizonHaze.x, kHorizonHaze.y, kHorizonHaze.z, 1.0f);
  // glClearDepth takes a double and is desktop only; glClearDepthf is ES (and desktop 4.1).
  if (epoxy_is_desktop_gl())
    glClearDepth(1.0);
  else
    glClearDepthf(1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Closed shapes wind counter-clockwise outside (in GL's window frame after the camera's
  // matrices); planes and quads must show from both sides.
  glCullFace(GL_BACK);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);

  const GlProgram& mesh = shadows ? shadowedProgram_ : meshProgram_;
  glUseProgram(mesh.id());
  glUniformMatrix4fv(mesh.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniformMatrix4fv(mesh.Uniform("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowMatrix));
  const Vec3 cameraRight = camera->transform().right();
  const Vec3 cameraUp = camera->transform().up();
  glUniform3fv(mesh.Uniform("uCameraRight"), 1, glm::value_ptr(cameraRight));
  glUniform3fv(mesh.Uniform("uCameraUp"), 1, glm::value_ptr(cameraUp));
  glUniform4fv(mesh.Uniform("uEye"), 1, glm::value_ptr(eye));
  glUniform3fv(mesh.Uniform("uLightDir"), 1, glm::value_ptr(lightDir));
  glUniform3fv(mesh.Uniform("uLightColor"), 1, glm::value_ptr(lightColor));
  glUniform3fv(mesh.Uniform("uSkyColor"), 1, glm::value_ptr(kSkyAmbient));
  glUniform3fv(mesh.Uniform("uGroundColor"), 1, glm::value_ptr(kGroundAmbient));
  glUniform3fv(mesh.Uniform("uFogColor"), 1, glm::value_ptr(kHorizonHaze));
  glUniform2f(mesh.Uniform("uFog"), kHazeStart, kHazeEnd);
  glUniform1i(mesh.Uniform("uShadowMap"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTextures_[sampled]);
  for (size_t k = 0; k < slots_.size(); ++k) {
    MeshSlot& slot = slots_[k];
    if (static_cast<MeshKind>(k) == MeshKind::Quad) continue;  // the faces, below
    if (IsClosed(static_cast<MeshKind>(k))) {
      glEnable(GL_CULL_FACE);
      // The world is left-handed: a triangle whose corners turn counter-clockwise by the
      // right-hand rule seen from outside shows clockwise once projected for GL.
      glFrontFace(GL_CW);
      DrawBatch(slot, slot.opaque, static_cast<int>(slot.opaque.instances.size()));
      glFrontFace(GL_CCW);
      DrawBatch(slot, slot.mirrored, static_cast<int>(slot.mirrored.instances.size()));
    } else {
      glDisable(GL_CULL_FACE);
      DrawBatch(slot, slot.opaque, static_cast<int>(slot.opaque.instances.size()));
    }
  }
  glFrontFace(GL_CCW);
  // See-through shapes show their far side through the near one.
  glDisable(GL_CULL_FACE);
  if (MeshSlot& quads = slots_[static_cast<size_t>(MeshKind::Quad)]; !quads.opaque.instances.empty()) {
    glUseProgram(faceProgram_.id());
    glUniformMatrix4fv(faceProgram_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(faceProgram_.Uniform("uCameraRight"), 1, glm::value_ptr(cameraRight));
    glUniform3fv(faceProgram_.Uniform("uCameraUp"), 1, glm::value_ptr(cameraUp));
    DrawBatch(quads, quads.opaque, static_cast<int>(quads.opaque.instances.size()));
    glUseProgram(mesh.id());
  }

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (MeshSlot& slot : slots_)
    DrawBatch(slot, slot.transparent, static_cast<int>(slot.transparent.instances.size()));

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
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace lt::client

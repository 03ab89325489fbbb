// Camera projections and picking rays, material properties, blend shapes, particles and trails.
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/presentation.h"
#include "platform/render/trail_renderer.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace lt {
namespace {

// Drives the camera, material, mesh, animator, particle and trail code through small scenes and
// checks the numbers that come back. A test that needs an object makes it in an engine of its own,
// adds the component under test and then moves time by hand, so results depend on frame counts and
// not on the machine. Animations and particles advance when frames run. Trails also need a drawn
// frame or a direct sample, so those tests pair the two steps in that order.
constexpr float kEps = 1e-3f;

void ExpectNear(Vec3 a, Vec3 b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Each test gets a new engine, so no tagged camera is left over from another test; the check for
// the main camera relies on that. The pixel values below assume a screen 540 wide and 960 high,
// whose centre is (270, 480). MakeCamera sets neither field of view nor near plane, so the 60
// degrees and 0.3 behind the expected numbers are the camera's defaults.
class CameraTest : public ::testing::Test {
 protected:
  // The tag is what makes the camera a candidate for Camera::main(); a bare Camera component is
  // not enough. Angles are in degrees.
  Camera* MakeCamera(Vec3 pos, Vec3 euler, bool ortho = false) {
    GameObject* g = engine.scene().CreateObject("cam");
    g->tag = "MainCamera";
    g->transform().SetPosition(pos);
    g->transform().SetEulerAngles(euler);
    auto* c = g->AddComponent<Camera>();
    c->orthographic = ortho;
    return c;
  }
  Engine engine;
};

TEST_F(CameraTest, PointAheadProjectsToScreenCentreAndCentreRayLooksForward) {
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    Camera* cam = MakeCamera({3, 10, -4}, {40, 30, 0}, ortho);
    const Vec3 ahead = cam->transform().position() + cam->transform().forward() * 12.0f;
    // The z of a screen point is the distance along the camera's forward axis, not a 0 to 1 depth.
    // A point 12 ahead therefore gives (270, 480, 12) in both projections.
    const Vec3 s = cam->WorldToScreenPoint(ahead);
    ExpectNear(s, {270, 480, 12});

    const Ray r = cam->ScreenPointToRay({270, 480});
    ExpectNear(r.direction, cam->transform().forward());
    // The ray starts on the near plane.
    ExpectNear(r.origin, cam->transform().position() + cam->transform().forward() * 0.3f);
    engine.scene().Destroy(&cam->gameObject());
  }
}

TEST_F(CameraTest, ScreenAxesAreBottomLeftOriginRightAndUp) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  // World +x is to the right (x grows), world +y up (y grows from the bottom).
  const Vec3 right = cam->WorldToScreenPoint({1, 0, 10});
  const Vec3 up = cam->WorldToScreenPoint({0, 1, 10});
  EXPECT_GT(right.x, 270);
  EXPECT_NEAR(right.y, 480, kEps);
  EXPECT_GT(up.y, 480);
  // The top edge of the screen is half the vertical field of view above forward.
  const Ray top = cam->ScreenPointToRay({270, 960});
  // The camera is not rotated and the pixel is in the middle column, so the ray has no sideways
  // part and atan2(y, z) is its angle above forward: half of 60 degrees.
  EXPECT_NEAR(std::atan2(top.direction.y, top.direction.z) * kRad2Deg, 30.0f, 1e-2f);
}

TEST_F(CameraTest, ScreenPointAndRayRoundTrip) {
  Camera* cam = MakeCamera({5, 20, -10}, {55, -20, 0});
  const Vec2 pixel{100, 800};
  const Ray r = cam->ScreenPointToRay(pixel);
  // Any point on the ray must land on the pixel the ray came from; 37 is just a distance well
  // inside the view.
  const Vec3 s = cam->WorldToScreenPoint(r.GetPoint(37.0f));
  EXPECT_NEAR(s.x, pixel.x, 0.01f);
  EXPECT_NEAR(s.y, pixel.y, 0.01f);
  ExpectNear(cam->ScreenToWorldPoint(s), r.GetPoint(37.0f), 1e-2f);
  // The matrices the client draws with agree with the conversions.
  const Vec4 clip = cam->ProjectionMatrix() * cam->ViewMatrix() * Vec4(r.GetPoint(37.0f), 1.0f);
  // Dividing by w gives x from -1 to 1, which is then stretched over 540 pixels. Pixel 100
  // corresponds to about -0.63: (-0.63 + 1) * 0.5 * 540 is about 100.
  EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * 540, pixel.x, 0.01f);
  // Depth runs from -1 at the near plane to 1 at the far plane, so a visible point lies strictly
  // between them.
  EXPECT_GT(clip.z / clip.w, -1.0f);
  EXPECT_LT(clip.z / clip.w, 1.0f);
}

TEST_F(CameraTest, MainIsTheFirstActiveTaggedCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  GameObject* other = engine.scene().CreateObject("other");
  other->AddComponent<Camera>();
  // The untagged camera is still ignored, although it is the only one in the scene.
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* a = MakeCamera({}, {});
  Camera* b = MakeCamera({}, {});
  EXPECT_EQ(Camera::main(), a);
  // Switching off the object and switching off the component both take a camera out of the
  // running, and the next tagged one takes over.
  a->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), b);
  b->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(MaterialTest, PropertyIdsAreStablePerName) {
  const int base = Material::PropertyToID("_BaseColor");
  EXPECT_EQ(Material::PropertyToID("_BaseColor"), base);
  EXPECT_NE(Material::PropertyToID("_Color"), base);
  // Names are case-sensitive: a different case is a different property.
  EXPECT_NE(Material::PropertyToID("_basecolor"), base);

  auto m = Material::Create("road", Color(0.2f, 0.3f, 0.4f));
  EXPECT_TRUE(m->HasProperty(base));
  EXPECT_TRUE(m->HasProperty("_BaseColor"));
  EXPECT_FALSE(m->HasProperty("_Color"));
  EXPECT_FALSE(m->emissive());
  EXPECT_EQ(m->GetColor(base), Color(0.2f, 0.3f, 0.4f));
  EXPECT_EQ(m->GetColor("_Missing"), Color::White());

  Material legacy("legacy");
  legacy.SetColor("_Color", Color(1, 0, 0));
  // With only "_Color" set, color() falls back to it. Once "_BaseColor" is set as well, that one
  // wins, as the next step shows.
  EXPECT_EQ(legacy.color(), Color(1, 0, 0));
  legacy.SetColor(base, Color(0, 1, 0));
  EXPECT_EQ(legacy.color(), Color(0, 1, 0));

  auto glow = Material::Create("glow", Color(1, 1, 0), true);
  EXPECT_TRUE(glow->emissive());
  EXPECT_EQ(glow->GetColor("_EmissionColor"), Color(1, 1, 0));
  auto copy = glow->Clone();
  // The clone has its own property values, so painting it blue must leave the source yellow.
  copy->SetColor(base, Color(0, 0, 1));
  EXPECT_EQ(glow->color(), Color(1, 1, 0));
}

TEST(SkinnedMeshRendererTest, WeightsByIndexWithinTheMesh) {
  Engine engine;
  LogCapture cap;
  auto* r = engine.scene().CreateObject("face")->AddComponent<SkinnedMeshRenderer>();
  // "Smile" appears twice on purpose. Lookup by name gives the first, index 0, so the shape at
  // index 2 can be reached by index only.
  r->sharedMesh = std::make_shared<Mesh>(Mesh{"face", MeshKind::Sphere, {"Smile", "Blink", "Smile"}});
  EXPECT_EQ(r->sharedMesh->GetBlendShapeIndex("Smile"), 0);
  EXPECT_EQ(r->sharedMesh->GetBlendShapeIndex("smile"), -1);
  // Weights are not clamped to 100: 140 is read back as 140.
  r->SetBlendShapeWeight(1, 140);
  EXPECT_EQ(r->GetBlendShapeWeight(1), 140);
  EXPECT_EQ(r->GetBlendShapeWeight(2), 0);
  // Three shapes mean indices 0 to 2. Index 3 is refused with an error, and reading it gives 0.
  r->SetBlendShapeWeight(3, 10);
  EXPECT_TRUE(cap.Contains("SkinnedMeshRenderer has no blend shape at index 3 (it has 3)", LogLevel::Error));
  EXPECT_EQ(r->GetBlendShapeWeight(3), 0);
}

TEST(AnimatorTest, PlayAndCrossFadeSwitchStateAndRecordTheCall) {
  Engine engine;
  ManualClock clock;
  LogCapture cap;
  auto* a = engine.scene().CreateObject("car")->AddComponent<Animator>();
  a->controller =
      std::make_shared<AnimatorController>(AnimatorController{{{"Idle", 1.0f, 11}, {"Jump", 0.5f, 12}}});
  EXPECT_EQ(a->currentState(), nullptr);
  a->Play("Jump");
  ASSERT_NE(a->currentState(), nullptr);
  EXPECT_EQ(a->currentState()->name, "Jump");
  // Fifteen frames of 1/60 s are 0.25 s, half of the 0.5 s "Jump". One frame is about 0.033 of
  // that state, so the tolerance allows for one frame either way.
  engine.RunFrames(clock, 15);
  EXPECT_NEAR(a->normalizedTime(), 0.5f, 0.05f);
  a->CrossFade(11, 0.25f);
  EXPECT_EQ(a->currentState()->name, "Idle");
  EXPECT_EQ(a->lastCall()->kind, AnimatorCall::Kind::CrossFade);
  EXPECT_EQ(a->lastCall()->stateId, 11);
  EXPECT_EQ(a->lastCall()->fadeSeconds, 0.25f);
  a->Play("Fly");
  EXPECT_EQ(a->currentState()->name, "Idle");
  // The failed Play("Fly") keeps the current state but is still counted: Play, CrossFade, Play.
  EXPECT_EQ(a->callCount(), 3);
  EXPECT_TRUE(cap.Contains("Animator on 'car' has no state 'Fly'", LogLevel::Warning));
}

TEST(ParticleSystemTest, EmitsAtItsRateAndStopsWithChildren) {
  Engine engine;
  ManualClock clock;
  GameObject* root = engine.scene().CreateObject("fx");
  GameObject* child = engine.scene().CreateObject("sparks", root);
  auto* p = root->AddComponent<ParticleSystem>();
  auto* c = child->AddComponent<ParticleSystem>();
  child->SetActive(false);  // inactive children are still reached
  p->emissionRate = 30;
  // Longer than the whole test, so no particle expires and the counts depend on emission alone.
  p->startLifetime = 10;
  p->Play();
  EXPECT_TRUE(p->isPlaying());
  EXPECT_TRUE(c->isPlaying());
  engine.RunFrames(clock, 60);
  // Sixty frames are one second, and 30 a second gives 30; the margin of one covers a particle
  // that falls on the last frame.
  EXPECT_NEAR(p->particleCount(), 30, 1);

  p->Stop();
  EXPECT_FALSE(p->isEmitting());
  EXPECT_FALSE(c->isPlaying());
  const int left = p->particleCount();
  engine.RunFrames(clock, 10);
  EXPECT_EQ(p->particleCount(), left);  // stopped emitting: live particles stay until they expire
  // False limits the call to this system and leaves the children alone.
  p->Play(false);
  p->Stop(false, ParticleSystem::StopBehavior::StopEmittingAndClear);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_TRUE(p->isStopped());
}

TEST(TrailRendererTest, KeepsRecentPositionsInGameTime) {
  Engine engine;
  ManualClock clock;
  GameObject* g = engine.scene().CreateObject("car");
  auto* t = g->AddComponent<TrailRenderer>();
  t->time = 0.5f;
  // Frames alone record nothing: points are taken when a frame is drawn.
  engine.RunFrames(clock, 5);
  EXPECT_EQ(t->pointCount(), 0u);
  for (int i = 0; i < 120; ++i) {
    g->transform().SetPosition({static_cast<float>(i), 0, 0});
    engine.RunFrame(1.0 / 60.0);
    engine.presentation().Present(CameraView(engine.time().time()));
  }
  // Points no older than half a game second: the frame now plus the 30 before it.
  ASSERT_EQ(t->pointCount(), 31u);
  EXPECT_EQ(t->point(t->pointCount() - 1).position.x, 119.0f);
  // The last frame put the car at 119 and the oldest point kept is 30 frames earlier, at 89.
  EXPECT_EQ(t->point(0).position.x, 89.0f);
  t->emitting = false;
  // Forty frames are about 0.67 s, longer than the 0.5 s window. Old points still age out while
  // the trail is not emitting.
  for (int i = 0; i < 40; ++i) {
    engine.RunFrame(1.0 / 60.0);
    engine.presentation().Present(CameraView(engine.time().time()));
  }
  EXPECT_EQ(t->pointCount(), 0u);
}

TEST(TrailRendererTest, OnlyTrailsInViewAreSampledAndDisabledOnesLeave) {
  Engine engine;
  GameObject* near = engine.scene().CreateObject("near");
  GameObject* far = engine.scene().CreateObject("far");
  near->transform().SetPosition({0, 0, 10});
  far->transform().SetPosition({500, 0, 10});
  auto* a = near->AddComponent<TrailRenderer>();
  auto* b = far->AddComponent<TrailRenderer>();
  // A camera at the origin looking along +z with a 60-degree field: the far trail is off to the side.
  const Mat4 viewProjection = glm::perspectiveLH_NO(glm::radians(60.0f), 1.0f, 0.3f, 1000.0f);
  const CameraView view(viewProjection, 0.0);
  EXPECT_TRUE(view.Sees({0, 0, 10}, 0));
  // At depth 10 the view reaches only 10 * tan(30°), about 5.8, to each side, so a radius of 3
  // cannot bring x = 500 into it.
  EXPECT_FALSE(view.Sees({500, 0, 10}, 3));
  EXPECT_TRUE(view.Sees({0, 0, -0.5f}, 1));  // behind the near plane, but the sphere reaches it
  engine.presentation().Present(view);
  EXPECT_EQ(a->pointCount(), 1u);
  EXPECT_EQ(b->pointCount(), 0u);
  ASSERT_EQ(engine.presentation().visibleTrails().size(), 1u);
  EXPECT_EQ(engine.presentation().visibleTrails()[0], a);
  // Deactivating the object removes its trail from the visible list at once, without waiting for
  // the next Present.
  near->SetActive(false);
  EXPECT_TRUE(engine.presentation().visibleTrails().empty());
  engine.presentation().Present(CameraView(engine.time().time()));
  EXPECT_EQ(engine.presentation().visibleTrails(), std::vector<TrailRenderer*>{b});
}

TEST(TrailRendererTest, RingIsBounded) {
  Engine engine;
  GameObject* g = engine.scene().CreateObject("car");
  auto* t = g->AddComponent<TrailRenderer>();
  // The 400 frames last under 7 s, so age removes nothing here and only the point limit can.
  t->time = 100;
  for (int i = 0; i < 400; ++i) {
    g->transform().SetPosition({static_cast<float>(i), 0, 0});
    engine.RunFrame(1.0 / 60.0);
    t->Sample(engine.time().time());
  }
  ASSERT_EQ(t->pointCount(), TrailRenderer::kMaxPoints);
  // When full, the oldest points are dropped first: the newest is 399 and the first one kept is
  // 400 - kMaxPoints.
  EXPECT_EQ(t->point(0).position.x, 400.0f - TrailRenderer::kMaxPoints);
  EXPECT_EQ(t->point(TrailRenderer::kMaxPoints - 1).position.x, 399.0f);
}

}  // namespace
}  // namespace lt

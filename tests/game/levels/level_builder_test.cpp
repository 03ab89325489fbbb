// The look of a built level where it can go wrong in ways a player sees: lane arrows pointing the
// lane's way on its own side, markings riding with their piece, a lamp lit or dark with its light and
// trees kept off the roads.
#include "levels/level_builder.h"

#include "platform/engine.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "traffic/traffic_light.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lt {
namespace {

// A street along z (centre x = 0) with its two lanes, a crossing square at its north end and a
// side street leaving it eastwards; one light on the northbound lane.
LevelData Junction() {
  LevelData level;
  level.name = "Junction";
  level.roads = {{"north", {Vec3(1, 0, -20), Vec3(1, 0, 20)}, PathType::Linear},
                 {"south", {Vec3(-1, 0, 20), Vec3(-1, 0, -20)}, PathType::Linear},
                 {"east", {Vec3(-20, 0, 11), Vec3(20, 0, 11)}, PathType::Linear}};
  level.lights = {{"stop", "north", 29.0f, 0, 5}};
  level.pieces = {
      {"street", {0, -20}, {0, 10}, 4}, {"square", {0, 10}, {0, 14}, 4}, {"side", {2, 12}, {20, 12}, 4}};
  LevelSection s;
  s.roads = {"north", "south", "east"};
  s.lights = {"stop"};
  s.pieces = {"street", "square", "side"};
  level.sections = {s};
  return level;
}

class LevelLook : public ::testing::Test {
 protected:
  Engine engine;
  ManualClock clock;
  BuiltLevel built = BuildLevel(engine.scene(), Junction());

  // Every descendant of `under` called `name`, hidden ones included.
  static std::vector<GameObject*> Named(const GameObject& under, std::string_view name) {
    std::vector<GameObject*> found;
    for (GameObject* child : under.children()) {
      if (child->name == name) found.push_back(child);
      for (GameObject* deeper : Named(*child, name)) found.push_back(deeper);
    }
    return found;
  }
};

TEST_F(LevelLook, ArrowsPointEachLaneTheWayItRunsOnItsOwnSide) {
  GameObject& street = *built.pieces[0];
  const std::vector<GameObject*> heads = Named(street, "Arrow Head");
  ASSERT_FALSE(heads.empty());
  int north = 0, south = 0;
  for (GameObject* head : heads) {
    const Mat4 m = head->transform().localToWorld();
    const Vec3 tip = glm::normalize(Vec3(m * Vec4(0, 1, 0, 0)));  // the cone's tip is its +y
    const float x = m[3][0];
    EXPECT_NEAR(std::fabs(x), 1.0f, 1e-3f) << "arrow off its lane";
    EXPECT_NEAR(std::fabs(tip.z), 1.0f, 1e-3f) << "arrow not along the street";
    // East of the centre line the lane runs north, west of it south.
    EXPECT_EQ(tip.z > 0, x > 0) << "arrow at x " << x << " points the wrong way";
    (tip.z > 0 ? north : south)++;
    // Flat on the road surface: no higher than a coat of paint.
    EXPECT_GT(m[3][1], -0.01f);
    EXPECT_LT(m[3][1], 0.05f);
  }
  EXPECT_EQ(north, south);
  // The crossing square carries no lines; the street has zebras only at its crossing end.
  EXPECT_TRUE(Named(*built.pieces[1], "Dash").empty());
  for (GameObject* zebra : Named(street, "Zebra")) EXPECT_GT(zebra->transform().localToWorld()[3][2], 8.0f);
  EXPECT_FALSE(Named(street, "Zebra").empty());
}

TEST_F(LevelLook, MarkingsShrinkAndRiseWithTheirPieceAsItDropsIn) {
  GameObject& street = *built.pieces[0];
  GameObject* dash = Named(street, "Dash").front();
  const Vec3 before = Vec3(dash->transform().localToWorld()[3]);
  street.transform().SetLocalScale(vec3::zero);
  street.transform().SetLocalPosition(street.transform().localPosition() + Vec3(0, 6, 0));
  const Mat4 dropping = dash->transform().localToWorld();
  EXPECT_NEAR(glm::length(Vec3(dropping[0])), 0.0f, 1e-6f);
  EXPECT_NEAR(dropping[3][1], 6.0f - 0.05f, 1e-3f);  // the piece's centre, its marks collapsed into it
  EXPECT_NEAR(before.y, 0.01f, 1e-3f);
}

TEST_F(LevelLook, EachLampShowsLitOrDarkWithTheLight) {
  TrafficLight& light = *built.lights[0];
  GameObject& g = light.gameObject();
  GameObject* greenOff = Named(g, "Green Off").front();
  GameObject* redOff = Named(g, "Red Off").front();
  for (bool green : {true, false, true}) {
    light.Pass(green);
    EXPECT_EQ(light.lights[0]->activeSelf(), green);
    EXPECT_EQ(light.lights[1]->activeSelf(), !green);
    // Neither lamp ever vanishes: the unlit one shows dark in its place.
    EXPECT_NE(light.lights[0]->activeSelf(), greenOff->activeSelf());
    EXPECT_NE(light.lights[1]->activeSelf(), redOff->activeSelf());
  }
  EXPECT_TRUE(light.lights[0]->GetComponent<MeshRenderer>()->material()->emissive());
  EXPECT_FALSE(greenOff->GetComponent<MeshRenderer>()->material()->emissive());
}

TEST_F(LevelLook, TreesStayOffEveryPiece) {
  const std::vector<GameObject*> trees = Named(*built.root, "Tree");
  ASSERT_FALSE(trees.empty());
  for (GameObject* tree : trees) {
    const Vec3 p = tree->transform().position();
    for (const LevelPiece& piece : Junction().pieces) {
      const Vec2 lo = glm::min(piece.from, piece.to) - Vec2(piece.width * 0.5f);
      const Vec2 hi = glm::max(piece.from, piece.to) + Vec2(piece.width * 0.5f);
      EXPECT_FALSE(p.x > lo.x && p.x < hi.x && p.z > lo.y && p.z < hi.y) << "tree at " << p.x << ", " << p.z;
    }
  }
}

}  // namespace
}  // namespace lt

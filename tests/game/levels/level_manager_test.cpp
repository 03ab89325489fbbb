// The level manager: the section walk across levels, start-up in a later level, road pieces
// dropping in, gates shown as bought, the size-up within and across levels and the camera.
#include "tests/support/economy_scene.h"

#include "platform/log.h"
#include "platform/render/camera.h"

#include <fmt/format.h>

#include <algorithm>

namespace lt {
namespace {

using testing_economy::EconomyScene;
using testing_economy::Lane;

// Levels of `counts[i]` sections of one lane each.
std::vector<LevelData> LevelsOf(std::initializer_list<int> counts) {
  std::vector<LevelData> levels;
  for (int count : counts) {
    LevelData l;
    l.name = fmt::format("L{}", levels.size());  // GCC 12 warns (-Wrestrict) about "L" + string
    l.roads = {Lane("r", 0, 0, 10)};
    for (int i = 0; i < count; ++i) l.sections.push_back(LevelSection{std::nullopt, {"r"}, {}, {}, {}, {}});
    levels.push_back(l);
  }
  return levels;
}

using Levels = EconomyScene;

TEST_F(Levels, SizeUpCountsWalkTheSectionsOfEveryLevelInOrder) {
  LM manager;
  manager.levels = LevelsOf({3, 2});
  const std::array<int, 2> expected[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {-1, -1}};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(manager.IndexesOf(n), expected[n]) << "count " << n;
  EXPECT_EQ(manager.IndexesOf(-1), (std::array<int, 2>{-1, -1}));
  EXPECT_EQ(manager.SectionCount(), 5);
}

TEST_F(Levels, StartUpShowsTheSavedSectionWithItsGatesAndCamera) {
  store->SetInt("Income", 1);
  Build();
  EXPECT_EQ(lm->levelIndexes, (std::array<int, 2>{0, 0}));
  ASSERT_EQ(lm->gates.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(lm->gates[i]->value, static_cast<float>(i + 1));
  EXPECT_TRUE(lm->gates[0]->gameObject().activeInHierarchy());
  EXPECT_TRUE(lm->gates[1]->gameObject().activeInHierarchy());
  EXPECT_FALSE(lm->gates[2]->gameObject().activeSelf());
  // Section 0 shows lanes a and b only.
  const std::vector<Ref<Road>>& roads = lm->level->built.roads;
  EXPECT_TRUE(roads[0]->gameObject().activeInHierarchy());
  EXPECT_TRUE(roads[1]->gameObject().activeInHierarchy());
  EXPECT_FALSE(roads[2]->gameObject().activeInHierarchy());
  // The camera sits on the section's marker at once.
  EXPECT_NEAR(glm::distance(gm().cam->transform().position(), Vec3(0, 50, -30)), 0.0f, 1e-4f);
  EXPECT_FALSE(lm->level->sections[0].cam->activeSelf());
}

TEST_F(Levels, ASavedCountInALaterLevelBuildsThatLevel) {
  store->SetInt("Size Up", 4);
  store->SetInt("Income", 1);
  Build();
  EXPECT_EQ(lm->levelIndexes, (std::array<int, 2>{1, 1}));
  EXPECT_EQ(lm->level->levelIndex, 1);
  EXPECT_EQ(lm->level->gameObject().name, "Level Field");
  ASSERT_EQ(lm->gates.size(), 3u);
  EXPECT_TRUE(lm->gates[1]->gameObject().activeInHierarchy());
  EXPECT_FALSE(lm->gates[2]->gameObject().activeSelf());
  EXPECT_EQ(controller->CollectRoads().size(), 3u);
}

TEST_F(Levels, ACountPastTheLastSectionIsLoggedAndShowsTheLast) {
  store->SetInt("Size Up", 9);
  LogCapture cap;
  Build();
  EXPECT_TRUE(
      cap.Contains("Saved size-up count 9 lies past the last of the 5 sections; the last section is shown",
                   LogLevel::Error));
  EXPECT_EQ(lm->levelIndexes, (std::array<int, 2>{1, 1}));
}

TEST_F(Levels, RoadPiecesDropInByTheirDiagonalDistanceInRealTime) {
  Build();
  Frames(120);  // the level's own pieces are in place
  std::vector<GameObject*> pieces;
  for (float x : {-3.0f, 1.0f, 2.0f}) {  // x + z = -3, 1, 2
    GameObject* g = engine.scene().CreateObject("Piece");
    g->tag = kRoadPieceTag;
    g->transform().SetLocalPosition(Vec3(x, 0, 0));
    g->transform().SetLocalScale(Vec3(2, 1, 3));
    pieces.push_back(g);
  }
  engine.time().timeScale = 2;  // real time: a speed-up changes nothing
  lm->ProcessTaggedObjects();
  for (GameObject* g : pieces) {
    EXPECT_EQ(g->tag, "Untagged");
    EXPECT_FLOAT_EQ(g->transform().localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(g->transform().localPosition().y, 10.0f);
  }
  auto started = [&](int i) { return pieces[static_cast<size_t>(i)]->transform().localScale().x > 0; };
  Frames(1);  // 1/60 s: the piece at 1 grows
  EXPECT_TRUE(started(1));
  EXPECT_FALSE(started(2));
  EXPECT_FALSE(started(0));
  Frames(3);  // past 0.05 s: the piece at 2
  EXPECT_TRUE(started(2));
  EXPECT_FALSE(started(0));
  Frames(3);  // past 0.1 s: the piece at -3
  EXPECT_TRUE(started(0));
  Frames(36);  // 0.5 s after the last start
  for (GameObject* g : pieces) {
    EXPECT_NEAR(g->transform().localScale().x, 2.0f, 1e-4f);
    EXPECT_NEAR(g->transform().localPosition().y, 0.0f, 1e-4f);
  }
}

TEST_F(Levels, GatesUpToTheBoughtCountAreShown) {
  LevelData six;
  six.name = "Six";
  six.roads = {Lane("r", 0, -50, 50)};
  LevelSection s{std::nullopt, {"r"}, {}, {}, {}, {}};
  for (int i = 0; i < 6; ++i) {
    six.gates.push_back({"g" + std::to_string(i), "r", 10.0f * static_cast<float>(i + 1)});
    s.gates.push_back("g" + std::to_string(i));
  }
  six.sections = {s};
  levels = {six};
  store->SetInt("Income", 2);
  Build();
  ASSERT_EQ(lm->gates.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(lm->gates[i]->gameObject().activeInHierarchy(), i <= 2) << i;
  gm().upgrades[kGateIncomeTrack].upgradeLevel = 0;
  lm->UpdateGates();
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(lm->gates[i]->gameObject().activeSelf(), i == 0) << i;
}

TEST_F(Levels, SizeUpWithinALevelSwapsSectionsAndGlidesTheCamera) {
  Build();
  Frames(120);
  Road* a = lm->level->built.roads[0].Get();
  Road* b = lm->level->built.roads[1].Get();
  Road* c = lm->level->built.roads[2].Get();
  GameObject* pieceA = lm->level->built.pieces[0].Get();
  GameObject* pieceC = lm->level->built.pieces[2].Get();
  engine.time().timeScale = 2;
  gm().upgrades[kSizeUpTrack].upgradeLevel = 1;
  lm->SwitchLevel();
  EXPECT_EQ(lm->levelIndexes, (std::array<int, 2>{0, 1}));
  EXPECT_TRUE(a->gameObject().activeInHierarchy());  // in both sections: stays
  EXPECT_FALSE(b->gameObject().activeInHierarchy());
  EXPECT_TRUE(c->gameObject().activeInHierarchy());
  EXPECT_FALSE(lm->gates[1]->gameObject().activeInHierarchy());  // its lane went away
  // The traffic takes the new roads.
  std::vector<Road*> paths;
  for (const Ref<Road>& r : controller->paths) paths.push_back(r.Get());
  EXPECT_EQ(paths, (std::vector<Road*>{a, c}));
  // The new piece drops in, the one shown before does not again.
  EXPECT_FLOAT_EQ(pieceC->transform().localScale().x, 0.0f);
  EXPECT_NEAR(pieceA->transform().localScale().x, 4.0f, 1e-4f);
  // The glide takes one game second: half a real second at double speed.
  Frames(15);
  EXPECT_GT(glm::distance(gm().cam->transform().position(), Vec3(10, 60, -35)), 0.1f);
  Frames(16);
  EXPECT_NEAR(glm::distance(gm().cam->transform().position(), Vec3(10, 60, -35)), 0.0f, 1e-3f);
}

TEST_F(Levels, SizeUpIntoTheNextLevelReplacesTheLevelObject) {
  store->SetInt("Size Up", 2);
  store->SetInt("Income", 1);
  Build();
  Ref<Level> town = lm->level;
  ASSERT_NE(controller->AddCar(0), nullptr);  // a car driving a road of the old level
  gm().upgrades[kSizeUpTrack].upgradeLevel = 3;
  lm->SwitchLevel();
  EXPECT_FALSE(Exists(town));
  ASSERT_TRUE(Exists(lm->level));
  EXPECT_EQ(lm->level->levelIndex, 1);
  EXPECT_EQ(lm->levelIndexes, (std::array<int, 2>{1, 0}));
  // The new level's gates are collected, numbered and shown as bought.
  ASSERT_EQ(lm->gates.size(), 3u);
  EXPECT_FLOAT_EQ(lm->gates[2]->value, 3.0f);
  EXPECT_TRUE(lm->gates[0]->gameObject().activeInHierarchy());
  EXPECT_TRUE(lm->gates[1]->gameObject().activeInHierarchy());
  EXPECT_FALSE(lm->gates[2]->gameObject().activeSelf());
  EXPECT_EQ(controller->paths.size(), 2u);
  // The car of the old level's road leaves the traffic.
  Frames(2);
  EXPECT_EQ(OnRoad(0), 0);
}

TEST_F(Levels, ASectionWithoutAMarkerLeavesTheCamera) {
  for (LevelSection& s : levels[0].sections) s.camera.reset();
  Build();
  const Vec3 before = gm().cam->transform().position();
  gm().upgrades[kSizeUpTrack].upgradeLevel = 1;
  lm->SwitchLevel();
  Frames(90);
  EXPECT_EQ(gm().cam->transform().position(), before);
}

}  // namespace
}  // namespace lt

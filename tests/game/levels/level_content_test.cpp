// The shipped levels: they load, grow section by section, keep their gates under the sections
// that reveal them, and every section's traffic keeps flowing over a long run under its lights.
#include "tests/support/economy_scene.h"

#include "platform/ui/graphic.h"

namespace lt {
namespace {

using testing_economy::EconomyScene;

std::vector<LevelData> ShippedLevels() {
  std::vector<LevelData> levels;
  EXPECT_TRUE(LoadLevels(DefaultLevelFiles(LANETOWN_SOURCE_DIR "/assets"), levels));
  return levels;
}

TEST(ShippedLevels, TenSectionsOrMoreThatGrowTheNetwork) {
  const std::vector<LevelData> levels = ShippedLevels();
  ASSERT_GE(levels.size(), 2u);
  int sections = 0;
  for (const LevelData& level : levels) {
    SCOPED_TRACE(level.name);
    sections += static_cast<int>(level.sections.size());
    for (size_t i = 0; i < level.sections.size(); ++i) {
      const LevelSection& s = level.sections[i];
      EXPECT_TRUE(s.camera.has_value()) << "section " << i;
      EXPECT_FALSE(s.gates.empty()) << "section " << i;
      if (i == 0) continue;
      // Each size-up shows more lanes, lights (crossings) or gates than the section before.
      const LevelSection& p = level.sections[i - 1];
      EXPECT_TRUE(s.roads.size() > p.roads.size() || s.lights.size() > p.lights.size() ||
                  s.gates.size() > p.gates.size())
          << "section " << i << " adds nothing";
      // A gate once revealed stays revealed.
      for (const std::string& g : p.gates)
        EXPECT_NE(std::find(s.gates.begin(), s.gates.end(), g), s.gates.end()) << g;
    }
  }
  EXPECT_GE(sections, 10);
  // Entering the next level never shows fewer gates than the last section of the one before.
  for (size_t l = 1; l < levels.size(); ++l)
    EXPECT_GE(levels[l].sections.front().gates.size(), levels[l - 1].sections.back().gates.size());
}

// Playing through every size-up of the shipped levels with the traffic running: each switch keeps
// the traffic on the new roads and the gates bought so far.
class PlayThrough : public EconomyScene {};

TEST_F(PlayThrough, EverySizeUpKeepsTheTrafficGoing) {
  levels = ShippedLevels();
  store->SetInt("Income", 3);
  data.cars[0].startCount = 20;
  Build();
  EndTutorial();
  pm->StartRoutines();
  controller->StartRoutine("StartTrafficRoutine", controller->StartTrafficRoutine());
  Frames(20 * 60);
  for (int n = 1; n < lm->SectionCount(); ++n) {
    SCOPED_TRACE(::testing::Message() << "size-up " << n);
    pm->IncreaseSize();
    EXPECT_EQ(lm->levelIndexes, lm->IndexesOf(n));
    // The gates bought so far stand on roads this section shows.
    for (size_t i = 0; i <= 3; ++i)
      EXPECT_TRUE(lm->gates.at(i)->gameObject().activeInHierarchy()) << "gate " << i;
    const int before = gm().gold;
    Frames(20 * 60);
    EXPECT_GT(gm().gold, before);  // cars pass the gates of the new section
    for (const Ref<Road>& road : controller->paths)
      EXPECT_TRUE(road && road->gameObject().activeInHierarchy());
  }
}

// Every section of every level, run alone for 600 game seconds with 40 owned cars (a new car every
// 1.5 s): in every minute of the run at least half as many cars reach the ends of their lanes as
// were created, so no crossing or light holds the traffic for good. (At 120 owned cars every
// section still passes about 110 cars a minute.)
class SectionFlow : public EconomyScene, public ::testing::WithParamInterface<int> {};

TEST_P(SectionFlow, CarsKeepFinishingForTenMinutes) {
  const std::vector<LevelData> shipped = ShippedLevels();
  ASSERT_FALSE(shipped.empty());
  LM walk;
  walk.levels = shipped;
  const int n = GetParam();
  ASSERT_LT(n, walk.SectionCount());
  levels = shipped;
  store->SetInt("Size Up", n);
  store->SetInt("Income", 100);
  data.cars[0].startCount = 40;
  Build();
  EndTutorial();
  pm->StartRoutines();
  controller->StartRoutine("StartTrafficRoutine", controller->StartTrafficRoutine());

  // Nothing merges, retires or crashes here: a car that is gone has reached its lane's end.
  std::vector<Ref<Car>> seen;
  std::vector<int> finishedPerMinute;
  int finished = 0;
  for (int frame = 1; frame <= 600 * 60; ++frame) {
    Frames(1);
    for (const Ref<Car>& car : seen) finished += car ? 0 : 1;
    seen.clear();
    for (const GM::CarClass& kind : gm().cars) seen.insert(seen.end(), kind.cars.begin(), kind.cars.end());
    if (frame % 3600 == 0) {
      finishedPerMinute.push_back(finished);
      finished = 0;
    }
  }
  const std::array<int, 2> at = walk.IndexesOf(n);
  for (size_t m = 0; m < finishedPerMinute.size(); ++m)
    EXPECT_GE(finishedPerMinute[m], 20) << "level " << at[0] << " section " << at[1] << ", minute " << m + 1;
  EXPECT_GT(gm().gold, 1000);  // the gates paid along the way
}

// One run per section of the shipped files (read when the suite is set up).
std::vector<int> SectionNumbers() {
  LM walk;
  LoadLevels(DefaultLevelFiles(LANETOWN_SOURCE_DIR "/assets"), walk.levels);
  std::vector<int> numbers(static_cast<size_t>(std::max(walk.SectionCount(), 1)));
  for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<int>(i);
  return numbers;
}

INSTANTIATE_TEST_SUITE_P(EverySection, SectionFlow, ::testing::ValuesIn(SectionNumbers()));

}  // namespace
}  // namespace lt

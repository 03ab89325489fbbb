// Tests of the person factory and the geometry helpers.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "extensions/utils/math_utils.h"
#include "extensions/utils/person_factory.h"
#include "platform/log.h"
#include "platform/random.h"

namespace lt::ext {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// PersonFactory keeps its lists and resource folder in static state, so each test starts and ends
// with a reset. Files go into a folder of the test's own.
class PersonFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* env = std::getenv("LANETOWN_TEST_TMP");
    // A variable that is set but empty counts as unset; otherwise the folder would be made
    // relative to the working directory.
    const fs::path root = env != nullptr && *env != '\0' ? fs::path(env) : fs::temp_directory_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep tests that run in parallel out of each other's folders.
    // Clearing the folder first removes leftovers from an earlier process with the same id.
    dir = root / ("names_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Must be read before a test changes the folder, since TearDown puts this value back.
    defaultResources = PersonFactory::ResourceFolder();
    PersonFactory::Reset();
    Random::Seed(5);
  }
  void TearDown() override {
    PersonFactory::SetResourceFolder(defaultResources);
    PersonFactory::Reset();
    fs::remove_all(dir);
  }

  // Creates missing parent folders, so a name such as "lists/girls.txt" works. Binary mode keeps
  // "\r\n" as written on every platform, and the temporary stream is closed before the path is
  // returned.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = dir / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  fs::path dir;
  fs::path defaultResources;
};

TEST(LineSplitTest, FilesSplitAtAnyLineEndResourcesAtLineFeeds) {
  // "\r\n" counts as one line end, or an empty name would appear between Ann and Bo. A line end at
  // the close of the text adds no empty piece, but a blank line in the middle is kept.
  EXPECT_EQ(SplitLines("Ann\r\nBo\rCy\nDi\n"), (Names{"Ann", "Bo", "Cy", "Di"}));
  EXPECT_EQ(SplitLines("Ann\n\nBo"), (Names{"Ann", "", "Bo"}));
  EXPECT_EQ(SplitLines("Ann\r\n"), Names{"Ann"});
  EXPECT_TRUE(SplitLines("").empty());
  // The resource splitter cuts at "\n" only: the "\r" stays on the name, and the text after the
  // last "\n" counts as a piece even when empty.
  EXPECT_EQ(SplitAtLineFeeds("Ann\r\nBo\n"), (Names{"Ann\r", "Bo", ""}));
  EXPECT_EQ(SplitAtLineFeeds(""), Names{""});
}

TEST_F(PersonFactoryTest, GettersRefuseBeforeInitialisation) {
  LogCapture cap;
  // The Reset in SetUp leaves the factory uninitialised, so each getter returns no value and logs
  // at Info level.
  EXPECT_FALSE(PersonFactory::GetRandomPerson().has_value());
  EXPECT_FALSE(PersonFactory::GetRandomName().has_value());
  EXPECT_FALSE(PersonFactory::GetPersonByGender(Gender::Female).has_value());
  EXPECT_FALSE(PersonFactory::GetNameByGender(Gender::Male).has_value());
  EXPECT_EQ(cap.Count(LogLevel::Info), 4);  // one line per call
  EXPECT_TRUE(cap.Contains("Not initialized. Initialization required.", LogLevel::Info));
}

TEST_F(PersonFactoryTest, MissingFileIsReportedAndTheFactoryStillWorks) {
  const std::string male = Write("male.txt", "Al\r\nBen\r\n");
  const std::string female = (dir / "absent.txt").string();
  LogCapture cap;
  PersonFactory::Initialize(female, male);
  EXPECT_TRUE(cap.Contains(female + " is Empty. Female name Initialization Failed.", LogLevel::Error));
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
  // A list that fails to load does not stop initialisation; the other list can be used at once.
  EXPECT_TRUE(PersonFactory::IsInitialized());
  EXPECT_EQ(PersonFactory::MaleNames(), (Names{"Al", "Ben"}));
  EXPECT_TRUE(PersonFactory::FemaleNames().empty());

  EXPECT_FALSE(PersonFactory::GetNameByGender(Gender::Female).has_value());
  // With no names to choose from, the name getter returns nothing, while the person getter still
  // returns a person whose name is empty.
  const auto person = PersonFactory::GetPersonByGender(Gender::Female);
  ASSERT_TRUE(person.has_value());
  EXPECT_EQ(person->ToString(), "Name: , Gender: Female");

  cap.Clear();
  PersonFactory::Initialize(female, (dir / "gone.txt").string());
  EXPECT_TRUE(cap.Contains((dir / "gone.txt").string() + " is Empty. Male name Initialization Failed.",
                           LogLevel::Error));
  EXPECT_TRUE(PersonFactory::MaleNames().empty());  // a new Initialize starts from empty lists
}

TEST_F(PersonFactoryTest, GenderIsTheParityOfTheDraw) {
  // One name per list, so the name drawn also tells which gender was chosen.
  PersonFactory::Initialize(Write("f.txt", "Fay\n"), Write("m.txt", "Max\n"));
  for (int i = 0; i < 20; ++i) {
    // The upper bound is exclusive, so [3, 4) holds only 3. An odd draw gives Female and an even
    // one Male.
    const auto odd = PersonFactory::GetRandomPerson(3, 4);  // always draws 3
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->ToString(), "Name: Fay, Gender: Female");
    EXPECT_EQ(PersonFactory::GetRandomName(-7, 1), "Max");   // bounds raised to [0, 1): always 0
    EXPECT_EQ(PersonFactory::GetRandomName(-3, -1), "Max");  // [0, 0): the generator gives 0
  }
  // Any value other than Male picks from the female names.
  EXPECT_EQ(PersonFactory::GetNameByGender(static_cast<Gender>(5)), "Fay");

  int female = 0;
  for (int i = 0; i < 400; ++i) female += PersonFactory::GetRandomPerson()->gender == Gender::Female ? 1 : 0;
  // An even split gives about 200 of 400 with a standard deviation of 10, so these limits are five
  // deviations away on either side.
  EXPECT_GT(female, 150);
  EXPECT_LT(female, 250);
}

TEST_F(PersonFactoryTest, NamesAreDrawnFromTheWholeList) {
  PersonFactory::Initialize(Write("f.txt", "A\nB\nC\n"), Write("m.txt", ""));
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) seen.insert(*PersonFactory::GetNameByGender(Gender::Female));
  // Equality also catches a draw that can't reach one end of the list: leaving out the last index
  // would lose C.
  EXPECT_EQ(seen, (std::set<std::string>{"A", "B", "C"}));
}

TEST_F(PersonFactoryTest, ResourcesKeepEveryPiece) {
  PersonFactory::SetResourceFolder(dir);
  Write("lists/girls.txt", "Ida\r\nJo\n");
  LogCapture cap;
  // Resource names are relative to the resource folder and carry no extension; "lists/girls" reads
  // lists/girls.txt.
  PersonFactory::InitializeWithResources("lists/girls", "lists/boys");
  EXPECT_EQ(PersonFactory::FemaleNames(), (Names{"Ida\r", "Jo", ""}));
  EXPECT_TRUE(cap.Contains("lists/boys is Empty. Male name Initialization Failed.", LogLevel::Error));
  EXPECT_TRUE(PersonFactory::IsInitialized());
}

TEST_F(PersonFactoryTest, ShippedNameListsLoad) {
  LogCapture cap;
  // Uses the folder that was set before the test, as nothing here replaces it.
  PersonFactory::InitializeWithResources(PersonFactory::kFemaleNamesResource,
                                         PersonFactory::kMaleNamesResource);
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
  EXPECT_GE(PersonFactory::FemaleNames().size(), 20u);
  EXPECT_GE(PersonFactory::MaleNames().size(), 20u);
  for (const Names* list : {&PersonFactory::FemaleNames(), &PersonFactory::MaleNames()}) {
    for (const std::string& name : *list) {
      // Resource text is split at line feeds alone, so these checks also bind the shipped files:
      // "\r\n" line ends would leave "\r" on the names, and a line feed at the very end would add
      // an empty name.
      EXPECT_FALSE(name.empty());
      EXPECT_EQ(name.find_first_of("\r\n "), std::string::npos) << name;
    }
  }
}

void ExpectNear(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}

TEST(MathUtilsTest, FourPointsStartFortyFiveDegreesClockwiseOfX) {
  // The distance from the centre is 2 * step * radius = 2, and 2 * cos(45°) = 1.4142, the s below.
  // Each further point turns another 90 degrees the same way.
  const std::vector<Vec3> points = MathUtils::GetCircularPositions(Vec3(0), 4, 1.0f, 1);
  ASSERT_EQ(points.size(), 4u);
  const float s = 1.4142135f;
  ExpectNear(points[0], Vec3(s, 0, -s));
  ExpectNear(points[1], Vec3(-s, 0, -s));
  ExpectNear(points[2], Vec3(-s, 0, s));
  ExpectNear(points[3], Vec3(s, 0, s));
}

TEST(MathUtilsTest, CirclePointsFollowTheClosedForm) {
  const Vec3 start(3, 1, -2);
  const int amount = 3, step = 2;
  const float radius = 0.75f;
  const std::vector<Vec3> points = MathUtils::GetCircularPositions(start, amount, radius, step);
  ASSERT_EQ(points.size(), 6u);
  // Here the distance is 2 * 2 * 0.75 = 3, and amount * step = 6 points lie 60 degrees apart.
  const double d = 2.0 * step * static_cast<double>(radius);
  for (int k = 0; k < 6; ++k) {
    // The angle starts at -45 degrees and falls with k: k = 1 gives -105 degrees. The height of
    // start is kept, as only x and z get an offset.
    const double theta = -k * (2.0 * M_PI / 6.0) - M_PI / 4.0;
    ExpectNear(points[static_cast<size_t>(k)], start + Vec3(static_cast<float>(d * std::cos(theta)), 0,
                                                            static_cast<float>(d * std::sin(theta))));
  }
}

TEST(MathUtilsTest, DegenerateCircles) {
  // The number of points is amount * step; zero or a negative product gives an empty list.
  EXPECT_TRUE(MathUtils::GetCircularPositions(Vec3(0), 0, 1.0f, 1).empty());
  EXPECT_TRUE(MathUtils::GetCircularPositions(Vec3(0), 3, 1.0f, -1).empty());
  EXPECT_TRUE(MathUtils::GetCircularPositions(Vec3(0), -2, 1.0f, 3).empty());
  // A radius of zero doesn't change the count: all five points fall on the start.
  const std::vector<Vec3> same = MathUtils::GetCircularPositions(Vec3(1, 2, 3), 5, 0.0f, 1);
  ASSERT_EQ(same.size(), 5u);
  for (const Vec3& p : same) EXPECT_EQ(p, Vec3(1, 2, 3));

  LogCapture cap;
  // 70000 * 70000 is 4.9 billion, beyond a 32-bit int. Wrapped round, it would be a positive
  // 605,032,704 and pass a plain sign check, so this case has to be caught separately and is
  // logged.
  EXPECT_TRUE(MathUtils::GetCircularPositions(Vec3(0), 70000, 1.0f, 70000).empty());
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
}

TEST(MathUtilsTest, DirectionAndLookAt) {
  // The direction runs from the second point to the first: (3, 4, 0) has length 5, which gives
  // (0.6, 0.8, 0).
  ExpectNear(MathUtils::GetDirection(Vec3(3, 4, 0), Vec3(0), false), Vec3(0.6f, 0.8f, 0));
  // With the flag set, height is dropped before the length is taken: (3, 4, 3) becomes (3, 0, 3),
  // then 3 / 4.243 = 0.7071.
  ExpectNear(MathUtils::GetDirection(Vec3(3, 4, 4), Vec3(0, 0, 1), true), Vec3(0.7071068f, 0, 0.7071068f));
  // A distance of about 0.000005 is treated as none, so the result is a zero vector and not a unit
  // vector made from rounding noise.
  EXPECT_EQ(MathUtils::GetDirection(Vec3(1.000005f, 0, 0), Vec3(1, 0, 0), false), Vec3(0));
  EXPECT_EQ(MathUtils::GetDirection(Vec3(2, 9, 5), Vec3(2, 1, 5), true), Vec3(0));

  const Quat look = MathUtils::LookAt(Vec3(5, 0, 0), Vec3(0), false);
  ExpectNear(look * vec3::forward, Vec3(1, 0, 0));
  ExpectNear(look * vec3::right, Vec3(0, 0, -1));  // left-handed: looking along +x puts right on -z
  // The points differ in height only, so the flattened direction is zero. LookAt then returns the
  // identity, as there is nothing to turn towards.
  const Quat none = MathUtils::LookAt(Vec3(0, 7, 0), Vec3(0), true);
  EXPECT_EQ(none, QuatIdentity());
}

}  // namespace
}  // namespace lt::ext

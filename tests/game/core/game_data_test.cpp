// The scene data file: the shipped one loads, and each kind of bad file is refused with its error.
#include "core/game_data.h"

#include "platform/log.h"
#include "tests/support/core_fixture.h"
#include "tuning/remote_tuning.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace lt {
namespace {

using nlohmann::json;

// Checks that the shipped scene data file loads, that damaged versions of it are refused with an
// exact error, and that loaded data reaches the managers. The bad cases start from a fresh copy of
// the shipped JSON, change one place and hand the text to ParseGameData, so a change to the
// shipped file, such as a renamed car, can alter the expected errors. The path is fixed at compile
// time from the source directory and does not depend on where the tests are run.
const std::string kShippedFile = std::string(LANETOWN_SOURCE_DIR) + "/assets/game.json";

// Each call reads and parses the file again, so one case's change cannot leak into the next. If
// the file cannot be opened the text is empty and json::parse throws.
json Shipped() {
  std::ifstream in(kShippedFile);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

TEST(GameData, ShippedFileLoads) {
  GameDataResult result = LoadGameData(kShippedFile);
  // Must come before the dereference below, as a refused file brings an error in place of data.
  ASSERT_TRUE(result.ok()) << result.error;
  const GameData& d = *result.data;
  EXPECT_EQ(d.cars.size(), 17u);
  EXPECT_EQ(d.upgrades[0].name, "Car Amount");
  EXPECT_EQ(d.upgrades[2].name, "Income");
  EXPECT_EQ(d.boostSlots.size(), 6u);
  EXPECT_TRUE(d.cars[16].specialCar);
  // Colours are written as "#RRGGBB" and each byte is scaled to the range 0 to 1, so f2 is 242 /
  // 255, about 0.949.
  EXPECT_FLOAT_EQ(d.cars[0].look.bodyColor.r, 0xf2 / 255.0f);
}

TEST(GameData, ShippedEconomyOpensWithinTenSeconds) {
  // At the start one gate stands on one lane of several, so the first pass may take longer than ten
  // seconds: the starting money alone buys the first car.
  GameData d = *LoadGameData(kShippedFile).data;
  // A default tuning is in force for the length of the test, so the price is judged without remote
  // values set elsewhere.
  ScopedTuning none{RemoteTuning()};
  GM::UpgradeClass addCar{d.upgrades[0].name,      0, d.upgrades[0].baseValue, d.upgrades[0].increment,
                          d.upgrades[0].expoRatio, {}};
  // The track was built at level 0 with an empty price table, so this is the cost of the very
  // first car. Raising it above 3 in the data file breaks the opening that this test protects.
  EXPECT_LE(addCar.Cost(), 3);
}

// One damaged version of the file. The pointer counts from 0 and uses slashes, so
// "/cars/3/carValue" is the fourth car's value, which the error spells as cars[3].carValue.
struct BadCase {
  const char* pointer;  // JSON pointer of the field to change
  json value;           // the new value; null with erase removes the field
  bool erase;
  const char* expected;  // the error after "<file>: "
};

TEST(GameData, BadFilesAreRefusedWithFileFieldAndReason) {
  // The messages are compared whole, so the field path, the reason and the echoed value are all
  // fixed by this table. For a key used twice, the later entry is blamed and the earlier one named
  // as its owner. Boost slots clash through the derived key, as with "SpeedUpAdOpened". The
  // neutral multiplier depends on the slot: slot 3 must hold 1, slot 0 must hold 0 or less.
  const BadCase cases[] = {
      {"/cars/3/carValue", -2, false, "cars[3].carValue: expected a positive integer, got -2"},
      {"/cars/3/carValue", 2.5, false, "cars[3].carValue: expected a positive integer, got 2.5"},
      {"/cars/0/startCount", -1, false, "cars[0].startCount: expected a whole number of 0 or more, got -1"},
      {"/cars/5/name", "", false, "cars[5].name: expected a non-empty string, got \"\""},
      {"/cars/5/name", "Hatchback", false,
       "cars[5].name: saved key \"Hatchback\" is already used by cars[0].name"},
      {"/cars/2/name", "Gold", false, "cars[2].name: saved key \"Gold\" is already used by the game itself"},
      {"/cars/1/specialCar", 1, false, "cars[1].specialCar: expected true or false, got 1"},
      {"/cars/4/look/bodyColor", "red", false,
       "cars[4].look.bodyColor: expected a colour \"#RRGGBB\", got \"red\""},
      {"/cars/4/look/bodySize", json::array({1, 2}), false,
       "cars[4].look.bodySize: expected [width, height, length] in world units, got [1,2]"},
      {"/cars/4/look/bodySize/1", 0, false, "cars[4].look.bodySize[1]: expected a positive number, got 0"},
      {"/cars/4/look/speed", nullptr, true, "cars[4].look.speed: missing"},
      {"/cars/4/look/colour", "#ffffff", false, "cars[4].look.colour: unknown field"},
      {"/cars/16", nullptr, true,
       "cars: expected 17 car kinds (levels 0-9, specials 10-15, fever 16), got 16"},
      {"/gm/slowStrength", 0, false, "gm.slowStrength: expected a number above 0 and at most 1, got 0"},
      {"/gm/specialCarRandomChance", 1.5, false,
       "gm.specialCarRandomChance: expected a number from 0 to 1, got 1.5"},
      {"/gm/tutorialOn", "yes", false, "gm.tutorialOn: expected true or false, got \"yes\""},
      {"/gm/baseSecondCreation", "60", false,
       "gm.baseSecondCreation: expected a positive number, got \"60\""},
      {"/upgrades/0/name", "Cars", false,
       "upgrades[0].name: the add-car track must be named \"Car Amount\", got \"Cars\""},
      {"/upgrades/1/name", "Income", false,
       "upgrades[1].name: the size-up track needs a name other than \"Car Amount\" and \"Income\""},
      {"/upgrades/1/upgradeValues", json::array(), false,
       "upgrades[1].upgradeValues: the size-up track needs a price table of at least one positive number"},
      {"/upgrades/1/upgradeValues/2", -5, false,
       "upgrades[1].upgradeValues[2]: expected a positive number, got -5"},
      {"/upgrades/2/expoRatio", -1, false, "upgrades[2].expoRatio: expected a number of 0 or more, got -1"},
      {"/upgrades/2", nullptr, true, "upgrades: expected 3 tracks (add a car, size up, gate income), got 2"},
      {"/merge/name", "Income", false,
       "merge.name: saved key \"Income\" is already used by upgrades[2].name"},
      {"/sounds", json::array(), false,
       "sounds: expected at least one sound: index 0 plays on every purchase and boost"},
      {"/sounds/0/volume", 2, false, "sounds[0].volume: expected a number from 0 to 1, got 2"},
      {"/boostSlots/3/multiplierValue", 3, false,
       "boostSlots[3].multiplierValue: expected the neutral value 1, got 3"},
      {"/boostSlots/0/multiplierValue", 1, false,
       "boostSlots[0].multiplierValue: expected a neutral value of 0 or less, got 1"},
      {"/boostSlots/4/name", "SpeedUp", false,
       "boostSlots[4].name: saved key \"SpeedUpAdOpened\" is already used by boostSlots[2].name"},
      {"/boostSlots/5", nullptr, true,
       "boostSlots: expected 6 slots (fever, auto-tap, speed, income, evolve, new car), got 5"},
      {"/merge", nullptr, true, "merge: missing"},
      {"/extra", 1, false, "extra: unknown field"},
  };
  for (const BadCase& c : cases) {
    json doc = Shipped();
    const json::json_pointer ptr(c.pointer);
    // Erasing takes an index in an array and a key in an object: "/cars/16" removes element 16 and
    // leaves 16 kinds, while "/merge" removes that key. The cast gives both branches the type
    // void, since erasing by key returns a count. Assigning through a pointer creates a field that
    // is not there yet, which is how "/extra" becomes an unknown field.
    if (c.erase)
      doc[ptr.parent_pointer()].is_array() ? doc[ptr.parent_pointer()].erase(std::stoul(ptr.back()))
                                           : static_cast<void>(doc[ptr.parent_pointer()].erase(ptr.back()));
    else
      doc[ptr] = c.value;
    // The content comes from the dumped text. The name passed along is what the error must begin
    // with.
    GameDataResult result = ParseGameData(doc.dump(), "assets/game.json");
    // A plain EXPECT lets the remaining cases run after a failure, and the pointer in the output
    // tells which one failed.
    EXPECT_FALSE(result.ok()) << c.pointer;
    EXPECT_EQ(result.error, std::string("assets/game.json: ") + c.expected) << c.pointer;
  }
}

TEST(GameData, NoCarOwnedAtStartIsRefused) {
  json doc = Shipped();
  // A startCount of 0 is valid for a single kind, so this rule concerns the kinds taken together.
  // The reference is needed for the change to reach the document.
  for (json& kind : doc["cars"]) kind["startCount"] = 0;
  EXPECT_EQ(ParseGameData(doc.dump(), "g.json").error,
            "g.json: cars: a new player must own at least one car: every startCount is 0");
}

TEST(GameData, UnreadableFilesAreRefusedAndLogged) {
  // rfind with position 0 tests for a prefix. What follows it is the JSON library's own wording,
  // which the test leaves open.
  EXPECT_EQ(ParseGameData("{\"gm\": ", "g.json").error.rfind("g.json: not valid JSON: ", 0), 0u);
  EXPECT_EQ(ParseGameData("[1]", "g.json").error, "g.json: expected an object at the top level, got [1]");
  // The capture has to exist before the load, because a file that cannot be opened is also
  // reported in the log as an error.
  LogCapture log;
  GameDataResult missing = LoadGameData("/nonexistent/game.json");
  EXPECT_FALSE(missing.ok());
  EXPECT_TRUE(log.Contains("/nonexistent/game.json: cannot be opened", LogLevel::Error));
}

TEST(GameData, AppliedToTheManagers) {
  Engine engine;
  GameData d = *LoadGameData(kShippedFile).data;
  CoreManagers m = CreateCoreManagers(engine.scene(), d);
  EXPECT_EQ(m.gm->cars.size(), 17u);
  // Some values change name on the way: startCount becomes carLevel, the merge name becomes
  // mergeName and a slot's duration becomes timerValue.
  EXPECT_EQ(m.gm->cars[0].carLevel, d.cars[0].startCount);
  EXPECT_EQ(m.gm->cars[9].carValue, d.cars[9].carValue);
  // This is the size-up track, priced from a table, so the comparison covers the table's length
  // and its entries.
  EXPECT_EQ(m.gm->upgrades[1].upgradeValues, d.upgrades[1].upgradeValues);
  EXPECT_EQ(m.gm->merge.mergeName, d.merge.name);
  EXPECT_EQ(m.ads->adDetails[kIncomeSlot].name, d.boostSlots[kIncomeSlot].name);
  EXPECT_EQ(m.ads->adDetails[kSpeedSlot].timerValue, d.boostSlots[kSpeedSlot].duration);
  // The static accessors must return the managers just created, since other code can reach them
  // that way instead of through the returned struct.
  EXPECT_EQ(GM::Instance(), m.gm);
  EXPECT_EQ(UIM::Instance(), m.ui);
  EXPECT_EQ(AdsM::Instance(), m.ads);
}

}  // namespace
}  // namespace lt

// Reading assets/game.json: every field is checked, and the first problem refuses the file with a
// message naming the file, the field and the reason.
#include "core/game_data.h"

#include "core/data_file.h"

#include "core/game_manager.h"
#include "core/save_keys.h"
#include "platform/log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>

namespace lt {
namespace {

using datafile::Element;
using datafile::Field;
using datafile::ParseReason;
using datafile::Refusal;
using datafile::Shown;
using nlohmann::json;

// Turns the game data text into a checked GameData and copies it into the GM. LoadGameData passes
// the file's text to ParseGameData, which runs one reader per section; a reader checks a record's
// keys before it reads them and throws at the first bad value, so a partly read result is never
// returned. One KeyRegistry goes through the sections that name saved keys, so a clash between
// sections is found too. ApplyGameData is a separate step without checks of its own, so it relies
// on data that has passed ParseGameData.
constexpr std::size_t kCarKindCount = 17;
constexpr std::size_t kTrackCount = 3;

// Adds value checks to the structural ones. Each method takes the value and its path, and either
// returns the converted value or throws, so the readers can assign results without testing for
// errors.
class Checker : public datafile::RecordChecker {
 public:
  using RecordChecker::RecordChecker;

  // A finite number that fits single precision, within [min, max] (or above min when minOpen).
  float Number(const json& value, std::string_view field, double min, double max, bool minOpen,
               std::string_view expected) const {
    // The type test has to come first: get<double> on a text value would throw the JSON library's
    // own exception, and the message would then lack the field.
    if (!value.is_number()) Fail(field, fmt::format("expected {}, got {}", expected, Shown(value)));
    const double v = value.get<double>();
    // The range is tested in double, before narrowing, because converting a value beyond the float
    // range is undefined. With minOpen and a min of 0, 0 is refused and 0.001 passes; without
    // minOpen 0 passes too.
    const bool inRange = std::isfinite(v) && std::fabs(v) <= static_cast<double>(FLT_MAX) &&
                         (minOpen ? v > min : v >= min) && v <= max;
    if (!inRange) Fail(field, fmt::format("expected {}, got {}", expected, Shown(value)));
    return static_cast<float>(v);
  }
  float Positive(const json& value, std::string_view field, double max) const {
    return Number(value, field, 0, max, true, fmt::format("a number above 0 and at most {}", max));
  }
  float NonNegative(const json& value, std::string_view field, double max) const {
    return Number(value, field, 0, max, false, fmt::format("a number from 0 to {}", max));
  }
  float Fraction(const json& value, std::string_view field) const {
    return Number(value, field, 0, 1, false, "a number from 0 to 1");
  }
  float Strength(const json& value, std::string_view field) const {
    return Number(value, field, 0, 1, true, "a number above 0 and at most 1");
  }

  int Integer(const json& value, std::string_view field, int min, int max, std::string_view expected) const {
    bool fits = false;
    // is_number_integer is also true for unsigned values, so they are handled first. Comparing as
    // unsigned matters for large figures: 18446744073709551615 read as a signed 64-bit number
    // would be -1 and slip under max. The cast needs max to be 0 or more, and min is compared only
    // once the value is known to fit.
    if (value.is_number_unsigned()) {
      fits =
          value.get<std::uint64_t>() <= static_cast<std::uint64_t>(max) && value.get<std::int64_t>() >= min;
    } else if (value.is_number_integer()) {
      const std::int64_t v = value.get<std::int64_t>();
      fits = v >= min && v <= max;
    }
    // A number written as 3.0 is stored as floating point, enters neither branch and is refused.
    if (!fits) Fail(field, fmt::format("expected {}, got {}", expected, Shown(value)));
    return static_cast<int>(value.get<std::int64_t>());
  }

  bool Bool(const json& value, std::string_view field) const {
    if (!value.is_boolean()) Fail(field, "expected true or false, got " + Shown(value));
    return value.get<bool>();
  }

  std::string Name(const json& value, std::string_view field) const {
    if (!value.is_string() || value.get<std::string>().empty())
      Fail(field, "expected a non-empty string, got " + Shown(value));
    return value.get<std::string>();
  }

  Color Colour(const json& value, std::string_view field) const {
    const auto bad = [&] { Fail(field, "expected a colour \"#RRGGBB\", got " + Shown(value)); };
    if (!value.is_string()) bad();
    const std::string text = value.get<std::string>();
    if (text.size() != 7 || text[0] != '#') bad();
    float channel[3];
    for (int i = 0; i < 3; ++i) {
      // Pairs start at characters 1, 3 and 5. For #FF8000 they are FF, 80 and 00, giving 255/255,
      // 128/255 and 0/255, or 1, about 0.502 and 0.
      const std::string pair = text.substr(1 + 2 * i, 2);
      // stoi alone would accept a sign or a leading space and would stop quietly at a bad second
      // digit, so both characters are tested first.
      if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) bad();
      channel[i] = static_cast<float>(std::stoi(pair, nullptr, 16)) / 255.0f;
    }
    return Color(channel[0], channel[1], channel[2], 1.0f);
  }

  Vec3 Size(const json& value, std::string_view field) const {
    if (!value.is_array() || value.size() != 3)
      Fail(field, "expected [width, height, length] in world units, got " + Shown(value));
    return Vec3(Positive(value[0], Element(field, 0), kMaxLookSize),
                Positive(value[1], Element(field, 1), kMaxLookSize),
                Positive(value[2], Element(field, 2), kMaxLookSize));
  }
};

// Names that become keys of the saved store must not collide with each other or a fixed key.
class KeyRegistry {
 public:
  explicit KeyRegistry(const Checker& check) : check_(check) {
    for (std::string_view key :
         {save_keys::kGold, save_keys::kTutorialProgression, save_keys::kTimer, save_keys::kLastCarLevel,
          save_keys::kFirstInter, save_keys::kSounds, save_keys::kVibrations})
      owners_.emplace(std::string(key), "the game itself");
  }

  void Claim(const std::string& key, const std::string& field) {
    // The three-car offer appends a car level to this prefix, so the whole prefix is reserved
    // rather than a list of single keys.
    if (key.rfind(save_keys::kClosestCarOfferPrefix, 0) == 0)
      check_.Fail(field, fmt::format("\"{}\" would collide with the saved three-car offer flags", key));
    // emplace leaves an existing entry as it is, so on a clash it->second still names the field
    // that claimed the key first.
    auto [it, inserted] = owners_.emplace(key, field);
    if (!inserted) check_.Fail(field, fmt::format("saved key \"{}\" is already used by {}", key, it->second));
  }

 private:
  const Checker& check_;
  std::map<std::string, std::string> owners_;
};

GmTuning ReadGm(const Checker& c, const json& v) {
  const std::string f = "gm";
  // Must run before the reads below: operator[] on a const JSON object needs the key to be
  // present.
  c.Record(v, f,
           {"slowStrength", "startMoveStrength", "rayDistance", "tapSpeedUpTimer", "tapSpeedUpMultiplier",
            "ignoreCarWaiter", "baseSecondCreation", "baseSecondCreationSpeedUp",
            "stopCarCreationOnTrafficDensity", "specialCarRandomChance", "tutorialOn"});
  GmTuning gm;
  gm.slowStrength = c.Strength(v["slowStrength"], Field(f, "slowStrength"));
  gm.startMoveStrength = c.Strength(v["startMoveStrength"], Field(f, "startMoveStrength"));
  gm.rayDistance = c.Positive(v["rayDistance"], Field(f, "rayDistance"), kMaxLookSize);
  gm.tapSpeedUpTimer = c.NonNegative(v["tapSpeedUpTimer"], Field(f, "tapSpeedUpTimer"), kMaxSeconds);
  gm.tapSpeedUpMultiplier = c.Number(v["tapSpeedUpMultiplier"], Field(f, "tapSpeedUpMultiplier"), 1,
                                     kMaxFactor, false, fmt::format("a number from 1 to {}", kMaxFactor));
  gm.ignoreCarWaiter = c.NonNegative(v["ignoreCarWaiter"], Field(f, "ignoreCarWaiter"), kMaxSeconds);
  gm.baseSecondCreation = c.Positive(v["baseSecondCreation"], Field(f, "baseSecondCreation"), kMaxSeconds);
  gm.baseSecondCreationSpeedUp =
      c.Positive(v["baseSecondCreationSpeedUp"], Field(f, "baseSecondCreationSpeedUp"), kMaxFactor);
  gm.stopCarCreationOnTrafficDensity =
      c.Fraction(v["stopCarCreationOnTrafficDensity"], Field(f, "stopCarCreationOnTrafficDensity"));
  gm.specialCarRandomChance = c.Fraction(v["specialCarRandomChance"], Field(f, "specialCarRandomChance"));
  gm.tutorialOn = c.Bool(v["tutorialOn"], Field(f, "tutorialOn"));
  return gm;
}

std::vector<CarKindData> ReadCars(const Checker& c, const json& v, KeyRegistry& keys) {
  c.Array(v, "cars");
  if (v.size() != kCarKindCount)
    c.Fail("cars", fmt::format("expected {} car kinds (levels 0-9, specials 10-15, fever 16), got {}",
                               kCarKindCount, v.size()));
  std::vector<CarKindData> cars;
  int owned = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::string f = Element("cars", i);
    const json& e = c.Record(v[i], f, {"name", "startCount", "carValue", "specialCar", "look"});
    CarKindData kind;
    kind.name = c.Name(e["name"], Field(f, "name"));
    keys.Claim(kind.name, Field(f, "name"));
    // A single kind may start at 0; only the sum gathered in owned has to be above 0.
    kind.startCount = c.Integer(e["startCount"], Field(f, "startCount"), 0, kMaxStartCount,
                                fmt::format("a whole number from 0 to {}", kMaxStartCount));
    kind.carValue = c.Integer(e["carValue"], Field(f, "carValue"), 1, static_cast<int>(kMaxDataPrice),
                              fmt::format("a whole number from 1 to {}", kMaxDataPrice));
    kind.specialCar = c.Bool(e["specialCar"], Field(f, "specialCar"));
    const std::string lf = Field(f, "look");
    const json& look = c.Record(e["look"], lf, {"bodyColor", "accentColor", "bodySize", "speed"});
    kind.look.bodyColor = c.Colour(look["bodyColor"], Field(lf, "bodyColor"));
    kind.look.accentColor = c.Colour(look["accentColor"], Field(lf, "accentColor"));
    kind.look.bodySize = c.Size(look["bodySize"], Field(lf, "bodySize"));
    kind.look.speed = c.Positive(look["speed"], Field(lf, "speed"), kMaxLookSpeed);
    owned += kind.startCount;
    cars.push_back(std::move(kind));
  }
  // Car creation divides by the number of owned cars.
  if (owned == 0) c.Fail("cars", "a new player must own at least one car: every startCount is 0");
  return cars;
}

std::vector<TrackData> ReadTracks(const Checker& c, const json& v, KeyRegistry& keys) {
  c.Array(v, "upgrades");
  if (v.size() != kTrackCount)
    c.Fail("upgrades", fmt::format("expected {} tracks (add a car, size up, gate income), got {}",
                                   kTrackCount, v.size()));
  std::vector<TrackData> tracks;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::string f = Element("upgrades", i);
    // upgradeValues is optional here because the curve tracks can do without it; the size-up track
    // is held to it further down.
    const json& e = c.Record(v[i], f, {"name", "baseValue", "increment", "expoRatio"}, {"upgradeValues"});
    TrackData track;
    track.name = c.Name(e["name"], Field(f, "name"));
    // The name picks the price rule, so each index must carry its own.
    const bool isCurve = track.name == save_keys::kCarAmountTrack || track.name == save_keys::kIncomeTrack;
    // These tests tie the names to their indices. They run before Claim, so a track with the wrong
    // name gets the specific message and not one about a used key.
    if (i == kAddCarTrack && track.name != save_keys::kCarAmountTrack)
      c.Fail(Field(f, "name"), fmt::format("the add-car track must be named \"{}\", got {}",
                                           save_keys::kCarAmountTrack, Shown(e["name"])));
    if (i == kGateIncomeTrack && track.name != save_keys::kIncomeTrack)
      c.Fail(Field(f, "name"), fmt::format("the gate-income track must be named \"{}\", got {}",
                                           save_keys::kIncomeTrack, Shown(e["name"])));
    if (i == kSizeUpTrack && isCurve)
      c.Fail(Field(f, "name"), fmt::format("the size-up track needs a name other than \"{}\" and \"{}\"",
                                           save_keys::kCarAmountTrack, save_keys::kIncomeTrack));
    keys.Claim(track.name, Field(f, "name"));
    track.baseValue = c.NonNegative(e["baseValue"], Field(f, "baseValue"), kMaxDataPrice);
    track.increment = c.NonNegative(e["increment"], Field(f, "increment"), kMaxDataPrice);
    track.expoRatio = c.NonNegative(e["expoRatio"], Field(f, "expoRatio"), kMaxDataPrice);
    const std::string tf = Field(f, "upgradeValues");
    if (e.contains("upgradeValues")) {
      // The array may be empty for a curve track, but each entry it has must be above 0.
      const json& table = c.Array(e["upgradeValues"], tf);
      for (std::size_t k = 0; k < table.size(); ++k)
        track.upgradeValues.push_back(c.Positive(table[k], Element(tf, k), kMaxDataPrice));
    }
    // Catches an absent table and an empty one alike, since both leave upgradeValues empty.
    if (i == kSizeUpTrack && track.upgradeValues.empty())
      c.Fail(tf, "the size-up track needs a price table of at least one positive number");
    tracks.push_back(std::move(track));
  }
  return tracks;
}

MergeData ReadMerge(const Checker& c, const json& v, KeyRegistry& keys) {
  const json& e = c.Record(v, "merge", {"name", "baseValue", "increment", "expoRatio"});
  MergeData merge;
  merge.name = c.Name(e["name"], "merge.name");
  keys.Claim(merge.name, "merge.name");
  merge.baseValue = c.NonNegative(e["baseValue"], "merge.baseValue", kMaxDataPrice);
  merge.increment = c.NonNegative(e["increment"], "merge.increment", kMaxDataPrice);
  merge.expoRatio = c.NonNegative(e["expoRatio"], "merge.expoRatio", kMaxDataPrice);
  return merge;
}

// Clips are not claimed in a registry, so two entries may use the same clip with different
// volumes. The order of the file is kept, because index 0 has a fixed role.
std::vector<SoundData> ReadSounds(const Checker& c, const json& v) {
  c.Array(v, "sounds");
  if (v.empty()) c.Fail("sounds", "expected at least one sound: index 0 plays on every purchase and boost");
  std::vector<SoundData> sounds;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::string f = Element("sounds", i);
    const json& e = c.Record(v[i], f, {"clip", "volume"});
    SoundData sound;
    sound.clip = c.Name(e["clip"], Field(f, "clip"));
    sound.volume = c.Fraction(e["volume"], Field(f, "volume"));
    sounds.push_back(std::move(sound));
  }
  return sounds;
}

std::vector<BoostSlotData> ReadBoostSlots(const Checker& c, const json& v, KeyRegistry& keys) {
  c.Array(v, "boostSlots");
  // The index is compared with the slot constants and looks up kNeutralMultiplier, so the length
  // has to be right before the loop runs.
  if (v.size() != static_cast<std::size_t>(kBoostSlotCount))
    c.Fail("boostSlots",
           fmt::format("expected {} slots (fever, auto-tap, speed, income, evolve, new car), got {}",
                       kBoostSlotCount, v.size()));
  std::vector<BoostSlotData> slots;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::string f = Element("boostSlots", i);
    const json& e = c.Record(v[i], f, {"name", "duration", "multiplierValue"});
    BoostSlotData slot;
    slot.name = c.Name(e["name"], Field(f, "name"));
    // Claims the key built from the name, not the name itself, so a slot may share its name with a
    // car but not with another slot.
    keys.Claim(save_keys::AdOpenedKey(slot.name), Field(f, "name"));
    slot.duration = c.NonNegative(e["duration"], Field(f, "duration"), kMaxSeconds);
    const std::string mf = Field(f, "multiplierValue");
    // This first test only bounds the number; the rules per slot follow. The new-car slot has no
    // further rule, so any value in the range passes.
    slot.multiplierValue = c.Number(e["multiplierValue"], mf, -kMaxFactor, kMaxFactor, false,
                                    fmt::format("a number from {} to {}", -kMaxFactor, kMaxFactor));
    // The game runs correctly only when every boost starts switched off.
    const float neutral = kNeutralMultiplier[i];
    // Fever accepts -1 or 0 and refuses 0.5.
    if (i == kFeverSlot && slot.multiplierValue > 0)
      c.Fail(mf, "expected a neutral value of 0 or less, got " + Shown(e["multiplierValue"]));
    // Both sides are floats here and are compared exactly: for a neutral value of 1 the file could
    // say 1 or 1.0 but not 1.01.
    if (i != kFeverSlot && i != kNewCarSlot && slot.multiplierValue != neutral)
      c.Fail(mf, fmt::format("expected the neutral value {}, got {}", neutral, Shown(e["multiplierValue"])));
    slots.push_back(std::move(slot));
  }
  return slots;
}

}  // namespace

GameDataResult ParseGameData(std::string_view text, std::string_view fileLabel) {
  const Checker c(fileLabel);
  return datafile::Guarded<GameData>(fileLabel, [&] {
    json doc = datafile::ParseDocument(text, fileLabel);
    if (!doc.is_object())
      throw Refusal(fmt::format("{}: expected an object at the top level, got {}", fileLabel, Shown(doc)));
    // The empty path makes the fields appear as gm or cars without a leading dot. Since doc is not
    // const, doc["gm"] would insert a null for a missing key, so presence is checked here first.
    c.Record(doc, "", {"gm", "cars", "upgrades", "merge", "sounds", "boostSlots"});
    // One registry serves all the sections that claim keys, and they are read in a fixed order, so
    // of two clashing names the later one is refused.
    KeyRegistry keys(c);
    GameData data;
    data.gm = ReadGm(c, doc["gm"]);
    data.cars = ReadCars(c, doc["cars"], keys);
    data.upgrades = ReadTracks(c, doc["upgrades"], keys);
    data.merge = ReadMerge(c, doc["merge"], keys);
    data.sounds = ReadSounds(c, doc["sounds"]);
    data.boostSlots = ReadBoostSlots(c, doc["boostSlots"], keys);
    return data;
  });
}

// The file's path becomes the label in the messages. A refusal is also logged, and the GM stays as
// it was because nothing is applied here.
GameDataResult LoadGameData(const std::filesystem::path& file) {
  return datafile::LoadDataFile(file, &ParseGameData);
}

void ApplyGameData(const GameData& data, GM& gm) {
  gm.slowStrength = data.gm.slowStrength;
  gm.startMoveStrength = data.gm.startMoveStrength;
  gm.rayDistance = data.gm.rayDistance;
  gm.tapSpeedUpTimer = data.gm.tapSpeedUpTimer;
  gm.tapSpeedUpMultiplier = data.gm.tapSpeedUpMultiplier;
  gm.ignoreCarWaiter = data.gm.ignoreCarWaiter;
  gm.baseSecondCreation = data.gm.baseSecondCreation;
  gm.baseSecondCreationSpeedUp = data.gm.baseSecondCreationSpeedUp;
  gm.stopCarCreationOnTrafficDensity = data.gm.stopCarCreationOnTrafficDensity;
  gm.specialCarRandomChance = data.gm.specialCarRandomChance;
  gm.tutorialOn = data.gm.tutorialOn;

  // Clearing first makes a second call replace the entries instead of adding to them. References
  // into the old entries do not survive this.
  gm.cars.clear();
  for (const CarKindData& kind : data.cars) {
    GM::CarClass& car = gm.cars.emplace_back();
    car.carName = kind.name;
    // carLevel takes the start count, so it holds how many cars of the kind a new player owns, not
    // a rank.
    car.carLevel = kind.startCount;
    car.carValue = kind.carValue;
    car.specialCar = kind.specialCar;
  }
  gm.upgrades.clear();
  for (const TrackData& track : data.upgrades) {
    // upgradeLevel is not set here, so each track starts from the member's default; saved levels
    // have to be loaded after this call.
    GM::UpgradeClass& up = gm.upgrades.emplace_back();
    up.upgradeName = track.name;
    up.baseValue = track.baseValue;
    up.increment = track.increment;
    up.expoRatio = track.expoRatio;
    up.upgradeValues = track.upgradeValues;
  }
  // Members are filled by position, so the values must follow the order in which MergeClass
  // declares them; the second one goes back to 0.
  gm.merge =
      GM::MergeClass{data.merge.name, 0, data.merge.baseValue, data.merge.increment, data.merge.expoRatio};
  gm.sounds.clear();
  for (const SoundData& sound : data.sounds) gm.sounds.push_back(GM::SoundClass{sound.clip, sound.volume});
}

}  // namespace lt

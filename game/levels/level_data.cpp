// Reading level files: every field is checked, and the first problem refuses the file with a
// message naming the file, the field and the reason.
#include "levels/level_data.h"

#include "core/data_file.h"

#include "platform/log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>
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

// The field readers of a level file. Each takes a JSON value and its field path, and either
// returns the value converted or ends in Fail. The code after a Fail counts on it not returning:
// the casts here and the dereference in IdSet::Find would otherwise run on values just refused.
class Checker : public datafile::RecordChecker {
 public:
  using RecordChecker::RecordChecker;

  // A number within [-limit, limit].
  float Number(const json& value, std::string_view field, float limit) const {
    // The type goes first because get<double>() on a string or a list throws the JSON library's
    // own error, which would not name the field.
    if (!value.is_number()) Fail(field, "expected a number, got " + Shown(value));
    const double v = value.get<double>();
    // Written as a negated <= so that a NaN, for which every comparison is false, fails too. The
    // test runs on the double, before narrowing, so a value just over the limit cannot round down
    // to it and pass.
    if (!(std::fabs(v) <= static_cast<double>(limit)))
      Fail(field, fmt::format("expected a number from {} to {}, got {}", -limit, limit, Shown(value)));
    return static_cast<float>(v);
  }
  // A number above 0 and at most `max`.
  float Positive(const json& value, std::string_view field, float max) const {
    // A value that is not a number becomes 0, which the range test below refuses, so one message
    // covers both the wrong type and the wrong range.
    const double v = value.is_number() ? value.get<double>() : 0;
    if (!(v > 0 && v <= static_cast<double>(max)))
      Fail(field, fmt::format("expected a number above 0 and at most {}, got {}", max, Shown(value)));
    return static_cast<float>(v);
  }
  // A number from 0 to `max`.
  float NonNegative(const json& value, std::string_view field, float max) const {
    const double v = value.is_number() ? value.get<double>() : -1;
    if (!(v >= 0 && v <= static_cast<double>(max)))
      Fail(field, fmt::format("expected a number from 0 to {}, got {}", max, Shown(value)));
    return static_cast<float>(v);
  }

  // Returns a whole number from 0 to `max`. A number written with a fraction part, such as 2.0, is
  // stored as floating point and is refused. An unsigned value too big for int64 turns negative in
  // the conversion, so the `< 0` test catches it.
  int Index(const json& value, std::string_view field, int max) const {
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > max)
      Fail(field, fmt::format("expected a whole number from 0 to {}, got {}", max, Shown(value)));
    // Fits an int, since the value is now known to be at most `max`, itself an int.
    return static_cast<int>(value.get<std::int64_t>());
  }

  // An array of at most `max` entries.
  const json& List(const json& value, std::string_view field, std::size_t max) const {
    // Must come before size(), which also answers for objects and single values and would let them
    // through.
    Array(value, field);
    if (value.size() > max)
      Fail(field, fmt::format("expected at most {} entries, got {}", max, value.size()));
    return value;
  }

  // Returns a copy of a non-empty string. It is not trimmed, so "a" and "a " count as different
  // ids.
  std::string Name(const json& value, std::string_view field) const {
    if (!value.is_string() || value.get<std::string>().empty())
      Fail(field, "expected a non-empty string, got " + Shown(value));
    return value.get<std::string>();
  }

  // Exactly three numbers, each within the coordinate limit on both sides of 0. A bad one is
  // reported under its own element, not under the whole point.
  Vec3 Point(const json& value, std::string_view field) const {
    if (!value.is_array() || value.size() != 3)
      Fail(field, "expected a point [x, y, z], got " + Shown(value));
    return Vec3(Number(value[0], Element(field, 0), kMaxLevelCoordinate),
                Number(value[1], Element(field, 1), kMaxLevelCoordinate),
                Number(value[2], Element(field, 2), kMaxLevelCoordinate));
  }
  // Two numbers only: the second one is z, although it lands in the y member of the Vec2.
  Vec2 Ground(const json& value, std::string_view field) const {
    if (!value.is_array() || value.size() != 2)
      Fail(field, "expected a ground point [x, z], got " + Shown(value));
    return Vec2(Number(value[0], Element(field, 0), kMaxLevelCoordinate),
                Number(value[1], Element(field, 1), kMaxLevelCoordinate));
  }
  // Unlike a point, each part must be above 0, so a flat or negative box is refused.
  Vec3 Size(const json& value, std::string_view field) const {
    if (!value.is_array() || value.size() != 3)
      Fail(field, "expected a size [width, height, length], got " + Shown(value));
    return Vec3(Positive(value[0], Element(field, 0), kMaxLevelSize),
                Positive(value[1], Element(field, 1), kMaxLevelSize),
                Positive(value[2], Element(field, 2), kMaxLevelSize));
  }
};

// Ids of one kind of object: unique, and what sections and lights refer to.
class IdSet {
 public:
  // Keeps a reference to the checker, which must outlive the set; `kind` only words the messages.
  IdSet(const Checker& c, std::string kind) : c_(c), kind_(std::move(kind)) {}
  void Add(const std::string& id, const std::string& field) {
    // The size before the insertion is the new id's position: the first id gets 0, the next 1.
    // This matches the index in the reader's vector only because each reader calls Add once per
    // entry, in file order. A duplicate leaves the map unchanged and fails.
    if (!index_.emplace(id, index_.size()).second)
      c_.Fail(field, fmt::format("duplicate {} id \"{}\"", kind_, id));
  }
  // The position of `id` in its list; fails naming `field` when unknown.
  size_t Find(const std::string& id, const std::string& field) const {
    const auto it = index_.find(id);
    if (it == index_.end()) c_.Fail(field, fmt::format("no {} with id \"{}\"", kind_, id));
    return it->second;
  }

 private:
  const Checker& c_;
  std::string kind_;
  std::map<std::string, size_t> index_;
};

std::vector<LevelRoad> ReadRoads(const Checker& c, const json& v, IdSet& ids, std::vector<float>& lengths) {
  c.List(v, "roads", kMaxLevelObjects);
  if (v.empty()) c.Fail("roads", "needs at least 1 road");
  std::vector<LevelRoad> roads;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string f = Element("roads", i);
    // The first list holds the required keys, the second the optional ones. `e` is const, and
    // reading a missing key of a const JSON object is undefined, so required keys are read only
    // after this check and optional ones only behind contains().
    const json& e = c.Record(v[i], f, {"id", "waypoints"}, {"curve"});
    LevelRoad road;
    road.id = c.Name(e["id"], Field(f, "id"));
    ids.Add(road.id, Field(f, "id"));
    const std::string wf = Field(f, "waypoints");
    c.List(e["waypoints"], wf, kMaxWaypoints);
    if (e["waypoints"].size() < 2)
      c.Fail(wf, fmt::format("needs at least 2 points, got {}", e["waypoints"].size()));
    for (size_t p = 0; p < e["waypoints"].size(); ++p)
      road.waypoints.push_back(c.Point(e["waypoints"][p], Element(wf, p)));
    // Without the key the road keeps the default curve of LevelRoad. The names are matched
    // exactly, including case.
    if (e.contains("curve")) {
      const std::string curve = c.Name(e["curve"], Field(f, "curve"));
      if (curve == "linear")
        road.curve = PathType::Linear;
      else if (curve == "catmullRom")
        road.curve = PathType::CatmullRom;
      else
        c.Fail(Field(f, "curve"), fmt::format("expected \"linear\" or \"catmullRom\", got \"{}\"", curve));
    }
    // A temporary path, built just to measure the road. It needs the curve read above, because the
    // same points can give a different length as a straight line and as a spline.
    const float length = Path(road.waypoints, PathSettings{road.curve}).Length();
    // Catches waypoints that all coincide, which pass the count check above; the negated form
    // refuses a NaN length as well.
    if (!(length > 0)) c.Fail(wf, "the points have no length between them");
    lengths.push_back(length);
    roads.push_back(std::move(road));
  }
  return roads;
}

// The road id and the distance along it, checked against the road's length.
void ReadOnRoad(const Checker& c, const json& e, const std::string& f, const IdSet& roadIds,
                const std::vector<float>& lengths, std::string& road, float& distance) {
  // Shared by lights and gates. The road must be resolved before the distance, since its position
  // selects the length to compare with.
  road = c.Name(e["road"], Field(f, "road"));
  const size_t r = roadIds.Find(road, Field(f, "road"));
  // FLT_MAX only makes sure the number fits a float; the real upper limit is the road's length,
  // tested next. The end itself is allowed: on a road 10 long, 10 passes and 10.5 is refused.
  distance = c.NonNegative(e["distance"], Field(f, "distance"), FLT_MAX);
  if (distance > lengths[r])
    c.Fail(Field(f, "distance"),
           fmt::format("{} is beyond the end of road \"{}\" ({:.2f} long)", distance, road, lengths[r]));
}

std::vector<LevelLight> ReadLights(const Checker& c, const json& v, IdSet& ids, const IdSet& roadIds,
                                   const std::vector<float>& lengths) {
  c.List(v, "lights", kMaxLevelObjects);
  std::vector<LevelLight> lights;
  // Maps each phase to the index of the first light that has it. Being ordered by phase, it also
  // serves the gap check after the loop.
  std::map<int, size_t> firstOfPhase;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string f = Element("lights", i);
    const json& e = c.Record(v[i], f, {"id", "road", "distance", "phase", "greenSeconds"});
    LevelLight light;
    light.id = c.Name(e["id"], Field(f, "id"));
    ids.Add(light.id, Field(f, "id"));
    ReadOnRoad(c, e, f, roadIds, lengths, light.road, light.distance);
    light.phase = c.Index(e["phase"], Field(f, "phase"), static_cast<int>(kMaxLevelObjects));
    light.greenSeconds = c.Positive(e["greenSeconds"], Field(f, "greenSeconds"), kMaxGreenSeconds);
    // A phase lasts the green time of its last light: differing values would be silently lost.
    if (const auto it = firstOfPhase.find(light.phase); it != firstOfPhase.end()) {
      // Exact comparison of floats is fine here: both values went through the same conversion, so
      // equal numbers in the file stay equal.
      const LevelLight& first = lights[it->second];
      if (first.greenSeconds != light.greenSeconds)
        c.Fail(Field(f, "greenSeconds"),
               fmt::format("phase {} already lasts {} s (lights[{}]); every light of a "
                           "phase needs the same value",
                           light.phase, first.greenSeconds, it->second));
    } else {
      // Runs before the push_back below, so size() is the index this light is about to get.
      firstOfPhase.emplace(light.phase, lights.size());
    }
    lights.push_back(std::move(light));
  }
  // The cycle goes back to phase 0 at the first number without a light: later phases never run.
  int expected = 0;
  // Phases come in ascending order, whatever their order in the file. With phases 0, 1 and 3, the
  // third step expects 2, finds 3 and fails at the first light of phase 3. A list starting at 1
  // fails at once, and an empty list passes.
  for (const auto& [phase, index] : firstOfPhase) {
    if (phase != expected)
      c.Fail(
          Field(Element("lights", index), "phase"),
          fmt::format("phase {} follows a gap (no light has phase {}); phases run 0, 1, 2, ... without gaps",
                      phase, expected));
    ++expected;
  }
  return lights;
}

// Keeps the file's order, which the builder's gate numbering follows. `roadIds` and `lengths` must
// already be filled by ReadRoads.
std::vector<LevelGate> ReadGates(const Checker& c, const json& v, IdSet& ids, const IdSet& roadIds,
                                 const std::vector<float>& lengths) {
  c.List(v, "gates", kMaxLevelObjects);
  std::vector<LevelGate> gates;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string f = Element("gates", i);
    const json& e = c.Record(v[i], f, {"id", "road", "distance"});
    LevelGate gate;
    gate.id = c.Name(e["id"], Field(f, "id"));
    ids.Add(gate.id, Field(f, "id"));
    ReadOnRoad(c, e, f, roadIds, lengths, gate.road, gate.distance);
    gates.push_back(std::move(gate));
  }
  return gates;
}

std::vector<LevelPiece> ReadPieces(const Checker& c, const json& v, IdSet& ids) {
  c.List(v, "pieces", kMaxLevelObjects);
  std::vector<LevelPiece> pieces;
  // Summed over the pieces of the whole level, not per section, and in double so that many small
  // lengths do not get lost in rounding.
  double total = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string f = Element("pieces", i);
    const json& e = c.Record(v[i], f, {"id", "from", "to", "width"});
    LevelPiece piece;
    piece.id = c.Name(e["id"], Field(f, "id"));
    ids.Add(piece.id, Field(f, "id"));
    piece.from = c.Ground(e["from"], Field(f, "from"));
    piece.to = c.Ground(e["to"], Field(f, "to"));
    // Measured on the ground from end to end; a zero length would leave the piece without a
    // direction.
    const float length = glm::length(piece.to - piece.from);
    if (length <= 0) c.Fail(Field(f, "to"), "is the same point as \"from\"");
    total += static_cast<double>(length);
    // Tested after adding the current piece, so a total exactly at the limit passes and the
    // message names the piece that went over it.
    if (total > static_cast<double>(kMaxTotalPieceLength))
      c.Fail(Field(f, "to"),
             fmt::format("brings the pieces' total length to {:.0f}, more than the {} allowed", total,
                         kMaxTotalPieceLength));
    piece.width = c.Positive(e["width"], Field(f, "width"), kMaxLevelSize);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// Crash volumes stand at a free position and refer to no road, so this reader needs no road ids. A
// missing yaw or forwardForce keeps the default of LevelCrashVolume.
std::vector<LevelCrashVolume> ReadCrashVolumes(const Checker& c, const json& v, IdSet& ids) {
  c.List(v, "crashVolumes", kMaxLevelObjects);
  std::vector<LevelCrashVolume> volumes;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string f = Element("crashVolumes", i);
    const json& e = c.Record(v[i], f, {"id", "position", "size"}, {"yaw", "forwardForce"});
    LevelCrashVolume volume;
    volume.id = c.Name(e["id"], Field(f, "id"));
    ids.Add(volume.id, Field(f, "id"));
    volume.position = c.Point(e["position"], Field(f, "position"));
    volume.size = c.Size(e["size"], Field(f, "size"));
    if (e.contains("yaw")) volume.yaw = c.Number(e["yaw"], Field(f, "yaw"), kMaxYawDegrees);
    if (e.contains("forwardForce"))
      volume.forwardForce = c.NonNegative(e["forwardForce"], Field(f, "forwardForce"), kMaxForwardForce);
    volumes.push_back(std::move(volume));
  }
  return volumes;
}

// Reads one id list of one section. `used` is shared by the sections and collects what has been
// listed anywhere, while `seen` lasts for this list only: the same id may appear in two sections,
// but not twice in one.
std::vector<std::string> ReadIdList(const Checker& c, const json& v, const std::string& f, const IdSet& ids,
                                    std::vector<bool>& used) {
  c.List(v, f, kMaxLevelObjects);
  std::vector<std::string> list;
  std::set<std::string> seen;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string id = c.Name(v[i], Element(f, i));
    // Find fails on an unknown id before the index is used; a known one is below used.size(),
    // because `used` has one flag per object of that kind.
    used[ids.Find(id, Element(f, i))] = true;
    if (!seen.insert(id).second) c.Fail(Element(f, i), fmt::format("\"{}\" is listed twice", id));
    list.push_back(id);
  }
  return list;
}

// One set per kind, so a road and a light may share an id without clashing.
struct Kinds {
  IdSet roads, lights, gates, pieces, crashVolumes;
};

// Needs every object list and id set complete: it sizes its flags from `level` and looks up lights
// and gates in it by position.
std::vector<LevelSection> ReadSections(const Checker& c, const json& v, const Kinds& ids,
                                       const LevelData& level) {
  c.List(v, "sections", kMaxLevelObjects);
  if (v.empty()) c.Fail("sections", "needs at least 1 section");
  std::vector<bool> roadUsed(level.roads.size()), lightUsed(level.lights.size()),
      gateUsed(level.gates.size()), pieceUsed(level.pieces.size()), crashUsed(level.crashVolumes.size());
  std::vector<LevelSection> sections;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string f = Element("sections", i);
    const json& e = c.Record(v[i], f, {"roads", "lights", "gates", "pieces"}, {"crashVolumes", "camera"});
    LevelSection s;
    s.roads = ReadIdList(c, e["roads"], Field(f, "roads"), ids.roads, roadUsed);
    s.lights = ReadIdList(c, e["lights"], Field(f, "lights"), ids.lights, lightUsed);
    s.gates = ReadIdList(c, e["gates"], Field(f, "gates"), ids.gates, gateUsed);
    s.pieces = ReadIdList(c, e["pieces"], Field(f, "pieces"), ids.pieces, pieceUsed);
    if (e.contains("crashVolumes"))
      s.crashVolumes =
          ReadIdList(c, e["crashVolumes"], Field(f, "crashVolumes"), ids.crashVolumes, crashUsed);
    // Lists of the other kinds may be empty.
    if (s.roads.empty()) c.Fail(Field(f, "roads"), "a section needs at least 1 road");
    if (e.contains("camera")) {
      const std::string cf = Field(f, "camera");
      const json& cam = c.Record(e["camera"], cf, {"position", "lookAt"});
      LevelCamera camera{c.Point(cam["position"], Field(cf, "position")),
                         c.Point(cam["lookAt"], Field(cf, "lookAt"))};
      // The camera looks from one point to the other, so equal points would give no direction.
      if (glm::length(camera.lookAt - camera.position) <= 0)
        c.Fail(Field(cf, "lookAt"), "is the camera's own position");
      s.camera = camera;
    }
    // A light's or gate's lane must be on screen with it.
    for (const std::string& lightId : s.lights) {
      // This Find cannot fail, because ReadIdList has already resolved the same id; it just turns
      // the id into the light's position.
      const LevelLight& light = level.lights[ids.lights.Find(lightId, Field(f, "lights"))];
      if (std::find(s.roads.begin(), s.roads.end(), light.road) == s.roads.end())
        c.Fail(Field(f, "lights"),
               fmt::format("light \"{}\" stands on road \"{}\", which this section does not show", lightId,
                           light.road));
    }
    // The same rule for gates. Pieces and crash volumes name no road, so they have nothing to
    // compare.
    for (const std::string& gateId : s.gates) {
      const LevelGate& gate = level.gates[ids.gates.Find(gateId, Field(f, "gates"))];
      if (std::find(s.roads.begin(), s.roads.end(), gate.road) == s.roads.end())
        c.Fail(Field(f, "gates"),
               fmt::format("gate \"{}\" stands on road \"{}\", which this section does not show", gateId,
                           gate.road));
    }
    sections.push_back(std::move(s));
  }
  // An object in no section would never be shown: almost certainly a slip in the file.
  auto unused = [&](const std::vector<bool>& used, std::string_view list) {
    // Stops at the lowest unused index: with three roads and sections listing the first and the
    // third, it reports roads[1].
    for (size_t i = 0; i < used.size(); ++i)
      if (!used[i]) c.Fail(Element(list, i), "is not listed in any section");
  };
  // Has to wait until the last section is read, since an object may be listed there for the first
  // time.
  unused(roadUsed, "roads");
  unused(lightUsed, "lights");
  unused(gateUsed, "gates");
  unused(pieceUsed, "pieces");
  unused(crashUsed, "crashVolumes");
  return sections;
}

}  // namespace

// Parses text already in memory; `fileLabel` is used to name the source in messages. The lambda
// returns a plain LevelData, and Guarded makes the LevelDataResult from it.
LevelDataResult ParseLevelData(std::string_view text, std::string_view fileLabel) {
  const Checker c(fileLabel);
  return datafile::Guarded<LevelData>(fileLabel, [&] {
    json doc = datafile::ParseDocument(text, fileLabel);
    c.Record(doc, "", {"name", "roads", "pieces", "sections"}, {"lights", "gates", "crashVolumes"});
    // The order must follow the members of Kinds. They share one type, so the compiler would
    // accept two swapped entries and the messages would name the wrong kind.
    Kinds ids{IdSet(c, "road"), IdSet(c, "light"), IdSet(c, "gate"), IdSet(c, "piece"),
              IdSet(c, "crash volume")};
    LevelData level;
    level.name = c.Name(doc["name"], "name");
    std::vector<float> lengths;
    // Roads come before lights and gates, which look up their ids and lengths.
    level.roads = ReadRoads(c, doc["roads"], ids.roads, lengths);
    // A missing list leaves the level's vector and the id set empty, so a section that still names
    // a light fails with an unknown id.
    if (doc.contains("lights")) level.lights = ReadLights(c, doc["lights"], ids.lights, ids.roads, lengths);
    if (doc.contains("gates")) level.gates = ReadGates(c, doc["gates"], ids.gates, ids.roads, lengths);
    level.pieces = ReadPieces(c, doc["pieces"], ids.pieces);
    if (doc.contains("crashVolumes"))
      level.crashVolumes = ReadCrashVolumes(c, doc["crashVolumes"], ids.crashVolumes);
    // Last, because it checks references into every list read above.
    level.sections = ReadSections(c, doc["sections"], ids, level);
    return level;
  });
}

// Passes ParseLevelData on as the parser, so a file goes through the same checks as text given
// directly.
LevelDataResult LoadLevelData(const std::filesystem::path& file) {
  return datafile::LoadDataFile(file, &ParseLevelData);
}

}  // namespace lt

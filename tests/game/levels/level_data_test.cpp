// Level files: the shipped level loads and builds; bad files are refused naming file, field and
// reason.
#include "levels/level_data.h"

#include "levels/level_builder.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/mesh_renderer.h"
#include "traffic/gate.h"
#include "traffic/road.h"
#include "traffic/traffic_light.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <set>

namespace lt {
namespace {

using nlohmann::json;

// Checks run in two stages: JSON text becomes a LevelData, and BuildLevel turns that into scene
// objects whose lists are compared with the data index by index. LoadLevelData starts from a path,
// while ParseLevelData takes the text itself plus a name that appears at the head of its errors,
// so most cases need no file on disk. The refusal cases each damage a fresh ValidLevel and stop at
// the parser; the building cases need an Engine for its scene.
const char* kLevel1 = LANETOWN_SOURCE_DIR "/assets/levels/level1.json";

// The shipped file is held to lower bounds, so it can gain roads, gates or sections. Exact counts
// are compared only between the built level and the data it came from.
TEST(LevelFile, TheFirstLevelLoadsWithCrossingsPhasesLanesAndGates) {
  const LevelDataResult result = LoadLevelData(kLevel1);
  ASSERT_TRUE(result.ok()) << result.error;
  const LevelData& level = *result.data;
  EXPECT_GE(level.roads.size(), 5u);
  EXPECT_GE(level.gates.size(), 3u);
  // Lights sharing a phase collapse into one entry, so a size of 2 means two groups take turns,
  // not merely that two lights exist.
  std::set<int> phases;
  for (const LevelLight& l : level.lights) phases.insert(l.phase);
  EXPECT_GE(phases.size(), 2u);
  EXPECT_GE(level.sections.size(), 1u);
  ASSERT_TRUE(level.sections[0].camera.has_value());

  Engine engine;
  const BuiltLevel built = BuildLevel(engine.scene(), level, 0);
  ASSERT_EQ(built.roads.size(), level.roads.size());
  // Only section 0 is shown here, so this holds as long as the first section lists every road. A
  // road revealed by a later section would be inactive and fail.
  for (const Ref<Road>& r : built.roads) {
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->gameObject().activeInHierarchy());
    EXPECT_GT(r->pathLength, 20.0f);
  }
  // Gates are numbered from 1 in list order: the third gate, i = 2, must hold 3.
  for (size_t i = 0; i < built.gates.size(); ++i) EXPECT_EQ(built.gates[i]->value, static_cast<float>(i + 1));
  // Pieces are looked up by tag in the scene, which also proves that BuildLevel sets the tag.
  const std::vector<GameObject*> pieces = engine.scene().FindGameObjectsWithTag(kRoadPieceTag);
  EXPECT_EQ(pieces.size(), level.pieces.size());
  for (GameObject* p : pieces) EXPECT_NE(p->GetComponent<MeshRenderer>(), nullptr);
  for (const Ref<TrafficLight>& l : built.lights) EXPECT_EQ(l->lights.size(), 2u);
  // Every light's stop box lies on its lane, in front of a crossing.
  for (size_t i = 0; i < level.lights.size(); ++i) {
    const Road* road = nullptr;
    // BuildLevel names a road's object "Road " plus its id, and this lookup depends on that.
    // Without a match the pointer stays null and the assertion below stops the test before it is
    // used.
    for (const Ref<Road>& r : built.roads)
      if (r->gameObject().name == "Road " + level.lights[i].road) road = r.Get();
    ASSERT_NE(road, nullptr);
    // PointAt takes a fraction of the path, while the file gives a distance along it: 3 on a lane
    // 10 long becomes 0.3.
    const Vec3 at = road->PointAt(level.lights[i].distance / road->pathLength);
    EXPECT_LT(glm::length(built.lights[i]->transform().position() - at), 1e-3f);
  }
}

TEST(LevelFile, OnlyTheShownSectionIsActive) {
  // Road a is in both sections, while road b and its gate appear only in the second, so one switch
  // covers a road that stays and one that arrives. Empty lists are spelled json::array() because
  // bare braces would not give an empty array.
  json doc = {
      {"name", "Two"},
      {"roads",
       {{{"id", "a"}, {"waypoints", {{0, 0, 0}, {0, 0, 10}}}},
        {{"id", "b"}, {"waypoints", {{5, 0, 0}, {5, 0, 10}}}}}},
      {"pieces", json::array()},
      {"gates", {{{"id", "g"}, {"road", "b"}, {"distance", 5}}}},
      {"sections",
       {{{"roads", {"a"}}, {"lights", json::array()}, {"gates", json::array()}, {"pieces", json::array()}},
        {{"roads", {"a", "b"}}, {"lights", json::array()}, {"gates", {"g"}}, {"pieces", json::array()}}}}};
  const LevelDataResult result = ParseLevelData(doc.dump(), "two.json");
  ASSERT_TRUE(result.ok()) << result.error;
  Engine engine;
  const BuiltLevel built = BuildLevel(engine.scene(), *result.data, 0);
  EXPECT_TRUE(built.roads[0]->gameObject().activeInHierarchy());
  EXPECT_FALSE(built.roads[1]->gameObject().activeInHierarchy());
  EXPECT_TRUE(built.roads[1]->hasPath());  // ready before it is shown
  // The gate stands on road b, which section 0 hides, so it has not arrived until the switch below
  // shows that road.
  EXPECT_FALSE(built.gates[0]->arrived());
  SwitchSection(built, 0, 1);
  EXPECT_TRUE(built.roads[0]->gameObject().activeInHierarchy());
  EXPECT_TRUE(built.roads[1]->gameObject().activeInHierarchy());
  EXPECT_TRUE(built.gates[0]->arrived());
}

// A small valid level that each bad case changes in one place.
json ValidLevel() {
  // The lanes are 10 long and cross at (0, 0, 5). Each light sits at distance 3, two units before
  // the crossing, and the gate at 8 lies past it. Several expected messages quote these numbers,
  // such as the 10.00 length and the 5 s green time, so changing them here means changing those
  // texts too.
  return {{"name", "Test"},
          {"roads",
           {{{"id", "a"}, {"waypoints", {{0, 0, 0}, {0, 0, 10}}}},
            {{"id", "b"}, {"waypoints", {{-5, 0, 5}, {5, 0, 5}}}}}},
          {"pieces", {{{"id", "p"}, {"from", {0, 0}}, {"to", {0, 10}}, {"width", 4}}}},
          {"lights",
           {{{"id", "la"}, {"road", "a"}, {"distance", 3}, {"phase", 0}, {"greenSeconds", 5}},
            {{"id", "lb"}, {"road", "b"}, {"distance", 3}, {"phase", 1}, {"greenSeconds", 4}}}},
          {"gates", {{{"id", "g"}, {"road", "a"}, {"distance", 8}}}},
          {"sections",
           {{{"camera", {{"position", {0, 40, -10}}, {"lookAt", {0, 0, 0}}}},
             {"roads", {"a", "b"}},
             {"lights", {"la", "lb"}},
             {"gates", {"g"}},
             {"pieces", {"p"}}}}}};
}

TEST(LevelFile, BadFilesAreRefusedNamingFileFieldAndReason) {
  // The unchanged level must parse first; otherwise a case could be refused for a fault in the
  // base rather than for its own change.
  ASSERT_TRUE(ParseLevelData(ValidLevel().dump(), "x.json").ok())
      << ParseLevelData(ValidLevel().dump(), "x.json").error;
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    // The whole message is compared, so rewording an error in the parser means updating its case
    // here.
    std::string error;
  };
  const std::vector<Case> cases = {
      {"one waypoint",
       [](json& d) {
         // The outer braces are the list and the inner ones a point, leaving one point where two
         // are needed.
         d["roads"][1]["waypoints"] = {{0, 0, 0}};
       },
       "x.json: roads[1].waypoints: needs at least 2 points, got 1"},
      {"no length",
       [](json& d) {
         // Two points satisfy the count, so this reaches the separate check on length.
         d["roads"][0]["waypoints"] = {{1, 0, 1}, {1, 0, 1}};
       },
       "x.json: roads[0].waypoints: the points have no length between them"},
      {"text coordinate", [](json& d) { d["roads"][0]["waypoints"][1][2] = "ten"; },
       "x.json: roads[0].waypoints[1][2]: expected a number, got \"ten\""},
      {"bad curve", [](json& d) { d["roads"][0]["curve"] = "bezier"; },
       "x.json: roads[0].curve: expected \"linear\" or \"catmullRom\", got \"bezier\""},
      {"duplicate id", [](json& d) { d["roads"][1]["id"] = "a"; },
       "x.json: roads[1].id: duplicate road id \"a\""},
      {"missing sections", [](json& d) { d.erase("sections"); }, "x.json: sections: missing"},
      {"unknown field", [](json& d) { d["roads"][0]["colour"] = "red"; },
       "x.json: roads[0].colour: unknown field"},
      {"no roads", [](json& d) { d["roads"] = json::array(); }, "x.json: roads: needs at least 1 road"},
      {"light on unknown road", [](json& d) { d["lights"][0]["road"] = "nowhere"; },
       "x.json: lights[0].road: no road with id \"nowhere\""},
      {"light past the end", [](json& d) { d["lights"][0]["distance"] = 50; },
       "x.json: lights[0].distance: 50 is beyond the end of road \"a\" (10.00 long)"},
      {"phase gap", [](json& d) { d["lights"][1]["phase"] = 2; },
       "x.json: lights[1].phase: phase 2 follows a gap (no light has phase 1); phases run 0, 1, 2, ... "
       "without gaps"},
      {"phase times differ", [](json& d) { d["lights"][1]["phase"] = 0; },
       "x.json: lights[1].greenSeconds: phase 0 already lasts 5 s (lights[0]); every light of a phase needs "
       "the same "
       "value"},
      {"negative phase", [](json& d) { d["lights"][0]["phase"] = -1; },
       "x.json: lights[0].phase: expected a whole number of 0 or more, got -1"},
      {"zero green time", [](json& d) { d["lights"][0]["greenSeconds"] = 0; },
       "x.json: lights[0].greenSeconds: expected a positive number, got 0"},
      {"flat piece",
       [](json& d) {
         d["pieces"][0]["to"] = {0, 0};
       },
       "x.json: pieces[0].to: is the same point as \"from\""},
      {"no sections", [](json& d) { d["sections"] = json::array(); },
       "x.json: sections: needs at least 1 section"},
      {"unknown gate in section", [](json& d) { d["sections"][0]["gates"] = {"zz"}; },
       "x.json: sections[0].gates[0]: no gate with id \"zz\""},
      {"piece in no section", [](json& d) { d["sections"][0]["pieces"] = json::array(); },
       "x.json: pieces[0]: is not listed in any section"},
      {"light without its road",
       [](json& d) {
         // Road c is listed by the new section, and the first section still shows b with its
         // light. The one broken rule is that the second section lists lb without showing road b.
         d["roads"].push_back({{"id", "c"}, {"waypoints", {{9, 0, 0}, {9, 0, 9}}}});
         d["sections"].push_back({{"roads", {"a", "c"}},
                                  {"lights", {"lb"}},
                                  {"gates", json::array()},
                                  {"pieces", json::array()}});
       },
       "x.json: sections[1].lights: light \"lb\" stands on road \"b\", which this section does not show"},
      {"listed twice",
       [](json& d) {
         // All the ids exist; the error points at index 2, the repeat, not at the first "a".
         d["sections"][0]["roads"] = {"a", "b", "a"};
       },
       "x.json: sections[0].roads[2]: \"a\" is listed twice"},
      {"camera inside its target",
       [](json& d) {
         // This equals the position in ValidLevel, which leaves the camera no direction to look
         // in.
         d["sections"][0]["camera"]["lookAt"] = {0, 40, -10};
       },
       "x.json: sections[0].camera.lookAt: is the camera's own position"},
      {"negative crash force",
       [](json& d) {
         // ValidLevel has no crash volumes, so the case adds one and lists it in the section,
         // leaving the force of -3 as the only fault.
         d["crashVolumes"] = {
             {{"id", "c"}, {"position", {0, 0, 0}}, {"size", {1, 1, 1}}, {"forwardForce", -3}}};
         d["sections"][0]["crashVolumes"] = {"c"};
       },
       "x.json: crashVolumes[0].forwardForce: expected a number of 0 or more, got -3"},
      {"top level array", [](json& d) { d = json::array(); },
       "x.json: (top level): expected an object, got []"},
  };
  for (const Case& c : cases) {
    // Each case starts from a new document, so changes never pile up and the order of the cases
    // does not matter.
    json doc = ValidLevel();
    c.change(doc);
    const LevelDataResult result = ParseLevelData(doc.dump(), "x.json");
    EXPECT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error, c.error) << c.what;
  }
}

TEST(LevelFile, UnreadableOrMalformedFilesAreLoggedErrors) {
  {
    // The capture lives only in this block, around the missing-file load, which must both return
    // the error and log the same text.
    LogCapture log;
    const LevelDataResult missing = LoadLevelData("/nonexistent/level9.json");
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.error, "/nonexistent/level9.json: cannot be opened");
    EXPECT_TRUE(log.Contains(missing.error, LogLevel::Error));
  }
  // The text breaks off after a comma, so the object is never closed.
  const LevelDataResult broken = ParseLevelData("{\"name\": \"x\", ", "broken.json");
  EXPECT_FALSE(broken.ok());
  // rfind from position 0 matches only at the start, so this tests the prefix and leaves the JSON
  // library's own wording open.
  EXPECT_EQ(broken.error.rfind("broken.json: not valid JSON: ", 0), 0u) << broken.error;
}

}  // namespace
}  // namespace lt

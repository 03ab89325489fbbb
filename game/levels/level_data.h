// Level files (assets/levels/*.json): the road network of a level in size-up sections, read and
// checked field by field; the format is described in docs/levels.md.
#pragma once

#include "platform/math_types.h"
#include "platform/tween/path.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

// Every position is in world units: left-handed, y up, the ground at y = 0.
struct LevelRoad {
  std::string id;
  std::vector<Vec3> waypoints;  // the lane's direction of travel; the last point is its end
  PathType curve = PathType::Linear;
};

struct LevelLight {
  std::string id;
  std::string road;        // id of the lane the light holds
  float distance = 0;      // world units along that lane from its start to the light's stop box
  int phase = 0;           // light-cycle phase in which it is green, from 0 without gaps
  float greenSeconds = 5;  // real seconds; every light of one phase has the same value
};

struct LevelGate {
  std::string id;
  std::string road;    // id of the lane the gate stands over
  float distance = 0;  // world units along that lane from its start
};

// A strip of road surface on the ground, tagged "Road" in the scene (it drops in when shown).
struct LevelPiece {
  std::string id;
  Vec2 from{0, 0};  // ground points (x, z)
  Vec2 to{0, 0};
  float width = 4;
};

struct LevelCrashVolume {
  std::string id;
  Vec3 position{0, 0, 0};  // centre of the box
  Vec3 size{1, 1, 1};
  float yaw = 0;  // degrees about y
  float forwardForce = 100;
};

struct LevelCamera {
  Vec3 position{0, 0, 0};
  Vec3 lookAt{0, 0, 0};
};

// One stage of the network: the objects shown while it is the current size-up section. An object
// may stand in several sections.
struct LevelSection {
  std::optional<LevelCamera> camera;
  std::vector<std::string> roads, lights, gates, pieces, crashVolumes;  // ids
};

struct LevelData {
  std::string name;
  std::vector<LevelRoad> roads;
  std::vector<LevelLight> lights;
  std::vector<LevelGate> gates;  // in the level's gate order: gate value 1, 2, ...
  std::vector<LevelPiece> pieces;
  std::vector<LevelCrashVolume> crashVolumes;
  std::vector<LevelSection> sections;  // at least one, in size-up order
};

// The level, or why the file was refused: "<file>: <field>: <reason>", e.g.
// "assets/levels/level1.json: roads[2].waypoints: needs at least 2 points, got 1".
struct LevelDataResult {
  std::optional<LevelData> data;
  std::string error;
  [[nodiscard]] bool ok() const { return data.has_value(); }
};

// Reads and checks `file`; a refused file is also logged as an error.
[[nodiscard]] LevelDataResult LoadLevelData(const std::filesystem::path& file);
// Checks JSON text; `fileLabel` starts every error message.
[[nodiscard]] LevelDataResult ParseLevelData(std::string_view text, std::string_view fileLabel);

}  // namespace lt

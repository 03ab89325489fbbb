// Builds the scene objects of a level: lanes with their paths, road pieces tagged "Road", traffic
// lights with their stop boxes, money gates and crash volumes, grouped by size-up section.
#pragma once

#include "levels/level_data.h"
#include "platform/object.h"

#include <vector>

namespace lt {

class CarCollision;
class Gate;
class GameObject;
class Road;
class Scene;
class TrafficLight;

// Tag of the road pieces that drop in when first shown.
inline constexpr const char* kRoadPieceTag = "Road";

struct BuiltLevel {
  // The objects one section shows, and its camera marker (nullptr without one).
  struct SectionClass {
    Ref<GameObject> cam;
    std::vector<Ref<GameObject>> elements;
  };

  Ref<GameObject> root;
  // In the file's order; Gate::value is the gate's position in `gates` plus 1.
  std::vector<Ref<Road>> roads;
  std::vector<Ref<TrafficLight>> lights;
  std::vector<Ref<Gate>> gates;
  std::vector<Ref<GameObject>> pieces;
  std::vector<Ref<CarCollision>> crashVolumes;
  std::vector<SectionClass> sections;
};

// Creates the level under a new root object "Level <name>". Every road takes its path at once
// (hidden ones too). Each piece carries its markings as children (edge lines, a dashed centre line,
// lane arrows, zebras where it meets a crossing square), so they drop in with it; trees fill the
// grass clear of every piece of every section. Objects of section `shownSection` are active, every other
// section object is hidden; gates arrive (drop in) the first time they are shown. An out-of-range section
// shows nothing and is logged.
BuiltLevel BuildLevel(Scene& scene, const LevelData& level, int shownSection = 0);

// Hides the objects of section `from` and shows those of section `to` (an object in both stays
// shown); the traffic and the drop-in animations are the caller's.
void SwitchSection(const BuiltLevel& level, int from, int to);

}  // namespace lt

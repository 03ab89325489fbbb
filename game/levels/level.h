// Level: the scene object of one level, its size-up sections (the objects each shows and its
// camera marker) and the building of it from level data.
#pragma once

#include "levels/level_builder.h"
#include "levels/level_data.h"
#include "platform/object.h"
#include "platform/scene.h"

#include <vector>

namespace lt {

class Level : public ComponentOf<Level> {
 public:
  // One stage of the road network.
  struct SectionClass {
    Ref<GameObject> cam;                    // camera marker (its pose frames the section); optional
    std::vector<Ref<GameObject>> elements;  // shown while the section is current
  };

  std::vector<SectionClass> sections;  // in size-up order
  int levelIndex = -1;                 // its place in LM::levels
  BuiltLevel built;                    // every object the level data made

  // Shows or hides every element of section `index` (nothing for an index out of range).
  void ShowSection(int index, bool shown);
  [[nodiscard]] const SectionClass* Section(int index) const;

  // Builds `data` into the scene with section `shownSection` shown (road pieces still tagged, so
  // they drop in when the level manager places them). Each gate is moved under a slot object of
  // its own that stands in the sections listing the gate: the section decides whether the gate's
  // road is revealed, the gate's own active flag whether it has been bought. Every gate starts
  // hidden. Returns the Level on the level's root object.
  static Level* Create(Scene& scene, const LevelData& data, int levelIndex, int shownSection);
};

}  // namespace lt

// Level building on top of the level builder, with each gate under a slot its sections reveal.
#include "levels/level.h"

#include "platform/log.h"
#include "traffic/gate.h"

#include <map>
#include <string>

namespace lt {

void Level::ShowSection(int index, bool shown) {
  if (const SectionClass* s = Section(index))
    for (const Ref<GameObject>& g : s->elements)
      if (g) g->SetActive(shown);
}

const Level::SectionClass* Level::Section(int index) const {
  if (index < 0 || index >= static_cast<int>(sections.size())) return nullptr;
  return &sections[static_cast<std::size_t>(index)];
}

Level* Level::Create(Scene& scene, const LevelData& data, int levelIndex, int shownSection) {
  // The builder would show listed gates with their section; here a section shows the gate's slot
  // and the gate's own flag stays with the purchases.
  LevelData withoutGates = data;
  for (LevelSection& s : withoutGates.sections) s.gates.clear();
  BuiltLevel built = BuildLevel(scene, withoutGates, shownSection);
  GameObject* root = built.root.Get();

  std::map<std::string, GameObject*> slotOfGate;
  for (std::size_t i = 0; i < data.gates.size() && i < built.gates.size(); ++i) {
    Gate* gate = built.gates[i].Get();
    if (!gate) continue;
    GameObject* slot = scene.CreateObject("Gate Slot " + data.gates[i].id, root);
    slot->SetActive(false);
    gate->gameObject().SetActive(false);
    gate->gameObject().SetParent(slot, true);
    slotOfGate[data.gates[i].id] = slot;
  }

  auto* level = root->AddComponent<Level>();
  level->levelIndex = levelIndex;
  for (std::size_t i = 0; i < built.sections.size(); ++i) {
    SectionClass& section = level->sections.emplace_back();
    section.cam = built.sections[i].cam;
    section.elements = built.sections[i].elements;
    for (const std::string& id : data.sections[i].gates)
      if (auto it = slotOfGate.find(id); it != slotOfGate.end()) section.elements.emplace_back(it->second);
  }
  level->built = std::move(built);
  level->ShowSection(shownSection, true);
  return level;
}

}  // namespace lt

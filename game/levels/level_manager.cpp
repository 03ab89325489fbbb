// The level manager: section walk over the levels, level creation and switching, road drop-ins,
// gates shown as bought and the camera glide of a size-up.
#include "levels/level_manager.h"

#include "core/game_manager.h"
#include "levels/level.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/tween/tween_manager.h"
#include "traffic/gate.h"
#include "traffic/traffic_controller.h"

#include <algorithm>
#include <cmath>

namespace lt {

// Turns the saved size-up count into a (level, section) position and makes the scene match it.
// CreateLevel does this at start-up and SwitchLevel after a size-up; both reuse the level object
// when the level index is unchanged, then drop in tagged road pieces and send the camera to the
// section's marker. They share levelIndexes, level and gates; gates is refilled when a level
// object is built, and UpdateGates and NextGateHidden index it by the gate-income count, so it
// must be current before they run.
std::array<int, 2> LM::IndexesOf(int sizeUpCount) const {
  int n = 0;
  for (std::size_t l = 0; l < levels.size(); ++l) {
    const int count = static_cast<int>(levels[l].sections.size());
    // n is the number of sections in the levels before this one. With levels of 3 and 2 sections,
    // count 4 fails 4 < 3, then matches 3 <= 4 < 5 and gives (1, 1); count 5 matches nothing.
    if (sizeUpCount >= n && sizeUpCount < n + count) return {static_cast<int>(l), sizeUpCount - n};
    n += count;
  }
  return {-1, -1};
}

std::array<int, 2> LM::GetLevelIndexes() const {
  return IndexesOf(GM::Instance()->upgrades.at(kSizeUpTrack).upgradeLevel);
}

int LM::SectionCount() const {
  int n = 0;
  for (const LevelData& l : levels) n += static_cast<int>(l.sections.size());
  return n;
}

bool LM::NextGateHidden() const {
  const std::size_t next =
      static_cast<std::size_t>(GM::Instance()->upgrades.at(kGateIncomeTrack).upgradeLevel) + 1;
  if (next >= gates.size()) return false;  // the track's own maximum decides
  const Gate* gate = gates[next].Get();
  if (!gate) return true;
  // The parent is tested, not the gate: UpdateGates itself switches off the gate at count + 1, so
  // the gate's own state would report it hidden even where its road is shown.
  const GameObject* parent = gate->gameObject().parent();
  return parent && !parent->activeInHierarchy();
}

void LM::CreateLevel() {
  if (levels.empty()) {
    LT_LOG_ERROR("The level manager has no levels: no road network is built");
    return;
  }
  levelIndexes = GetLevelIndexes();
  if (levelIndexes[0] == -1) {
    const int count = GM::Instance()->upgrades.at(kSizeUpTrack).upgradeLevel;
    LT_LOG_ERROR("Saved size-up count {} lies past the last of the {} sections; the last section is shown",
                 count, SectionCount());
    levelIndexes = {static_cast<int>(levels.size()) - 1, static_cast<int>(levels.back().sections.size()) - 1};
  }
  // A saved count in a later level needs that level's object, not the first one's.
  if (!level || level->levelIndex != levelIndexes[0]) {
    BuildLevelObject(levelIndexes[0], levelIndexes[1]);
  } else {
    // A level object already in the scene was not built here, so its gates still have to be
    // collected and numbered before UpdateGates.
    CollectGates();
    level->ShowSection(levelIndexes[1], true);
  }
  PlaceCamera(levelIndexes[1], false);
  ProcessTaggedObjects();
  UpdateGates();
}

void LM::BuildLevelObject(int index, int section) {
  if (Level* old = level.Get()) scene().Destroy(&old->gameObject());
  level = Ref<Level>(Level::Create(scene(), levels.at(static_cast<std::size_t>(index)), index, section));
  CollectGates();
}

void LM::CollectGates() {
  gates.clear();
  if (!level) return;
  int number = 0;
  // Passing true includes inactive gates, so a gate's number and index do not depend on which
  // sections or gates are shown.
  for (Gate* gate : level->gameObject().GetComponentsInChildren<Gate>(true)) {
    gate->value = static_cast<float>(++number);
    gates.emplace_back(gate);
  }
}

void LM::ProcessTaggedObjects() {
  std::vector<GameObject*> roads = scene().FindGameObjectsWithTag(kRoadPieceTag);
  // The sum is signed before fabs: a piece at x = -4, z = 1 has key 3 and lands before one at (2,
  // 2) with key 4. Equal keys keep the order of the search.
  auto key = [](const GameObject* g) {
    const Vec3 p = g->transform().position();
    return std::fabs(p.x + p.z);
  };
  std::stable_sort(roads.begin(), roads.end(),
                   [&](const GameObject* a, const GameObject* b) { return key(a) < key(b); });
  for (std::size_t k = 0; k < roads.size(); ++k) Place(roads[k]->transform(), static_cast<int>(k));
}

void LM::Place(Transform& road, int index) {
  road.gameObject()->tag = kUntaggedTag;  // placed once in the life of the scene
  // The resting height and scale are read before the piece is shrunk and lifted, since they are
  // the tweens' targets.
  const float y0 = road.localPosition().y;
  const Vec3 s0 = road.localScale();
  road.SetLocalScale(vec3::zero);
  road.SetLocalPosition(road.localPosition() + vec3::up * roadStartHeight);
  // With the default 0.05 s, piece 3 waits 0.15 s; until then it stays at zero scale.
  const float delay = roadDelayDuration * static_cast<float>(index);
  // Real time: a size-up during a speed-up still lays its road at the usual pace.
  TweenManager& tweens = engine().tweens();
  tweens.Scale(road, s0, roadScaleDuration).SetDelay(delay).SetEase(roadScaleEase).SetUpdate(true);
  tweens.LocalMoveY(road, y0, roadPositionDuration).SetDelay(delay).SetEase(roadPositionEase).SetUpdate(true);
}

void LM::UpdateGates() {
  const int count = GM::Instance()->upgrades.at(kGateIncomeTrack).upgradeLevel;
  for (std::size_t i = 0; i < gates.size(); ++i)
    if (Gate* gate = gates[i].Get()) gate->gameObject().SetActive(static_cast<int>(i) <= count);
}

void LM::SwitchLevel() {
  // Kept because levelIndexes is overwritten below, while the old section must still be hidden.
  const std::array<int, 2> old = levelIndexes;
  const std::array<int, 2> next = GetLevelIndexes();
  if (next[0] == -1) {
    LT_LOG_ERROR("Size-up count {} has no section (the levels have {}); the layout stays",
                 GM::Instance()->upgrades.at(kSizeUpTrack).upgradeLevel, SectionCount());
    return;
  }
  levelIndexes = next;
  if (level && old[0] == next[0]) {
    level->ShowSection(old[1], false);
    level->ShowSection(next[1], true);  // an object of both sections ends up shown
  } else {
    BuildLevelObject(next[0], next[1]);
    UpdateGates();
  }
  // Runs after the new section is in place, so that the recalculation meets the new roads.
  if (TrafficController* traffic = GM::Instance()->trafficController.Get())
    traffic->RecalculateTrafficElements();
  else
    LT_LOG_ERROR(
        "The game manager has no traffic controller: the traffic keeps the old roads after the size-up");
  ProcessTaggedObjects();
  PlaceCamera(next[1], true);
}

void LM::PlaceCamera(int section, bool glide) {
  const Level::SectionClass* s = level ? level->Section(section) : nullptr;
  GameObject* marker = s ? s->cam.Get() : nullptr;
  if (!marker) return;  // a section without a marker leaves the camera where it is
  marker->SetActive(false);
  Camera* cam = GM::Instance()->cam.Get();
  if (!cam) {
    LT_LOG_WARNING("No main camera to place on the section's marker");
    return;
  }
  const Vec3 p = marker->transform().position();
  const Quat q = marker->transform().rotation();
  if (!glide) {
    cam->transform().SetPositionAndRotation(p, q);
    return;
  }
  TweenManager& tweens = engine().tweens();
  // Without SetUpdate(true), unlike the road tweens, the glide follows the game's time scale.
  tweens.Move(cam->transform(), p, cameraGlideSeconds).SetEase(Ease::InOutSine);
  // Only the rotation carries the callback, so the sound plays once for the pair of equally long
  // tweens. The Ref is checked because the game manager may be gone by then.
  tweens.Rotate(cam->transform(), q, cameraGlideSeconds)
      .SetEase(Ease::InOutSine)
      .OnComplete([gm = Ref<GM>(GM::Instance())] {
        if (gm) gm->PlaySound(sound::kSizeUp);
      });
}

bool LoadLevels(const std::vector<std::filesystem::path>& files, std::vector<LevelData>& out) {
  // Collected apart from `out`, which is replaced only once the whole list has loaded.
  std::vector<LevelData> loaded;
  for (const std::filesystem::path& file : files) {
    LevelDataResult result = LoadLevelData(file);  // a refused file is logged by the loader
    if (!result.ok()) return false;
    loaded.push_back(std::move(*result.value));
  }
  out = std::move(loaded);
  return true;
}

// The order matters: IndexesOf counts sections through the levels in sequence, so swapping files
// would make a saved count point to another section.
std::vector<std::filesystem::path> DefaultLevelFiles(const std::filesystem::path& assetsDir) {
  return {assetsDir / "levels" / "level1.json", assetsDir / "levels" / "level2.json"};
}

}  // namespace lt

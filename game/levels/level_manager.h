// LM, the level manager: the levels in size-up sections, the current (level, section) position of
// the saved size-up count, road pieces dropping in, bought gates shown and the size-up itself.
#pragma once

#include "extensions/core/singleton_component.h"
#include "levels/level_data.h"
#include "platform/object.h"
#include "platform/tween/ease.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace lt {

class Gate;
class Level;
class Transform;

// Tag a road piece carries until it has dropped in.
inline constexpr const char* kUntaggedTag = "Untagged";

class LM : public ext::SingletonComponent<LM> {
 public:
  std::vector<LevelData> levels;          // the level templates, in size-up order
  std::array<int, 2> levelIndexes{0, 0};  // (level, section) now shown
  Ref<Level> level;                       // the level object in the scene
  std::vector<Ref<Gate>> gates;           // every gate of `level`, hidden ones too, hierarchy order
  Ease roadScaleEase = Ease::OutBack;
  float roadScaleDuration = 0.5f;  // real seconds of a piece's growth
  Ease roadPositionEase = Ease::OutSine;
  float roadStartHeight = 10;         // world units above its place a piece falls from
  float roadPositionDuration = 0.5f;  // real seconds of a piece's fall
  float roadDelayDuration = 0.05f;    // real seconds between consecutive pieces
  float cameraGlideSeconds = 1;       // game seconds of the camera's glide to a new section

  // (level index, section index within it) of the section numbered by the size-up count, the
  // sections numbered 0, 1, 2, ... across all levels in order; (-1, -1) past the last one.
  [[nodiscard]] std::array<int, 2> GetLevelIndexes() const;
  [[nodiscard]] std::array<int, 2> IndexesOf(int sizeUpCount) const;
  // Sections of every level together: the size-up track's limit (see GM::UpgradeClass::Max).
  [[nodiscard]] int SectionCount() const;
  // Whether the gate-income track is held at its maximum because the next gate's road is hidden.
  [[nodiscard]] bool NextGateHidden() const;

  // Start-up: the level of the saved size-up count (created when the scene holds no level or
  // another one), its gates collected and numbered, its section shown with the camera on the
  // section's marker at once, its road pieces dropping in and the bought gates shown. A count past
  // the last section is logged and shows the last section.
  void CreateLevel();
  // Every active object tagged "Road" drops in once, in order of |x + z| of its world position.
  void ProcessTaggedObjects();
  // The drop-in of one road piece: from roadStartHeight above, growing from nothing, starting
  // index x roadDelayDuration real seconds late.
  void Place(Transform& road, int index);
  // Gate i is shown while i is at most the gate count (so one gate at count 0), hidden otherwise.
  void UpdateGates();
  // The size-up, after the size-up count rose: the next section shown (in a new level object when
  // it lies in the next level), the traffic recalculated, new pieces dropping in, the camera
  // gliding to the section's marker in game time.
  void SwitchLevel();

 private:
  // The gates of `level` in hierarchy order, each numbered by its place plus 1.
  void CollectGates();
  // Replaces the scene's level object with a new one of levels[index] showing `section`.
  void BuildLevelObject(int index, int section);
  void PlaceCamera(int section, bool glide);
};

// Reads every level file in order; the first refused file is logged and returns false, leaving
// `out` untouched.
bool LoadLevels(const std::vector<std::filesystem::path>& files, std::vector<LevelData>& out);
// The level files the game ships, in size-up order (under assets/levels).
[[nodiscard]] std::vector<std::filesystem::path> DefaultLevelFiles(const std::filesystem::path& assetsDir);

}  // namespace lt

// The game scene: loads the scene data and builds managers, interface, level and traffic from it.
#pragma once

#include "core/game_data.h"
#include "levels/level_data.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lt {

class Engine;

// Everything the game scene is built from, read and checked once at start-up.
struct GameAssets {
  GameData data;
  std::vector<LevelData> levels;
};

// Reads assets/game.json and assets/levels/*.json. A bad file is refused with
// "<file>: <field>: <reason>" (also logged): the game must not start then.
[[nodiscard]] ReadResult<GameAssets> LoadGameAssets(const std::filesystem::path& assetsDir);

struct GameSceneOptions {
  bool tutorialOn = true;  // false: the tutorial counts as done from the first launch
  // 0 or more: start as if the last save were that many seconds ago (offline earnings); -1 reads
  // the saved time.
  std::int64_t awaySeconds = -1;
};

// Builds the game scene in the engine's current scene, in the order the managers expect: camera
// and light, the canvas with the play-field panel, HUD and purchase buttons, the level and
// production managers, the traffic controller, then the core managers (whose creation reads the
// saved state and builds the saved section).
void BuildGameScene(Engine& engine, const GameAssets& assets, const GameSceneOptions& options);

}  // namespace lt

// The JSON report of a headless run: what the run did and every saved key.
#pragma once

#include <nlohmann/json.hpp>

namespace lt {

class Engine;

// Frames, steps and time of the engine; money, cars, gate passes, traffic, owned cars, tracks and
// tutorial of the game (when its managers exist); the saved store; error lines written.
[[nodiscard]] nlohmann::json BuildHeadlessReport(Engine& engine);

}  // namespace lt

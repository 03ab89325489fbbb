// The game-time source the event primitives stamp their start, stop and call times with.
#pragma once

#include <functional>

namespace lt::ext {

// Returns the game time in seconds (scaled time since start). The game installs one at start-up,
// e.g. [&engine] { return static_cast<float>(engine.time.time()); }; until then times read 0.
// Main thread only.
using GameTimeSource = std::function<float()>;
void SetGameTimeSource(GameTimeSource source);
[[nodiscard]] float GameTimeNow();

}  // namespace lt::ext

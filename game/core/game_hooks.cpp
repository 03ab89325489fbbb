// The process's hooks into the higher layers and the shared boost read.
#include "core/game_hooks.h"

#include "core/game_types.h"

#include <cstddef>

namespace lt {

GameHooks& Hooks() {
  static GameHooks hooks;
  return hooks;
}

float BoostValue(int slot) {
  if (Hooks().boostValue) return Hooks().boostValue(slot);
  return kNeutralMultiplier.at(static_cast<std::size_t>(slot));
}

}  // namespace lt

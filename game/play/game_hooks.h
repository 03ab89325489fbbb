// Installs the answers to the lower layers' hooks (core/game_hooks.h).
#pragma once

namespace lt {

// Idempotent; the scene's assembly calls it before it creates the managers.
void InstallGameHooks();

}  // namespace lt

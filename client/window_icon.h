// The window's icon: the game's own picture from the asset folder.
#pragma once

#include <SDL.h>

namespace lt::client {

// Sets `window`'s icon from icons/lanetown-64.png in the asset folder; a missing or unreadable
// file is logged as a warning and the window keeps the system's default icon.
void SetWindowIcon(SDL_Window* window);

}  // namespace lt::client

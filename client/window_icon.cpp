// Loads the icon PNG with stb_image (kept private to this file) and hands it to SDL.
#include "client/window_icon.h"

#include "platform/asset_dir.h"
#include "platform/log.h"

#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <string>

namespace lt::client {

void SetWindowIcon(SDL_Window* window) {
  const std::string file = AssetFile("icons/lanetown-64.png").string();
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
  if (pixels == nullptr) {
    LT_LOG_WARNING("Window icon {}: {}; the window keeps the default icon", file, stbi_failure_reason());
    return;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    LT_LOG_WARNING("Window icon {}: {}; the window keeps the default icon", file, SDL_GetError());
  } else {
    SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
  }
  stbi_image_free(pixels);
}

}  // namespace lt::client

// Opening the SDL2 window with an OpenGL 3.3 core context.
#include "client/window.h"

#include "platform/log.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace lt::client {
namespace {

void SetContextAttributes(int samples) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

// SDL falls back to drivers that draw nowhere when there is no display; a windowed run must not
// play unseen, so they count as no display unless SDL_VIDEODRIVER asks for one by name.
bool DrawsNowhere(const char* driver) {
  for (const char* blind : {"offscreen", "dummy", "evdev"}) {
    if (std::strcmp(driver, blind) != 0) continue;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !(asked && std::strcmp(asked, driver) == 0);
  }
  return false;
}

// Mesa's CPU rasterisers, as their renderer strings name them.
bool IsSoftwareRenderer(const std::string& renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "SWR"})
    if (renderer.find(name) != std::string::npos) return true;
  return false;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height,
                                     bool multisampleOnSoftware, std::string& error) {
  // Touch and mouse are read separately; SDL must not make one out of the other, or a tap would
  // arrive twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot open a display: ") + SDL_GetError();
    return nullptr;
  }
  if (const char* driver = SDL_GetCurrentVideoDriver(); !driver || DrawsNowhere(driver)) {
    error = std::string("no display (SDL found only its \"") + (driver ? driver : "?") +
            "\" video driver; is DISPLAY or WAYLAND_DISPLAY set?)";
    SDL_Quit();
    return nullptr;
  }
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // Returns false with `error` set; on success `window` and `context` are current.
  auto create = [&](std::initializer_list<int> sampleCounts) {
    // Software GL on a virtual display often has no multisampled visual; a plain one still draws.
    for (int samples : sampleCounts) {
      SetContextAttributes(samples);
      window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                flags);
      if (window) break;
    }
    if (!window) {
      error = std::string("cannot create a window: ") + SDL_GetError();
      return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
      error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
      SDL_DestroyWindow(window);
      window = nullptr;
      return false;
    }
    SDL_GL_MakeCurrent(window, context);
    if (epoxy_gl_version() < 33) {
      error = "the OpenGL context is older than 3.3 (version " + std::to_string(epoxy_gl_version()) + ")";
      SDL_GL_DeleteContext(context);
      SDL_DestroyWindow(window);
      window = nullptr;
      context = nullptr;
      return false;
    }
    return true;
  };
  if (!create({4, 0})) {
    SDL_Quit();
    return nullptr;
  }
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // A software rasteriser shades every sample: four of them cost about as much again as the rest
  // of the frame, so playing there goes without.
  if (samples > 0 && !multisampleOnSoftware && IsSoftwareRenderer(renderer)) {
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    window = nullptr;
    context = nullptr;
    if (!create({0})) {
      SDL_Quit();
      return nullptr;
    }
    glGetIntegerv(GL_SAMPLES, &samples);
  }
  LT_LOG_INFO("OpenGL {} on {}, {} samples per pixel", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)), samples);
  return std::unique_ptr<Window>(new Window(window, context));
}

Window::~Window() {
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

PixelSize Window::drawableSize() const {
  PixelSize s;
  SDL_GL_GetDrawableSize(window_, &s.width, &s.height);
  return s;
}

PixelSize Window::windowSize() const {
  PixelSize s;
  SDL_GetWindowSize(window_, &s.width, &s.height);
  return s;
}

float Window::pixelScale() const {
  const PixelSize d = drawableSize();
  const PixelSize w = windowSize();
  return w.width > 0 ? static_cast<float>(d.width) / static_cast<float>(w.width) : 1.0f;
}

bool Window::SetVsync(bool on) {
  if (!on) return SDL_GL_SetSwapInterval(0) == 0;
  // Adaptive vsync first (a late frame tears instead of waiting a whole refresh), then plain.
  return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
}

void Window::Swap() {
  SDL_GL_SwapWindow(window_);
}

}  // namespace lt::client

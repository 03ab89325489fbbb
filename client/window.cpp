// Opening the SDL2 window with an OpenGL 3.3 core context, or an OpenGL ES 3.0 one.
#include "client/window.h"

#include "client/window_icon.h"

#include "platform/log.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace lt::client {
namespace {

void SetContextAttributes(int samples, bool gles) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, gles ? 0 : SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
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
                                     bool multisampleOnSoftware, std::string& error, Place place,
                                     bool fullscreen, bool gles) {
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
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int x = static_cast<int>(SDL_WINDOWPOS_CENTERED), y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
  if (place.known) {
    // A display unplugged since, or a smaller one: the saved place must still show the title bar.
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(d, &bounds) != 0) continue;
      if (place.x >= bounds.x && place.y >= bounds.y && place.x + 64 <= bounds.x + bounds.w &&
          place.y + 32 <= bounds.y + bounds.h) {
        x = place.x;
        y = place.y;
        break;
      }
    }
  }
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // Returns false with `error` set; on success `window` and `context` are current.
  auto create = [&](std::initializer_list<int> sampleCounts) {
    // Software GL on a virtual display often has no multisampled visual; a plain one still draws.
    for (int samples : sampleCounts) {
      SetContextAttributes(samples, gles);
      window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
      if (window) break;
    }
    if (!window) {
      error = std::string("cannot create a window: ") + SDL_GetError();
      return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
      error = std::string(gles ? "cannot create an OpenGL ES 3.0 context: "
                               : "cannot create an OpenGL 3.3 core context: ") +
              SDL_GetError();
      SDL_DestroyWindow(window);
      window = nullptr;
      return false;
    }
    SDL_GL_MakeCurrent(window, context);
    // A desktop context must be 3.3 core at least, an ES one 3.0 (epoxy reports ES versions too).
    const bool esContext = !epoxy_is_desktop_gl();
    if (esContext != gles || epoxy_gl_version() < (gles ? 30 : 33)) {
      error = std::string(gles ? "the context is not OpenGL ES 3.0 or newer"
                               : "the context is not OpenGL 3.3 core or newer") +
              " (version " + std::to_string(epoxy_gl_version()) + (esContext ? " ES)" : ")");
      SDL_GL_DeleteContext(context);
      SDL_DestroyWindow(window);
      window = nullptr;
      context = nullptr;
      return false;
    }
    return true;
  };
  if (!create({4, 0}) && !gles) {
    // Phones, handhelds and small boards often offer OpenGL ES only.
    LT_LOG_WARNING("No desktop OpenGL: {}; trying OpenGL ES 3.0", error);
    gles = true;
    create({4, 0});
  }
  if (!window) {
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
  // ES version strings name themselves ("OpenGL ES 3.2 Mesa ..."); desktop ones start with the number.
  LT_LOG_INFO("{}{} on {}, {} samples per pixel", gles ? "" : "OpenGL ",
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)), samples);
  SetWindowIcon(window);
  return std::unique_ptr<Window>(new Window(window, context, gles));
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

Window::PixelPoint Window::PointToPixels(float x, float y) const {
  const PixelSize points = windowSize();
  const PixelSize pixels = drawableSize();
  const float sx =
      points.width > 0 ? static_cast<float>(pixels.width) / static_cast<float>(points.width) : 1.0f;
  const float sy =
      points.height > 0 ? static_cast<float>(pixels.height) / static_cast<float>(points.height) : 1.0f;
  return {x * sx, y * sy};
}

Window::PixelPoint Window::FingerToPixels(float x, float y) const {
  const PixelSize pixels = drawableSize();
  return {x * static_cast<float>(pixels.width), y * static_cast<float>(pixels.height)};
}

float Window::pixelScale() const {
  const PixelSize d = drawableSize();
  const PixelSize w = windowSize();
  return w.width > 0 ? static_cast<float>(d.width) / static_cast<float>(w.width) : 1.0f;
}

float Window::densityScale() const {
  // The density a phone's layout is drawn for at scale 1; desktops (about 96 to 160) stay at 1.
  constexpr float kBaseDpi = 160.0f;
  const float scale = pixelScale();
  float dpi = 0;
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), nullptr, &dpi, nullptr) != 0 || dpi <= 0)
    return scale;
  // SDL's dots are drawable pixels; per window point that is dpi / scale.
  return scale * std::max(1.0f, dpi / scale / kBaseDpi);
}

bool Window::SetVsync(bool on) {
  if (!on) return SDL_GL_SetSwapInterval(0) == 0;
  // Adaptive vsync first (a late frame tears instead of waiting a whole refresh), then plain.
  return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
}

void Window::Swap() {
  SDL_GL_SwapWindow(window_);
}

void Window::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    LT_LOG_WARNING("Full screen cannot be {} ({})", on ? "entered" : "left", SDL_GetError());
}

bool Window::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::GetPlace(int& x, int& y, int& width, int& height) const {
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &width, &height);
}

}  // namespace lt::client

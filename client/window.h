// The SDL2 window and its OpenGL 3.3 core or OpenGL ES 3.0 context.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace lt::client {

struct PixelSize {
  int width = 0;
  int height = 0;
};

class Window {
 public:
  // Opens a resizable, high-DPI aware window of width x height window points with an OpenGL 3.3
  // core context made current, or an OpenGL ES 3.0 one when `gles` is set or no desktop context
  // can be had. Returns null and fills `error` with SDL's reason when there is no
  // display or no such context. Multisampling is asked for and dropped when the display lacks it,
  // and on a software rasteriser unless `multisampleOnSoftware` (pictures rather than frame rate).
  // `place`: where the window stood last time (window points), used only while it still lies on
  // one of the displays; otherwise the window is centred.
  struct Place {
    bool known = false;
    int x = 0, y = 0;
  };
  [[nodiscard]] static std::unique_ptr<Window> Open(const std::string& title, int width, int height,
                                                    bool multisampleOnSoftware, std::string& error,
                                                    Place place, bool fullscreen, bool gles);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  [[nodiscard]] SDL_Window* sdl() const { return window_; }
  [[nodiscard]] SDL_GLContext glContext() const { return context_; }
  [[nodiscard]] PixelSize drawableSize() const;  // framebuffer pixels
  [[nodiscard]] PixelSize windowSize() const;    // window points (what SDL events report)
  // Drawable pixels (top-left origin) of a mouse event's window point, and of a finger's 0..1
  // position.
  struct PixelPoint {
    float x = 0, y = 0;
  };
  [[nodiscard]] PixelPoint PointToPixels(float x, float y) const;
  [[nodiscard]] PixelPoint FingerToPixels(float x, float y) const;
  // Drawable pixels per window point (2 on a typical high-DPI display).
  [[nodiscard]] float pixelScale() const;
  // Drawable pixels per layout point: pixelScale(), times the display's density over 160 dots per
  // inch when it is denser than that (a phone whose window points are its pixels). Text sizes and
  // the drag threshold follow it.
  [[nodiscard]] float densityScale() const;
  [[nodiscard]] bool isGles() const { return gles_; }  // an OpenGL ES context
  // Full screen at the desktop's resolution, or back to the window it was.
  void SetFullscreen(bool on);
  [[nodiscard]] bool fullscreen() const;
  // The window's place and size in window points while it is a window (not full screen).
  void GetPlace(int& x, int& y, int& width, int& height) const;
  // True when the swap interval could be set (vsync on) or cleared.
  bool SetVsync(bool on);
  void Swap();

 private:
  Window(SDL_Window* window, SDL_GLContext context, bool gles)
      : window_(window), context_(context), gles_(gles) {}
  SDL_Window* window_;
  SDL_GLContext context_;
  bool gles_;
};

}  // namespace lt::client

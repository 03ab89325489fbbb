// The windowed frame loop: events, pause in the background, one engine frame, drawing, pacing.
#include "client/ad_overlay.h"
#include "client/client.h"
#include "client/frame_stats.h"
#include "client/imgui_debug_gui.h"
#include "client/imgui_layer.h"
#include "client/input_bridge.h"
#include "client/scene_renderer.h"
#include "client/screen_layout.h"
#include "client/screenshot.h"
#include "client/sdl_audio.h"
#include "client/sdl_haptics.h"
#include "client/widget_painter.h"
#include "client/window.h"
#include "platform/debug_gui.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/services/services.h"
#include "platform/store/key_value_store.h"

#include <fmt/format.h>
#include <imgui.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace lt::client {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Paused while minimised, hidden or sent to the background: no frames and no routines run, and
// the way back starts from a fresh clock so the time away is not caught up in a burst of steps.
class Lifecycle {
 public:
  Lifecycle(Engine& engine, Clock& clock, InputBridge& input)
      : engine_(engine), clock_(clock), input_(input) {}

  // Returns true when the event was about the window's or the app's life.
  bool Handle(const SDL_Event& e) {
    if (e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_DIDENTERBACKGROUND) {
      Pause();
      return true;
    }
    if (e.type == SDL_APP_DIDENTERFOREGROUND) {
      Resume();
      return true;
    }
    if (e.type != SDL_WINDOWEVENT) return false;
    switch (e.window.event) {
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_HIDDEN:
        Pause();
        return true;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_MAXIMIZED:
        Resume();
        return true;
      // Button releases after this go to another window; let go of everything held now.
      case SDL_WINDOWEVENT_FOCUS_LOST:
        input_.ReleaseAll();
        return true;
      default:
        return false;
    }
  }
  [[nodiscard]] bool paused() const { return paused_; }

 private:
  void Pause() {
    if (paused_) return;
    paused_ = true;
    input_.ReleaseAll();
    engine_.store().Flush();
    LT_LOG_INFO("Paused: the window went to the background");
  }
  void Resume() {
    if (!paused_) return;
    paused_ = false;
    clock_.ResetFrame();
    LT_LOG_INFO("Resumed");
  }

  Engine& engine_;
  Clock& clock_;
  InputBridge& input_;
  bool paused_ = false;
};

// Development mode's corner readout: frame rate, frame time and what the renderer drew.
void DrawDevOverlay(const ImGuiLayer& imgui, const SceneRenderer& renderer, double frameMs, float dpiScale) {
  const SceneRenderer::Counts& counts = renderer.lastCounts();
  const std::string line = fmt::format("{:.0f} fps  {:.2f} ms  {} instances  {} draws",
                                       ImGui::GetIO().Framerate, frameMs, counts.instances, counts.drawCalls);
  const float size = 16.0f * dpiScale;
  const ImVec2 at(8.0f * dpiScale, 8.0f * dpiScale);
  ImDrawList* list = imgui.Overlay();
  list->AddText(imgui.Font(false, size), size, ImVec2(at.x + 1, at.y + 1), IM_COL32(0, 0, 0, 160),
                line.c_str());
  list->AddText(imgui.Font(false, size), size, at, IM_COL32(255, 255, 255, 230), line.c_str());
}

// The engine's screen is the game's area of the drawable: all of it, or the part above a shown
// banner. Returns that area; the fonts follow the pixel density and the canvases the shape.
GameArea UpdateScreen(Engine& engine, const Window& window, ImGuiLayer& imgui, InputBridge& input) {
  const PixelSize drawable = window.drawableSize();
  const float dpiScale = window.pixelScale();
  const AdService* ads = engine.services().ads.get();
  const GameArea area = GameAreaFor(drawable.width, drawable.height, dpiScale, ads && ads->IsBannerVisible());
  Screen& screen = engine.screen();
  screen.width = area.width;
  screen.height = area.height;
  screen.dpiScale = dpiScale;
  imgui.SetDpiScale(dpiScale);
  input.SetBottomInset(area.bottom);
  FitCanvasesToScreen(engine);
  return area;
}

}  // namespace

int RunWindowed(Engine& engine, const WindowOptions& options) {
  std::string error;
  const bool screenshot = !options.screenshotPath.empty();
  // Screenshots are pictures: they keep smooth edges even where that costs frame rate.
  std::unique_ptr<Window> window =
      Window::Open(options.title, options.width, options.height, screenshot, error);
  if (!window) {
    std::fprintf(stderr, "lanetown: no window: %s\n", error.c_str());
    return kExitNoDisplay;
  }
  window->SetVsync(options.vsync && !screenshot);

  SceneRenderer renderer;
  if (!renderer.Start(error)) {
    std::fprintf(stderr, "lanetown: cannot draw: %s\n", error.c_str());
    return kExitNoDisplay;
  }
  ImGuiLayer imgui;
  if (!imgui.Start(*window, window->pixelScale(), error)) {
    std::fprintf(stderr, "lanetown: cannot draw text: %s\n", error.c_str());
    return kExitNoDisplay;
  }
  WidgetPainter painter(imgui);
  InputBridge input(engine);
  // Screenshot runs are scripted: they stay silent on the null services.
  Services& services = engine.services();
  if (!screenshot) {
    services.audio = std::make_unique<SdlAudio>(options.assetsDir, options.soundClips);
    services.haptics = std::make_unique<SdlHaptics>();
  }

  ManualClock manualClock;
  RealClock realClock;
  Clock& clock = screenshot ? static_cast<Clock&>(manualClock) : static_cast<Clock&>(realClock);
  Lifecycle lifecycle(engine, clock, input);
  FrameStats stats;        // engine frame plus issuing the draw
  FrameStats engineStats;  // the engine frame alone
  FrameStats swapStats;    // the swap: the driver finishing the draw, plus any wait for the display
  AdOverlay adOverlay;
  bool cardWasUp = false;
  UpdateScreen(engine, *window, imgui, input);

  const auto framePeriod = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(
      1.0 / (engine.time().targetFrameRate > 0 ? engine.time().targetFrameRate : 60)));
  auto nextFrame = SteadyClock::now();
  int exitCode = 0;
  int framesRun = 0;
  double lastFrameMs = 0;
  double playedSeconds = 0;
  bool running = true;
  bool wasPaused = false;
  while (running) {
    SDL_Event event;
    // While paused, sleep in the event queue instead of spinning.
    const bool haveEvent = lifecycle.paused() && !screenshot ? SDL_WaitEventTimeout(&event, 250) != 0
                                                             : SDL_PollEvent(&event) != 0;
    if (haveEvent) {
      do {
        if (event.type == SDL_QUIT) running = false;
        // A full-screen ad covers everything, debug windows included: its input events are its own.
        if (services.ads && adOverlay.HandleEvent(event, *window, *services.ads)) continue;
        imgui.ProcessEvent(event);
        if (lifecycle.Handle(event)) continue;
        // A click on a debug window is the window's, not a tap on the play field.
        const bool pointerEvent = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
                                  event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL;
        if (engine.devMode && pointerEvent && ImGui::GetIO().WantCaptureMouse) continue;
        input.Handle(event, *window);
      } while (SDL_PollEvent(&event));
    }
    if (!running) break;
    if (lifecycle.paused() && !screenshot) {
      wasPaused = true;
      continue;
    }
    if (wasPaused) {
      wasPaused = false;
      nextFrame = SteadyClock::now();  // the pacing starts afresh too
    }

    const GameArea area = UpdateScreen(engine, *window, imgui, input);
    const auto frameStart = SteadyClock::now();
    const double frameSeconds = clock.NextFrameSeconds();
    engine.RunFrame(frameSeconds);
    playedSeconds += frameSeconds;
    engineStats.Add(std::chrono::duration<double, std::milli>(SteadyClock::now() - frameStart).count());
    // Whatever the game held when an ad came up is let go, so nothing stays pressed under it.
    const bool cardUp = services.ads && services.ads->CurrentCard().has_value();
    if (cardUp && !cardWasUp) input.ReleaseAll();
    cardWasUp = cardUp;
    const Screen& screen = engine.screen();
    const PixelSize drawable = window->drawableSize();
    renderer.Draw(engine, screen.width, screen.height, area.bottom);
    imgui.BeginFrame();
    painter.Paint(engine);
    if (engine.devMode) {
      DrawDevOverlay(imgui, renderer, lastFrameMs, screen.dpiScale);
      ImGuiDebugGui debugGui([&imgui](float px) { return imgui.Font(false, px); });
      DrawDebugGui(engine.scene(), debugGui);
    }
    if (services.ads)
      adOverlay.Draw(imgui, *services.ads, drawable.width, drawable.height, screen.dpiScale, area.bottom);
    imgui.EndFrame();
    lastFrameMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - frameStart).count();
    stats.Add(lastFrameMs);
    ++framesRun;

    if (screenshot && framesRun >= options.frames) {
      if (!WriteScreenshot(options.screenshotPath, drawable.width, drawable.height, error)) {
        std::fprintf(stderr, "lanetown: %s\n", error.c_str());
        exitCode = 1;
      }
      running = false;
    }
    const auto swapStart = SteadyClock::now();
    window->Swap();
    swapStats.Add(std::chrono::duration<double, std::milli>(SteadyClock::now() - swapStart).count());
    if (!screenshot && options.seconds >= 0 && playedSeconds >= options.seconds) running = false;

    // Vsync normally paces the loop; this holds it to the target rate where the display does not
    // (virtual displays, vsync refused, or a fast monitor).
    if (!screenshot) {
      nextFrame += framePeriod;
      const auto now = SteadyClock::now();
      // A swap that waited for the display lands about on time; only a clearly early one sleeps.
      if (nextFrame - now > std::chrono::milliseconds(1))
        std::this_thread::sleep_until(nextFrame);
      else if (now - nextFrame > framePeriod * 4)
        nextFrame = now;  // far behind (a stall): start again rather than rush
    }
  }

  engine.store().Flush();
  if (options.frameStats) {
    std::printf("%s\n", stats.Summary("frame_ms").c_str());
    std::printf("%s\n", engineStats.Summary("engine_ms").c_str());
    std::printf("%s\n", swapStats.Summary("swap_ms").c_str());
  }
  // Let go of the mixer and the controllers while SDL still runs; the window shuts SDL down.
  services.audio = std::make_unique<NullAudio>();
  services.haptics = std::make_unique<NullHaptics>();
  return exitCode;
}

}  // namespace lt::client

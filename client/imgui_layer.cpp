// Dear ImGui on the client's window.
#include "client/imgui_layer.h"

#include "client/window.h"
#include "platform/log.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <filesystem>

namespace lt::client {
namespace {

constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Latin with its supplement plus a handful of signs (bullet, ellipsis, euro, arrows, stars, check,
// cross) the game's labels use; kept tight because every size of every face holds each glyph.
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2022, 0x2022, 0x2026, 0x2026, 0x20AC, 0x20AC,
                                0x2190, 0x2195, 0x2605, 0x2606, 0x2713, 0x2717, 0};

}  // namespace

bool ImGuiLayer::Start(Window& window, float dpiScale, std::string& error) {
  window_ = &window;
  dpiScale_ = dpiScale;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of ImGui's own is saved next to the binary
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(window.sdl(), window.glContext())) {
    error = "ImGui cannot start its SDL2 back end";
    ImGui::DestroyContext();
    return false;
  }
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    error = "ImGui cannot start its OpenGL 3 back end";
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return false;
  }
  started_ = true;
  LoadFonts();
  return true;
}

ImGuiLayer::~ImGuiLayer() {
  if (!started_) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

void ImGuiLayer::LoadFonts() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  regular_.fill(nullptr);
  bold_.fill(nullptr);
  const bool haveRegular = std::filesystem::exists(kRegularFont);
  const bool haveBold = std::filesystem::exists(kBoldFont);
  if (!haveRegular) LT_LOG_WARNING("Font {} is missing; text uses ImGui's built-in font", kRegularFont);
  for (size_t i = 0; i < kFontSizes.size(); ++i) {
    const float pixels = kFontSizes[i] * dpiScale_;
    ImFontConfig config;
    // Large faces gain nothing from horizontal oversampling but would fill the atlas.
    config.OversampleH = pixels > 40 ? 1 : 2;
    config.OversampleV = 1;
    if (haveRegular) regular_[i] = io.Fonts->AddFontFromFileTTF(kRegularFont, pixels, &config, kGlyphRanges);
    if (haveBold) bold_[i] = io.Fonts->AddFontFromFileTTF(kBoldFont, pixels, &config, kGlyphRanges);
  }
  if (!regular_[0]) {
    ImFontConfig config;
    config.SizePixels = kFontSizes[0] * dpiScale_;
    regular_.fill(io.Fonts->AddFontDefault(&config));
  }
  for (size_t i = 0; i < bold_.size(); ++i)
    if (!bold_[i]) bold_[i] = regular_[i];
  io.FontDefault = regular_[0];
  ImGui::GetStyle() = ImGuiStyle();
  ImGui::StyleColorsDark();
  ImGui::GetStyle().ScaleAllSizes(dpiScale_);
  // The first frame uploads the atlas with the back end's other objects; a reload replaces it.
  if (fontsUploaded_) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
}

void ImGuiLayer::ProcessEvent(const SDL_Event& event) {
  ImGui_ImplSDL2_ProcessEvent(&event);
}

void ImGuiLayer::SetDpiScale(float dpiScale) {
  if (dpiScale == dpiScale_ || dpiScale <= 0) return;
  dpiScale_ = dpiScale;
  LoadFonts();
}

void ImGuiLayer::BeginFrame() {
  ImGui_ImplOpenGL3_NewFrame();
  fontsUploaded_ = true;
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // The SDL back end measures in window points; switch everything to drawable pixels.
  const PixelSize drawable = window_->drawableSize();
  const float scale = window_->pixelScale();
  io.DisplaySize = ImVec2(static_cast<float>(drawable.width), static_cast<float>(drawable.height));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  if (io.MousePos.x > -FLT_MAX) io.MousePos = ImVec2(io.MousePos.x * scale, io.MousePos.y * scale);
  ImGui::NewFrame();
}

void ImGuiLayer::EndFrame() {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

ImFont* ImGuiLayer::Font(bool bold, float pixelSize) const {
  const auto& faces = bold ? bold_ : regular_;
  for (size_t i = 0; i < kFontSizes.size(); ++i)
    if (kFontSizes[i] * dpiScale_ >= pixelSize - 0.5f) return faces[i];
  return faces.back();
}

ImDrawList* ImGuiLayer::Overlay() const {
  return ImGui::GetForegroundDrawList();
}

}  // namespace lt::client

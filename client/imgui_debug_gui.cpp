// The developer overlays' immediate-mode GUI drawn with Dear ImGui.
#include "client/imgui_debug_gui.h"

#include <imgui.h>

#include <algorithm>

namespace lt::client {
namespace {

// Each call is turned at once into ImGui calls for the frame being built, and a widget's new state
// goes back as the return value. The state kept between calls is rowHasItems_, a stack with one
// entry per open horizontal row, which PrepareItem reads to decide whether the next item continues
// the line. Begin and End calls must pair up and nest, as ImGui keeps stacks of its own. ButtonAt
// stands outside the rows because it opens a window for itself.
ImU32 ToImColor(Color c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a, 0.0f, 1.0f)));
}

Color Lighter(Color c, float by) {
  return {std::min(1.0f, c.r + by), std::min(1.0f, c.g + by), std::min(1.0f, c.b + by), c.a};
}

// ImGui takes null-terminated labels, which a string_view need not be. The temporary lives until
// the end of the calling expression, long enough for the call it is passed to.
std::string Terminated(std::string_view text) {
  return std::string(text);
}

}  // namespace

// Must run once before each item is submitted. The first item of a row only sets the flag; later
// ones call SameLine first. Only the innermost row is touched, and outside a row items stack
// vertically.
void ImGuiDebugGui::PrepareItem() {
  if (rowHasItems_.empty()) return;
  if (rowHasItems_.back()) ImGui::SameLine();
  rowHasItems_.back() = true;
}

bool ImGuiDebugGui::ButtonAt(std::string_view id, std::string_view label, DebugGuiRect rect, Color fill) {
  const std::string name = Terminated(id);
  ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y));
  ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // Without this the style's minimum window size would enlarge a smaller rect.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                 ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing;
  // The id names the window, so two buttons with the same label but different ids stay apart;
  // calls sharing an id in one frame would append to the same window.
  ImGui::Begin(("##at " + name).c_str(), nullptr, flags);
  ImGui::PushStyleColor(ImGuiCol_Button, ToImColor(fill));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ToImColor(Lighter(fill, 0.15f)));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ToImColor(Lighter(fill, 0.3f)));
  const bool clicked =
      ImGui::Button((Terminated(label) + "##" + name).c_str(), ImVec2(rect.width, rect.height));
  // The pop counts must match the three colours and three style variables pushed above, or the
  // style leaks into later widgets.
  ImGui::PopStyleColor(3);
  ImGui::End();
  ImGui::PopStyleVar(3);
  return clicked;
}

void ImGuiDebugGui::BeginWindow(std::string_view title, DebugGuiRect rect,
                                const DebugGuiWindowOptions& options) {
  // The pivot is the point of the window placed at rect.x, rect.y: (0, 0) is its top-left corner,
  // (1, 1) its bottom-right.
  ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y), ImGuiCond_Always, ImVec2(options.pivot.x, options.pivot.y));
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                           ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing;
  // A fixed size needs both sides positive; otherwise the window fits its content.
  if (rect.width > 0 && rect.height > 0)
    ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height));
  else
    flags |= ImGuiWindowFlags_AlwaysAutoResize;
  if (!options.titleBar)
    flags |= ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar;
  if (!options.background) flags |= ImGuiWindowFlags_NoBackground;
  // Items may be submitted even when ImGui reports the window clipped; End is always owed.
  ImGui::Begin(Terminated(title).c_str(), nullptr, flags);
}

void ImGuiDebugGui::EndWindow() {
  ImGui::End();
}

void ImGuiDebugGui::BeginHorizontal() {
  // The row is itself an item of the row around it, so this must come before its own entry is
  // pushed.
  PrepareItem();
  ImGui::BeginGroup();
  rowHasItems_.push_back(false);
}

void ImGuiDebugGui::EndHorizontal() {
  if (!rowHasItems_.empty()) rowHasItems_.pop_back();
  ImGui::EndGroup();
}

void ImGuiDebugGui::Label(std::string_view text, const DebugGuiStyle& style, DebugGuiSize size) {
  PrepareItem();
  const float fontPixels = style.fontSize > 0 ? static_cast<float>(style.fontSize) : ImGui::GetFontSize();
  ImFont* font = (style.fontSize > 0 && fontFor_) ? fontFor_(fontPixels) : nullptr;
  if (!font) font = ImGui::GetFont();
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // Measured at the size it is drawn at, since the face found may have been loaded at another.
  // Text 100 wide with padding 4 on both sides makes a box 108 wide, and margins of 2 reserve 112.
  const ImVec2 textSize = font->CalcTextSizeA(fontPixels, FLT_MAX, 0.0f, begin, end);
  const DebugGuiOffsets& pad = style.padding;
  const DebugGuiOffsets& margin = style.margin;
  const float boxWidth = size.width > 0 ? size.width : textSize.x + static_cast<float>(pad.left + pad.right);
  const float boxHeight =
      size.height > 0 ? size.height : textSize.y + static_cast<float>(pad.top + pad.bottom);

  // Dummy reserves the space and moves the cursor on, so the origin has to be read first.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(boxWidth + static_cast<float>(margin.left + margin.right),
                      boxHeight + static_cast<float>(margin.top + margin.bottom)));
  // Labels draw no background, so border and overflow (which shape one) change nothing here.
  const ImVec2 boxMin(origin.x + static_cast<float>(margin.left), origin.y + static_cast<float>(margin.top));
  const ImVec2 boxMax(boxMin.x + boxWidth, boxMin.y + boxHeight);
  const ImU32 color = style.textColor ? ToImColor(*style.textColor) : ImGui::GetColorU32(ImGuiCol_Text);
  ImDrawList* list = ImGui::GetWindowDrawList();
  // Intersecting with the current clip rectangle cuts long text at the box and still keeps it
  // inside the window.
  list->PushClipRect(boxMin, boxMax, true);
  list->AddText(font, fontPixels,
                ImVec2(boxMin.x + static_cast<float>(pad.left), boxMin.y + static_cast<float>(pad.top)),
                color, begin, end);
  list->PopClipRect();
}

bool ImGuiDebugGui::Button(std::string_view label) {
  PrepareItem();
  return ImGui::Button(Terminated(label).c_str());
}

bool ImGuiDebugGui::Toggle(std::string_view label, bool value) {
  PrepareItem();
  // Checkbox flips the local copy; the caller keeps the state by passing the result back next
  // frame.
  ImGui::Checkbox(Terminated(label).c_str(), &value);
  return value;
}

float ImGuiDebugGui::Slider(std::string_view label, float value, float min, float max) {
  PrepareItem();
  ImGui::SliderFloat(Terminated(label).c_str(), &value, min, max, "%.1f");
  return value;
}

}  // namespace lt::client

// The value debugger: settings, registration and drawing of the value list.
#include "extensions/debug/gui_debugger.h"

#include "platform/engine.h"

#include <vector>

namespace lt::ext {

// Rows take copies of the size and style when they are added, so entries registered before this
// runs keep the defaults.
void GUIDebugger::Awake() {
  GUIDebugSettingsResult loaded = LoadGUIDebugSettings(AssetPath(kGUIDebugSettingsAsset));
  if (loaded.ok()) guiDebugSettings = *loaded.value;  // the loader has logged a refusal
  // The layout is a separate copy made from the defaults at construction, so it has to be rebuilt
  // here. The order is height, then width.
  guiLayoutOptions = {guiDebugSettings.guiItemHeight, guiDebugSettings.guiItemWidth};
}

// The counter only goes up, and the map sorts by it, which gives registration order. After adding
// 0 and 1 and removing 1, the next entry is 2, so an old number passed to Remove cannot hit a
// newer entry.
int GUIDebugger::Register(std::shared_ptr<IGUI> entry) {
  const int index = lastIndex++;
  debugValues[index] = std::move(entry);
  return index;
}

int GUIDebugger::AddString(std::string label, std::function<std::string()> getter) {
  return Register(std::make_shared<StringGUI>(std::move(label), guiLayoutOptions, guiDebugSettings.guiStyle,
                                              std::move(getter)));
}

int GUIDebugger::AddBool(std::string label, std::function<bool()> getter) {
  return Register(std::make_shared<BoolGUI>(std::move(label), guiLayoutOptions, guiDebugSettings.guiStyle,
                                            std::move(getter)));
}

int GUIDebugger::AddInt(std::string label, std::function<int()> getter) {
  return Register(std::make_shared<IntGUI>(std::move(label), guiLayoutOptions, guiDebugSettings.guiStyle,
                                           std::move(getter)));
}

int GUIDebugger::AddFloat(std::string label, std::function<float()> getter) {
  return Register(std::make_shared<FloatGUI>(std::move(label), guiLayoutOptions, guiDebugSettings.guiStyle,
                                             std::move(getter)));
}

int GUIDebugger::AddVector2(std::string label, std::function<Vec2()> getter) {
  return Register(std::make_shared<Vector2GUI>(std::move(label), guiLayoutOptions, guiDebugSettings.guiStyle,
                                               std::move(getter)));
}

int GUIDebugger::AddVector3(std::string label, std::function<Vec3()> getter) {
  return Register(std::make_shared<Vector3GUI>(std::move(label), guiLayoutOptions, guiDebugSettings.guiStyle,
                                               std::move(getter)));
}

// Leaves lastIndex alone, so numbers handed out earlier stay retired.
void GUIDebugger::Clear() {
  debugValues.clear();
  isOpened = false;
}

void GUIDebugger::OnGUI(DebugGui& gui) {
  const float screenWidth = static_cast<float>(engine().screen().width);
  // The width is read at every pass, so the button follows a resized screen: at 1920 pixels it
  // starts at x = 1857.
  if (gui.ButtonAt("GUIDebugger", "", {screenWidth - Size, 0, Size, Size}, Color::Black()))
    isOpened = !isOpened;
  // Getters are not called while the list is closed.
  if (!isOpened) return;
  // The list hangs from the corner button's left edge.
  DebugGuiWindowOptions options;
  // A pivot x of 1 puts the window's right edge at the given point, so wider rows grow to the
  // left, away from the button.
  options.pivot = {1, 0};
  options.titleBar = false;
  gui.BeginWindow("Values", {screenWidth - Size, 0, 0, 0}, options);
  // A snapshot, so a getter may add or remove entries while the list is drawn.
  std::vector<std::shared_ptr<IGUI>> rows;
  rows.reserve(debugValues.size());
  for (const auto& [index, entry] : debugValues) rows.push_back(entry);
  // The shared pointers keep a row alive even if a getter unregisters it. Such a row is still
  // drawn in this pass, and one added meanwhile first appears in the next.
  for (const auto& row : rows) row->OnGUI(gui);
  gui.EndWindow();
}

}  // namespace lt::ext

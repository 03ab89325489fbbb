// The debug panel's actions and its immediate-mode drawing.
#include "extensions/debug/debug_manager.h"

#include "extensions/debug/debug_text.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store/key_value_store.h"

#include <algorithm>

namespace lt::ext {
namespace {

// Compares only with On, so a value other than On reads as OFF. The line break puts the state
// under the word, in the widget and in the immediate-mode panel alike.
std::string GizmosLine(DebugState state) {
  return state == DebugState::On ? "Gizmos\nON" : "Gizmos\nOFF";
}

}  // namespace

std::string_view DebugStateName(DebugState state) {
  return state == DebugState::On ? "On" : "Off";
}

// The common last step of the panel's actions: one string goes to the log, to the optional widget
// and to the copy that DrawPanel shows.
void DebugManager::SetLastAction(std::string action) {
  Log::Info(action);
  if (Text* t = lastActionText.Get()) t->text = "Last Action\n" + action;
  // The move comes last because the log call and the widget text above still read the string.
  lastAction_ = std::move(action);
}

void DebugManager::OpenDebugMenu() {
  open_ = true;
  if (GameObject* panel = debugPanel.Get()) panel->SetActive(true);
  // Applies the stored state to the objects without raising onGizmosVisibilityChange. With the
  // default Off, opening the panel therefore deactivates gizmo objects that were active in the
  // scene.
  ChangeGizmoVisibility(gizmosVisibility == DebugState::On);
  ChangeTimeScaleInteractivity(true);
  SetLastAction("Debug Panel Opened");
}

void DebugManager::CloseDebugMenu() {
  open_ = false;
  if (GameObject* panel = debugPanel.Get()) panel->SetActive(false);
  ChangeTimeScaleInteractivity(false);
  SetLastAction("Debug Panel Closed");
}

void DebugManager::ToggleGizmosVisibility() {
  gizmosVisibility = gizmosVisibility == DebugState::On ? DebugState::Off : DebugState::On;
  if (Text* t = gizmosText.Get()) t->text = GizmosLine(gizmosVisibility);
  // Listeners run after the field and the text have changed but before the gizmo objects are
  // switched, so a listener sees the new state while the objects still have the old one.
  onGizmosVisibilityChange.Invoke(gizmosVisibility);
  ChangeGizmoVisibility(gizmosVisibility == DebugState::On);
  SetLastAction(fmt::format("Toggle Gizmos Visibility to <b>{}</b>", DebugStateName(gizmosVisibility)));
}

void DebugManager::ChangeGizmoVisibility(bool visibility) {
  for (const Ref<GameObject>& gizmo : gizmoObjects)
    if (GameObject* g = gizmo.Get()) g->SetActive(visibility);
}

// Drops the existing connection first, then makes a new one if asked. Calling it twice with true
// thus leaves one listener, and false alone is enough for cleanup in OnDestroy.
void DebugManager::ChangeSliderConnection(bool connect) {
  if (sliderListener_ != kNoEventListener) {
    // Uses the slider remembered at connection time, since the public timeScaleSlider may have
    // been pointed at another one since. If the remembered slider is gone, only the id is dropped.
    if (Slider* s = connectedSlider_.Get()) s->onValueChanged.RemoveListener(sliderListener_);
    sliderListener_ = kNoEventListener;
    connectedSlider_.Reset();
  }
  Slider* slider = timeScaleSlider.Get();
  if (!connect || !slider) return;
  // By handle: the slider may outlive this component.
  Ref<DebugManager> self(this);
  sliderListener_ = slider->onValueChanged.AddListener([self](float value) {
    if (DebugManager* m = self.Get()) m->OnTimeScaleValueChanged(value);
  });
  connectedSlider_ = slider;
}

void DebugManager::ChangeTimeScaleInteractivity(bool interactable) {
  // DrawPanel reads this flag, so the immediate-mode slider follows it even when no slider widget
  // is set.
  timeScaleInteractable_ = interactable;
  if (Slider* slider = timeScaleSlider.Get()) slider->interactable = interactable;
  ChangeSliderConnection(interactable);
}

void DebugManager::OnTimeScaleValueChanged(float value) {
  // The argument order matters: std::max returns its first argument when the comparison is false,
  // as it is with NaN. So -2 and NaN both give 0, and 1.5 stays 1.5.
  const float scale = std::max(0.0f, value);  // NaN becomes 0 too
  engine().time().timeScale = scale;
  const std::string shown = FixedDecimals(scale, 1);
  if (Text* t = timeScaleText.Get()) t->text = "Current Time Scale : " + shown;
  SetLastAction("Time Scale set to : " + shown);
}

void DebugManager::ResetTimeScale() {
  engine().time().timeScale = 1;
  // The text and last action are written after this call, so they have the final word even if
  // setting the value notifies the connected listener.
  if (Slider* slider = timeScaleSlider.Get()) slider->SetValue(1);
  if (Text* t = timeScaleText.Get()) t->text = "Current Time Scale : 1.0";
  SetLastAction("Time Scale reset to : 1.0");
}

void DebugManager::ResetSavedData() {
  // The store is emptied before the event, so what listeners save in response is kept.
  engine().store().DeleteAll();
  onDataReset.Invoke();
  SetLastAction("Reset saved data");
}

void DebugManager::SetCurrentLevelName(std::string levelName) {
  if (Text* t = levelNameText.Get()) t->text = levelName;
  levelName_ = std::move(levelName);
}

void DebugManager::OnCloned(const CloneMap& map) {
  map.Remap(debugPanel);
  map.Remap(lastActionText);
  map.Remap(gizmosText);
  map.Remap(gizmoObjects);
  map.Remap(timeScaleText);
  map.Remap(timeScaleSlider);
  map.Remap(levelNameText);
  // The original's slider connection stays the original's.
  connectedSlider_.Reset();
  // Cleared by hand because ChangeSliderConnection(false) would use the copied id and slider to
  // remove the original's listener.
  sliderListener_ = kNoEventListener;
  timeScaleInteractable_ = false;
}

void DebugManager::DrawPanel(DebugGui& gui) {
  Time& time = engine().time();
  gui.BeginWindow("Debug", guiRect, {});
  gui.Label("Last Action\n" + lastAction_, {}, {});
  gui.Label(GizmosLine(gizmosVisibility), {}, {});
  if (gui.Button("Toggle Gizmos")) ToggleGizmosVisibility();
  if (timeScaleInteractable_) {
    const float current = time.timeScale;
    const float chosen = gui.Slider("Time Scale", current, 0, guiMaxTimeScale);
    // Acts only on a changed value; otherwise each drawn pass would log and overwrite the last
    // action.
    if (chosen != current) OnTimeScaleValueChanged(chosen);
  }
  // Read again after the slider, so a value chosen in this pass already shows.
  gui.Label("Current Time Scale : " + FixedDecimals(time.timeScale, 1), {}, {});
  if (gui.Button("Reset Time Scale")) ResetTimeScale();
  if (gui.Button("Reset Saved Data")) ResetSavedData();
  if (!levelName_.empty()) gui.Label(levelName_, {}, {});
  const bool close = gui.Button("Close");
  gui.EndWindow();
  // Acts on the click only after EndWindow, so the window is completed before the state changes.
  if (close) CloseDebugMenu();
}

void DebugManager::OnGUI(DebugGui& gui) {
  if (open_) {
    DrawPanel(gui);
    return;
  }
  // Takes only the corner from guiRect; the button has its own fixed size. A click opens the menu,
  // and the panel itself is first drawn in the next pass.
  const DebugGuiRect button{guiRect.x, guiRect.y, 112, 48};
  if (gui.ButtonAt("Open Debug Panel", "Debug", button, Color(0.2f, 0.2f, 0.2f, 0.85f))) OpenDebugMenu();
}

}  // namespace lt::ext

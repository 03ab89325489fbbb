// The debug panel: gizmo objects on and off, the game speed, wiping saved data, a last-action line.
#pragma once

#include "platform/debug_gui.h"
#include "platform/event.h"
#include "platform/scene.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

#include <string>
#include <string_view>
#include <vector>

namespace lt::ext {

enum class DebugState : int { On = 0, Off = 1 };

// "On" or "Off".
[[nodiscard]] std::string_view DebugStateName(DebugState state);

// Its operations serve widgets wired where the scene is built (every widget reference may be
// left empty) and its own immediate-mode panel, drawn while open; closed, it draws a "Debug"
// button that opens it. Every action is shown on `lastActionText` and written to the log.
class DebugManager : public ComponentOf<DebugManager>, public DebugGuiHandler {
 public:
  Ref<GameObject> debugPanel;  // shown while open
  Ref<Text> lastActionText;    // "Last Action\n" + the last action
  Ref<Text> gizmosText;        // "Gizmos\nON" or "Gizmos\nOFF"
  DebugState gizmosVisibility = DebugState::Off;
  Event<DebugState> onGizmosVisibilityChange;
  std::vector<Ref<GameObject>> gizmoObjects;  // objects that only help development
  Event<> onDataReset;                        // after every saved key was deleted
  Ref<Text> timeScaleText;
  Ref<Slider> timeScaleSlider;  // sets the time scale while the panel is open
  Ref<Text> levelNameText;

  DebugGuiRect guiRect{8, 112, 0, 0};  // top-left corner of the immediate-mode panel
  float guiMaxTimeScale = 10;          // the immediate-mode slider's upper end

  // Shows the panel, applies the gizmo state, lets the time-scale controls act.
  void OpenDebugMenu();
  // Hides the panel and freezes the time-scale controls; gizmo objects keep their state.
  void CloseDebugMenu();
  void ToggleGizmosVisibility();
  // Sets the active flag of every existing gizmo object.
  void ChangeGizmoVisibility(bool visibility);
  // Deletes every key of the engine's store, then raises onDataReset.
  void ResetSavedData();
  // Sets the engine's time scale (game seconds per real second) to `value`, negatives to 0.
  void OnTimeScaleValueChanged(float value);
  // Lets the slider set the time scale (true) or not (false).
  void ChangeTimeScaleInteractivity(bool interactable);
  void ResetTimeScale();
  void SetCurrentLevelName(std::string levelName);

  [[nodiscard]] bool isOpen() const { return open_; }
  [[nodiscard]] const std::string& lastAction() const { return lastAction_; }

  void OnGUI(DebugGui& gui) override;
  void OnCloned(const CloneMap& map) override;
  void OnDestroy() override { ChangeSliderConnection(false); }

 private:
  void SetLastAction(std::string action);
  void ChangeSliderConnection(bool connect);
  void DrawPanel(DebugGui& gui);

  bool open_ = false;
  bool timeScaleInteractable_ = false;
  Ref<Slider> connectedSlider_;
  EventListenerId sliderListener_ = kNoEventListener;
  std::string lastAction_;
  std::string levelName_;
};

}  // namespace lt::ext

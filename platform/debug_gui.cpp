// The immediate-mode pass over the scene and the recording GUI used by tests.
#include "platform/debug_gui.h"

#include "platform/scene.h"

#include <algorithm>

namespace lt {

// Runs one drawing pass over a scene's handlers, and supplies a GUI that draws nothing but logs
// each call for tests. In that GUI every method goes through Add, which appends to the log.
// Controls also consult answers queued beforehand: buttons take a press by name, toggles and
// sliders take a stored value. An answer is used up by the first matching control.
void DrawDebugGui(Scene& scene, DebugGui& gui) {
  // A copy: a handler may create or destroy objects while drawing. Destroyed components stay in
  // memory until the frame ends, so the liveness test below is safe.
  const std::vector<Component*> components = scene.FindObjectsOfType<Component>();
  for (Component* c : components)
    if (auto* handler = dynamic_cast<DebugGuiHandler*>(c); handler && c->isActiveAndEnabled())
      handler->OnGUI(gui);
}

std::vector<std::string> RecordingDebugGui::Labels() const {
  std::vector<std::string> out;
  for (const Call& c : calls_)
    if (c.kind == Kind::Label) out.push_back(c.text);
  return out;
}

bool RecordingDebugGui::Drew(Kind kind, std::string_view text) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& c) { return c.kind == kind && c.text == text; });
}

// Presses are a set, so pressing the same name twice before it is drawn still gives one click.
bool RecordingDebugGui::TakePress(std::string_view name) {
  const auto it = presses_.find(name);
  if (it == presses_.end()) return false;
  presses_.erase(it);
  return true;
}

// The returned reference holds only until the next Add or ClearCalls, as the vector may move its
// elements.
RecordingDebugGui::Call& RecordingDebugGui::Add(Kind kind, std::string_view text) {
  calls_.push_back(Call{kind, std::string(text), {}, {}, {}, Color::White(), 0, false});
  return calls_.back();
}

bool RecordingDebugGui::ButtonAt(std::string_view id, std::string_view, DebugGuiRect rect, Color fill) {
  Call& c = Add(Kind::ButtonAt, id);
  c.rect = rect;
  c.fill = fill;
  c.result = TakePress(id);
  return c.result;
}

void RecordingDebugGui::BeginWindow(std::string_view title, DebugGuiRect rect, const DebugGuiWindowOptions&) {
  Add(Kind::BeginWindow, title).rect = rect;
  ++openScopes_;
}

void RecordingDebugGui::EndWindow() {
  Add(Kind::EndWindow, "");
  // Windows and rows share one counter, so an End without its Begin drives it below zero.
  --openScopes_;
}

void RecordingDebugGui::BeginHorizontal() {
  Add(Kind::BeginHorizontal, "");
  ++openScopes_;
}

void RecordingDebugGui::EndHorizontal() {
  Add(Kind::EndHorizontal, "");
  --openScopes_;
}

void RecordingDebugGui::Label(std::string_view text, const DebugGuiStyle& style, DebugGuiSize size) {
  Call& c = Add(Kind::Label, text);
  c.style = style;
  c.size = size;
}

bool RecordingDebugGui::Button(std::string_view label) {
  Call& c = Add(Kind::Button, label);
  c.result = TakePress(label);
  return c.result;
}

bool RecordingDebugGui::Toggle(std::string_view label, bool value) {
  const auto it = toggles_.find(std::string(label));
  if (it != toggles_.end()) {
    // A queued answer overrides the caller's value once; the next pass returns whatever the caller
    // hands in.
    value = it->second;
    toggles_.erase(it);
  }
  Add(Kind::Toggle, label).value = value ? 1.0f : 0.0f;
  return value;
}

float RecordingDebugGui::Slider(std::string_view label, float value, float min, float max) {
  const auto it = sliders_.find(std::string(label));
  if (it != sliders_.end()) {
    // Dragging to 50 on a slider from 0 to 10 returns 10.
    value = std::clamp(it->second, min, max);
    sliders_.erase(it);
  }
  Add(Kind::Slider, label).value = value;
  return value;
}

}  // namespace lt

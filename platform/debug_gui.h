// Immediate-mode drawing for developer overlays: the GUI interface, its pass over the scene, and a
// recording GUI for tests.
#pragma once

#include "platform/math_types.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lt {

class Scene;

// Every position and size here is in screen pixels with the origin at the TOP-LEFT and y down, as
// immediate-mode GUIs lay out (unlike the engine's bottom-left screen coordinates).
struct DebugGuiRect {
  float x = 0;
  float y = 0;
  float width = 0;   // 0: fit the content
  float height = 0;  // 0: fit the content
};

// Extra pixels on each side of a label.
struct DebugGuiOffsets {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  bool operator==(const DebugGuiOffsets&) const = default;
};

// How a label is drawn: margin is space outside its box, padding space between the box and the
// text, overflow grows the drawn background beyond the box, border is the part of a background
// image that is not stretched.
struct DebugGuiStyle {
  int fontSize = 0;  // pixels; 0 keeps the GUI's own size
  DebugGuiOffsets border;
  DebugGuiOffsets padding;
  DebugGuiOffsets margin;
  DebugGuiOffsets overflow;
  std::optional<Color> textColor;  // the GUI's own colour when unset
  bool operator==(const DebugGuiStyle&) const = default;
};

// A fixed box size for a laid-out item; 0 on an axis fits the content.
struct DebugGuiSize {
  float width = 0;
  float height = 0;
};

struct DebugGuiWindowOptions {
  Vec2 pivot{0, 0};      // the point of the window at (rect.x, rect.y), as fractions of its size
  bool titleBar = true;  // title and frame; off for bare readouts
  bool background = true;
};

// What an overlay draws in one pass. Items between BeginWindow and EndWindow are laid out top to
// bottom, or left to right between BeginHorizontal and EndHorizontal. Controls return what the
// user did in this pass. Labels and ids name controls within their window.
class DebugGui {
 public:
  virtual ~DebugGui() = default;

  // A button at a fixed place outside any window, filled with `fill`, showing `label` (may be
  // empty); `id` names it. True in the pass in which it was clicked.
  virtual bool ButtonAt(std::string_view id, std::string_view label, DebugGuiRect rect, Color fill) = 0;

  // Every BeginWindow needs its EndWindow, every BeginHorizontal its EndHorizontal.
  virtual void BeginWindow(std::string_view title, DebugGuiRect rect,
                           const DebugGuiWindowOptions& options) = 0;
  virtual void EndWindow() = 0;
  virtual void BeginHorizontal() = 0;
  virtual void EndHorizontal() = 0;

  virtual void Label(std::string_view text, const DebugGuiStyle& style, DebugGuiSize size) = 0;
  // True in the pass in which it was clicked.
  virtual bool Button(std::string_view label) = 0;
  // The toggle's value after this pass.
  virtual bool Toggle(std::string_view label, bool value) = 0;
  // The slider's value after this pass, within [min, max].
  virtual float Slider(std::string_view label, float value, float min, float max) = 0;
};

// A component that draws in the immediate-mode pass; the pass calls it while it is active and
// enabled. Implement it beside lt::Component: `class Foo : public ComponentOf<Foo>, public DebugGuiHandler`.
class DebugGuiHandler {
 public:
  virtual ~DebugGuiHandler() = default;
  virtual void OnGUI(DebugGui& gui) = 0;
};

// One immediate-mode pass: OnGUI of every active and enabled DebugGuiHandler of the scene, in
// creation order. Called by the client once per drawn frame, after the engine frame.
void DrawDebugGui(Scene& scene, DebugGui& gui);

// Remembers every call of a pass and answers controls as told, for tests.
class RecordingDebugGui final : public DebugGui {
 public:
  enum class Kind {
    ButtonAt,
    BeginWindow,
    EndWindow,
    BeginHorizontal,
    EndHorizontal,
    Label,
    Button,
    Toggle,
    Slider
  };
  struct Call {
    Kind kind;
    std::string text;  // label, title or id
    DebugGuiRect rect;
    DebugGuiStyle style;
    DebugGuiSize size;
    Color fill;
    float value = 0;      // the slider's or toggle's value as returned
    bool result = false;  // what a button returned
  };

  // The next button (by label, or ButtonAt by id) of that name reports one click.
  void Press(std::string_view name) { presses_.insert(std::string(name)); }
  // The next slider of that label returns `value` (clamped), as if dragged there.
  void DragSlider(std::string_view label, float value) { sliders_[std::string(label)] = value; }
  // The next toggle of that label returns `value`.
  void SetToggle(std::string_view label, bool value) { toggles_[std::string(label)] = value; }

  [[nodiscard]] const std::vector<Call>& calls() const { return calls_; }
  // The texts of every label, in drawing order.
  [[nodiscard]] std::vector<std::string> Labels() const;
  [[nodiscard]] bool Drew(Kind kind, std::string_view text) const;
  // Windows and rows still open; 0 after a well-formed pass.
  [[nodiscard]] int openScopes() const { return openScopes_; }
  void ClearCalls() { calls_.clear(); }

  bool ButtonAt(std::string_view id, std::string_view label, DebugGuiRect rect, Color fill) override;
  void BeginWindow(std::string_view title, DebugGuiRect rect, const DebugGuiWindowOptions& options) override;
  void EndWindow() override;
  void BeginHorizontal() override;
  void EndHorizontal() override;
  void Label(std::string_view text, const DebugGuiStyle& style, DebugGuiSize size) override;
  bool Button(std::string_view label) override;
  bool Toggle(std::string_view label, bool value) override;
  float Slider(std::string_view label, float value, float min, float max) override;

 private:
  bool TakePress(std::string_view name);
  Call& Add(Kind kind, std::string_view text);

  std::vector<Call> calls_;
  std::set<std::string, std::less<>> presses_;
  std::unordered_map<std::string, float> sliders_;
  std::unordered_map<std::string, bool> toggles_;
  int openScopes_ = 0;
};

}  // namespace lt

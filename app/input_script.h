// Headless input scripts: timed clicks, taps, drags and keys, one action a line, parsed and
// checked before the run and then fed into the engine's input at their game times.
#pragma once

#include "platform/read_result.h"

#include "platform/input/input.h"
#include "platform/math_types.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lt {
class Engine;
}

namespace lt::app {

// One line of a script. Points are engine screen pixels: origin at the bottom-left, y up.
struct ScriptAction {
  enum class Kind { Click, Tap, Drag, Key, Hold };
  Kind kind = Kind::Click;
  double at = 0;        // game seconds from the start of the run
  std::string button;   // Click: the button object's name
  Vec2 from{0, 0};      // Tap: the point; Drag: the start
  Vec2 to{0, 0};        // Drag: the end
  int frames = 0;       // Drag: frames of movement; Hold: frames the key stays down
  Key key = Key::None;  // Key, Hold
  int line = 0;         // 1-based line in the script, for messages
};

struct InputScript {
  std::vector<ScriptAction> actions;  // in line order; times never go backwards
};

// The script, or why it was refused: "line <n>: <reason>" for the first bad line.
using InputScriptResult = ReadResult<InputScript>;

// Parses script text. Lines: "<seconds> click <name>", "<seconds> tap <x> <y>",
// "<seconds> drag <x1> <y1> <x2> <y2> <frames>", "<seconds> key <key>", "<seconds> hold <key>
// <frames>"; blank lines and lines starting with '#' are skipped. Points must lie on a screen of
// `screenWidth` x `screenHeight` pixels.
[[nodiscard]] InputScriptResult ParseInputScript(std::string_view text, int screenWidth = 540,
                                                 int screenHeight = 960);
// Reads and parses `file`; the error then starts with the file's name.
[[nodiscard]] InputScriptResult LoadInputScript(const std::filesystem::path& file, int screenWidth = 540,
                                                int screenHeight = 960);

// The key of a script name: "A".."Z", "0".."9", "Space", "Escape", "Return", "Backspace", "Tab",
// "Delete", "Up", "Down", "Left", "Right", "LeftShift", "RightShift", "LeftControl",
// "RightControl", "LeftAlt", "RightAlt", "F1".."F12" (case-insensitive); Key::None when unknown.
[[nodiscard]] Key KeyFromScriptName(std::string_view name);

// Plays a script into an engine's input. Pump() queues every action whose game time has come
// (and the next step of running drags and holds); the queued input reaches the game in the next
// frame. Attach() pumps once now and after every frame, and outlives scene reloads.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(InputScript script) : script_(std::move(script)) {}
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  // Pumps now and from the engine's frame-end hook on (keeping a hook already set). The player
  // must outlive the engine's frames.
  void Attach(Engine& engine);
  void Pump(Engine& engine);

  // Every action queued and every drag and hold ended.
  [[nodiscard]] bool finished() const { return next_ >= script_.actions.size() && ongoing_.empty(); }
  // Clicks whose button was not found (each logged as an error).
  [[nodiscard]] int missedClicks() const { return missedClicks_; }

 private:
  struct Ongoing {
    const ScriptAction* action;
    int pointerId;
    int step;  // pumps since it began
  };
  void Begin(Engine& engine, const ScriptAction& action);
  // Advances a running drag or hold by one pump; true when it has ended.
  bool Continue(Engine& engine, Ongoing& ongoing);

  InputScript script_;
  std::size_t next_ = 0;
  std::vector<Ongoing> ongoing_;
  int nextFinger_ = 0;
  int missedClicks_ = 0;
};

}  // namespace lt::app

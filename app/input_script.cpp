// Parsing of headless input scripts and their playback into the engine's input queue.
#include "app/input_script.h"

#include "platform/engine.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lt::app {
namespace {

// Turns script text into a checked list of timed actions before a run, then feeds them to the
// engine as game time passes. The parsing helpers throw a Refusal at the first bad word, and
// ParseInputScript catches it and adds the line number, so callers get a result and not this
// exception. During the run each pump first advances the drags and holds under way and then begins
// the actions that have come due. Clicks go straight to the UI system, while taps, drags and keys
// are queued as input.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A script's times and lengths stop where a run could still reach them: a week of game time, and
// a held key or drag of at most a day of frames.
constexpr double kMaxScriptSeconds = 7 * 24 * 3600;
// A day at 60 frames a second, which is 5,184,000 frames.
constexpr int kMaxScriptFrames = 24 * 3600 * 60;

// The words are views into `line`, so its text must outlive them. '\r' counts as whitespace, so
// files with Windows line ends split the same way.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const std::size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

double Number(std::string_view word, std::string_view what) {
  double value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be used up, so "1.5s" is refused. from_chars also accepts "inf" and "nan",
  // which the last test keeps out.
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
    throw Refusal(fmt::format("\"{}\" is not a number ({})", jsontext::Cut(word), what));
  return value;
}

int Frames(std::string_view word) {
  int value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // "10.5" stops at the dot and is refused. The lower limit of 1 also matters to
  // ScriptPlayer::Continue, which divides by the frame count.
  if (ec != std::errc() || end != word.data() + word.size() || value <= 0 || value > kMaxScriptFrames)
    throw Refusal(fmt::format("\"{}\" is not a whole number of frames from 1 to {}", jsontext::Cut(word),
                              kMaxScriptFrames));
  return value;
}

Vec2 Point(std::string_view x, std::string_view y, int width, int height) {
  const double px = Number(x, "x in pixels");
  const double py = Number(y, "y in pixels");
  // The edges belong to the screen: x = 540 is accepted on a screen 540 wide.
  if (px < 0 || py < 0 || px > width || py > height)
    throw Refusal(fmt::format("point ({}, {}) lies outside the {} x {} screen", jsontext::Cut(x),
                              jsontext::Cut(y), width, height));
  return Vec2(static_cast<float>(px), static_cast<float>(py));
}

Key ScriptKey(std::string_view word) {
  const Key key = KeyFromScriptName(word);
  if (key == Key::None) throw Refusal(fmt::format("unknown key \"{}\"", jsontext::Cut(word)));
  return key;
}

void Arguments(const std::vector<std::string_view>& words, std::size_t count, std::string_view usage) {
  // Leaves out the time and the action word. ParseLine has already made sure of two words; with
  // fewer this unsigned subtraction would wrap around.
  const std::size_t given = words.size() - 2;
  if (given != count)
    throw Refusal(fmt::format("{} takes {} argument{} ({}), got {}", jsontext::Cut(words[1]), count,
                              count == 1 ? "" : "s", usage, given));
}

// Each branch calls Arguments before it reads words[2] and beyond, so a short line is refused and
// never indexed past its end. A new action must keep that order.
ScriptAction ParseLine(const std::vector<std::string_view>& words, int width, int height) {
  if (words.size() < 2) throw Refusal("expected \"<game-seconds> <action> ...\", got one word");
  ScriptAction a;
  a.at = Number(words[0], "game seconds");
  if (a.at < 0 || a.at > kMaxScriptSeconds)
    throw Refusal(
        fmt::format("game seconds must be from 0 to {}, got {}", kMaxScriptSeconds, jsontext::Cut(words[0])));
  const std::string action = Lower(words[1]);
  if (action == "click") {
    a.kind = ScriptAction::Kind::Click;
    Arguments(words, 1, "the button's name");
    // Copied, because the script outlives the text that the words point into. The name is a single
    // word: "click Buy button" counts as two arguments and is refused.
    a.button = std::string(words[2]);
  } else if (action == "tap") {
    a.kind = ScriptAction::Kind::Tap;
    Arguments(words, 2, "x y");
    a.from = Point(words[2], words[3], width, height);
  } else if (action == "drag") {
    a.kind = ScriptAction::Kind::Drag;
    Arguments(words, 5, "x1 y1 x2 y2 frames");
    a.from = Point(words[2], words[3], width, height);
    a.to = Point(words[4], words[5], width, height);
    a.frames = Frames(words[6]);
  } else if (action == "key") {
    a.kind = ScriptAction::Kind::Key;
    Arguments(words, 1, "the key");
    a.key = ScriptKey(words[2]);
  } else if (action == "hold") {
    a.kind = ScriptAction::Kind::Hold;
    Arguments(words, 2, "the key and frames");
    a.key = ScriptKey(words[2]);
    a.frames = Frames(words[3]);
  } else {
    throw Refusal(fmt::format("unknown action \"{}\" (expected click, tap, drag, key or hold)",
                              jsontext::Cut(words[1])));
  }
  return a;
}

}  // namespace

Key KeyFromScriptName(std::string_view name) {
  const std::string n = Lower(name);
  // Relies on the letters being consecutive in Key: "c" gives Key::A + 2. The digits and F keys
  // below are mapped the same way.
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z')
    return static_cast<Key>(static_cast<int>(Key::A) + (n[0] - 'a'));
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (n[0] - '0'));
  if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
    int f = 0;
    const auto [end, ec] = std::from_chars(n.data() + 1, n.data() + n.size(), f);
    if (ec == std::errc() && end == n.data() + n.size() && f >= 1 && f <= 12)
      return static_cast<Key>(static_cast<int>(Key::F1) + (f - 1));
  }
  static constexpr std::pair<const char*, Key> kNamed[] = {
      {"space", Key::Space},
      {"escape", Key::Escape},
      {"return", Key::Return},
      {"backspace", Key::Backspace},
      {"tab", Key::Tab},
      {"delete", Key::Delete},
      {"up", Key::UpArrow},
      {"down", Key::DownArrow},
      {"left", Key::LeftArrow},
      {"right", Key::RightArrow},
      {"leftshift", Key::LeftShift},
      {"rightshift", Key::RightShift},
      {"leftcontrol", Key::LeftControl},
      {"rightcontrol", Key::RightControl},
      {"leftalt", Key::LeftAlt},
      {"rightalt", Key::RightAlt},
  };
  for (const auto& [keyName, key] : kNamed)
    if (n == keyName) return key;
  return Key::None;
}

InputScriptResult ParseInputScript(std::string_view text, int screenWidth, int screenHeight) {
  InputScriptResult result;
  InputScript script;
  int lineNumber = 0;
  double last = 0;
  std::size_t pos = 0;
  // `<=` gives the text after the last newline its own turn, even when it is empty. Without a
  // further newline `end` becomes text.size(), so `pos` moves past the size and the loop ends.
  while (pos <= text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0].front() == '#') continue;
    try {
      ScriptAction a = ParseLine(words, screenWidth, screenHeight);
      // Equal times are allowed, and such actions begin in line order. Playback depends on this
      // check, since it stops at the first action that is not yet due.
      if (a.at < last)
        throw Refusal(
            fmt::format("time goes backwards: {} s after an action at {} s", jsontext::Cut(words[0]), last));
      last = a.at;
      a.line = lineNumber;
      script.actions.push_back(std::move(a));
    } catch (const Refusal& refusal) {
      result.error = fmt::format("line {}: {}", lineNumber, refusal.what());
      return result;
    }
  }
  result.value = std::move(script);
  return result;
}

InputScriptResult LoadInputScript(const std::filesystem::path& file, int screenWidth, int screenHeight) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return InputScriptResult{std::nullopt, fmt::format("{}: cannot be opened", file.string())};
  std::stringstream text;
  text << in.rdbuf();
  InputScriptResult result = ParseInputScript(text.str(), screenWidth, screenHeight);
  if (!result.ok()) result.error = fmt::format("{}: {}", file.string(), result.error);
  return result;
}

// ---------------------------------------------------------------- playback

void ScriptPlayer::Attach(Engine& engine) {
  // Queues the actions due at 0 s before the first frame runs.
  Pump(engine);
  std::function<void()> previous = std::move(engine.onFrameEnd);
  engine.onFrameEnd = [this, &engine, previous = std::move(previous)] {
    if (previous) previous();
    Pump(engine);
  };
}

void ScriptPlayer::Pump(Engine& engine) {
  // Runs before new actions begin, so a drag or hold takes its first step in the pump after the
  // one that started it.
  std::erase_if(ongoing_, [&](Ongoing& o) { return Continue(engine, o); });
  const double now = engine.time().time();
  while (next_ < script_.actions.size() && script_.actions[next_].at <= now)
    Begin(engine, script_.actions[next_++]);
}

void ScriptPlayer::Begin(Engine& engine, const ScriptAction& a) {
  Input& input = engine.input();
  switch (a.kind) {
    case ScriptAction::Kind::Click:
      // A miss is counted both when no button is found and when Click returns false; only the
      // first case is logged.
      if (Button* button = engine.ui().FindButton(a.button)) {
        if (engine.ui().Click(*button)) return;
      } else {
        LT_LOG_ERROR("Input script line {}: no active button named \"{}\" at {} s", a.line, a.button, a.at);
      }
      ++missedClicks_;
      return;
    case ScriptAction::Kind::Tap: {
      // Each tap or drag takes a fresh id, so a tap during a running drag is not mistaken for the
      // same finger.
      const int finger = nextFinger_++;
      input.QueuePointerDown(finger, a.from);
      input.QueuePointerUp(finger, a.from);
      return;
    }
    case ScriptAction::Kind::Drag:
      input.QueuePointerDown(nextFinger_, a.from);
      // The pointer stays valid because script_.actions is not changed during playback. The id is
      // the one used for the press above and is increased only afterwards.
      ongoing_.push_back({&a, nextFinger_++, 0});
      return;
    case ScriptAction::Kind::Key:
      input.QueueKey(a.key, true);
      input.QueueKey(a.key, false);
      return;
    case ScriptAction::Kind::Hold:
      input.QueueKey(a.key, true);
      ongoing_.push_back({&a, -1, 0});
      return;
  }
}

bool ScriptPlayer::Continue(Engine& engine, Ongoing& o) {
  Input& input = engine.input();
  const ScriptAction& a = *o.action;
  ++o.step;
  if (a.kind == ScriptAction::Kind::Hold) {
    // With frames = 3 the key goes down in one pump and is released three pumps later.
    if (o.step < a.frames) return false;
    input.QueueKey(a.key, false);
    return true;
  }
  // The fraction of the way covered: from x = 100 to 200 in 4 frames the moves go to 125, 150, 175
  // and 200, and the release follows in the same pump as the last move.
  const float t = static_cast<float>(o.step) / static_cast<float>(a.frames);
  const Vec2 p = a.from + (a.to - a.from) * t;
  input.QueuePointerMove(o.pointerId, p);
  if (o.step < a.frames) return false;
  input.QueuePointerUp(o.pointerId, a.to);
  return true;
}

}  // namespace lt::app

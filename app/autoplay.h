// The auto-player of headless runs: it looks at what the screen shows (button states and prices,
// the money text, open pop-ups, tutorial pointers) and plays through the same input path as a
// script: named button clicks, taps and drags on the play field.
#pragma once

#include "app/autoplay_policy.h"
#include "app/input_script.h"

#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lt {
class Engine;
}

namespace lt::app {

// One purchase or boost button as the player sees it.
struct SeenButton {
  std::string name;
  bool shown = false;         // its object is on the screen
  bool interactable = false;  // reacts to a press
  bool adIcon = false;        // the advertisement mark is shown: a press asks for an ad
  std::string priceText;      // the price label ("$1.50K", "MAX"); empty without one
};

// A tutorial pointer on the screen.
struct SeenHand {
  Vec2 center{0, 0};  // screen pixels, origin bottom-left
  std::string hint;   // the words beside it ("Tap to speed up")
};

// Everything the auto-player decides from.
struct ScreenView {
  std::optional<double> money;        // the money text read as a number; nothing when unreadable
  std::vector<SeenButton> purchases;  // the four purchase buttons, shown or not, with their screen centres
  std::vector<Vec2> purchaseCenters;  // screen centre of each of `purchases`
  std::vector<std::string> boosts;    // names of shown, pressable boost buttons
  std::vector<std::string> popUpAccepts;  // accept buttons of the open offer pop-ups
  std::vector<std::string> popUpCloses;   // their close buttons, in the same order
  bool ratingOpen = false;                // the rating panel is shown
  std::optional<SeenHand> hand;           // the tutorial pointer shown, if any
  Vec2 screenSize{540, 960};
};

// Reads money and price texts: "$999", "$1.50K", "$1,000.00K", "$2.35M", "$1.53B", "$9.22ab" (any
// group separators);
// nothing for "MAX" or anything else that is not a price.
[[nodiscard]] std::optional<double> ParseShownMoney(std::string_view text);

// The screen of the engine's current scene as a player sees it.
[[nodiscard]] ScreenView ReadScreen(Engine& engine);

// The player's memory between two looks at the screen (game seconds).
struct AutoplayMemory {
  std::string savingFor;   // the button money is held back for, empty when none
  double savingSince = 0;  // game time the saving began
};

// What to do on this look: at most one button press, or one tap or drag, as script actions due at
// once. `now` is the game time in seconds. Modal panels come first (rating, then offers), then the
// tutorial pointer, then purchases by the policy.
[[nodiscard]] std::vector<ScriptAction> DecideActions(const ScreenView& screen, const AutoplayPolicy& policy,
                                                      AutoplayMemory& memory, double now);

// Plays a policy into an engine: looks at the screen every policy.decisionSeconds of game time,
// taps the play field at policy.tapsPerSecond while nothing modal is open, and plays each decision
// through a ScriptPlayer. Attach() hooks the engine's frame end (keeping a hook already set); the
// player must outlive the engine's frames.
class AutoPlayer {
 public:
  explicit AutoPlayer(AutoplayPolicy policy) : policy_(std::move(policy)) {}
  AutoPlayer(const AutoPlayer&) = delete;
  AutoPlayer& operator=(const AutoPlayer&) = delete;

  void Attach(Engine& engine);
  // One frame end: due looks and taps queued, running actions advanced.
  void Step(Engine& engine);

  [[nodiscard]] int buttonPresses() const { return presses_; }
  [[nodiscard]] int taps() const { return taps_; }

 private:
  void Play(Engine& engine, std::vector<ScriptAction> actions);

  AutoplayPolicy policy_;
  AutoplayMemory memory_;
  std::list<ScriptPlayer> running_;  // list: a player's actions must not move while it plays
  double nextLook_ = 0;
  double nextTap_ = 0;
  int presses_ = 0;
  int taps_ = 0;
};

}  // namespace lt::app

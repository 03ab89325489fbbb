// The pause menu's state: while it is open no engine frame runs (game and real time stand still
// for the game: routines, tweens, lights, offers and ad schedules) and the sound is held.
#pragma once

namespace lt {

class Engine;
class Clock;

class PauseMenu {
 public:
  enum class Page { Closed, Menu, Options };

  // Opens on the menu page (a no-op when already open), holding every sound; returns whether it
  // changed anything.
  bool Open(Engine& engine);
  // Closes from any page and lets the sound play on. `clock` forgets the time spent paused, so
  // the game does not catch up on it in a burst of steps.
  bool Resume(Engine& engine, Clock& clock);
  // Escape: opens the menu when closed, goes back from the options page to the menu, and resumes
  // from the menu.
  void Back(Engine& engine, Clock& clock);
  void ShowOptions() {
    if (page_ != Page::Closed) page_ = Page::Options;
  }
  // The player chose quit: the loop ends after this frame (the store is flushed on the way out).
  void Quit() { quitRequested_ = true; }

  // Runs one engine frame of `realSeconds` unless the menu is open; returns whether it ran.
  bool RunFrame(Engine& engine, double realSeconds) const;

  [[nodiscard]] bool open() const { return page_ != Page::Closed; }
  [[nodiscard]] Page page() const { return page_; }
  [[nodiscard]] bool quitRequested() const { return quitRequested_; }

 private:
  Page page_ = Page::Closed;
  bool quitRequested_ = false;
};

}  // namespace lt

// Opening and closing the pause menu, and the frames it holds back.
#include "platform/pause_menu.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/services/feedback.h"
#include "platform/services/services.h"

namespace lt {
namespace {

// Keeps a page state that decides whether engine frames run. Back moves it through Open and
// Resume, which return false and leave clock and sound alone when there is nothing to change;
// without an audio service only the sound step is skipped.
void HoldSound(Engine& engine, bool held) {
  if (AudioService* audio = engine.services().audio.get()) audio->SetPaused(held);
}

}  // namespace

bool PauseMenu::Open(Engine& engine) {
  if (open()) return false;
  page_ = Page::Menu;
  HoldSound(engine, true);
  LT_LOG_INFO("Paused: the pause menu is open");
  return true;
}

bool PauseMenu::Resume(Engine& engine, Clock& clock) {
  if (!open()) return false;
  page_ = Page::Closed;
  clock.ResetFrame();
  HoldSound(engine, false);
  LT_LOG_INFO("Resumed from the pause menu");
  return true;
}

void PauseMenu::Back(Engine& engine, Clock& clock) {
  switch (page_) {
    case Page::Closed:
      Open(engine);
      break;
    case Page::Options:
      page_ = Page::Menu;
      break;
    case Page::Menu:
      Resume(engine, clock);
      break;
  }
}

bool PauseMenu::RunFrame(Engine& engine, double realSeconds) const {
  // The options page blocks frames too, since open() tests only for Closed.
  if (open()) return false;
  engine.RunFrame(realSeconds);
  return true;
}

}  // namespace lt

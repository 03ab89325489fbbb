// The pause menu holds the game's time and its sound, and Escape walks back through its pages.
#include "platform/pause_menu.h"
#include "platform/engine.h"
#include "platform/routine.h"
#include "platform/services/feedback.h"
#include "platform/services/services.h"

#include <gtest/gtest.h>

namespace lt {
namespace {

class PauseMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scripted = std::make_unique<ScriptedAudio>();
    audio = scripted.get();
    engine.services().audio = std::move(scripted);
  }
  Engine engine;
  ManualClock clock;
  PauseMenu menu;
  ScriptedAudio* audio = nullptr;
};

TEST_F(PauseMenuTest, WhileOpenNoFrameRunsAndTheSoundIsHeld) {
  EXPECT_TRUE(menu.RunFrame(engine, 1.0 / 60));
  const double gameTime = engine.time().time();
  const double realTime = engine.time().unscaledTime();
  const auto frames = engine.time().frameCount();
  EXPECT_TRUE(menu.Open(engine));
  EXPECT_TRUE(audio->paused);
  for (int i = 0; i < 30; ++i) EXPECT_FALSE(menu.RunFrame(engine, 1.0 / 60));
  EXPECT_EQ(engine.time().frameCount(), frames);
  EXPECT_DOUBLE_EQ(engine.time().time(), gameTime);
  EXPECT_DOUBLE_EQ(engine.time().unscaledTime(), realTime);
  // A one-shot asked for while held is dropped, not kept for later.
  engine.services().audio->PlayOneShot(0, 1.0f);
  EXPECT_TRUE(audio->played.empty());

  EXPECT_TRUE(menu.Resume(engine, clock));
  EXPECT_FALSE(audio->paused);
  EXPECT_TRUE(menu.RunFrame(engine, 1.0 / 60));
  EXPECT_EQ(engine.time().frameCount(), frames + 1);
  EXPECT_GT(engine.time().time(), gameTime);
}

TEST_F(PauseMenuTest, EscapeOpensGoesBackFromOptionsAndResumes) {
  using Page = PauseMenu::Page;
  menu.Back(engine, clock);
  EXPECT_EQ(menu.page(), Page::Menu);
  menu.ShowOptions();
  EXPECT_EQ(menu.page(), Page::Options);
  EXPECT_TRUE(audio->paused);
  menu.Back(engine, clock);
  EXPECT_EQ(menu.page(), Page::Menu);
  EXPECT_TRUE(audio->paused);  // still paused on the menu page
  menu.Back(engine, clock);
  EXPECT_EQ(menu.page(), Page::Closed);
  EXPECT_FALSE(audio->paused);
  // Options cannot open over a running game, and opening twice changes nothing.
  menu.ShowOptions();
  EXPECT_FALSE(menu.open());
  EXPECT_TRUE(menu.Open(engine));
  EXPECT_FALSE(menu.Open(engine));
  EXPECT_FALSE(menu.quitRequested());
  menu.Quit();
  EXPECT_TRUE(menu.quitRequested());
}

}  // namespace
}  // namespace lt

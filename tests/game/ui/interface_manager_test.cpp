// The HUD figures, the income per minute and the money display's count and save.
#include "tests/support/core_fixture.h"

#include "core/destroy_object.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "ui/floating_text.h"

namespace lt {
namespace {

class Hud : public testing_core::CoreScene {
 protected:
  Text* MakeText(const char* name) { return engine.scene().CreateObject(name)->AddComponent<Text>(); }
};

TEST_F(Hud, IncomePerMinuteFollowsOwnedCarsBoostAndSpeed) {
  Build();
  // 2 x 10 + 4 x 40 per pass, each owned car passing once per 60 s.
  EXPECT_EQ(ui().CalculateIncome(), 180);
  ads().adDetails[kIncomeSlot].multiplierValue = 3;
  EXPECT_EQ(ui().CalculateIncome(), 540);
  ads().adDetails[kIncomeSlot].multiplierValue = 1;
  gm().baseSecondCreation = 7;  // 180 x 60 / 7 = 1542.857 rounds to 1543 (summed per kind in floats)
  EXPECT_EQ(ui().CalculateIncome(), 1543);
}

TEST_F(Hud, FiguresAreRefreshedEveryFrame) {
  Build();
  ui().carAmount = MakeText("cars");
  ui().carAmountPerMinute = MakeText("perMinute");
  ui().incomePerMinute = MakeText("income");
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(ui().carAmount->text, "0");
  EXPECT_EQ(ui().carAmountPerMinute->text, "10");  // 60 s over 6 owned cars
  EXPECT_EQ(ui().incomePerMinute->text, "$0");     // nothing earned yet

  gm().simulationSpeed = 2.5f;
  gm().cars[0].carLevel = 3;  // 7 owned: 8.571 s
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(ui().carAmountPerMinute->text, "9");
}

// The income figure is what the gates really paid in the last minute, not a rate.
TEST_F(Hud, IncomeFigureIsTheMoneyEarnedInTheLastMinute) {
  Build();
  ui().incomePerMinute = MakeText("income");
  engine.RunFrame(1.0 / 60);
  for (int i = 0; i < 150; ++i) gm().IncreaseMoney(0, Vec3(0, 1, 0));  // K0 earns 10
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(ui().incomePerMinute->text, "$1.50K");
  EXPECT_EQ(ui().MeasuredIncomePerMinute(), 1500);
  for (int s = 0; s < 30; ++s) engine.RunFrame(1.0);
  gm().IncreaseMoney(3, Vec3(0, 1, 0));  // K3 earns 40, half a minute later
  engine.RunFrame(1.0);
  EXPECT_EQ(ui().MeasuredIncomePerMinute(), 1540);
  for (int s = 0; s < 31; ++s) engine.RunFrame(1.0);  // the first payments are over a minute old
  EXPECT_EQ(ui().MeasuredIncomePerMinute(), 40);
  for (int s = 0; s < 31; ++s) engine.RunFrame(1.0);
  EXPECT_EQ(ui().incomePerMinute->text, "$0");
}

TEST_F(Hud, MoneyIsSavedAtOnceAndTheDisplayCountsToIt) {
  Build();
  ui().goldText = MakeText("gold");
  gm().gold = 1500;
  ui().UpdateGold();
  EXPECT_EQ(store->GetInt("Gold"), 1500);
  EXPECT_EQ(ui().oldGold, 1500);
  engine.RunFrames(clock, 15);  // a quarter second: counting, the text at its largest
  EXPECT_NE(ui().goldText->text, "$1.50K");
  EXPECT_NEAR(ui().goldText->transform().localScale().x, 1.2f, 1e-4f);
  engine.RunFrames(clock, 16);
  EXPECT_EQ(ui().goldText->text, "$1.50K");
  engine.RunFrames(clock, 45);  // after the half-second hold it shrinks back
  EXPECT_NEAR(ui().goldText->transform().localScale().x, 1.0f, 1e-4f);
}

TEST_F(Hud, FloatingIncomeTextAppearsUnderTheCanvasWhereTheMoneyWasEarned) {
  GameObject* camObject = engine.scene().CreateObject("camera");
  camObject->tag = "MainCamera";
  Camera* cam = camObject->AddComponent<Camera>();
  cam->transform().SetPosition(Vec3(0, 0, -10));
  Canvas* canvas = engine.scene().CreateObject("canvas")->AddComponent<Canvas>();
  engine.scene().CreateObject("button", &canvas->gameObject())->AddComponent<RectTransform>();
  GameObject* counter = engine.scene().CreateTemplate("counter");
  counter->AddComponent<RectTransform>();
  counter->AddComponent<FloatingText>();
  counter->AddComponent<DestroyObject>();
  GameObject* label = engine.scene().CreateObject("label", counter);
  label->AddComponent<Text>();
  Build();
  ui().counterText = counter;
  ASSERT_EQ(gm().canvas.Get(), canvas);
  ASSERT_EQ(gm().cam.Get(), cam);

  gm().IncreaseMoney(3, Vec3(1, 2, 0));  // K3 earns 40
  ASSERT_EQ(canvas->gameObject().children().size(), 2u);
  GameObject* copy = canvas->gameObject().children()[0];  // beneath the other widgets
  EXPECT_EQ(copy->GetComponentInChildren<Text>()->text, "$40");
  const Vec3 screen = cam->WorldToScreenPoint(Vec3(1, 2, 0));
  const float scale = canvas->scaleFactor();
  const Vec2 placed(screen.x / scale, screen.y / scale);
  EXPECT_EQ(copy->GetComponent<RectTransform>()->anchoredPosition, placed);

  // It rises and fades in real time, then removes itself: gate passes do not pile up objects.
  Ref<GameObject> alive(copy);
  engine.time().timeScale = 4;
  engine.RunFrames(clock, 45);
  ASSERT_TRUE(Exists(alive));
  EXPECT_EQ(copy->GetComponent<RectTransform>()->anchoredPosition.x, placed.x);
  EXPECT_GT(copy->GetComponent<RectTransform>()->anchoredPosition.y, placed.y + 100);
  const float alpha = copy->GetComponentInChildren<Text>()->color.a;
  EXPECT_GT(alpha, 0.2f);
  EXPECT_LT(alpha, 0.8f);
  engine.RunFrames(clock, 20);
  EXPECT_FALSE(Exists(alive));
  EXPECT_EQ(canvas->gameObject().children().size(), 1u);
}

}  // namespace
}  // namespace lt

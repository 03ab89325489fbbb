// The auto-player's reading of shown money and its choices on a screen: modal panels first, the
// tutorial pointer, then purchases by the policy's order, merge rule and saving.
#include "app/autoplay.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lt::app {
namespace {

// Feeds hand-built screens to DecideActions and checks the action it returns, after checking
// ParseShownMoney by itself. Screen gives a starting point where nothing can be bought; the tests
// change it through Seen and Affordable, and What turns the returned actions into one string to
// compare. Policy, memory and time are all passed in, so no game has to run. Decide takes a new
// memory for each call, while the saving test keeps one across calls because its wait spans them.
TEST(ShownMoney, ReadsEveryMoneyTextAndNothingElse) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"$999", 999},        {"$1.50K", 1500},      {"$1,000.00K", 1e6},       {"$2.35M", 2.35e6},
      {" $3 ", 3},          {"MAX", std::nullopt}, {"$", std::nullopt},       {"$1.5X", std::nullopt},
      {"12", std::nullopt}, {"", std::nullopt},    {"$1.53B", 1.53e9},        {"$2.50T", 2.5e12},
      {"$9.22ab", 9.22e18}, {"$1.00aa", 1e15},     {"$1.00zz", std::nullopt},
  };
  for (const auto& [text, value] : cases) {
    const std::optional<double> got = ParseShownMoney(text);
    ASSERT_EQ(got.has_value(), value.has_value()) << text;
    if (value) {
      EXPECT_NEAR(*got, *value, 1e-9 * std::max(1.0, *value)) << text;
    }
  }
}

// The four purchase buttons in the bottom row, all shown and too dear, with $100 on the screen.
ScreenView Screen() {
  ScreenView s;
  s.money = 100;
  const char* names[] = {"Merge", "AddCar", "Income", "SizeUp"};
  for (int i = 0; i < 4; ++i) {
    s.purchases.push_back({names[i], true, false, false, "$500"});
    // Pushed in step with purchases, so index i means the same button in both lists. The centres
    // fall at x = 60, 200, 340 and 480, which puts Income (i = 2) at 340, where the tutorial test
    // points its hand.
    s.purchaseCenters.push_back(Vec2(60.0f + 140.0f * static_cast<float>(i), 115));
  }
  return s;
}

// Returns a reference into s.purchases, so callers edit the screen in place. An unknown name
// throws, so a misspelt button fails the test instead of leaving the screen unchanged.
SeenButton& Seen(ScreenView& s, std::string_view name) {
  for (SeenButton& b : s.purchases)
    if (b.name == name) return b;
  throw std::logic_error("no such button");
}

void Affordable(ScreenView& s, std::string_view name) {
  Seen(s, name).interactable = true;
  Seen(s, name).priceText = "$50";
}

// One click's button name, "tap", "drag" or "" for doing nothing.
std::string What(const std::vector<ScriptAction>& actions) {
  if (actions.empty()) return "";
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function returning
  // void. With extra actions the failure is recorded and the first one is still named.
  EXPECT_EQ(actions.size(), 1u);
  switch (actions.front().kind) {
    case ScriptAction::Kind::Click:
      return actions.front().button;
    case ScriptAction::Kind::Tap:
      return "tap";
    case ScriptAction::Kind::Drag:
      return "drag";
    default:
      return "?";
  }
}

std::string Decide(const ScreenView& s, const AutoplayPolicy& p = {}) {
  // A new memory and a fixed time for each call, so one decision cannot influence the next.
  AutoplayMemory memory;
  return What(DecideActions(s, p, memory, 10));
}

TEST(AutoplayChoice, ModalPanelsComeFirstAndFollowThePolicy) {
  ScreenView s = Screen();
  Affordable(s, "AddCar");
  s.ratingOpen = true;
  s.popUpAccepts = {"PopUpAcceptSpeedUp"};
  s.popUpCloses = {"PopUpCloseSpeedUp"};
  AutoplayPolicy p;
  EXPECT_EQ(Decide(s, p), "RateUsClose");
  p.closeRating = false;
  EXPECT_EQ(Decide(s, p), "RateUsRate");
  // The affordable AddCar stays on the screen throughout, so the offer is shown to outrank it as
  // well.
  s.ratingOpen = false;
  EXPECT_EQ(Decide(s, p), "PopUpAcceptSpeedUp");
  p.acceptOffers = false;
  EXPECT_EQ(Decide(s, p), "PopUpCloseSpeedUp");
}

TEST(AutoplayChoice, TheTutorialPointerDecidesWhatToDo) {
  struct Case {
    Vec2 hand;
    const char* hint;
    bool buttonPressable;
    const char* expected;
  };
  // Income stands at x = 340; its pointer hovers just above it.
  const Case cases[] = {
      {Vec2(340, 210), "Raise your income", true, "Income"},
      {Vec2(340, 210), "Raise your income", false, ""},  // waits rather than pressing something else
      {Vec2(270, 650), "Tap to speed up", true, "tap"},
      {Vec2(270, 550), "Drag to look around", true, "drag"},
  };
  for (const Case& c : cases) {
    ScreenView s = Screen();
    // Gives the player a tempting purchase in every case, so each expected result also shows that
    // the pointer outranks buying.
    Affordable(s, "AddCar");
    Seen(s, "Income").interactable = c.buttonPressable;
    s.hand = SeenHand{c.hand, c.hint};
    EXPECT_EQ(Decide(s), c.expected) << c.hint << " pressable " << c.buttonPressable;
  }
}

TEST(AutoplayChoice, PurchasesFollowTheOrderAndTheMergeRule) {
  AutoplayPolicy p;
  p.purchaseOrder = {"Merge", "SizeUp", "AddCar"};
  ScreenView s = Screen();
  EXPECT_EQ(Decide(s, p), "") << "nothing affordable";
  Affordable(s, "Income");
  EXPECT_EQ(Decide(s, p), "") << "a button left out of the order is never bought";
  Affordable(s, "AddCar");
  EXPECT_EQ(Decide(s, p), "AddCar");
  Affordable(s, "SizeUp");
  EXPECT_EQ(Decide(s, p), "SizeUp");
  Affordable(s, "Merge");
  EXPECT_EQ(Decide(s, p), "Merge") << "at once: before everything";
  p.merge = AutoplayPolicy::MergeWhen::Wait;
  // Merge is still first in purchaseOrder here; the Wait rule alone moves it behind SizeUp.
  EXPECT_EQ(Decide(s, p), "SizeUp") << "wait: after every other purchase";
  Seen(s, "SizeUp").interactable = false;
  Seen(s, "AddCar").interactable = false;
  EXPECT_EQ(Decide(s, p), "Merge");
}

TEST(AutoplayChoice, AdvertisementOffersArePressedOnlyWhenThePolicySaysSo) {
  ScreenView s = Screen();
  // The price text stays at $500 against $100 of money, so only the ad icon can make this button
  // worth pressing.
  Seen(s, "SizeUp").interactable = true;
  Seen(s, "SizeUp").adIcon = true;
  s.boosts = {"BoostSpeedUp"};
  AutoplayPolicy p;
  EXPECT_EQ(Decide(s, p), "") << "an ad offer is not a purchase";
  p.pressBoosts = true;
  EXPECT_EQ(Decide(s, p), "BoostSpeedUp");
  p.adButtons = true;
  // pressBoosts is still on, so this also fixes the order: the ad button goes before the boost.
  EXPECT_EQ(Decide(s, p), "SizeUp");
}

TEST(AutoplayChoice, SavingHoldsCheaperPurchasesBackForAWhile) {
  AutoplayPolicy p;
  p.purchaseOrder = {"SizeUp", "AddCar"};
  p.saveSeconds = 30;
  p.saveFactor = 10;
  ScreenView s = Screen();  // SizeUp costs $500 with $100 shown: within ten times the money
  Affordable(s, "AddCar");
  AutoplayMemory memory;
  EXPECT_EQ(What(DecideActions(s, p, memory, 100)), "") << "saving for the size-up";
  // The same memory is needed in all three calls: the wait begins at 100, has lasted 29 of its 30
  // seconds at 129, and is over at exactly 130.
  EXPECT_EQ(What(DecideActions(s, p, memory, 129)), "");
  EXPECT_EQ(What(DecideActions(s, p, memory, 130)), "AddCar") << "the wait is over";
  AutoplayMemory fresh;
  // The limit is 10 * $100 = $1,000: the earlier $500 lies within it, $5,000 does not.
  Seen(s, "SizeUp").priceText = "$5.00K";  // beyond ten times the money: not worth holding back for
  EXPECT_EQ(What(DecideActions(s, p, fresh, 100)), "AddCar");
  Seen(s, "SizeUp").priceText = "MAX";
  EXPECT_EQ(What(DecideActions(s, p, fresh, 100)), "AddCar");
}

}  // namespace
}  // namespace lt::app

// Money past the 32-bit range: gate payments, prices, purchases, the saved "Gold" and the texts
// showing them never wrap.
#include "tests/support/economy_scene.h"

#include "platform/ui/graphic.h"

#include <climits>
#include <cstdint>
#include <limits>

namespace lt {
namespace {

using testing_economy::EconomyScene;

constexpr std::int64_t k2To31 = std::int64_t{1} << 31;

class MoneyRange : public EconomyScene {
 protected:
  void SetUp() override {
    withWidgets = true;
    Build();
    EndTutorial();
    ui().goldText = Ref<Text>(engine.scene().CreateObject("Gold")->AddComponent<Text>());
  }
  // The money text once the display's count has run out.
  std::string ShownMoney() {
    Frames(40);
    return ui().goldText->text;
  }
};

TEST_F(MoneyRange, GatePaymentJustUnderTwoToTheThirtyOneCarriesOn) {
  const std::int64_t income = gm().GateIncome(0);
  ASSERT_EQ(income, 10);
  SetGold(k2To31 - 5);
  gm().IncreaseMoney(0, Vec3(0, 1, 0));
  EXPECT_EQ(gm().gold, k2To31 + 5);
  EXPECT_EQ(store->GetInt64("Gold"), k2To31 + 5);
  EXPECT_EQ(ShownMoney(), "$2.15B");
  // The cheap add-car purchase stays a purchase, not an advertisement, and is paid exactly.
  EXPECT_EQ(button(kAddCarTrack).state, "CanBuy");
  EXPECT_EQ(button(kAddCarTrack).goldText->text, "$10");
  pm->IncreaseCarCountButton();
  EXPECT_EQ(gm().gold, k2To31 - 5);
  EXPECT_EQ(store->GetInt64("Gold"), k2To31 - 5);
}

TEST_F(MoneyRange, PricesPastTwoToTheThirtyOneAreShownComparedAndCharged) {
  // Add car: b 10, i 5, e 2; level 50000 has t = 50000 x 25000 and costs about 2.5 billion.
  gm().upgrades[kAddCarTrack].upgradeLevel = 50000;
  const std::int64_t price = gm().upgrades[kAddCarTrack].Cost();
  ASSERT_EQ(price, 2500250112LL);  // 2,500,250,010 in single-precision steps
  ButtonClass& b = button(kAddCarTrack);
  SetGold(price - 1000);
  EXPECT_EQ(b.goldText->text, "$2.50B");
  EXPECT_NE(b.state, "CanBuy");
  SetGold(price + 7);
  EXPECT_EQ(b.state, "CanBuy");
  pm->IncreaseCarCountButton();
  EXPECT_EQ(gm().gold, 7);
  EXPECT_EQ(gm().upgrades[kAddCarTrack].upgradeLevel, 50001);
}

TEST_F(MoneyRange, SavedBalanceAboveTwoToTheThirtyOneIsLoadedBack) {
  Engine::Current().scene().Clear();
  store->SetInt64("Gold", 5 * k2To31 + 3);
  Build();
  EXPECT_EQ(gm().gold, 5 * k2To31 + 3);
  EXPECT_EQ(store->GetInt64("Gold"), 5 * k2To31 + 3);  // written back unchanged by the load
}

TEST_F(MoneyRange, MoneyStopsAtTheTopOfTheRangeInsteadOfWrapping) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  SetGold(kMax - 3);
  gm().IncreaseMoney(0, Vec3(0, 1, 0));
  EXPECT_EQ(gm().gold, kMax);
  gm().IncreaseMoney(0, Vec3(0, 1, 0));
  EXPECT_EQ(gm().gold, kMax);
  EXPECT_EQ(store->GetInt64("Gold"), kMax);
  EXPECT_GT(gm().stats.moneyEarned, 0);
  // A car whose value times the boost leaves the range earns the top of the range, not a negative.
  gm().cars[1].carValue = INT_MAX;
  ads().adDetails[kIncomeSlot].multiplierValue = 3;
  EXPECT_EQ(gm().GateIncome(1), 3 * std::int64_t{INT_MAX});
}

}  // namespace
}  // namespace lt

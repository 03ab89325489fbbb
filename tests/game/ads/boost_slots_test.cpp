// The boost slots as the core reads them: neutral at start, the auto-tap length from remote tuning.
#include "tests/support/core_fixture.h"

#include "tuning/remote_tuning.h"

namespace lt {
namespace {

using testing_core::CoreScene;

TEST_F(CoreScene, SlotsStartNeutral) {
  Build();
  ASSERT_EQ(ads().adDetails.size(), 6u);
  for (int i = 0; i < kBoostSlotCount; ++i)
    EXPECT_EQ(ads().adDetails[static_cast<std::size_t>(i)].multiplierValue,
              kNeutralMultiplier[static_cast<std::size_t>(i)]);
  AdsM blank;  // a slot table that no scene data touched is neutral as well
  EXPECT_EQ(blank.adDetails[kIncomeSlot].multiplierValue, 1);
  EXPECT_EQ(blank.adDetails[kEvolveSlot].multiplierValue, 0);
  EXPECT_LE(blank.adDetails[kFeverSlot].multiplierValue, 0);
}

TEST_F(CoreScene, AutoTapDurationFollowsRemoteValueElseSceneValue) {
  data.boostSlots[kAutoTapSlot].duration = 25;
  Build();
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(ads().adDetails[kAutoTapSlot].timerValue, 25);

  engine.scene().Clear();
  ScopedTuning scoped(RemoteTuning::FromJsonText(R"({"autoclick_duration": 12.5})", "test"));
  Build();
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(ads().adDetails[kAutoTapSlot].timerValue, 12.5f);
  EXPECT_EQ(ads().adDetails[kSpeedSlot].timerValue, 30);  // the others keep their scene values
}

TEST_F(CoreScene, LastCarLevelIsTheHighestOwnedLevel) {
  Build();
  EXPECT_EQ(ads().LastCarLevel(), 3);
  gm().cars[12].carLevel = 1;  // special kinds never count
  gm().cars[3].carLevel = 0;
  gm().cars[1].carLevel = 1;
  EXPECT_EQ(ads().LastCarLevel(), 1);
  gm().cars[0].carLevel = gm().cars[1].carLevel = 0;
  EXPECT_EQ(ads().LastCarLevel(), 0);
}

}  // namespace
}  // namespace lt

// The player's settings: defaults, what is saved at once and read back, the effects slider and the
// sound switch as one control, and out-of-range values from a damaged store.
#include "platform/store/player_settings.h"
#include "platform/store/key_value_store.h"

#include <gtest/gtest.h>

namespace lt {
namespace {

namespace keys = settings_keys;

TEST(PlayerSettings, AFreshStoreGivesTheDefaults) {
  MemoryKeyValueStore store;
  const PlayerSettings s = PlayerSettings::Read(store);
  EXPECT_TRUE(s.soundsOn);
  EXPECT_EQ(s.effectsVolume, 80);
  EXPECT_EQ(s.musicVolume, 50);
  EXPECT_EQ(s.textSize, 100);
  EXPECT_FALSE(s.reducedMotion);
  EXPECT_TRUE(s.shadows);
  EXPECT_TRUE(s.stopLampCue);   // the colour-blind cue is on unless switched off
  EXPECT_EQ(store.Size(), 0u);  // reading writes nothing
}

TEST(PlayerSettings, EverySetterSavesAtOnceAndReadsBack) {
  MemoryKeyValueStore store;
  PlayerSettings s = PlayerSettings::Read(store);
  s.SetEffectsVolume(store, 35);
  s.SetMusicVolume(store, 10);
  s.SetTextSize(store, 150);
  s.SetReducedMotion(store, true);
  s.SetShadows(store, false);
  s.SetStopLampCue(store, false);
  EXPECT_EQ(store.GetInt(keys::kEffectsVolume), 35);
  EXPECT_EQ(store.GetInt(keys::kMusicVolume), 10);
  EXPECT_EQ(store.GetInt(keys::kTextSize), 150);
  EXPECT_EQ(store.GetInt(keys::kReducedMotion), 1);
  EXPECT_EQ(store.GetInt(keys::kShadows), 0);
  EXPECT_EQ(store.GetInt(keys::kStopLampCue), 0);
  const PlayerSettings back = PlayerSettings::Read(store);
  EXPECT_EQ(back.effectsVolume, 35);
  EXPECT_EQ(back.musicVolume, 10);
  EXPECT_EQ(back.textSize, 150);
  EXPECT_TRUE(back.reducedMotion);
  EXPECT_FALSE(back.shadows);
  EXPECT_FALSE(back.stopLampCue);
}

TEST(PlayerSettings, TheEffectsSliderAtZeroIsTheSoundSwitchOff) {
  MemoryKeyValueStore store;
  PlayerSettings s = PlayerSettings::Read(store);
  s.SetEffectsVolume(store, 40);
  s.SetEffectsVolume(store, 0);
  // "Sounds" keeps its meaning: 0 is off; the level above 0 is kept for switching back on.
  EXPECT_EQ(store.GetInt(keys::kSounds, 1), 0);
  EXPECT_EQ(store.GetInt(keys::kEffectsVolume), 40);
  EXPECT_EQ(s.heardEffectsVolume(), 0);
  EXPECT_FLOAT_EQ(s.effectsGain(), 0.0f);
  PlayerSettings back = PlayerSettings::Read(store);
  EXPECT_FALSE(back.soundsOn);
  EXPECT_EQ(back.heardEffectsVolume(), 0);
  // The game's switch turned on again plays at the kept level; the slider moved up switches on.
  back.SetSoundsOn(store, true);
  EXPECT_EQ(back.heardEffectsVolume(), 40);
  back.SetSoundsOn(store, false);
  back.SetEffectsVolume(store, 70);
  EXPECT_EQ(store.GetInt(keys::kSounds, 0), 1);
  EXPECT_EQ(PlayerSettings::Read(store).heardEffectsVolume(), 70);
}

TEST(PlayerSettings, OutOfRangeValuesAreBroughtIntoRange) {
  struct Case {
    int stored;
    int textSize;  // the nearest of 100, 125 and 150
    int volume;    // clamped to 0..100
  };
  for (const Case& c : {Case{-5, 100, 0}, Case{112, 100, 100}, Case{113, 125, 100}, Case{140, 150, 100},
                        Case{9999, 150, 100}, Case{125, 125, 100}, Case{60, 100, 60}}) {
    SCOPED_TRACE(c.stored);
    MemoryKeyValueStore store;
    store.SetInt(keys::kTextSize, c.stored);
    store.SetInt(keys::kMusicVolume, c.stored);
    const PlayerSettings s = PlayerSettings::Read(store);
    EXPECT_EQ(s.textSize, c.textSize);
    EXPECT_EQ(s.musicVolume, c.volume);
  }
  // A stored effects level of 0 cannot come from the slider: the default level, the switch decides.
  MemoryKeyValueStore store;
  store.SetInt(keys::kEffectsVolume, 0);
  EXPECT_EQ(PlayerSettings::Read(store).heardEffectsVolume(), 80);
}

}  // namespace
}  // namespace lt

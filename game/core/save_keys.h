// Every key the game keeps in the key-value store. All values are 32-bit integers.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace lt::save_keys {

// GM.gold; default 3 on read. Written by UIM::UpdateGold on every call.
inline constexpr std::string_view kGold = "Gold";
inline constexpr int kGoldDefault = 3;
// Tutorial step, 6 or more when over; default 0. 100 is stored when a launch ends the tutorial.
inline constexpr std::string_view kTutorialProgression = "TutorialProgression";
inline constexpr int kTutorialOver = 100;
// The add-car and gate-income tracks' names; the size-up track's name is scene data. Each track's
// upgradeLevel and the merge track's mergeLevel are saved under the track's name (default 0).
inline constexpr std::string_view kCarAmountTrack = "Car Amount";
inline constexpr std::string_view kIncomeTrack = "Income";
// Each car kind's owned count is saved under its carName (default: the kind's starting count).
// A boost slot's first reveal is flagged by its name followed by this suffix (presence only).
inline constexpr std::string_view kAdOpenedSuffix = "AdOpened";
// Total seconds of play over every session; default 0.
inline constexpr std::string_view kTimer = "Timer";
// Highest car level for which the new-car offer was made; default 1.
inline constexpr std::string_view kLastCarLevel = "LastCarLevel";
inline constexpr int kLastCarLevelDefault = 1;
// Followed by the current LastCarLevel in decimal digits: the three-car offer was made (presence).
inline constexpr std::string_view kClosestCarOfferPrefix = "ClosestCarOffer";
// The first interstitial cycle with its rating prompt has run (presence).
inline constexpr std::string_view kFirstInter = "FirstInter";
// Wall-clock time of the last save, whole UTC seconds since 1970 (64-bit); written at start-up and
// every real second of play, never ahead of the clock. Absent in stores from before it.
inline constexpr std::string_view kLastSaveTime = "LastSaveTime";
// Switches, 1 on and 0 off; default 1.
inline constexpr std::string_view kSounds = "Sounds";
inline constexpr std::string_view kVibrations = "Vibrations";

// The ranges saved values are kept to when read: a value outside (a hand-edited or damaged store)
// is clamped with a warning; a count saved as a 64-bit value is clamped the same way. Counts and levels stop
// where prices and the production list still fit comfortably (the add-car price at level 10,000 is about 50
// million).
inline constexpr std::int64_t kMaxGold = std::numeric_limits<std::int64_t>::max();  // money saturates there
inline constexpr int kMaxTrackLevel = 10000;   // every track's upgradeLevel and the mergeLevel
inline constexpr int kMaxCarsPerKind = 10000;  // each kind's owned count
inline constexpr int kMaxTimer = 1000000000;   // play seconds, about 31 years
inline constexpr int kMaxLastCarLevel = 9;     // the top car level

[[nodiscard]] inline std::string AdOpenedKey(std::string_view slotName) {
  return std::string(slotName) + std::string(kAdOpenedSuffix);
}
[[nodiscard]] inline std::string ClosestCarOfferKey(int lastCarLevel) {
  return std::string(kClosestCarOfferPrefix) + std::to_string(lastCarLevel);
}

}  // namespace lt::save_keys

// The game's shared vocabulary: car kinds, price tracks, boost slots, tutorial steps and the names
// of the purchase buttons and their states. Every layer of the game may use it; it uses nothing.
#pragma once

#include <array>
#include <string_view>

namespace lt {

// Kind indices with a fixed role in GM::cars.
inline constexpr int kFirstSpecialKind = 10;  // 10..15 are special cars
inline constexpr int kLastSpecialKind = 15;
inline constexpr int kFeverKind = 16;
inline constexpr int kCarLevelCount = 10;  // kinds 0..9 are the car levels
inline constexpr int kMinimumKindCount = 17;

// Track indices of GM::upgrades.
inline constexpr int kAddCarTrack = 0;
inline constexpr int kSizeUpTrack = 1;
inline constexpr int kGateIncomeTrack = 2;

// Slot indices of AdsM::adDetails.
inline constexpr int kFeverSlot = 0;
inline constexpr int kAutoTapSlot = 1;
inline constexpr int kSpeedSlot = 2;
inline constexpr int kIncomeSlot = 3;
inline constexpr int kEvolveSlot = 4;
inline constexpr int kNewCarSlot = 5;
inline constexpr int kBoostSlotCount = 6;

// The effect value of each slot while no boost runs. Any fever value not above 0 is neutral; the
// new-car slot's value is never read.
inline constexpr std::array<float, kBoostSlotCount> kNeutralMultiplier{-1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f};

// Tutorial steps asked by the purchases and the tap (see ui/tutorial.h).
inline constexpr int kAddCarStep = 0;
inline constexpr int kTapStep = 1;
inline constexpr int kGateIncomeStep = 2;
inline constexpr int kMergeStep = 3;
inline constexpr int kSizeUpStep = 4;

// Names reported by the press feedback of each purchase button.
inline constexpr const char* kAddCarPressName = "AddCar";
inline constexpr const char* kSizeUpPressName = "IncreaseSize";
inline constexpr const char* kGateIncomePressName = "IncreaseIncome";
inline constexpr const char* kMergePressName = "Merge";

// The tutorial's length and its last step, the camera drag.
inline constexpr int kTutorialStepCount = 6;  // steps 0..5; 6 or more is over
inline constexpr int kCameraStep = 5;

namespace button_state {
inline constexpr std::string_view kCanBuy = "CanBuy";      // affordable (merge: and possible)
inline constexpr std::string_view kNoMoney = "NoMoney";    // too dear; the wait for an ad runs
inline constexpr std::string_view kAdButton = "AdButton";  // too dear; a press asks for an ad
inline constexpr std::string_view kNoAds = "NoAds";        // too dear and ads are off
inline constexpr std::string_view kMax = "Max";            // upgrade at its maximum
inline constexpr std::string_view kNoMerge = "NoMerge";    // merge: no three equal cars
}  // namespace button_state

// Clips of the game data's sound list (GM.PlaySound), in the order of assets/game.json.
namespace sound {
inline constexpr int kTap = 0;         // every button's tap feedback
inline constexpr int kCoin = 1;        // a gate takes a car's money (quiet; the client limits its rate)
inline constexpr int kPurchase = 2;    // a purchase bought with money
inline constexpr int kMerge = 3;       // three cars became one
inline constexpr int kSizeUp = 4;      // the camera lands on the new section
inline constexpr int kBoostStart = 5;  // a boost's countdown starts
inline constexpr int kBoostEnd = 6;    // and ends
inline constexpr int kRefused = 7;     // a press on a purchase the player cannot make
inline constexpr int kPopUp = 8;       // an offer pops up
}  // namespace sound

// Object names of the four purchase buttons (what a headless script clicks).
inline constexpr const char* kAddCarButtonName = "AddCar";
inline constexpr const char* kSizeUpButtonName = "SizeUp";
inline constexpr const char* kIncomeButtonName = "Income";
inline constexpr const char* kMergeButtonName = "Merge";

}  // namespace lt

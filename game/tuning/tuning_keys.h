// The remote tuning keys the game reads, with the type each is read as.
#pragma once

#include <array>
#include <string_view>

namespace lt::tuning {

enum class ValueType { Int, Float };

struct KeyInfo {
  std::string_view key;
  ValueType type;
  // The range the game works in; a value outside it is refused with a warning and the default used.
  double min;
  double max;
};

// Prices (add car, income, size up, merge).
inline constexpr std::string_view kAddCarBaseValue = "addcar_baseValue";
inline constexpr std::string_view kAddCarIncrement = "addcar_increment";
inline constexpr std::string_view kAddCarExpoRatio = "addcar_expoRatio";
inline constexpr std::string_view kIncomeBaseValue = "income_baseValue";
inline constexpr std::string_view kIncomeIncrement = "income_increment";
inline constexpr std::string_view kIncomeExpoRatio = "income_expoRatio";
inline constexpr std::string_view kSizeUpMult = "sizeup_mult";
inline constexpr std::string_view kMergeCarBaseValue = "mergecar_baseValue";
inline constexpr std::string_view kMergeCarIncrement = "mergecar_increment";
inline constexpr std::string_view kMergeCarExpoRatio = "mergecar_expoRatio";
// Gate income factors.
inline constexpr std::string_view kCarValue = "car_value";
inline constexpr std::string_view kFeverValueMult = "fever_valuemult";
// Simulation speed and boosts.
inline constexpr std::string_view kSpeedUpCreation = "speed_up_creation";
inline constexpr std::string_view kAutoClickDuration = "autoclick_duration";
inline constexpr std::string_view kAutoClickTime = "autoclick_time";
// Offers and their play-time thresholds (seconds).
inline constexpr std::string_view kFeverTime = "fever_time";
inline constexpr std::string_view kX2SpeedTime = "x2speed_time";
inline constexpr std::string_view kX2MoneyTime = "x2money_time";
inline constexpr std::string_view kEvolveCarsTime = "evolvecars_time";
inline constexpr std::string_view kPopUpLoop = "popup_loop";
inline constexpr std::string_view kPopUpFreq = "popup_freq";
// Interstitials (seconds).
inline constexpr std::string_view kInterInit = "inter_init";
inline constexpr std::string_view kInterFreq = "inter_freq";

// Offline earnings: the share of the network's income earned while away, and the hours it counts.
inline constexpr std::string_view kOfflineEfficiency = "offline_efficiency";
inline constexpr std::string_view kOfflineMaxHours = "offline_max_hours";

// Defaults that are fixed numbers rather than scene values.
inline constexpr float kDefaultSizeUpMult = 1.0f;
inline constexpr float kDefaultCarValue = 1.0f;
inline constexpr float kDefaultFeverValueMult = 1.0f;
inline constexpr float kDefaultSpeedUpCreation = 1.0f;
inline constexpr int kDefaultAutoClickTime = 60;
inline constexpr int kDefaultPopUpLoop = 555;
inline constexpr int kDefaultPopUpFreq = 90;
inline constexpr int kDefaultInterInit = 120;
inline constexpr int kDefaultInterFreq = 90;
inline constexpr float kDefaultOfflineEfficiency = 0.5f;
inline constexpr float kDefaultOfflineMaxHours = 4.0f;

// Every key, so a tuning file can be checked for typos and wrong types when it is read.
// Prices stay below 2^31 in single precision; times are seconds of play or waits.
inline constexpr double kMaxPriceValue = 2000000000.0;
inline constexpr double kMaxWaitSeconds = 100000;  // about a day; float countdowns still tick at this size
inline constexpr double kMaxPlaySeconds = 1000000000;  // thresholds on the saved play timer
inline constexpr std::array<KeyInfo, 25> kAllKeys{{
    {kAddCarBaseValue, ValueType::Float, 0, kMaxPriceValue},
    {kAddCarIncrement, ValueType::Float, 0, kMaxPriceValue},
    {kAddCarExpoRatio, ValueType::Float, 0, kMaxPriceValue},
    {kIncomeBaseValue, ValueType::Float, 0, kMaxPriceValue},
    {kIncomeIncrement, ValueType::Float, 0, kMaxPriceValue},
    {kIncomeExpoRatio, ValueType::Float, 0, kMaxPriceValue},
    {kSizeUpMult, ValueType::Float, 0, 20},  // the top table price (26 million) times 20 still fits
    {kMergeCarBaseValue, ValueType::Float, 0, kMaxPriceValue},
    {kMergeCarIncrement, ValueType::Float, 0, kMaxPriceValue},
    {kMergeCarExpoRatio, ValueType::Float, 0, kMaxPriceValue},
    {kCarValue, ValueType::Float, 0, 1000},
    {kFeverValueMult, ValueType::Float, 0, 1000},
    {kSpeedUpCreation, ValueType::Float, 0.01, 100},  // divides the creation period
    {kAutoClickDuration, ValueType::Float, 0, kMaxWaitSeconds},
    {kAutoClickTime, ValueType::Int, 0, kMaxWaitSeconds},
    {kFeverTime, ValueType::Int, 0, kMaxPlaySeconds},
    {kX2SpeedTime, ValueType::Int, 0, kMaxPlaySeconds},
    {kX2MoneyTime, ValueType::Int, 0, kMaxPlaySeconds},
    {kEvolveCarsTime, ValueType::Int, 0, kMaxPlaySeconds},
    {kPopUpLoop, ValueType::Int, 0, kMaxPlaySeconds},
    {kPopUpFreq, ValueType::Int, 1, kMaxWaitSeconds},
    {kInterInit, ValueType::Int, 0, kMaxWaitSeconds},
    {kInterFreq, ValueType::Int, 1, kMaxWaitSeconds},
    {kOfflineEfficiency, ValueType::Float, 0, 1},  // a share of the income while playing
    {kOfflineMaxHours, ValueType::Float, 0, 24 * 30},
}};

// The key's entry in kAllKeys, or nullptr for a key the game never reads.
[[nodiscard]] constexpr const KeyInfo* FindKey(std::string_view key) {
  for (const KeyInfo& info : kAllKeys)
    if (info.key == key) return &info;
  return nullptr;
}

}  // namespace lt::tuning

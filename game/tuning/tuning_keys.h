// The remote tuning keys the game reads, with the type each is read as.
#pragma once

#include <array>
#include <string_view>

namespace lt::tuning {

enum class ValueType { Int, Float };

struct KeyInfo {
  std::string_view key;
  ValueType type;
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
inline constexpr std::array<KeyInfo, 25> kAllKeys{{
    {kAddCarBaseValue, ValueType::Float},   {kAddCarIncrement, ValueType::Float},
    {kAddCarExpoRatio, ValueType::Float},   {kIncomeBaseValue, ValueType::Float},
    {kIncomeIncrement, ValueType::Float},   {kIncomeExpoRatio, ValueType::Float},
    {kSizeUpMult, ValueType::Float},        {kMergeCarBaseValue, ValueType::Float},
    {kMergeCarIncrement, ValueType::Float}, {kMergeCarExpoRatio, ValueType::Float},
    {kCarValue, ValueType::Float},          {kFeverValueMult, ValueType::Float},
    {kSpeedUpCreation, ValueType::Float},   {kAutoClickDuration, ValueType::Float},
    {kAutoClickTime, ValueType::Int},       {kFeverTime, ValueType::Int},
    {kX2SpeedTime, ValueType::Int},         {kX2MoneyTime, ValueType::Int},
    {kEvolveCarsTime, ValueType::Int},      {kPopUpLoop, ValueType::Int},
    {kPopUpFreq, ValueType::Int},           {kInterInit, ValueType::Int},
    {kInterFreq, ValueType::Int},           {kOfflineEfficiency, ValueType::Float},
    {kOfflineMaxHours, ValueType::Float},
}};

// The key's entry in kAllKeys, or nullptr for a key the game never reads.
[[nodiscard]] constexpr const KeyInfo* FindKey(std::string_view key) {
  for (const KeyInfo& info : kAllKeys)
    if (info.key == key) return &info;
  return nullptr;
}

}  // namespace lt::tuning

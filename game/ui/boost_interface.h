// The boost buttons, the offer pop-ups, the no-advertisement notice and the rating panel, built on
// the game's canvas and handed to the ad manager and the interface manager.
#pragma once

#include "platform/math_types.h"

#include <cstdint>
#include <string>

namespace lt {

class AdsM;
class GameObject;
class UIM;

// Object names a headless script clicks or looks for. Slot objects carry the slot's name.
inline constexpr const char* kBoostButtonPrefix = "Boost";           // + slot name: the boost button
inline constexpr const char* kPopUpPrefix = "PopUp";                 // + slot name: the offer panel
inline constexpr const char* kPopUpAcceptPrefix = "PopUpAccept";     // + slot name: watch the ad
inline constexpr const char* kPopUpClosePrefix = "PopUpClose";       // + slot name: dismiss
inline constexpr const char* kThreeCarOfferName = "AddClosest3Car";  // the three-car offer's "slot name"
inline constexpr const char* kPopUpLayerName = "PopUps";             // holds every offer panel
inline constexpr const char* kNoAdsName = "NoAds";
inline constexpr const char* kRateUsName = "RateUs";
inline constexpr const char* kRateUsRateName = "RateUsRate";
inline constexpr const char* kRateUsCloseName = "RateUsClose";
inline constexpr const char* kWelcomeBackName = "WelcomeBack";                // the welcome-back panel
inline constexpr const char* kWelcomeBackCollectName = "WelcomeBackCollect";  // collect the offline money
inline constexpr const char* kWelcomeBackDoubleName = "WelcomeBackDouble";    // watch an ad for twice as much

// Builds under `canvasObject`, in draw order: one button per boost slot in a column on the right
// (caption, countdown, ad mark, glow; hidden, for the ad manager's start to show the offered ones),
// the pop-up layer with each slot's offer panel and the three-car offer panel (all hidden), the
// rating panel (hidden) and the notice (hidden). Fills every widget reference of `ads` (slots,
// notice, three-car panel, newest-car pictures) and `ui.rateUsPanel`, and binds the buttons to the
// ad manager's handlers: a pop-up's accept control closes the pop-up layer and then asks for the
// slot's advertisement; its close control only closes the layer.
// Call it once, after the ad manager exists and before its start (the first frame), so the start
// hides the buttons of slots not yet offered. Slots beyond the six known ones get no widgets.
// Also builds the welcome-back panel (hidden): shown at the start of play when the game manager
// offers offline earnings, with the time away, the amount, "Collect" and a double through a
// rewarded advertisement; it closes once the money is collected.
void CreateBoostInterface(GameObject& canvasObject, AdsM& ads, UIM& ui);

// The boost column's slot positions in canvas units (anchored at the right edge's middle): the
// i-th shown button, counted from the top, in slot order.
[[nodiscard]] Vec2 BoostColumnPosition(int shownIndex);

// "1 h 5 min", "12 min", "45 s": a time away as the welcome-back panel shows it.
[[nodiscard]] std::string AwayText(std::int64_t seconds);

// "Boost" + slot name, and so on; the names CreateBoostInterface gives the slot's objects.
[[nodiscard]] std::string BoostButtonName(const std::string& slotName);
[[nodiscard]] std::string PopUpName(const std::string& slotName);
[[nodiscard]] std::string PopUpAcceptName(const std::string& slotName);
[[nodiscard]] std::string PopUpCloseName(const std::string& slotName);

}  // namespace lt

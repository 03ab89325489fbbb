// The tutorial's step offers and completions, and the pointers that show each step.
#include "ui/tutorial.h"

#include "core/save_keys.h"
#include "platform/engine.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/graphic.h"
#include "ui/interface_manager.h"
#include "ui/purchase_buttons.h"

#include <fmt/format.h>

#include <array>

namespace lt {
namespace {

void ShowHand(UIM& ui, int index, bool shown) {
  if (index < 0 || index >= static_cast<int>(ui.tutorialHands.size())) return;
  if (GameObject* hand = ui.tutorialHands[static_cast<std::size_t>(index)].Get()) hand->SetActive(shown);
}

}  // namespace

void TriggerTutorialProgression(UIM& ui, int index) {
  if (index != ui.tutorialProgression) return;
  ui.tutorialInProgress = true;
  ShowHand(ui, index, true);
}

bool IncreaseTutorialProgression(UIM& ui, int index) {
  if (ui.tutorialProgression >= kTutorialStepCount) return true;
  if (index != ui.tutorialProgression) return false;
  ui.tutorialProgression = index + 1;
  if (ui.tutorialProgression >= kTutorialStepCount) PurchaseButtons::Instance()->EnableAds();
  ui.engine().store().SetInt(save_keys::kTutorialProgression, index + 1);
  ShowHand(ui, index, false);
  ui.tutorialInProgress = false;
  // The tap and the camera drag need no button refresh to be offered: they follow at once.
  if (index == 4) TriggerTutorialProgression(ui, kCameraStep);
  if (index == 0) TriggerTutorialProgression(ui, 1);
  return true;
}

void TriggerCamera(UIM& ui) {
  IncreaseTutorialProgression(ui, kCameraStep);
}

void CreateTutorialHands(UIM& ui, GameObject& canvasObject) {
  Scene& scene = canvasObject.scene();
  // Where each step's pointer stands, canvas units from the bottom centre: over the add-car,
  // the play field, the income, the merge and the size-up buttons, then the middle of the field.
  static constexpr std::array<Vec2, kTutorialStepCount> kSpots{
      Vec2(-570, 420), Vec2(0, 1300), Vec2(190, 420), Vec2(570, 420), Vec2(-190, 420), Vec2(0, 1100)};
  static constexpr std::array<const char*, kTutorialStepCount> kHints{
      "Buy a car",        "Tap to speed up", "Raise your income",
      "Merge three cars", "Grow the town",   "Drag to look around"};
  ui.tutorialHands.clear();
  for (int i = 0; i < kTutorialStepCount; ++i) {
    GameObject* hand = scene.CreateObject(fmt::format("Tutorial Hand {}", i), &canvasObject);
    auto* rect = hand->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = Vec2(0.5f, 0);
    rect->anchoredPosition = kSpots[static_cast<std::size_t>(i)];
    rect->sizeDelta = Vec2(160, 160);
    auto* image = hand->AddComponent<Image>();
    image->sprite = "hand";
    image->raycastTarget = false;  // the pointer never takes the press meant for the button below
    GameObject* hint = scene.CreateObject("Hint", hand);
    auto* hr = hint->AddComponent<RectTransform>();
    hr->anchoredPosition = Vec2(0, 140);
    hr->sizeDelta = Vec2(600, 90);
    auto* text = hint->AddComponent<Text>();
    text->text = kHints[static_cast<std::size_t>(i)];
    text->fontSize = 56;
    text->bold = true;
    text->raycastTarget = false;
    hand->SetActive(false);
    ui.tutorialHands.emplace_back(hand);
  }
}

}  // namespace lt

// The HUD figures, the money display and its saving, and the floating income texts.
#include "ui/interface_manager.h"

#include "core/economy.h"
#include "core/game_manager.h"
#include "core/save_keys.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "ui/purchase_buttons.h"
#include "ui/tutorial.h"

namespace lt {

void UIM::Start() {
  oldGold = GM::Instance()->gold;
}

void UIM::Update() {
  // The cars-on-road figure and the traffic gauge are the production manager's statistics
  // routine's, written once a frame.
  const GM& gm = *GM::Instance();
  if (carAmountPerMinute) {
    const int owned = gm.TotalCarCount();
    // With no car owned no car is ever created; there is no interval to show.
    carAmountPerMinute->text =
        owned > 0 ? std::to_string(Nearest(gm.baseSecondCreation / static_cast<float>(owned))) : "-";
  }
  // What the gates paid over the last minute, sampled once a real second.
  const double now = engine().time().unscaledTime();
  if (earnedSamples_.empty() || now - earnedSamples_.back().time >= 1.0)
    earnedSamples_.push_back({now, gm.stats.moneyEarned});
  while (earnedSamples_.size() > 1 && earnedSamples_.front().time < now - 60.0) earnedSamples_.pop_front();
  if (incomePerMinute) incomePerMinute->text = PriceFormatting(MeasuredIncomePerMinute());
}

std::int64_t UIM::MeasuredIncomePerMinute() const {
  if (earnedSamples_.empty()) return 0;
  return SaturatingSub(GM::Instance()->stats.moneyEarned, earnedSamples_.front().earned);
}

void UIM::UpdateEconomyUI() {
  // The purchase buttons (add car, size up, gate income, merge) recompute their prices and states.
  // Looked up rather than created: a scene without buttons (tools, tests) has nothing to refresh.
  if (!purchaseButtons_) purchaseButtons_ = scene().FindObjectOfType<PurchaseButtons>();
  if (PurchaseButtons* buttons = purchaseButtons_.Get()) buttons->UpdateEconomyUI();
}

void UIM::UpdateGold() {
  const std::int64_t gold = GM::Instance()->gold;
  engine().store().SetInt64(save_keys::kGold, gold);
  // Overlapping payments run overlapping count tweens, each ending on its own call's amount.
  engine()
      .tweens()
      .Int64(oldGold, gold, 0.5f,
             [self = Ref<UIM>(this)](std::int64_t value) {
               if (self) self->UpdateGoldText(value);
             })
      .SetTarget(this);
  oldGold = gold;
  if (goldText) {
    engine().tweens().Scale(goldText->transform(), 1.2f, 0.25f).OnComplete([text = Ref<Text>(goldText)] {
      if (text) Engine::Current().tweens().Scale(text->transform(), 1.0f, 0.25f).SetDelay(0.5f);
    });
  }
}

void UIM::UpdateGoldText(std::int64_t value) {
  if (goldText) goldText->text = PriceFormatting(value);
}

void UIM::CreateText(std::int64_t value, Vec3 position) {
  const GM& gm = *GM::Instance();
  if (!counterText || !gm.canvas) {
    if (!reportedMissingCounterText_) {
      reportedMissingCounterText_ = true;
      LT_LOG_ERROR("Floating income texts need the counter text template and the game canvas; none shown");
    }
    return;
  }
  Canvas& canvas = *gm.canvas;
  GameObject* copy = scene().Instantiate(*counterText, &canvas.gameObject());
  // Beneath every other widget: the texts never hide a button or the HUD.
  copy->SetAsFirstSibling();
  if (Text* label = copy->GetComponentInChildren<Text>(true)) label->text = PriceFormatting(value);
  if (gm.cam) {
    const Vec3 screen = gm.cam->WorldToScreenPoint(position);
    if (auto* rect = copy->GetComponent<RectTransform>()) {
      const float scale = canvas.scaleFactor();
      rect->anchoredPosition = Vec2(screen.x / scale, screen.y / scale);
    }
  }
}

std::int64_t UIM::CalculateIncome() const {
  const GM& gm = *GM::Instance();
  const float boost = BoostValue(kIncomeSlot);
  float sum = 0;
  for (const GM::CarClass& kind : gm.cars) {
    const std::int64_t perPass = SaturatingMul(kind.carLevel, kind.carValue);
    sum += ((boost * static_cast<float>(perPass)) * 60.0f) / gm.baseSecondCreation;
  }
  return NearestMoney(sum);
}

void UIM::TriggerCamera() {
  lt::TriggerCamera(*this);
}

void UIM::ShowRatePanel() {
  if (GameObject* panel = rateUsPanel.Get()) panel->SetActive(true);
}

void UIM::ButtonFeedback(Transform& button, std::string_view name) {
  SizeUpExtension::SizeUpAnimation(button, name);
}

void UIM::SetMergeButtonCanBuy() {
  if (ButtonClass* button = PurchaseButtons::Instance()->Merge())
    button->Set(button_state::kCanBuy, true, false);
}

}  // namespace lt

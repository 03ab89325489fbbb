// The purchase buttons' refresh and state machine, the wait before an advertisement is offered,
// the shared tap feedback, the idle wiggle and the building of the four buttons.
#include "ui/purchase_buttons.h"

#include "analytics/analytics.h"
#include "ui/options.h"

#include "core/game_hooks.h"
#include "core/game_manager.h"
#include "levels/level_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "traffic/gate.h"
#include "ui/interface_manager.h"
#include "ui/tutorial.h"

#include <array>

namespace lt {
namespace {

using namespace button_state;

constexpr const char* kWaitRoutine = "WaitForAdRoutine";
constexpr const char* kMaxText = "MAX";
// The gate button while the next gate's road is not revealed yet: a size-up shows it.
constexpr const char* kSizeUpFirstText = "Size up first";
// What each upgrade button's purchase gives.
constexpr std::array<const char*, 3> kGives{"+1 car", "next area", "+1 gate"};

void SetGives(const ButtonClass& b, std::string text) {
  if (Text* t = b.giveText.Get()) t->text = std::move(text);
}
// Tutorial step offered by each upgrade button while it is affordable.
constexpr std::array<int, 3> kUpgradeSteps{kAddCarStep, kSizeUpStep, kGateIncomeStep};

bool Affordable(std::int64_t cost) {
  return static_cast<float>(cost) <= static_cast<float>(GM::Instance()->gold);
}

bool OneOf(const ButtonClass& b, std::initializer_list<std::string_view> states) {
  for (std::string_view s : states)
    if (b.Is(s)) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- ButtonClass

void ButtonClass::OnCloned(const CloneMap& map) {
  map.Remap(goldText);
  map.Remap(button);
  map.Remap(adImage);
}

Routine ButtonClass::WaitForAdRoutine() {
  co_await WaitSeconds(kAdOfferDelaySeconds);  // game time: passes faster while sped up
  Set(kAdButton, true, true);
}

void ButtonClass::StartWaiting() {
  StartRoutine(kWaitRoutine, WaitForAdRoutine());
}
void ButtonClass::StopWaiting() {
  StopRoutine(kWaitRoutine);
}
bool ButtonClass::IsWaiting() const {
  return IsRoutineRunning(kWaitRoutine);
}

void ButtonClass::Set(std::string_view newState, bool interactable, bool adIcon) {
  if (GameObject* icon = adImage.Get()) icon->SetActive(adIcon);
  if (Button* b = button.Get()) b->interactable = interactable;
  state = std::string(newState);
}

// ---------------------------------------------------------------- PurchaseButtons

void PurchaseButtons::Start() {
  if (UIM::Instance()->tutorialProgression >= kTutorialStepCount) EnableAds();
}

void PurchaseButtons::OnCloned(const CloneMap& map) {
  map.Remap(upgrades);
  map.Remap(merge);
}

ButtonClass* PurchaseButtons::Upgrade(int index) {
  ButtonClass* b = index >= 0 && index < static_cast<int>(upgrades.size())
                       ? upgrades[static_cast<std::size_t>(index)].Get()
                       : nullptr;
  if (!b && !reportedMissing_) {
    reportedMissing_ = true;
    LT_LOG_ERROR("Purchase button {} is missing: its price and state are not shown", index);
  }
  return b;
}

ButtonClass* PurchaseButtons::Merge() {
  ButtonClass* b = merge.Get();
  if (!b && !reportedMissing_) {
    reportedMissing_ = true;
    LT_LOG_ERROR("The merge button is missing: its price and state are not shown");
  }
  return b;
}

void PurchaseButtons::EnableAds() {
  for (const Ref<ButtonClass>& b : upgrades)
    if (b) b->adsEnabled = true;
  if (merge) merge->adsEnabled = true;
}

void PurchaseButtons::UpdateEconomyUI() {
  const GM& gm = *GM::Instance();
  const LM& lm = *LM::Instance();
  for (int i = 0; i < static_cast<int>(gm.upgrades.size()) && i < static_cast<int>(kUpgradeSteps.size());
       ++i) {
    // The size-up track runs over the sections of every level, so play goes on into the next level.
    bool atMax =
        gm.upgrades[static_cast<std::size_t>(i)].Max(i, lm.SectionCount(), static_cast<int>(lm.gates.size()));
    const bool waitsForSizeUp = i == kGateIncomeTrack && !atMax && lm.NextGateHidden();
    if (atMax || waitsForSizeUp) {
      SetMax(i);
      // Not finished: the next gate stands on a road a size-up reveals.
      if (waitsForSizeUp)
        if (ButtonClass* b = Upgrade(i); b && b->goldText) b->goldText->text = kSizeUpFirstText;
    } else {
      ProcessButtons(i);
    }
    if (ButtonClass* b = Upgrade(i)) SetGives(*b, atMax ? "all bought" : kGives[static_cast<std::size_t>(i)]);
  }
  ProcessMerge();
}

void PurchaseButtons::SetMax(int index) {
  ButtonClass* b = Upgrade(index);
  if (!b) return;
  if (Text* text = b->goldText.Get()) text->text = kMaxText;
  b->StopWaiting();
  b->Set(kMax, false, false);
}

void PurchaseButtons::ProcessButtons(int index) {
  ButtonClass* b = Upgrade(index);
  if (!b) return;
  UIM& ui = *UIM::Instance();
  const std::int64_t cost = GM::Instance()->upgrades.at(static_cast<std::size_t>(index)).Cost();
  if (Text* text = b->goldText.Get()) text->text = ui.PriceFormatting(cost);
  b->gameObject().SetActive(true);
  if (Affordable(cost)) {
    if (!b->Is(kCanBuy)) {
      b->StopWaiting();
      b->Set(kCanBuy, true, false);
    }
    TriggerTutorialProgression(ui, kUpgradeSteps[static_cast<std::size_t>(index)]);
  } else if (OneOf(*b, {kMax, kNoAds, kCanBuy}) && b->adsEnabled) {
    b->Set(kNoMoney, false, false);
    b->StartWaiting();
  } else if (OneOf(*b, {kMax, kAdButton, kCanBuy}) && !b->adsEnabled) {
    b->Set(kNoAds, false, false);
    b->StopWaiting();
  }
  // Otherwise "NoMoney" keeps waiting, "AdButton" stays offered and "NoAds" stays.
}

void PurchaseButtons::ProcessMerge() {
  ButtonClass* b = Merge();
  if (!b) return;
  UIM& ui = *UIM::Instance();
  const std::int64_t cost = GM::Instance()->merge.Cost();
  if (Text* text = b->goldText.Get()) text->text = ui.PriceFormatting(cost);
  const GamePlay* play = Play();
  const bool possible = play && play->CanMerge();
  const bool affordable = Affordable(cost);
  // "3 → 1 Sedan": the kind the merge makes; without three equal cars, what it needs.
  const int from = play ? play->LastCarIndex() : -1;
  const std::vector<GM::CarClass>& kinds = GM::Instance()->cars;
  if (from >= 0 && from + 1 < static_cast<int>(kinds.size()))
    SetGives(*b, "3 → 1 " + kinds[static_cast<std::size_t>(from) + 1].carName);
  else
    SetGives(*b, "needs 3 alike");
  if (affordable && possible) {
    if (!b->Is(kCanBuy)) {
      b->StopWaiting();
      b->Set(kCanBuy, true, false);
    }
  } else if (possible && OneOf(*b, {kNoAds, kCanBuy, kNoMerge}) && b->adsEnabled) {
    b->Set(kNoMoney, false, false);
    b->StartWaiting();
  } else if (possible && OneOf(*b, {kAdButton, kCanBuy, kNoMerge}) && !b->adsEnabled) {
    b->Set(kNoAds, false, false);
    b->StopWaiting();
  } else if (!possible && OneOf(*b, {kCanBuy, kAdButton})) {
    b->Set(kNoMerge, false, false);
  }
  // The merge step is offered on the price alone: the hand shows before three cars exist.
  if (affordable) TriggerTutorialProgression(ui, kMergeStep);
}

// ---------------------------------------------------------------- feedback

void SizeUpExtension::SizeUpAnimation(Transform& button, std::string_view name) {
  Analytics::Instance()->ButtonTapped(std::string(name));
  GM::Instance()->PlaySound(0);
  Options::MediumImpulse();
  TweenManager& tweens = Engine::Current().tweens();
  tweens.KillTarget(button);
  GameObject* object = button.gameObject();
  tweens.Scale(button, 1.2f, 0.25f).SetUpdate(true).OnComplete([target = Ref<GameObject>(object)] {
    GameObject* g = target.Get();
    if (!g) return;
    g->transform().SetLocalScale(Vec3(1.2f));
    Engine::Current().tweens().Scale(g->transform(), 1.0f, 0.25f).SetEase(Ease::InSine).SetUpdate(true);
  });
}

void ButtonJump::Start() {
  StartRoutine("JumpRoutine", JumpRoutine());
}

namespace {

// One turn of the idle wiggle: about z to `degrees`, eased in and out, in real time.
Tween WiggleTurn(TweenManager& tweens, Transform& button, float degrees, float seconds) {
  return tweens.LocalRotate(button, QuatFromEuler(Vec3(0, 0, degrees)), seconds)
      .SetEase(Ease::InOutSine)
      .SetUpdate(true);
}

}  // namespace

Routine ButtonJump::JumpRoutine() {
  for (;;) {
    co_await WaitRealSeconds(delay);
    // Written out, not looped over a table of angles: GCC 12 at -O3 passed the second and third
    // rotations of such a loop stale (see the note on Routine in platform/routine.h).
    co_await WiggleTurn(engine().tweens(), transform(), 10.0f, 0.15f);
    co_await WiggleTurn(engine().tweens(), transform(), -10.0f, 0.15f);
    co_await WiggleTurn(engine().tweens(), transform(), 0.0f, 0.075f);
  }
}

// ---------------------------------------------------------------- building

namespace {

struct ButtonSpec {
  const char* name;
  const char* caption;
  void (GamePlay::*handler)();
};

ButtonClass* MakeButton(Scene& scene, GameObject& canvasObject, const ButtonSpec& spec, float x) {
  GameObject* g = scene.CreateObject(spec.name, &canvasObject);
  auto* rect = g->AddComponent<RectTransform>();
  rect->anchorMin = rect->anchorMax = Vec2(0.5f, 0);
  rect->anchoredPosition = Vec2(x, 230);
  rect->sizeDelta = Vec2(340, 300);
  g->AddComponent<Image>()->color = Color(0.98f, 0.62f, 0.16f, 1);
  auto* button = g->AddComponent<Button>();
  button->interactable = false;  // as its first state, "NoMoney", has it
  // Out of reach: a solid, muted face (the roads never show through) under white text.
  button->disabledColor = Color(0.60f, 0.60f, 0.66f, 1);
  button->onClick.AddListener([handler = spec.handler] {
    if (GamePlay* play = Play()) (play->*handler)();
  });

  auto label = [&](const char* name, std::string text, float y, float size) {
    GameObject* t = scene.CreateObject(name, g);
    auto* r = t->AddComponent<RectTransform>();
    r->anchorMin = Vec2(0, 0.5f);
    r->anchorMax = Vec2(1, 0.5f);
    r->anchoredPosition = Vec2(0, y);
    r->sizeDelta = Vec2(-24, 68);
    auto* widget = t->AddComponent<Text>();
    widget->text = std::move(text);
    widget->fontSize = size;
    widget->bold = true;
    widget->raycastTarget = false;
    return widget;
  };
  label("Caption", spec.caption, 88, 58);
  Text* gives = label("Gives", "", 22, 52);
  gives->bold = false;
  gives->color = Color(1, 1, 1, 0.92f);
  Text* price = label("Price", "", -72, 66);

  GameObject* icon = scene.CreateObject("Ad Icon", g);
  auto* ir = icon->AddComponent<RectTransform>();
  ir->anchorMin = ir->anchorMax = Vec2(1, 1);
  ir->sizeDelta = Vec2(90, 90);
  auto* iconImage = icon->AddComponent<Image>();
  iconImage->sprite = "ad";
  iconImage->raycastTarget = false;
  icon->SetActive(false);

  auto* b = g->AddComponent<ButtonClass>();
  b->goldText = Ref<Text>(price);
  b->button = Ref<Button>(button);
  b->adImage = Ref<GameObject>(icon);
  b->giveText = Ref<Text>(gives);
  return b;
}

}  // namespace

PurchaseButtons* CreatePurchaseButtons(GameObject& canvasObject) {
  Scene& scene = canvasObject.scene();
  static constexpr ButtonSpec kSpecs[] = {
      {kAddCarButtonName, "Add car", &GamePlay::IncreaseCarCountButton},
      {kSizeUpButtonName, "Size up", &GamePlay::IncreaseSizeButton},
      {kIncomeButtonName, "Income", &GamePlay::IncreaseGatesButton},
      {kMergeButtonName, "Merge", &GamePlay::MergeButton},
  };
  auto* set = canvasObject.AddComponent<PurchaseButtons>();
  for (int i = 0; i < 4; ++i) {
    ButtonClass* b = MakeButton(scene, canvasObject, kSpecs[i], -570.0f + 380.0f * static_cast<float>(i));
    if (i < 3)
      set->upgrades.emplace_back(b);
    else
      set->merge = Ref<ButtonClass>(b);
  }
  return set;
}

}  // namespace lt

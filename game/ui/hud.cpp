// The HUD's widgets and the floating income text's template.
#include "ui/hud.h"

#include "core/destroy_object.h"
#include "platform/scene.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "ui/floating_text.h"
#include "ui/interface_manager.h"
#include "ui/widget_building.h"

namespace lt {

void CreateHud(GameObject& canvas, UIM& ui) {
  Scene& scene = canvas.scene();
  GameObject* bar = scene.CreateObject("HUD", &canvas);
  PlaceRect(*bar, Vec2(0.5f, 1), Vec2(0, -170), Vec2(1400, 300));
  auto* barImage = bar->AddComponent<Image>();
  barImage->color = Color(0.12f, 0.16f, 0.24f, 0.55f);
  barImage->raycastTarget = false;

  ui.goldText = CreateLabel(*bar, "Gold", "", Vec2(0.5f, 1), Vec2(0, -70), Vec2(1200, 120), 110, true);
  ui.carAmount = CreateLabel(*bar, "CarsOnRoad", "", Vec2(0, 0), Vec2(230, 95), Vec2(420, 70), 48, false);
  ui.carAmountPerMinute =
      CreateLabel(*bar, "SecondsPerCar", "", Vec2(0.5f, 0), Vec2(0, 95), Vec2(420, 70), 48, false);
  ui.incomePerMinute = CreateLabel(*bar, "IncomePerMinute", "", Vec2(1, 0), Vec2(-230, 95), Vec2(420, 70), 48, false);

  GameObject* gaugeBack = scene.CreateObject("TrafficGauge", bar);
  PlaceRect(*gaugeBack, Vec2(0.5f, 0), Vec2(0, 30), Vec2(1200, 28));
  auto* back = gaugeBack->AddComponent<Image>();
  back->color = Color(0, 0, 0, 0.35f);
  back->raycastTarget = false;
  GameObject* gaugeFill = scene.CreateObject("TrafficGaugeFill", gaugeBack);
  gaugeFill->AddComponent<RectTransform>()->StretchToParent();
  auto* fill = gaugeFill->AddComponent<Image>();
  fill->type = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  fill->fillAmount = 0;
  fill->color = Color(1.0f, 0.45f, 0.3f, 1);
  fill->raycastTarget = false;
  ui.trafficDensity = fill;

  // A template: every gate pass shows a copy that rises, fades and removes itself.
  GameObject* counter = scene.CreateTemplate("IncomeText");
  PlaceRect(*counter, Vec2(0, 0), Vec2(0, 0), Vec2(400, 90));
  GameObject* counterLabel = scene.CreateObject("Amount", counter);
  counterLabel->AddComponent<RectTransform>()->StretchToParent();
  auto* amount = counterLabel->AddComponent<Text>();
  amount->fontSize = 64;
  amount->bold = true;
  amount->color = Color(1.0f, 0.9f, 0.3f, 1);
  amount->raycastTarget = false;
  counter->AddComponent<FloatingText>();
  counter->AddComponent<DestroyObject>();
  ui.counterText = counter;
}

}  // namespace lt

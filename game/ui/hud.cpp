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
  PlaceRect(*bar, Vec2(0.5f, 1), Vec2(0, -195), Vec2(1400, 350));
  auto* barImage = bar->AddComponent<Image>();
  barImage->color = Color(0.12f, 0.16f, 0.24f, 0.55f);
  barImage->raycastTarget = false;

  ui.goldText = CreateLabel(*bar, "Gold", "", Vec2(0.5f, 1), Vec2(0, -62), Vec2(1200, 110), 100, true);
  // Three figures, each under a caption saying what it is; the figures are the game's own texts.
  struct Column {
    const char* name;
    const char* caption;
    Vec2 anchor;
    float x;
  };
  const Column columns[] = {{"CarsOnRoad", "Cars on road", Vec2(0, 0), 235},
                            {"SecondsPerCar", "New car every", Vec2(0.5f, 0), 0},
                            {"IncomePerMinute", "Earned a min", Vec2(1, 0), -235}};
  Text* figures[3] = {};
  for (int i = 0; i < 3; ++i) {
    const Column& c = columns[i];
    Text* caption = CreateLabel(*bar, std::string(c.name) + "Caption", c.caption, c.anchor, Vec2(c.x, 200),
                                Vec2(450, 60), 52, false);
    caption->color = Color(0.80f, 0.86f, 0.95f, 1);
    figures[i] = CreateLabel(*bar, c.name, "", c.anchor, Vec2(c.x, 135), Vec2(450, 76), 66, true);
  }
  ui.carAmount = figures[0];
  ui.carAmountPerMinute = figures[1];
  ui.incomePerMinute = figures[2];
  // The seconds figure is a bare number: its unit stands beside it.
  CreateLabel(*bar, "SecondsUnit", "s", Vec2(0.5f, 0), Vec2(120, 135), Vec2(80, 76), 52, false);

  Text* jam = CreateLabel(*bar, "TrafficCaption", "Jam", Vec2(0, 0), Vec2(120, 50), Vec2(180, 60), 52, false);
  jam->color = Color(0.80f, 0.86f, 0.95f, 1);
  GameObject* gaugeBack = scene.CreateObject("TrafficGauge", bar);
  PlaceRect(*gaugeBack, Vec2(0.5f, 0), Vec2(90, 50), Vec2(1100, 34));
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
  amount->outlineColor = Color(0.20f, 0.09f, 0.02f, 1);  // reads over yellow cars and bright grass
  amount->raycastTarget = false;
  counter->AddComponent<FloatingText>();
  counter->AddComponent<DestroyObject>();
  ui.counterText = counter;
}

}  // namespace lt

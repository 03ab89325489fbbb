// Builds the playable scene from the game data and the level files.
#include "app/game_scene.h"

#include "analytics/analytics.h"
#include "analytics/controller_reporter.h"

#include "core/game_manager.h"
#include "core/game_setup.h"
#include "core/production_manager.h"
#include "extensions/input/input_panel.h"
#include "levels/camera_controls.h"
#include "levels/level_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "traffic/car.h"
#include "traffic/car_template.h"
#include "traffic/emoji.h"
#include "traffic/traffic_controller.h"
#include "ui/garage_panel.h"
#include "ui/boost_interface.h"
#include "ui/floating_text.h"
#include "ui/interface_manager.h"
#include "ui/purchase_buttons.h"
#include "ui/tutorial.h"
#include "ui/widget_building.h"

namespace lt {
namespace {

// The figures at the top of the screen: money, cars on the road, seconds per car, income per
// minute and the traffic gauge; and the template of the floating income text.
void BuildHud(Scene& scene, GameObject& canvas, UIM& ui) {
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

}  // namespace

std::optional<GameAssets> LoadGameAssets(const std::filesystem::path& assetsDir, std::string& error) {
  GameAssets assets;
  GameDataResult data = LoadGameData(assetsDir / "game.json");
  if (!data.ok()) {
    error = data.error;
    return std::nullopt;
  }
  assets.data = std::move(*data.data);
  if (!LoadLevels(DefaultLevelFiles(assetsDir), assets.levels)) {
    error = "the level files in " + (assetsDir / "levels").string() + " were refused (see the log)";
    return std::nullopt;
  }
  return assets;
}

void BuildGameScene(Engine& engine, const GameAssets& assets, const GameSceneOptions& options) {
  Scene& scene = engine.scene();

  // The camera hangs under a rig at the origin: a sideways drag turns the rig, a vertical drag
  // zooms, and the level manager's glide moves the camera itself.
  GameObject* cameraRig = scene.CreateObject("Camera Rig");
  GameObject* cameraObject = scene.CreateObject("Main Camera", cameraRig);
  cameraObject->tag = "MainCamera";
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->backgroundColor = {0.53f, 0.78f, 0.92f, 1};
  camera->fieldOfView = 50;
  cameraObject->transform().SetPosition({0, 60, -45});
  cameraObject->transform().LookAt({0, 0, 2});
  cameraObject->AddComponent<CameraControls>()->cameraFieldOfViewLimits = {30, 70};

  GameObject* sun = scene.CreateObject("Sun");
  sun->AddComponent<Light>()->intensity = 1.0f;
  // Low enough for long shadows, from the left: they fall to the right, beside the trees and cars
  // rather than behind them, and the faces the camera sees stay sunlit.
  sun->transform().SetEulerAngles({50, 105, 0});

  GameObject* canvasObject = scene.CreateObject("Canvas");
  canvasObject->AddComponent<Canvas>();
  canvasObject->AddComponent<RectTransform>()->StretchToParent();
  // The play-field panel goes first so that every widget after it lies on top of it.
  ext::InputPanel::CreateUnder(*canvasObject);
  CreatePurchaseButtons(*canvasObject);
  CreateOptionsAndGarage(*canvasObject);

  scene.CreateObject("Analytics")->AddComponent<Analytics>();
  scene.CreateObject("Reporter")->AddComponent<ControllerReporter>();
  auto* lm = scene.CreateObject("LM")->AddComponent<LM>();
  lm->levels = assets.levels;
  scene.CreateObject("PM")->AddComponent<PM>();
  scene.CreateObject("TrafficController")->AddComponent<TrafficController>();

  GameData data = assets.data;
  data.gm.tutorialOn = data.gm.tutorialOn && options.tutorialOn;
  CoreManagers managers = CreateCoreManagers(scene, data, [&](UIM& ui) {
    BuildHud(scene, *canvasObject, ui);
    CreateTutorialHands(ui, *canvasObject);
  });
  managers.gm->carTemplate = Ref<Car>(BuildCarTemplate(scene, data));
  // The boost buttons, offer pop-ups, no-ads notice and rating panel, before the first frame: the ad
  // manager's start shows the buttons of the boosts offered earlier.
  CreateBoostInterface(*canvasObject, *managers.ads, *managers.ui);
}

}  // namespace lt

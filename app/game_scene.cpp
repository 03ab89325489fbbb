// Builds the playable scene from the game data and the level files.
#include "app/game_scene.h"

#include "analytics/analytics.h"
#include "analytics/controller_reporter.h"

#include "core/game_manager.h"
#include "extensions/input/input_panel.h"
#include "levels/camera_controls.h"
#include "levels/level_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "play/game_setup.h"
#include "play/production_manager.h"
#include "traffic/car.h"
#include "traffic/car_icons.h"
#include "traffic/car_template.h"
#include "traffic/traffic_controller.h"
#include "ui/boost_interface.h"
#include "ui/garage_panel.h"
#include "ui/hud.h"
#include "ui/interface_manager.h"
#include "ui/purchase_buttons.h"
#include "ui/tutorial.h"
#include "ui/widget_building.h"

namespace lt {

ReadResult<GameAssets> LoadGameAssets(const std::filesystem::path& assetsDir) {
  GameAssets assets;
  GameDataResult data = LoadGameData(assetsDir / "game.json");
  if (!data.ok()) return ReadResult<GameAssets>::Refused(std::move(data.error));
  assets.data = std::move(*data.value);
  if (!LoadLevels(DefaultLevelFiles(assetsDir), assets.levels))
    return ReadResult<GameAssets>::Refused("the level files in " + (assetsDir / "levels").string() +
                                           " were refused (see the log)");
  return {std::move(assets), {}};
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
  const OptionsAndGarage optionsAndGarage = CreateOptionsAndGarage(*canvasObject);

  scene.CreateObject("Analytics")->AddComponent<Analytics>();
  scene.CreateObject("Reporter")->AddComponent<ControllerReporter>();
  auto* lm = scene.CreateObject("LM")->AddComponent<LM>();
  lm->levels = assets.levels;
  scene.CreateObject("PM")->AddComponent<PM>();
  scene.CreateObject("TrafficController")->AddComponent<TrafficController>();

  GameData data = assets.data;
  data.gm.tutorialOn = data.gm.tutorialOn && options.tutorialOn;
  CoreManagers managers = CreateCoreManagers(scene, data, [&](UIM& ui) {
    CreateHud(*canvasObject, ui);
    CreateTutorialHands(ui, *canvasObject);
  });
  Car* carTemplate = BuildCarTemplate(scene, data);
  managers.gm->carTemplate = Ref<Car>(carTemplate);
  // The interface's car pictures are views of these models.
  if (carTemplate) RegisterCarIcons(scene.engine().ui().sprites(), *carTemplate);
  managers.gm->awaySeconds = options.awaySeconds;
  // The boost buttons, offer pop-ups, no-ads notice and rating panel, before the first frame: the ad
  // manager's start shows the buttons of the boosts offered earlier.
  CreateBoostInterface(*canvasObject, *managers.ads, *managers.ui);
  // An open options or garage panel covers the HUD and the boost column; the offers, the rating
  // prompt and the notice, built after the pop-up layer, still come over it.
  if (Transform* layer = canvasObject->transform().Find(kPopUpLayerName)) {
    const int before = layer->gameObject()->siblingIndex();
    const int from = optionsAndGarage.panels->siblingIndex();
    optionsAndGarage.panels->SetSiblingIndex(from < before ? before - 1 : before);
  }
  // A saved game that could only be read (a read-only folder or file) is played, never replaced by
  // a fresh one, and the player sees that nothing of this session will be kept. Last under the
  // canvas, so it draws on top; it takes no taps.
  if (engine.store().LosesChanges()) {
    // Between the garage and options buttons, clear of the HUD and the roads.
    GameObject* notice =
        CreateWidget(*canvasObject, "Unsaved Notice", Vec2(0.5f, 1), Vec2(0, -470), Vec2(700, 90));
    AddImage(*notice, Color(0.55f, 0.08f, 0.08f, 0.85f), false);
    CreateLabel(*notice, "Text", "Progress cannot be saved", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(680, 80), 40);
  }
}

}  // namespace lt

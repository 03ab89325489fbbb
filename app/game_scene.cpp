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
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "play/game_setup.h"
#include "play/production_manager.h"
#include "traffic/car.h"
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
  sun->transform().SetEulerAngles({55, 30, 0});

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
    CreateHud(*canvasObject, ui);
    CreateTutorialHands(ui, *canvasObject);
  });
  managers.gm->carTemplate = Ref<Car>(BuildCarTemplate(scene, data));
  // The boost buttons, offer pop-ups, no-ads notice and rating panel, before the first frame: the ad
  // manager's start shows the buttons of the boosts offered earlier.
  CreateBoostInterface(*canvasObject, *managers.ads, *managers.ui);
}

}  // namespace lt

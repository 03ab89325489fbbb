// Creation order of the core managers of the game scene.
#include "play/game_setup.h"

#include "ads/ad_manager.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "platform/scene.h"
#include "play/game_hooks.h"
#include "traffic/car_presenter.h"
#include "ui/interface_manager.h"

namespace lt {

CoreManagers CreateCoreManagers(Scene& scene, const GameData& data,
                                const std::function<void(UIM&)>& beforeGameManager) {
  InstallGameHooks();
  CoreManagers m;
  m.ui = scene.CreateObject("UIM")->AddComponent<UIM>();
  if (beforeGameManager) beforeGameManager(*m.ui);
  m.ads = scene.CreateObject("AdsM")->AddComponent<AdsM>();
  ApplyGameData(data, *m.ads);
  // Scene values are in place before Awake, as the editor would have them.
  GameObject* gmObject = scene.CreateObject("GM");
  gmObject->SetActive(false);
  m.gm = gmObject->AddComponent<GM>();
  ApplyGameData(data, *m.gm);
  gmObject->AddComponent<CarPresenter>();  // wheels and trails of the cars in view, on drawn frames
  gmObject->SetActive(true);
  return m;
}

}  // namespace lt

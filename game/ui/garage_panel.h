// The garage panel: one row per car level with the cars owned and the money each earns per gate,
// a level shown unlocked once a car of it or of any higher level is owned; and the building of the
// options and garage widgets.
#pragma once

#include "core/game_manager.h"
#include "platform/object.h"
#include "platform/routine.h"

#include <array>
#include <vector>

namespace lt {

class Image;
class Options;
class Text;

class MyCarsPanel : public ComponentOf<MyCarsPanel> {
 public:
  // One row of the panel.
  struct ImageClass {
    std::array<Ref<Image>, 2> carImages;  // [0] the car's picture, [1] its locked picture
    Ref<Text> carAmount;                  // cars owned
    Ref<Text> carValue;                   // money per gate pass
    Ref<Text> carName;                    // the kind's name, as GM::cars has it
  };

  std::vector<ImageClass> carImages;  // row i shows car kind i of GM::cars

  // The refresh runs every frame while the panel is active, from its first frame on.
  void OnEnable() override;
  void OnDisable() override;
  void OnCloned(const CloneMap& map) override;

  // Refreshes every row from GM::cars, then again at every frame, until stopped. Started by its
  // name on this component.
  Routine ProcessImages();
  // One refresh from `cars` (indexed by kind). A row without a kind is logged once and left as is.
  void ShowCars(const std::vector<GM::CarClass>& cars);

 private:
  bool reportedMissingKind_ = false;
};

// The widgets built by CreateOptionsAndGarage.
struct OptionsAndGarage {
  Options* options = nullptr;          // on an always-active object, so Options::Instance finds it
  GameObject* optionsPanel = nullptr;  // hidden until the options button is pressed
  MyCarsPanel* garage = nullptr;       // on the garage panel, hidden until the garage button is pressed
  // The object holding both panels, drawn over the two corner buttons; a scene that builds widgets
  // after these (the HUD, the boost column) moves it above them.
  GameObject* panels = nullptr;
};

// Builds, under `canvasObject`: an options button in the top-right corner opening a panel with
// the sound and vibration switches, and a garage button in the top-left corner opening the garage
// panel with one row per car level (kCarLevelCount rows: the level, the kind's picture,
// CarIconName(level), its name, cars owned, money per gate pass). Both panels have a close button
// and start hidden.
OptionsAndGarage CreateOptionsAndGarage(GameObject& canvasObject);

}  // namespace lt

// The garage panel's rows and their refresh, and the building of the options and garage widgets.
#include "ui/garage_panel.h"

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "ui/interface_manager.h"
#include "ui/options.h"
#include "ui/price_formatting.h"
#include "ui/widget_building.h"

#include <functional>
#include <string>
#include <utility>

namespace lt {
namespace {

// Fills the garage rows from the game manager's cars once a frame while the panel is active, and
// builds the options and garage panels with their corner buttons. Building hands each row's
// widgets to the panel component, in level order, and the refresh later finds them by index alone.
// Button handlers hold references to their panel or to the options and look them up at each press.
// Both panels start hidden, and opening one from its corner button closes the other.
constexpr const char* kProcessImages = "ProcessImages";

void SetShown(const Ref<Image>& image, bool shown) {
  // Switches the whole object rather than the image alone, so children such as the "?" on the
  // locked picture appear and vanish with it.
  if (Image* i = image.Get()) i->gameObject().SetActive(shown);
}

void SetText(const Ref<Text>& text, std::string value) {
  if (Text* t = text.Get()) t->text = std::move(value);
}

}  // namespace

// ---------------------------------------------------------------- MyCarsPanel

void MyCarsPanel::OnEnable() {
  // Started under a name so that OnDisable can stop this same routine; a hidden panel does no
  // refresh work.
  StartRoutine(kProcessImages, ProcessImages());
}

void MyCarsPanel::OnDisable() {
  StopRoutine(kProcessImages);
}

void MyCarsPanel::OnCloned(const CloneMap& map) {
  for (ImageClass& row : carImages) {
    for (Ref<Image>& image : row.carImages) map.Remap(image);
    map.Remap(row.carAmount);
    map.Remap(row.carValue);
  }
}

Routine MyCarsPanel::ProcessImages() {
  for (;;) {
    // Read afresh each frame: merges and purchases behind the open panel show at the next frame.
    ShowCars(GM::Instance()->cars);
    // Hands control back until the next frame; without this wait the endless loop would never
    // return.
    co_await NextFrame();
  }
}

void MyCarsPanel::ShowCars(const std::vector<GM::CarClass>& cars) {
  // Owning any car of a level unlocks every level below it, so the walk goes from the top down.
  bool unlocked = false;
  // The index is unsigned, so it is tested before it is decremented: the last pass has i = 0, and
  // an empty list gets no pass at all.
  for (std::size_t i = carImages.size(); i-- > 0;) {
    // More rows than kinds would read past the end of cars. The flag keeps the message to one,
    // since this runs every frame.
    if (i >= cars.size()) {
      if (!reportedMissingKind_) {
        reportedMissingKind_ = true;
        LT_LOG_ERROR("Garage row {} has no car kind (the game has {} kinds): the row is not filled", i,
                     cars.size());
      }
      continue;
    }
    const ImageClass& row = carImages[i];
    const GM::CarClass& kind = cars[i];
    // carLevel is the number of cars owned of this kind, not a level. With counts 1, 0, 2, 0 the
    // walk leaves row 3 locked, unlocks row 2 by its count, and then rows 1 and 0 whatever their
    // counts are.
    if (kind.carLevel > 0 || unlocked) {
      SetShown(row.carImages[1], false);
      SetShown(row.carImages[0], true);
      unlocked = true;
    } else {
      SetShown(row.carImages[0], false);
      SetShown(row.carImages[1], true);
    }
    SetText(row.carAmount, std::to_string(kind.carLevel));
    // Needs a living interface manager, whose culture decides how the amount is written.
    SetText(row.carValue, PriceFormatting(kind.carValue, UIM::Instance()->culture));
  }
}

// ---------------------------------------------------------------- building

namespace {

const Color kPanelColor(0.12f, 0.16f, 0.24f, 0.95f);
const Color kBackdropColor(0, 0, 0, 0.45f);
const Color kButtonColor(0.98f, 0.62f, 0.16f, 1);
const Color kOnColor(0.30f, 0.75f, 0.35f, 1);
const Color kOffColor(0.45f, 0.45f, 0.50f, 1);
const Color kLockedColor(0.22f, 0.22f, 0.26f, 1);
// One picture colour per car level, from the first to the tenth.
const Color kLevelColors[kCarLevelCount] = {
    {0.85f, 0.85f, 0.85f, 1}, {0.35f, 0.65f, 0.95f, 1}, {0.30f, 0.80f, 0.40f, 1}, {0.95f, 0.85f, 0.25f, 1},
    {0.95f, 0.55f, 0.20f, 1}, {0.90f, 0.25f, 0.25f, 1}, {0.75f, 0.35f, 0.85f, 1}, {0.25f, 0.80f, 0.80f, 1},
    {0.95f, 0.45f, 0.70f, 1}, {0.20f, 0.20f, 0.20f, 1}};

// A filled label that covers its parent, the look of one side of a switch.
GameObject* AddFace(GameObject& parent, const char* name, const char* caption, Color color) {
  GameObject* g = CreateStretched(parent, name);
  AddImage(*g, color, false);
  AddLabelText(*CreateStretched(*g, "Label"), caption, 60);
  return g;
}

// A null or empty caption adds no label. The two switches use that, because their faces bring
// their own text.
Button* AddButton(GameObject& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, Color color,
                  const char* caption, std::function<void()> onClick, float fontSize = 56) {
  GameObject* g = CreateWidget(parent, name, anchor, position, size);
  AddImage(*g, color, true);
  auto* button = g->AddComponent<Button>();
  button->onClick.AddListener(std::move(onClick));
  if (caption && *caption) AddLabelText(*CreateStretched(*g, "Label"), caption, fontSize);
  return button;
}

// A hidden full-screen panel: a dim backdrop that keeps taps off the play field, and a window.
GameObject* AddPanel(GameObject& parent, const char* name, Vec2 windowSize, GameObject*& window) {
  GameObject* panel = parent.scene().CreateObject(name, &parent);
  panel->SetActive(false);  // before its components, so nothing of it starts while it is built
  panel->AddComponent<RectTransform>()->StretchToParent();
  AddImage(*panel, kBackdropColor, true);
  // Hands the window back through the reference parameter, so callers add their widgets to it and
  // keep the returned panel for showing and hiding.
  window = CreateWidget(*panel, "Window", Vec2(0.5f, 0.5f), Vec2(0, 0), windowSize);
  AddImage(*window, kPanelColor, true);
  return panel;
}

// Closes the other panel first, then flips the wanted one, so a second press of the same corner
// button closes its panel again. Empty references are skipped.
void Toggle(const Ref<GameObject>& shown, const Ref<GameObject>& other) {
  if (GameObject* o = other.Get()) o->SetActive(false);
  if (GameObject* s = shown.Get()) s->SetActive(!s->activeSelf());
}

void Close(const Ref<GameObject>& panel) {
  if (GameObject* p = panel.Get()) p->SetActive(false);
}

GameObject* BuildOptionsPanel(GameObject& root, Options& options) {
  GameObject* window = nullptr;
  GameObject* panel = AddPanel(root, "OptionsPanel", Vec2(900, 760), window);
  CreateLabel(*window, "Title", "Options", Vec2(0.5f, 1), Vec2(0, -90), Vec2(800, 110), 80);

  // The handlers outlive this function, so they capture a reference they can test instead of the
  // parameter itself.
  Ref<Options> ref(&options);
  Button* sound =
      AddButton(*window, "SoundSwitch", Vec2(0.5f, 1), Vec2(0, -260), Vec2(640, 150), kOffColor, "", [ref] {
        if (Options* o = ref.Get()) o->ChangeSounds();
      });
  // The on face goes in slot 0 and the off face in slot 1, the same order as for vibration below.
  // Both cover the whole button, so only one should be visible at a time.
  options.sounds = {Ref<GameObject>(AddFace(sound->gameObject(), "SoundOn", "Sound: On", kOnColor)),
                    Ref<GameObject>(AddFace(sound->gameObject(), "SoundOff", "Sound: Off", kOffColor))};
  Button* vibration = AddButton(*window, "VibrationSwitch", Vec2(0.5f, 1), Vec2(0, -440), Vec2(640, 150),
                                kOffColor, "", [ref] {
                                  if (Options* o = ref.Get()) o->ChangeVibrations();
                                });
  options.vibrations = {
      Ref<GameObject>(AddFace(vibration->gameObject(), "VibrationOn", "Vibration: On", kOnColor)),
      Ref<GameObject>(AddFace(vibration->gameObject(), "VibrationOff", "Vibration: Off", kOffColor))};

  AddButton(*window, "Close", Vec2(0.5f, 0), Vec2(0, 110), Vec2(400, 130), kButtonColor, "Close",
            [p = Ref<GameObject>(panel)] { Close(p); });
  return panel;
}

MyCarsPanel* BuildGaragePanel(GameObject& root) {
  // Distance from one row to the next. Each row is made 10 units shorter, which leaves the gap
  // between them.
  constexpr float kRowHeight = 118;
  constexpr float kFirstRowY = -260;  // below the title and the column heads
  GameObject* window = nullptr;
  GameObject* panel = AddPanel(root, "GaragePanel", Vec2(1200, 1720), window);
  CreateLabel(*window, "Title", "Garage", Vec2(0.5f, 1), Vec2(0, -80), Vec2(1000, 110), 80);
  CreateLabel(*window, "LevelHead", "Level", Vec2(0.5f, 1), Vec2(-400, -170), Vec2(300, 70), 44);
  CreateLabel(*window, "OwnedHead", "Owned", Vec2(0.5f, 1), Vec2(120, -170), Vec2(300, 70), 44);
  CreateLabel(*window, "ValueHead", "Per gate", Vec2(0.5f, 1), Vec2(400, -170), Vec2(300, 70), 44);

  // Added while the panel is still inactive, so the refresh does not start before the rows below
  // are in place.
  auto* garage = panel->AddComponent<MyCarsPanel>();
  for (int i = 0; i < kCarLevelCount; ++i) {
    // Row 0 lies at -260, row 1 at -378 and the tenth row, i = 9, at -260 - 1062 = -1322.
    const float y = kFirstRowY - kRowHeight * static_cast<float>(i);
    GameObject* row = CreateWidget(*window, "Row", Vec2(0.5f, 1), Vec2(0, y), Vec2(1120, kRowHeight - 10));
    CreateLabel(*row, "Level", std::to_string(i + 1), Vec2(0.5f, 0.5f), Vec2(-400, 0), Vec2(200, 90), 56);
    MyCarsPanel::ImageClass cells;
    GameObject* picture = CreateWidget(*row, "Car", Vec2(0.5f, 0.5f), Vec2(-160, 0), Vec2(160, 90));
    cells.carImages[0] = Ref<Image>(AddImage(*picture, kLevelColors[i], false));
    // Picture names count from 1 while rows count from 0: row 0 shows "car1".
    cells.carImages[0]->sprite = "car" + std::to_string(i + 1);
    // Same place and size as the car's picture, as the refresh shows exactly one of the two.
    GameObject* locked = CreateWidget(*row, "Locked", Vec2(0.5f, 0.5f), Vec2(-160, 0), Vec2(160, 90));
    cells.carImages[1] = Ref<Image>(AddImage(*locked, kLockedColor, false));
    CreateLabel(*locked, "Mark", "?", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(160, 90), 60);
    cells.carAmount =
        Ref<Text>(CreateLabel(*row, "Amount", "0", Vec2(0.5f, 0.5f), Vec2(120, 0), Vec2(300, 90), 56));
    cells.carValue =
        Ref<Text>(CreateLabel(*row, "Value", "$0", Vec2(0.5f, 0.5f), Vec2(400, 0), Vec2(300, 90), 56));
    // Appending in loop order makes row i stand for kind i, which the refresh relies on.
    garage->carImages.push_back(std::move(cells));
  }
  AddButton(*window, "Close", Vec2(0.5f, 0), Vec2(0, 100), Vec2(400, 130), kButtonColor, "Close",
            [p = Ref<GameObject>(panel)] { Close(p); });
  return garage;
}

}  // namespace

// The options component sits on the root, which stays active, and not on its panel, which starts
// hidden. It must exist before the options panel is built, because that step stores the switch
// faces in it, and ProcessOptions comes after them.
OptionsAndGarage CreateOptionsAndGarage(GameObject& canvasObject) {
  GameObject* root = canvasObject.scene().CreateObject("OptionsAndGarage", &canvasObject);
  root->AddComponent<RectTransform>()->StretchToParent();
  OptionsAndGarage built;
  built.options = root->AddComponent<Options>();
  built.optionsPanel = BuildOptionsPanel(*root, *built.options);
  built.garage = BuildGaragePanel(*root);
  built.options->ProcessOptions();  // the off faces until the switches are read at start

  const Ref<GameObject> optionsPanel(built.optionsPanel);
  // The component was added to the panel object itself, so its object is what has to be shown and
  // hidden.
  const Ref<GameObject> garagePanel(&built.garage->gameObject());
  // Below the money bar, in the top corners.
  AddButton(
      *root, "OptionsButton", Vec2(1, 1), Vec2(-150, -460), Vec2(260, 130), kButtonColor, "Options",
      [optionsPanel, garagePanel] { Toggle(optionsPanel, garagePanel); }, 54);
  // The same two panels as for the options button, with their roles swapped.
  AddButton(
      *root, "GarageButton", Vec2(0, 1), Vec2(150, -460), Vec2(260, 130), kButtonColor, "Garage",
      [optionsPanel, garagePanel] { Toggle(garagePanel, optionsPanel); }, 54);
  // The panels cover the corner buttons while open: draw order follows creation order.
  built.optionsPanel->SetAsLastSibling();
  // Moved last, so the garage panel also ends up above the options panel.
  garagePanel->SetAsLastSibling();
  return built;
}

}  // namespace lt

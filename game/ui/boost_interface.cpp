// Builds the boost column, the offer pop-ups, the notice and the rating panel, and wires them to
// the ad manager.
#include "ui/boost_interface.h"

#include "ads/ad_manager.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "ui/interface_manager.h"
#include "ui/widget_building.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lt {
namespace {

using Handler = void (AdsM::*)();

// What each slot's widgets say and which request they make, by slot index.
struct SlotLook {
  const char* caption;
  const char* offer;
  Handler handler;
};

// Rows are matched to ads.adDetails by index alone. Moving a row here without moving the manager's
// slot would give a button another slot's caption and request.
constexpr std::array<SlotLook, kBoostSlotCount> kSlotLooks{{
    {"Fever", "Fever car!\nA rich car joins the traffic", &AdsM::FeverCarButton},
    {"Auto tap", "Auto tap\nThe traffic speeds itself up", &AdsM::AutoTapButton},
    {"Speed x3", "Speed x3\nEvery car drives three times faster", &AdsM::SpeedUpButton},
    {"Income x3", "Income x3\nEvery gate pays three times more", &AdsM::AddIncomeButton},
    {"Evolve", "Evolve\nEvery car goes up one level", &AdsM::EvolveCarsButton},
    {"New car", "New car!\nGet one car of your best level", &AdsM::AddLastCarButton},
}};

// Column layout in canvas units, from the right edge and the vertical middle: six buttons fit
// between the purchase buttons at the bottom and the HUD at the top.
constexpr Vec2 kBoostSize{220, 180};
constexpr float kColumnX = -150;
constexpr float kColumnTopY = 500;
// Slot 0 sits at y = 500, slot 3 at 500 - 600 = -100 and slot 5 at 500 - 1000 = -500. Buttons are
// 180 high, so a step of 200 leaves a gap of 20.
constexpr float kColumnStep = 200;

constexpr Color kBoostFace{0.2f, 0.55f, 0.95f, 1};
constexpr Color kGlow{1.0f, 0.9f, 0.35f, 0.8f};
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kPanel{0.16f, 0.2f, 0.3f, 0.97f};
constexpr Color kAccept{0.3f, 0.75f, 0.3f, 1};
constexpr Color kClose{0.75f, 0.25f, 0.25f, 1};
constexpr Color kNotice{1.0f, 0.95f, 0.6f, 1};

GameObject* MakeImage(GameObject& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
                      Color color, std::string sprite) {
  GameObject* g = CreateWidget(parent, name, anchor, position, size);
  AddImage(*g, color, false, std::move(sprite));
  return g;
}

// Returns the label's object instead of the label, because the ad manager's fields keep objects
// and switch them on and off.
GameObject* MakeText(GameObject& parent, const char* name, std::string text, Vec2 anchor, Vec2 position,
                     Vec2 size, float fontSize) {
  return &CreateLabel(parent, name, std::move(text), anchor, position, size, fontSize)->gameObject();
}

// A coloured button with a centred caption.
GameObject* MakeButton(GameObject& parent, const std::string& name, const char* caption, Vec2 anchor,
                       Vec2 position, Vec2 size, Color color, std::function<void()> onClick) {
  GameObject* g = CreateWidget(parent, name, anchor, position, size);
  AddImage(*g, color, true);
  g->AddComponent<Button>()->onClick.AddListener(std::move(onClick));
  AddLabelText(*CreateStretched(*g, "Caption"), caption, 56);
  return g;
}

// A request on the ad manager that does nothing once the manager is gone.
std::function<void()> Request(AdsM& ads, Handler handler) {
  // The handler is copied into the callback and the manager is held by Ref, so nothing here points
  // at the caller's stack, and the Ref is looked up again at each click.
  return [target = Ref<AdsM>(&ads), handler] {
    if (AdsM* m = target.Get()) (m->*handler)();
  };
}

void Hide(const Ref<GameObject>& object) {
  if (GameObject* g = object.Get()) g->SetActive(false);
}

// The boost button. Its own graphic is an invisible hit area so that the glow, its first child,
// draws behind the visible face.
void BuildBoostButton(Scene& scene, GameObject& canvas, AdsM& ads, int slot, const std::string& slotName) {
  // A reference into the manager's own list, so the assignments at the end hand the new widgets
  // straight to it. The slot must be below both adDetails.size() and kBoostSlotCount, which
  // CreateBoostInterface ensures by clamping its loop.
  AdsM::AdButtonsClass& s = ads.adDetails[static_cast<std::size_t>(slot)];
  const SlotLook& look = kSlotLooks[static_cast<std::size_t>(slot)];
  GameObject* g = scene.CreateObject(BoostButtonName(slotName), &canvas);
  PlaceRect(*g, Vec2(1, 0.5f), Vec2(kColumnX, kColumnTopY - kColumnStep * static_cast<float>(slot)),
            kBoostSize);
  AddImage(*g, Color::Clear(), true);
  auto* button = g->AddComponent<Button>();
  button->onClick.AddListener(Request(ads, look.handler));

  // Must be created before the face, since children draw in the order they are made. At 1.4 times
  // the button's size it is 308 by 252, so it shows 44 units past the face on the left and right
  // and 36 above and below.
  GameObject* glow = MakeImage(*g, "Glow", Vec2(0.5f, 0.5f), Vec2(0, 0), kBoostSize * 1.4f, kGlow, "glow");
  glow->SetActive(false);
  GameObject* face = CreateStretched(*g, "Face");
  // The button's own image is fully clear, so the face is named as its target graphic; otherwise
  // state changes would act on something nobody sees.
  button->targetGraphic = Ref<Graphic>(AddImage(*face, kBoostFace, false));
  if (slot == kNewCarSlot)
    ads.newCarImage =
        MakeImage(*g, "NewCar", Vec2(0.5f, 0.5f), Vec2(0, 25), Vec2(110, 110), Color::White(), "");
  GameObject* caption = MakeText(*g, "Caption", look.caption, Vec2(0.5f, 0), Vec2(0, 35), Vec2(210, 60), 40);
  GameObject* countdown = MakeText(*g, "Countdown", "", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(210, 100), 64);
  countdown->SetActive(false);
  GameObject* mark = MakeImage(*g, "AdMark", Vec2(1, 1), Vec2(-10, -10), Vec2(70, 70), Color::White(), "ad");

  s.buttonObject = g;
  s.rayImage = glow;
  s.text = caption;
  s.timer = countdown;
  s.adImage = mark;
  // Hidden only after its parts are built and recorded. The manager holds the object in
  // buttonObject and can show it from there.
  g->SetActive(false);
}

// An offer panel under the pop-up layer's panel holder: a title, an accept control and a close
// control. Accepting closes the layer before asking, so a notice or reward that follows is seen.
struct OfferPanel {
  GameObject* panel = nullptr;
  GameObject* accept = nullptr;
};

// Builds the panel inactive and returns it with its accept button, so that a caller can add
// pictures to either. The slot offers use only the panel, the three-car offer uses both.
OfferPanel BuildOfferPanel(Scene& scene, GameObject& holder, GameObject& layer, AdsM& ads,
                           const std::string& name, const char* offer, Handler handler) {
  GameObject* panel = scene.CreateObject(PopUpName(name), &holder);
  PlaceRect(*panel, Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(1100, 800));
  AddImage(*panel, kPanel, true);
  MakeText(*panel, "Title", offer, Vec2(0.5f, 1), Vec2(0, -170), Vec2(1000, 240), 60);

  const Ref<GameObject> layerRef(&layer);
  // Hides the whole layer and not this panel, whose own active flag stays as it was. The accept
  // and close buttons each get a copy of this callback.
  auto close = [layerRef] { Hide(layerRef); };
  GameObject* accept = MakeButton(*panel, PopUpAcceptName(name), "Watch ad", Vec2(0.5f, 0), Vec2(0, 150),
                                  Vec2(520, 170), kAccept, [close, request = Request(ads, handler)] {
                                    close();
                                    request();
                                  });
  MakeButton(*panel, PopUpCloseName(name), "X", Vec2(1, 1), Vec2(-60, -60), Vec2(100, 100), kClose, close);
  panel->SetActive(false);
  return {panel, accept};
}

void BuildPopUps(Scene& scene, GameObject& canvas, AdsM& ads, int slots,
                 const std::vector<std::string>& names) {
  // The ad manager shows a panel's parent's parent: the dimmed layer that keeps taps off the game.
  GameObject* layer = CreateStretched(canvas, kPopUpLayerName);
  AddImage(*layer, kDim, true);
  // This level is needed for the parent's parent rule: with panels placed directly on the layer,
  // the manager would reach the canvas instead of the dimmed layer.
  GameObject* holder = CreateStretched(*layer, "PopUpPanels");
  for (int i = 0; i < slots; ++i) {
    const SlotLook& look = kSlotLooks[static_cast<std::size_t>(i)];
    GameObject* panel = BuildOfferPanel(scene, *holder, *layer, ads, names[static_cast<std::size_t>(i)],
                                        look.offer, look.handler)
                            .panel;
    ads.adDetails[static_cast<std::size_t>(i)].popUpPanel = panel;
    if (i == kNewCarSlot)
      ads.newCarImagePopUp =
          MakeImage(*panel, "NewCar", Vec2(0.5f, 0.5f), Vec2(0, 20), Vec2(220, 220), Color::White(), "");
  }
  // This offer belongs to no boost slot, so it is built outside the loop, has no column button and
  // exists even when the manager has no slots.
  const OfferPanel threeCars = BuildOfferPanel(scene, *holder, *layer, ads, kThreeCarOfferName,
                                               "Three cars!\nGet three cars of the level below your best",
                                               &AdsM::AddClosest3CarButton);
  // Placed on the accept button near its left edge, unlike the slot offer's picture, which sits in
  // the middle of the panel.
  ads.newCarButtonImage =
      MakeImage(*threeCars.accept, "NewCar", Vec2(0, 0.5f), Vec2(80, 0), Vec2(120, 120), Color::White(), "");
  ads.add3CarOffer = threeCars.panel;
  // The layer and the panels in it all start inactive, so an offer appears only when both its
  // panel and the layer are switched on.
  layer->SetActive(false);
}

void BuildRatePanel(Scene& scene, GameObject& canvas, AdsM& ads, UIM& ui) {
  GameObject* panel = CreateStretched(canvas, kRateUsName);
  AddImage(*panel, kDim, true);
  GameObject* box = scene.CreateObject("RateUsBox", panel);
  PlaceRect(*box, Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(1100, 700));
  AddImage(*box, kPanel, true);
  MakeText(*box, "Title", "Enjoying the traffic?\nRate us in the store", Vec2(0.5f, 1), Vec2(0, -170),
           Vec2(1000, 240), 60);
  // This panel is its own dimmed backdrop, with no holder in between, so hiding this one object
  // closes everything. Both buttons keep a Ref to it, and Hide does nothing if it is gone.
  const Ref<GameObject> panelRef(panel);
  MakeButton(*box, kRateUsRateName, "Rate", Vec2(0.5f, 0), Vec2(0, 150), Vec2(520, 170), kAccept,
             [panelRef, rate = Request(ads, &AdsM::AndroidRate)] {
               Hide(panelRef);
               rate();
             });
  MakeButton(*box, kRateUsCloseName, "X", Vec2(1, 1), Vec2(-60, -60), Vec2(100, 100), kClose,
             [panelRef] { Hide(panelRef); });
  panel->SetActive(false);
  ui.rateUsPanel = panel;
}

// A single text: the ad manager fades the first graphic it finds on the notice.
void BuildNotice(GameObject& canvas, AdsM& ads) {
  GameObject* notice = MakeText(canvas, kNoAdsName, "No video available right now.\nPlease try again later.",
                                Vec2(0.5f, 0.5f), Vec2(0, -250), Vec2(1300, 200), 60);
  // Used without a null check, which relies on CreateLabel putting the Text on the very object
  // that MakeText returns.
  notice->GetComponent<Text>()->color = kNotice;
  notice->SetActive(false);
  ads.noAdsText = notice;
}

}  // namespace

// The four name functions are the link between building a widget and finding it by name: a search
// must pass the same slot name the builder used, including the substitute for a blank one. Two
// slots with equal names would get objects with equal names.
std::string BoostButtonName(const std::string& slotName) {
  return kBoostButtonPrefix + slotName;
}
std::string PopUpName(const std::string& slotName) {
  return kPopUpPrefix + slotName;
}
std::string PopUpAcceptName(const std::string& slotName) {
  return kPopUpAcceptPrefix + slotName;
}
std::string PopUpCloseName(const std::string& slotName) {
  return kPopUpClosePrefix + slotName;
}

// Call it once per canvas and manager, after adDetails is filled: a second call would build
// another set of widgets and overwrite the manager's references to the first. The order of the
// builders matters too, since later children draw on top: the pop-up layer has to cover the
// buttons, and the notice comes last so that nothing built here hides it.
void CreateBoostInterface(GameObject& canvasObject, AdsM& ads, UIM& ui) {
  Scene& scene = canvasObject.scene();
  // With four slots in the manager only four are built, which keeps adDetails and names from being
  // read past their end. With more than kBoostSlotCount, the extra slots keep their widget fields
  // untouched.
  const int slots = std::min<int>(kBoostSlotCount, static_cast<int>(ads.adDetails.size()));
  if (slots < kBoostSlotCount)
    LT_LOG_ERROR("The ad manager has {} boost slots instead of {}: the missing slots get no button or pop-up",
                 ads.adDetails.size(), kBoostSlotCount);
  else if (ads.adDetails.size() > static_cast<std::size_t>(kBoostSlotCount))
    LT_LOG_WARNING("The ad manager has {} boost slots: only the first {} get a button and a pop-up",
                   ads.adDetails.size(), kBoostSlotCount);

  // Object names come from the slot names; a blank one still gets a findable, distinct name.
  std::vector<std::string> names;
  for (int i = 0; i < slots; ++i) {
    // A copy, so the substitute name goes into the object names only and the manager's slot stays
    // blank. Slot 2 without a name becomes "Slot2".
    std::string name = ads.adDetails[static_cast<std::size_t>(i)].name;
    if (name.empty()) {
      name = "Slot" + std::to_string(i);
      LT_LOG_ERROR("Boost slot {} has no name: its objects are named after \"{}\"", i, name);
    }
    names.push_back(std::move(name));
  }

  for (int i = 0; i < slots; ++i)
    BuildBoostButton(scene, canvasObject, ads, i, names[static_cast<std::size_t>(i)]);
  BuildPopUps(scene, canvasObject, ads, slots, names);
  BuildRatePanel(scene, canvasObject, ads, ui);
  BuildNotice(canvasObject, ads);
}

}  // namespace lt

// Builds the boost column, the offer pop-ups, the notice and the rating panel, and wires them to
// the ad manager.
#include "ui/boost_interface.h"

#include "ads/ad_manager.h"
#include "core/economy.h"
#include "core/game_manager.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "traffic/car_icons.h"
#include "ui/interface_manager.h"
#include "ui/price_formatting.h"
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

// Lays the shown boost buttons out from the top of the column without gaps, in slot order, so a
// boost not offered yet leaves no hole. Runs after the frame's updates, where offers show buttons.
class BoostColumn : public ComponentOf<BoostColumn> {
 public:
  std::vector<Ref<GameObject>> buttons;  // in slot order

  void LateUpdate() override {
    int shown = 0;
    for (const Ref<GameObject>& ref : buttons) {
      GameObject* b = ref.Get();
      if (!b || !b->activeSelf()) continue;
      if (auto* rect = b->GetComponent<RectTransform>()) rect->anchoredPosition = BoostColumnPosition(shown);
      ++shown;
    }
  }

  void OnCloned(const CloneMap& map) override {
    for (Ref<GameObject>& b : buttons) map.Remap(b);
  }
};

// A request on the ad manager that does nothing once the manager is gone.
std::function<void()> Request(AdsM& ads, Handler handler) {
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
  AdsM::AdButtonsClass& s = ads.adDetails[static_cast<std::size_t>(slot)];
  const SlotLook& look = kSlotLooks[static_cast<std::size_t>(slot)];
  GameObject* g = scene.CreateObject(BoostButtonName(slotName), &canvas);
  PlaceRect(*g, Vec2(1, 0.5f), BoostColumnPosition(slot), kBoostSize);
  AddImage(*g, Color::Clear(), true);
  auto* button = g->AddComponent<Button>();
  button->onClick.AddListener(Request(ads, look.handler));

  GameObject* glow = MakeImage(*g, "Glow", Vec2(0.5f, 0.5f), Vec2(0, 0), kBoostSize * 1.4f, kGlow, "glow");
  glow->SetActive(false);
  GameObject* face = CreateStretched(*g, "Face");
  button->targetGraphic = Ref<Graphic>(AddImage(*face, kBoostFace, false));
  if (slot == kNewCarSlot)
    ads.newCarImage =
        MakeImage(*g, "NewCar", Vec2(0.5f, 0.5f), Vec2(0, 25), Vec2(190, 100), Color::White(), "");
  GameObject* caption = MakeText(*g, "Caption", look.caption, Vec2(0.5f, 0), Vec2(0, 35), Vec2(210, 60), 40);
  GameObject* countdown = MakeText(*g, "Countdown", "", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(210, 100), 64);
  countdown->SetActive(false);
  GameObject* mark = MakeImage(*g, "AdMark", Vec2(1, 1), Vec2(-10, -10), Vec2(70, 70), Color::White(), "ad");

  s.buttonObject = g;
  s.rayImage = glow;
  s.text = caption;
  s.timer = countdown;
  s.adImage = mark;
  g->SetActive(false);
}

// An offer panel under the pop-up layer's panel holder: a title, an accept control and a close
// control. Accepting closes the layer before asking, so a notice or reward that follows is seen.
struct OfferPanel {
  GameObject* panel = nullptr;
  GameObject* accept = nullptr;
};

OfferPanel BuildOfferPanel(Scene& scene, GameObject& holder, GameObject& layer, AdsM& ads,
                           const std::string& name, const char* offer, Handler handler) {
  GameObject* panel = scene.CreateObject(PopUpName(name), &holder);
  PlaceRect(*panel, Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(1100, 800));
  AddImage(*panel, kPanel, true);
  MakeText(*panel, "Title", offer, Vec2(0.5f, 1), Vec2(0, -170), Vec2(1000, 240), 60);

  const Ref<GameObject> layerRef(&layer);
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
  GameObject* holder = CreateStretched(*layer, "PopUpPanels");
  for (int i = 0; i < slots; ++i) {
    const SlotLook& look = kSlotLooks[static_cast<std::size_t>(i)];
    GameObject* panel = BuildOfferPanel(scene, *holder, *layer, ads, names[static_cast<std::size_t>(i)],
                                        look.offer, look.handler)
                            .panel;
    ads.adDetails[static_cast<std::size_t>(i)].popUpPanel = panel;
    if (i == kNewCarSlot)
      ads.newCarImagePopUp =
          MakeImage(*panel, "NewCar", Vec2(0.5f, 0.5f), Vec2(0, 20), Vec2(480, 220), Color::White(), "");
  }
  const OfferPanel threeCars = BuildOfferPanel(scene, *holder, *layer, ads, kThreeCarOfferName,
                                               "Three cars!\nGet three cars of the level below your best",
                                               &AdsM::AddClosest3CarButton);
  ads.newCarButtonImage =
      MakeImage(*threeCars.accept, "NewCar", Vec2(0, 0.5f), Vec2(90, 0), Vec2(150, 110), Color::White(), "");
  ads.add3CarOffer = threeCars.panel;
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

// Shows the welcome-back panel once the game manager has worked out the offline earnings, and
// closes it when they are collected.
class WelcomeBackPanel : public ComponentOf<WelcomeBackPanel> {
 public:
  Ref<GameObject> box;
  Ref<Text> away;
  Ref<Text> amount;
  Ref<Text> doubleCaption;

  void Update() override {
    const GM* gm = GM::Instance();
    if (!gm || !gm->offlineReady) return;
    GameObject* panel = box.Get();
    if (!shown_) {
      shown_ = true;
      if (!gm->OfflinePending()) {
        SetEnabled(false);
        return;
      }
      if (Text* t = away.Get()) t->text = "You were away " + AwayText(gm->offline.awaySeconds);
      if (Text* t = amount.Get()) t->text = "Your cars earned " + PriceFormatting(gm->offline.earned);
      if (Text* t = doubleCaption.Get())
        t->text = "Watch an ad\n" + PriceFormatting(SaturatingMul(gm->offline.earned, 2));
      if (panel) panel->SetActive(true);
      return;
    }
    if (!gm->OfflinePending()) {
      if (panel) panel->SetActive(false);
      SetEnabled(false);
    }
  }

 private:
  bool shown_ = false;
};

void BuildWelcomeBack(Scene& scene, GameObject& canvas, AdsM& ads) {
  GameObject* panel = CreateStretched(canvas, kWelcomeBackName);
  AddImage(*panel, kDim, true);
  GameObject* box = scene.CreateObject("WelcomeBackBox", panel);
  PlaceRect(*box, Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(1150, 900));
  AddImage(*box, kPanel, true);
  MakeText(*box, "Title", "Welcome back!", Vec2(0.5f, 1), Vec2(0, -110), Vec2(1000, 130), 84);
  GameObject* away = MakeText(*box, "Away", "", Vec2(0.5f, 1), Vec2(0, -260), Vec2(1050, 100), 52);
  GameObject* amount = MakeText(*box, "Amount", "", Vec2(0.5f, 1), Vec2(0, -390), Vec2(1050, 120), 64);
  MakeButton(*box, kWelcomeBackCollectName, "Collect", Vec2(0.5f, 0), Vec2(-270, 150), Vec2(460, 170),
             kAccept, [] {
               if (GM* gm = GM::Instance()) gm->CollectOffline(1);
             });
  GameObject* twice = MakeButton(*box, kWelcomeBackDoubleName, "", Vec2(0.5f, 0), Vec2(270, 150),
                                 Vec2(460, 170), kBoostFace, [target = Ref<AdsM>(&ads)] {
                                   AdsM* m = target.Get();
                                   if (!m) return;
                                   m->offlineDoubleGrant = [] {
                                     if (GM* gm = GM::Instance()) gm->CollectOffline(2);
                                   };
                                   m->OfflineDoubleButton();
                                 });
  Text* caption = twice->GetComponentInChildren<Text>();
  if (caption) caption->fontSize = 44;
  auto* watcher = canvas.AddComponent<WelcomeBackPanel>();
  watcher->box = Ref<GameObject>(panel);
  watcher->away = Ref<Text>(away->GetComponent<Text>());
  watcher->amount = Ref<Text>(amount->GetComponent<Text>());
  watcher->doubleCaption = Ref<Text>(caption);
  panel->SetActive(false);
}

// A text on a panel of its own, so it reads over the roads; the ad manager fades both together.
void BuildNotice(GameObject& canvas, AdsM& ads) {
  GameObject* notice =
      MakeImage(canvas, kNoAdsName, Vec2(0.5f, 0.5f), Vec2(0, -250), Vec2(1240, 260), kPanel, "");
  Text* text = CreateLabel(*notice, "Message", "No video available right now.\nPlease try again later.",
                           Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(1160, 200), 60);
  text->color = kNotice;
  notice->SetActive(false);
  ads.noAdsText = notice;
}

}  // namespace

Vec2 BoostColumnPosition(int shownIndex) {
  return Vec2(kColumnX, kColumnTopY - kColumnStep * static_cast<float>(shownIndex));
}

std::string AwayText(std::int64_t seconds) {
  if (seconds < 60) return std::to_string(seconds) + " s";
  const std::int64_t minutes = seconds / 60;
  if (minutes < 60) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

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

void CreateBoostInterface(GameObject& canvasObject, AdsM& ads, UIM& ui) {
  Scene& scene = canvasObject.scene();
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
    std::string name = ads.adDetails[static_cast<std::size_t>(i)].name;
    if (name.empty()) {
      name = "Slot" + std::to_string(i);
      LT_LOG_ERROR("Boost slot {} has no name: its objects are named after \"{}\"", i, name);
    }
    names.push_back(std::move(name));
  }

  // The new-car widgets show the picture of the level on offer.
  ads.newCarSprites.clear();
  for (int level = 0; level < kCarLevelCount; ++level) ads.newCarSprites.push_back(CarIconName(level));

  auto* column = canvasObject.AddComponent<BoostColumn>();
  for (int i = 0; i < slots; ++i) {
    BuildBoostButton(scene, canvasObject, ads, i, names[static_cast<std::size_t>(i)]);
    column->buttons.push_back(ads.adDetails[static_cast<std::size_t>(i)].buttonObject);
  }
  BuildPopUps(scene, canvasObject, ads, slots, names);
  BuildRatePanel(scene, canvasObject, ads, ui);
  BuildWelcomeBack(scene, canvasObject, ads);
  BuildNotice(canvasObject, ads);
}

}  // namespace lt

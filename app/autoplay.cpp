// The auto-player: reading the screen, deciding by the policy and playing the decisions as input.
#include "app/autoplay.h"

#include "platform/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace lt::app {
namespace {

// Names of the screen's objects the player looks at.
constexpr const char* kHudName = "HUD";
constexpr const char* kMoneyTextName = "Gold";
constexpr const char* kPriceName = "Price";
constexpr const char* kAdIconName = "Ad Icon";
constexpr const char* kHintName = "Hint";
constexpr std::string_view kHandPrefix = "Tutorial Hand ";
// ReadScreen tries the pointer names with the numbers 0 to 15, so a pointer numbered 16 or higher
// would go unnoticed.
constexpr int kMaxHands = 16;
constexpr std::string_view kBoostPrefix = "Boost";
constexpr std::string_view kAcceptPrefix = "PopUpAccept";
constexpr std::string_view kClosePrefix = "PopUpClose";
constexpr const char* kRateClose = "RateUsClose";
constexpr const char* kRateRate = "RateUsRate";
constexpr const char* kMerge = "Merge";

// A pointer belongs to a purchase button when it stands this close to the button's centre, as a
// share of the screen height; pointers further away point at the play field.
constexpr float kHandReach = 0.16f;
// Frames of the camera drag of the tutorial.
constexpr int kDragFrames = 20;

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

GameObject* Child(const GameObject& parent, const char* name) {
  Transform* t = parent.transform().Find(name);
  return t ? t->gameObject() : nullptr;
}

ScriptAction Click(std::string name) {
  ScriptAction a;
  a.kind = ScriptAction::Kind::Click;
  a.button = std::move(name);
  return a;
}

ScriptAction Tap(Vec2 at) {
  ScriptAction a;
  a.kind = ScriptAction::Kind::Tap;
  a.from = at;
  return a;
}

// The result points into `screen.purchases` and is valid only as long as that view; null when the
// name is not among them.
const SeenButton* FindSeen(const ScreenView& screen, std::string_view name) {
  for (const SeenButton& b : screen.purchases)
    if (b.name == name) return &b;
  return nullptr;
}

// Accepts the null of FindSeen. A button with the advertisement mark does not count, because
// pressing it asks for an ad instead of spending money.
bool Buyable(const SeenButton* b) {
  return b && b->shown && b->interactable && !b->adIcon;
}

// Only `text` is lowercased, so `word` has to be given in lowercase: "drag" finds "Drag to look",
// while "Drag" would find nothing.
bool Contains(std::string_view text, std::string_view word) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(word) != std::string::npos;
}

}  // namespace

// Strips spaces, the dollar sign and the unit in turn, then reads what is left as a plain number.
// "$1.50K" leaves "1.50" with a scale of 1000 and gives 1500.
std::optional<double> ParseShownMoney(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // Labels such as "MAX" end here, which lets callers tell "no price" from a price of 0.
  if (text.empty() || text.front() != '$') return std::nullopt;
  text.remove_prefix(1);
  // The unit: K, M, B, T, or two lowercase letters (aa is a thousand T, then ab, ...).
  double scale = 1;
  const std::string_view named = "KMBT";
  if (!text.empty() && named.find(text.back()) != std::string_view::npos) {
    // The position in "KMBT" gives the power of a thousand: K is at 0 and scales by 1e3, T is at 3
    // and scales by 1e12.
    scale = std::pow(1e3, static_cast<double>(named.find(text.back()) + 1));
    text.remove_suffix(1);
  } else if (text.size() >= 2 && std::islower(static_cast<unsigned char>(text.back())) &&
             std::islower(static_cast<unsigned char>(text[text.size() - 2]))) {
    // T is step 4, so the letter pairs start at 5: "aa" is 1e15, "ab" is 1e18 and "ah" is step 12,
    // the last one accepted.
    const int step = (text[text.size() - 2] - 'a') * 26 + (text.back() - 'a') + 5;
    if (step > 12) return std::nullopt;  // past what 64-bit money reaches with room to spare
    scale = std::pow(1e3, step);
    text.remove_suffix(2);
  }
  std::string digits;
  for (char c : text)
    if (c != ',') digits += c;
  if (digits.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The number must use up the whole text, so "1.5x" is refused rather than read as 1.5. The
  // finite check is needed because from_chars also reads words such as "INF".
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
  return value * scale;
}

namespace {

// Everything a person sees lies on the canvases: one walk over them finds the HUD, the buttons and
// the tutorial pointers without visiting the thousands of objects of the traffic.
struct CanvasObjects {
  // The pointers here belong to the live scene. They serve a single ReadScreen call, which copies
  // names, texts and positions out of them, and must not be kept across frames.
  const GameObject* hud = nullptr;
  std::vector<const Button*> buttons;  // active and enabled, canvases in draw order, depth-first
  std::vector<const GameObject*> hands;
};

CanvasObjects WalkCanvases(Engine& engine) {
  CanvasObjects out;
  for (Canvas* canvas : engine.ui().RootCanvasesInDrawOrder()) {
    canvas->gameObject().VisitDepthFirst(false, [&](const GameObject& g) {
      // The first match in draw order stays; a later object of the same name does not replace it.
      if (!out.hud && g.name == kHudName) out.hud = &g;
      if (StartsWith(g.name, kHandPrefix)) out.hands.push_back(&g);
      for (const Button* b : g.GetComponents<Button>())
        if (b->enabled()) out.buttons.push_back(b);
      return true;
    });
  }
  return out;
}

}  // namespace

ScreenView ReadScreen(Engine& engine) {
  ScreenView view;
  view.screenSize =
      Vec2(static_cast<float>(engine.screen().width), static_cast<float>(engine.screen().height));
  const CanvasObjects seenObjects = WalkCanvases(engine);
  // The money stays empty when the HUD, its money text or the Text component is absent, or when
  // the text is hidden. DecideActions then holds nothing back, since it cannot compare prices.
  if (const GameObject* hud = seenObjects.hud)
    if (GameObject* money = Child(*hud, kMoneyTextName))
      if (const Text* text = money->GetComponent<Text>(); text && money->activeInHierarchy())
        view.money = ParseShownMoney(text->text);

  auto button = [&](std::string_view name) -> const Button* {
    for (const Button* b : seenObjects.buttons)
      if (b->gameObject().name == name) return b;
    return nullptr;
  };
  // Each name gets an entry even when its button is not found; it then has `shown` false and a
  // centre of (0, 0). That keeps `purchases` and `purchaseCenters` the same length, with one index
  // for both.
  for (const std::string& name : AutoplayPolicy::PurchaseButtonNames()) {
    SeenButton seen;
    seen.name = name;
    Vec2 center{0, 0};
    if (const Button* b = button(name)) {
      const GameObject* g = &b->gameObject();
      seen.shown = true;
      seen.interactable = b->IsInteractable();
      if (const GameObject* icon = Child(*g, kAdIconName)) seen.adIcon = icon->activeInHierarchy();
      if (const GameObject* price = Child(*g, kPriceName))
        if (const Text* t = price->GetComponent<Text>()) seen.priceText = t->text;
      if (const RectTransform* r = g->GetComponent<RectTransform>()) center = r->ScreenRect().center();
    }
    view.purchases.push_back(std::move(seen));
    view.purchaseCenters.push_back(center);
  }

  for (const Button* b : seenObjects.buttons) {
    const std::string& name = b->gameObject().name;
    if (StartsWith(name, kAcceptPrefix)) {
      view.popUpAccepts.push_back(name);
      // The close button's name is derived from the accept button's ending and not looked up:
      // "PopUpAccept2" gives "PopUpClose2". Both lists grow together, so their front entries
      // belong to the same pop-up.
      view.popUpCloses.push_back(std::string(kClosePrefix) + name.substr(kAcceptPrefix.size()));
    } else if (StartsWith(name, kBoostPrefix) && b->IsInteractable()) {
      view.boosts.push_back(name);
    } else if (name == kRateClose) {
      view.ratingOpen = true;
    }
  }

  // The lowest number wins when several pointers are visible, whatever their draw order; the loop
  // ends once one is found.
  for (int i = 0; i < kMaxHands && !view.hand; ++i) {
    const std::string handName = fmt::format("{}{}", kHandPrefix, i);
    for (const GameObject* hand : seenObjects.hands) {
      if (hand->name != handName) continue;
      SeenHand seen;
      if (const RectTransform* r = hand->GetComponent<RectTransform>())
        seen.center = r->ScreenRect().center();
      if (const GameObject* hint = Child(*hand, kHintName))
        if (const Text* t = hint->GetComponent<Text>()) seen.hint = t->text;
      view.hand = seen;
      break;
    }
  }
  return view;
}

// The rules run from most to least urgent and the first that applies returns. Panels and tutorial
// pointers return before `memory` is touched, so a saving period already begun keeps running down
// behind them.
std::vector<ScriptAction> DecideActions(const ScreenView& screen, const AutoplayPolicy& policy,
                                        AutoplayMemory& memory, double now) {
  if (screen.ratingOpen) return {Click(policy.closeRating ? kRateClose : kRateRate)};
  if (!screen.popUpAccepts.empty())
    return {Click(policy.acceptOffers ? screen.popUpAccepts.front() : screen.popUpCloses.front())};

  if (screen.hand) {
    const SeenHand& hand = *screen.hand;
    // The pointer shows the one action the tutorial lets through: its button, else the field.
    std::size_t nearest = screen.purchases.size();
    // Starting from the reach makes it the upper limit of the search: on a screen 960 high, only
    // centres within 153.6 pixels count. Each hit then lowers the limit, leaving the nearest
    // button at the end.
    float best = kHandReach * screen.screenSize.y;
    for (std::size_t i = 0; i < screen.purchases.size(); ++i) {
      // Without this check the (0, 0) centre of a button that is not shown could match a pointer
      // near the bottom-left corner.
      if (!screen.purchases[i].shown) continue;
      const Vec2 d = screen.purchaseCenters[i] - hand.center;
      const float distance = std::sqrt(d.x * d.x + d.y * d.y);
      if (distance <= best) {
        best = distance;
        nearest = i;
      }
    }
    if (nearest < screen.purchases.size()) {
      const SeenButton& b = screen.purchases[nearest];
      if (b.interactable) return {Click(b.name)};
      return {};  // wait until the button can be pressed
    }
    // The drag runs level across the field: on a 540 by 960 screen from x 108 to x 432 at a height
    // of 499.2.
    if (Contains(hand.hint, "drag")) {
      ScriptAction drag;
      drag.kind = ScriptAction::Kind::Drag;
      drag.from = Vec2(screen.screenSize.x * 0.2f, screen.screenSize.y * 0.52f);
      drag.to = Vec2(screen.screenSize.x * 0.8f, screen.screenSize.y * 0.52f);
      drag.frames = kDragFrames;
      return {drag};
    }
    return {Tap(hand.center)};
  }

  const auto ordered = [&](std::string_view name) {
    return std::find(policy.purchaseOrder.begin(), policy.purchaseOrder.end(), name) !=
           policy.purchaseOrder.end();
  };
  const SeenButton* merge = FindSeen(screen, kMerge);
  // Clearing `savingFor` with each purchase makes the next saving period start afresh.
  if (policy.merge == AutoplayPolicy::MergeWhen::AtOnce && ordered(kMerge) && Buyable(merge)) {
    memory.savingFor.clear();
    return {Click(kMerge)};
  }
  for (const std::string& name : policy.purchaseOrder) {
    // Merge is handled before or after this loop depending on `policy.merge`. Its place in the
    // order has no effect here, only its presence.
    if (name == kMerge) continue;
    const SeenButton* b = FindSeen(screen, name);
    if (!b || !b->shown) continue;
    if (Buyable(b)) {
      memory.savingFor.clear();
      return {Click(name)};
    }
    // Hold money back for a wanted purchase that is nearly affordable, for a while.
    const std::optional<double> price = ParseShownMoney(b->priceText);
    // With a factor of 1.5 and $100 shown, a price up to $150 is worth waiting for. A label
    // without a readable price never holds anything back.
    if (policy.saveSeconds > 0 && price && screen.money && *price <= policy.saveFactor * *screen.money) {
      // The start time is set only when the button changes; renewing it on every look would keep
      // the wait from ever ending.
      if (memory.savingFor != name) {
        memory.savingFor = name;
        memory.savingSince = now;
      }
      // Returning nothing also holds back later purchases, a waiting merge, ad buttons and boosts.
      // With a start at 100 and 10 seconds allowed, looks before 110 stop here; from then on the
      // loop moves to the next button.
      if (now - memory.savingSince < policy.saveSeconds) return {};
    }
  }
  if (policy.merge == AutoplayPolicy::MergeWhen::Wait && ordered(kMerge) && Buyable(merge)) {
    memory.savingFor.clear();
    return {Click(kMerge)};
  }
  if (policy.adButtons)
    for (const std::string& name : policy.purchaseOrder) {
      const SeenButton* b = FindSeen(screen, name);
      if (b && b->shown && b->interactable && b->adIcon) return {Click(name)};
    }
  if (policy.pressBoosts && !screen.boosts.empty()) return {Click(screen.boosts.front())};
  return {};
}

// ---------------------------------------------------------------- playing

void AutoPlayer::Attach(Engine& engine) {
  std::function<void()> previous = std::move(engine.onFrameEnd);
  // The earlier hook is moved into the new one and runs first. The closure keeps plain references
  // to this player and the engine, and a second Attach on the same engine would run Step twice a
  // frame.
  engine.onFrameEnd = [this, &engine, previous = std::move(previous)] {
    if (previous) previous();
    Step(engine);
  };
}

void AutoPlayer::Step(Engine& engine) {
  for (ScriptPlayer& p : running_) p.Pump(engine);
  // Finished scripts leave before the tap check below, where an empty list means that no input is
  // still being played.
  running_.remove_if([](const ScriptPlayer& p) { return p.finished(); });

  const double now = engine.time().time();
  const bool look = now >= nextLook_;
  const bool tap = policy_.tapsPerSecond > 0 && now >= nextTap_;
  // Most of the cost is in reading the screen, so frames with nothing due skip it.
  if (!look && !tap) return;
  const ScreenView screen = ReadScreen(engine);
  if (look) {
    // Counted from now and not from the missed due time, so a long frame is not followed by a
    // burst of looks.
    nextLook_ = now + policy_.decisionSeconds;
    Play(engine, DecideActions(screen, policy_, memory_, now));
  }
  if (tap) {
    // The next turn is set even when the tap is then held back, so blocked taps are dropped and do
    // not pile up.
    nextTap_ = now + 1.0 / policy_.tapsPerSecond;
    // A finger of its own would be needed beside a running drag; the tap waits for the next turn.
    const bool modal = screen.ratingOpen || !screen.popUpAccepts.empty();
    if (!modal && running_.empty())
      Play(engine, {Tap(Vec2(screen.screenSize.x * 0.5f, screen.screenSize.y * 0.58f))});
  }
}

void AutoPlayer::Play(Engine& engine, std::vector<ScriptAction> actions) {
  if (actions.empty()) return;
  for (const ScriptAction& a : actions) {
    // Counts actions as they are queued, whether or not they have an effect on the screen; drags
    // are not counted.
    if (a.kind == ScriptAction::Kind::Click) ++presses_;
    if (a.kind == ScriptAction::Kind::Tap) ++taps_;
  }
  InputScript script;
  script.actions = std::move(actions);
  // The script is stored before its first Pump, so it already has its lasting place in the list.
  // Pumping at once starts the input in this same frame, and a script done by then is removed
  // right away.
  ScriptPlayer& player = running_.emplace_back(std::move(script));
  player.Pump(engine);
  if (player.finished()) running_.pop_back();
}

}  // namespace lt::app

// Pointer dispatch: hit-testing in draw order, handler lookup up the hierarchy, press, drag, click
// and hover bookkeeping per pointer.
#include "platform/ui/ui_system.h"

#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

#include <algorithm>

namespace lt {
namespace {

// Two clicks on the same object closer than this (real seconds) count as a double click.
constexpr double kMultiClickSeconds = 0.3;
// Idle pointer records kept for click counting; fingers get fresh ids, so old ones are dropped.
constexpr std::size_t kMaxIdlePointers = 16;

// The handler interfaces are separate from Component, hence the dynamic_cast. A disabled handler
// does not count, so FindHandler goes on to the parents as if it were not there.
template <class H>
bool HasHandler(const GameObject& g) {
  for (const auto& c : g.components())
    if (c->IsAlive() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
  return false;
}

// The object from `from` up through its parents that first has an H handler.
template <class H>
GameObject* FindHandler(GameObject* from) {
  for (GameObject* g = from; g; g = g->parent())
    if (g->IsAlive() && HasHandler<H>(*g)) return g;
  return nullptr;
}

// Calls every H handler on g. Index loop: a handler may add components to its own object.
template <class H, class Fn>
void Execute(GameObject* g, PointerEventData& data, Fn call) {
  if (!g || !g->IsAlive()) return;
  const auto& list = g->components();
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i].get();
    // Checked for each component at its turn, because a handler called earlier in the loop may
    // have disabled or destroyed this one.
    if (!c->IsAlive() || !c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<H*>(c)) call(*h, data);
  }
}

// Only the nearest object with an H handler is notified; its ancestors are not. The result is that
// object, or nullptr when nobody up the chain handles H.
template <class H, class Fn>
GameObject* ExecuteHierarchy(GameObject* from, PointerEventData& data, Fn call) {
  GameObject* target = FindHandler<H>(from);
  Execute<H>(target, data, call);
  return target;
}

// Walks the tree in the exact reverse of CollectDrawOrder, so the first hit is the graphic drawn
// last. The two must change together, or the pointer would reach something other than what is seen
// on top.
Graphic* RaycastUnder(const GameObject& g, Vec2 p) {
  if (!g.activeInHierarchy() || !g.IsAlive()) return nullptr;
  if (const auto* c = g.GetComponent<Canvas>(); c && !c->enabled()) return nullptr;
  const auto& children = g.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (Graphic* hit = RaycastUnder(**it, p)) return hit;
  // The object's graphics, last first, without gathering them into a list.
  const auto& components = g.components();
  for (auto it = components.rbegin(); it != components.rend(); ++it)
    if (auto* graphic = ComponentCast<Graphic>(it->get());
        graphic && (*it)->IsAlive() && graphic->IsRaycastHit(p))
      return graphic;
  return nullptr;
}

void CollectDrawOrder(const GameObject& g, std::vector<Graphic*>& out) {
  if (!g.activeInHierarchy() || !g.IsAlive()) return;
  // A disabled canvas hides its whole subtree, while a disabled graphic below leaves out just
  // itself.
  if (const auto* c = g.GetComponent<Canvas>(); c && !c->enabled()) return;
  for (Graphic* graphic : g.GetComponents<Graphic>())
    if (graphic->isActiveAndEnabled()) out.push_back(graphic);
  for (const GameObject* child : g.children()) CollectDrawOrder(*child, out);
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {}
UiSystem::~UiSystem() = default;

float UiSystem::dragThresholdPixels() const {
  const float dpi = engine_.screen().dpiScale;
  // A dpiScale of zero or less counts as 1, so the threshold does not collapse to nothing. A
  // dragThreshold of 10 at dpiScale 2 gives 20 pixels.
  return dragThreshold * (dpi > 0 ? dpi : 1.0f);
}

// Enabling a canvas that is already listed adds no second entry. New ones go to the end, and this
// order decides between root canvases of equal sortingOrder.
void UiSystem::Register(Canvas& canvas) {
  std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
  for (const Ref<Canvas>& r : canvases_)
    if (r == &canvas) return;
  canvases_.emplace_back(&canvas);
}

void UiSystem::Unregister(Canvas& canvas) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.RawForIdentity() == &canvas; });
}

// Held pointers are simply forgotten: no up, end-drag or exit notification goes out for them.
void UiSystem::Clear() {
  canvases_.clear();
  pointers_.clear();
}

std::vector<Canvas*> UiSystem::RootCanvasesInDrawOrder() const {
  std::vector<Canvas*> roots;
  for (const Ref<Canvas>& r : canvases_) {
    Canvas* c = r.Get();
    // Nested canvases register as well, but are reached through their root's tree; listing them
    // here would draw and hit their widgets twice.
    if (c && c->isActiveAndEnabled() && FindRootCanvas(c->gameObject()) == c) roots.push_back(c);
  }
  // Stable, so canvases with the same sortingOrder keep their registration order from one call to
  // the next.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return roots;
}

std::vector<Graphic*> UiSystem::GraphicsInDrawOrder() const {
  std::vector<Graphic*> out;
  for (Canvas* c : RootCanvasesInDrawOrder()) CollectDrawOrder(c->gameObject(), out);
  return out;
}

Graphic* UiSystem::Raycast(Vec2 screenPoint) const {
  const auto roots = RootCanvasesInDrawOrder();
  // Draw order runs from back to front, so the search starts at the end with the topmost canvas.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    if (Graphic* hit = RaycastUnder((*it)->gameObject(), screenPoint)) return hit;
  return nullptr;
}

GameObject* UiSystem::RaycastObject(Vec2 screenPoint) const {
  Graphic* hit = Raycast(screenPoint);
  return hit ? &hit->gameObject() : nullptr;
}

Vec2 UiSystem::ScreenToCanvas(const Canvas& canvas, Vec2 screenPoint) {
  const float s = canvas.scaleFactor();
  // A scale that is not positive cannot be divided by; the point is then returned in pixels.
  return s > 0 ? screenPoint / s : screenPoint;
}

Vec2 UiSystem::CanvasToScreen(const Canvas& canvas, Vec2 canvasPoint) {
  return canvasPoint * canvas.scaleFactor();
}

// ---------------------------------------------------------------- dispatch

UiSystem::PointerState* UiSystem::Find(int pointerId) {
  for (PointerState& s : pointers_)
    if (s.data.pointerId == pointerId) return &s;
  return nullptr;
}

UiSystem::PointerState& UiSystem::FindOrAdd(int pointerId) {
  if (PointerState* s = Find(pointerId)) return *s;
  PruneIdlePointers();
  PointerState& s = pointers_.emplace_back();
  s.data.pointerId = pointerId;
  // Mouse ids map to buttons as -1 to 0, -2 to 1 and -3 to 2; a finger counts as button 0.
  s.data.button = pointerId < 0 ? -1 - pointerId : 0;
  return s;
}

// Runs before a record is added and brings the idle ones below the limit, oldest first: with 16
// idle, one goes. Idle mouse records count towards the limit but are kept, since their ids come
// back, and held pointers are left untouched.
void UiSystem::PruneIdlePointers() {
  std::size_t idle = 0;
  for (const PointerState& s : pointers_) idle += s.pressed ? 0 : 1;
  for (auto it = pointers_.begin(); idle >= kMaxIdlePointers && it != pointers_.end();) {
    if (!it->pressed && it->data.pointerId >= 0) {
      it = pointers_.erase(it);
      --idle;
    } else {
      ++it;
    }
  }
}

void UiSystem::DispatchPointers() {
  const std::vector<PointerRecord>& records = engine_.input().pointerEvents();
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Copied, and the size is read again on each pass, so the loop does not lean on a record
    // staying in place while handlers run.
    const PointerRecord r = records[i];
    switch (r.kind) {
      case PointerRecord::Kind::Down:
        Press(FindOrAdd(r.pointerId), r.position);
        break;
      case PointerRecord::Kind::Move:
        if (r.pointerId < 0) {
          // The mouse has one position: it moves every held mouse button, and the left-button
          // record also tracks hovering while nothing is held.
          Move(FindOrAdd(kMouseLeftPointerId), r.position, true);
          for (int id : {-2, -3})
            if (PointerState* s = Find(id); s && s->pressed) Move(*s, r.position, false);
        } else if (PointerState* s = Find(r.pointerId); s && s->pressed) {
          Move(*s, r.position, true);
        }
        break;
      case PointerRecord::Kind::Up:
        // An up for a pointer that is not held is ignored, so a release without a press sends
        // nothing.
        if (PointerState* s = Find(r.pointerId); s && s->pressed) Release(*s, r.position);
        break;
    }
  }
}

void UiSystem::Press(PointerState& state, Vec2 position) {
  if (state.pressed) Release(state, state.data.position);  // a lost release: finish the old press first
  PointerEventData& d = state.data;
  d.position = position;
  d.delta = {0, 0};
  d.pressPosition = position;
  d.eligibleForClick = true;
  d.dragging = false;
  // Restored for each press, because a drag handler such as Slider clears it for the press it
  // receives.
  d.useDragThreshold = true;
  state.pressed = true;

  GameObject* hit = RaycastObject(position);
  // The right and middle buttons share the mouse's position with the left one, so only the left
  // record sends enter and exit. The others just note the object under them.
  const bool hovers = d.pointerId >= 0 || d.pointerId == kMouseLeftPointerId;
  if (hovers)
    UpdateHover(state, hit);
  else
    d.pointerEnter = hit;

  GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(
      hit, d, [](IPointerDownHandler& h, PointerEventData& e) { h.OnPointerDown(e); });
  // The click handler is only a fallback. A child with its own down handler inside a button takes
  // the press, and Release then finds that the button is not the pressed object and sends no
  // click.
  if (!pressed) pressed = FindHandler<IPointerClickHandler>(hit);

  const double now = engine_.time().unscaledTime();
  // Measured from press to press: presses on one object at 0, 0.2 and 0.4 seconds count 1, 2 and
  // 3. A press lost to a drag leaves lastPress empty, so the count starts over at 1.
  if (pressed && state.lastPress == pressed && now - d.clickTime < kMultiClickSeconds)
    ++d.clickCount;
  else
    d.clickCount = 1;
  d.clickTime = now;

  d.pointerPress = pressed;
  // Looked up separately from the press, so a button can take the press while a scrolling ancestor
  // gets the drag.
  d.pointerDrag = FindHandler<IDragHandler>(hit);
  if (GameObject* drag = d.pointerDrag.Get())
    Execute<IInitializePotentialDragHandler>(
        drag, d,
        [](IInitializePotentialDragHandler& h, PointerEventData& e) { h.OnInitializePotentialDrag(e); });
}

void UiSystem::Move(PointerState& state, Vec2 position, bool trackHover) {
  PointerEventData& d = state.data;
  // Must come before the position is overwritten. A move to the same place gives a zero delta, and
  // Drag then does nothing.
  d.delta = position - d.position;
  d.position = position;
  GameObject* hit = RaycastObject(position);
  if (trackHover)
    UpdateHover(state, hit);
  else
    d.pointerEnter = hit;
  if (state.pressed) Drag(state);
}

void UiSystem::Drag(PointerState& state) {
  PointerEventData& d = state.data;
  GameObject* target = d.pointerDrag.Get();
  if (!target || !d.IsPointerMoving()) return;
  if (!d.dragging) {
    const Vec2 moved = d.position - d.pressPosition;
    const float threshold = dragThresholdPixels();
    // Taken from the press position, not from the last step, so a slow finger adds up its
    // movement. Squares are compared to avoid a root, and a movement of exactly the threshold does
    // not start a drag yet.
    if (d.useDragThreshold && glm::dot(moved, moved) <= threshold * threshold) return;
    Execute<IBeginDragHandler>(target, d,
                               [](IBeginDragHandler& h, PointerEventData& e) { h.OnBeginDrag(e); });
    // Set after the call, so an OnBeginDrag handler still sees dragging as false.
    d.dragging = true;
  }
  // A drag that another object takes over ends the press: a finger scrolling off a button must
  // not click it.
  if (GameObject* press = d.pointerPress.Get(); press && press != target) {
    Execute<IPointerUpHandler>(press, d, [](IPointerUpHandler& h, PointerEventData& e) { h.OnPointerUp(e); });
    d.eligibleForClick = false;
    // Cleared so that Release does not send a second up to the object that has just had one.
    d.pointerPress.Reset();
  }
  if (!d.pointerDrag) return;  // the begin-drag or up handler destroyed it
  Execute<IDragHandler>(d.pointerDrag.Get(), d, [](IDragHandler& h, PointerEventData& e) { h.OnDrag(e); });
}

void UiSystem::Release(PointerState& state, Vec2 position) {
  PointerEventData& d = state.data;
  d.delta = position - d.position;
  d.position = position;
  GameObject* hit = RaycastObject(position);

  GameObject* press = d.pointerPress.Get();
  Execute<IPointerUpHandler>(press, d, [](IPointerUpHandler& h, PointerEventData& e) { h.OnPointerUp(e); });
  // Read again because the up handler may have destroyed the object.
  press = d.pointerPress.Get();
  // The pointer must come up over something whose nearest click handler is the pressed object. A
  // drag on that same object does not cancel its click; only one taken over by another object
  // does.
  if (press && d.eligibleForClick && FindHandler<IPointerClickHandler>(hit) == press)
    Execute<IPointerClickHandler>(press, d,
                                  [](IPointerClickHandler& h, PointerEventData& e) { h.OnPointerClick(e); });
  // Comes after up and click and before the reset below, so handlers of all three can still see
  // that a drag was going on.
  if (d.dragging)
    Execute<IEndDragHandler>(d.pointerDrag.Get(), d,
                             [](IEndDragHandler& h, PointerEventData& e) { h.OnEndDrag(e); });

  // Saved before the reset below, for the next press to tell a repeated click from a new one.
  state.lastPress = d.pointerPress;
  d.pointerPress.Reset();
  d.pointerDrag.Reset();
  d.dragging = false;
  d.eligibleForClick = false;
  state.pressed = false;
  // A lifted finger is gone from the screen; the mouse stays where it is and keeps hovering.
  if (d.pointerId >= 0)
    UpdateHover(state, nullptr);
  else if (d.pointerId == kMouseLeftPointerId)
    UpdateHover(state, hit);
  else
    d.pointerEnter = hit;
}

void UiSystem::UpdateHover(PointerState& state, GameObject* hit) {
  PointerEventData& d = state.data;
  // A null hit can equal pointerEnter merely because the hovered object was destroyed. Its
  // ancestors are then still listed in hovered and are owed their exit, so only an empty list
  // allows the early return.
  if (hit == d.pointerEnter.Get() && (hit != nullptr || state.hovered.empty())) return;
  std::vector<Ref<GameObject>> chain;
  // The hit object and all its ancestors count as hovered. They are kept as Ref because an enter
  // or exit handler may destroy some of them before their turn.
  for (GameObject* g = hit; g; g = g->parent()) chain.emplace_back(g);
  auto inChain = [](const std::vector<Ref<GameObject>>& list, const GameObject* g) {
    return std::any_of(list.begin(), list.end(), [&](const Ref<GameObject>& r) { return r.Get() == g; });
  };
  const std::vector<Ref<GameObject>> old = std::move(state.hovered);
  // Exits go out before enters, and an object in both chains gets neither: moving between two
  // buttons of one panel notifies the buttons but not the panel.
  for (const Ref<GameObject>& r : old)
    if (GameObject* g = r.Get(); g && !inChain(chain, g))
      Execute<IPointerExitHandler>(g, d,
                                   [](IPointerExitHandler& h, PointerEventData& e) { h.OnPointerExit(e); });
  // Changed between the two loops, so exit handlers still read the old object and enter handlers
  // the new one.
  d.pointerEnter = hit;
  for (const Ref<GameObject>& r : chain)
    if (GameObject* g = r.Get(); g && !inChain(old, g))
      Execute<IPointerEnterHandler>(
          g, d, [](IPointerEnterHandler& h, PointerEventData& e) { h.OnPointerEnter(e); });
  state.hovered = std::move(chain);
}

// ---------------------------------------------------------------- tools

bool UiSystem::Click(const Button& button) {
  const RectTransform* rt = button.GetComponent<RectTransform>();
  if (!rt || !rt->rootCanvas()) {
    LT_LOG_ERROR("UiSystem::Click: button \"{}\" has no RectTransform on a canvas", button.gameObject().name);
    return false;
  }
  // Only queues a press and release at the centre, which then go through the normal hit test in
  // DispatchPointers. True therefore means queued, not clicked: a graphic lying on top there takes
  // the press, and a non-interactable button ignores it.
  const Vec2 centre = rt->ScreenRect().center();
  engine_.input().QueuePointerDown(kSimulatedPointerId, centre);
  engine_.input().QueuePointerUp(kSimulatedPointerId, centre);
  return true;
}

Button* UiSystem::FindButton(std::string_view objectName) const {
  // Only a widget under a canvas can be pressed, so the canvases are all there is to search; the
  // rest of the scene (every car and road piece) is left alone.
  Button* found = nullptr;
  // Goes from the lowest canvas to the highest, so among equal names on several canvases the one
  // drawn furthest back is found. Buttons that are enabled but not interactable are found too.
  for (Canvas* canvas : RootCanvasesInDrawOrder()) {
    canvas->gameObject().VisitDepthFirst(false, [&](const GameObject& g) {
      if (g.name == objectName)
        for (Button* b : g.GetComponents<Button>())
          if (b->enabled()) {
            found = b;
            break;
          }
      return found == nullptr;
    });
    if (found) return found;
  }
  return nullptr;
}

}  // namespace lt

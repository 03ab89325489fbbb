// Input frame state, multicast events, canvas layout and the pointer dispatch to widgets.
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "tests/support/must.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace lt {
namespace {

using testing_support::Must;

// ---------------------------------------------------------------- Event

TEST(EventTest, ListenersMayChangeTheListWhileRaised) {
  Event<int> event;
  std::vector<std::string> calls;
  // Both ids are declared before the lambdas and captured by reference, so the first listener
  // reads the values that AddListener returns after that lambda was built.
  EventListenerId second = 0;
  EventListenerId first = 0;
  first = event.AddListener([&](int v) {
    calls.push_back("first " + std::to_string(v));
    // The body goes on using its captures after removing itself, so the event has to keep a
    // running listener's function alive until it returns.
    event.RemoveListener(first);   // itself
    event.RemoveListener(second);  // a later one: must not run in this raise
    // A listener added during a raise waits for the next one: "added" is absent from raise 1 and
    // appears in raise 2.
    event.AddListener([&](int w) { calls.push_back("added " + std::to_string(w)); });
  });
  second = event.AddListener([&](int v) { calls.push_back("second " + std::to_string(v)); });
  event.AddListener([&](int v) { calls.push_back("third " + std::to_string(v)); });

  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "third 1"}));
  calls.clear();
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"third 2", "added 2"}));
  EXPECT_EQ(event.listenerCount(), 2u);

  // Added last, so "third" and "added" have already run in raise 3 when it empties the list.
  event.AddListener([&](int) { event.RemoveAllListeners(); });
  calls.clear();
  event.Invoke(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"third 3", "added 3"}));
  EXPECT_EQ(event.listenerCount(), 0u);
  // This id was removed during raise 1, so nothing is left to find and the result is false.
  EXPECT_FALSE(event.RemoveListener(first));
}

TEST(EventTest, EmptyListenerIsRefusedWithAnError) {
  LogCapture cap;
  Event<> event;
  EXPECT_EQ(event.AddListener(nullptr), kNoEventListener);
  EXPECT_EQ(event.listenerCount(), 0u);
  EXPECT_TRUE(
      cap.Contains("Event::AddListener was given an empty function; nothing was added", LogLevel::Error));
}

// ---------------------------------------------------------------- Input

TEST(InputTest, KeyAndButtonChangesReadOnlyInTheirFrame) {
  Engine engine;
  ManualClock clock;
  Input& in = engine.input();
  struct Frame {
    std::vector<bool> queued;  // downs and ups queued before the frame, in order
    bool held, down, up;
  };
  // Down, held, up, idle, then a tap inside one frame, which must report both edges.
  const std::vector<Frame> frames = {{{true}, true, true, false},
                                     {{}, true, false, false},
                                     {{false}, false, false, true},
                                     {{}, false, false, false},
                                     {{true, false}, false, true, true}};
  // One Input serves all the rows, so they only hold in this order: row 1 queues nothing and still
  // expects the key held because row 0 pressed it.
  for (std::size_t i = 0; i < frames.size(); ++i) {
    for (bool d : frames[i].queued) {
      in.QueueKey(Key::S, d);
      in.QueueMouseButton(2, d);
    }
    engine.RunFrames(clock, 1);
    // Adds the row's index to a failure message, since the checks are the same lines for each row.
    SCOPED_TRACE(i);
    EXPECT_EQ(in.GetKey(Key::S), frames[i].held);
    EXPECT_EQ(in.GetKeyDown(Key::S), frames[i].down);
    EXPECT_EQ(in.GetKeyUp(Key::S), frames[i].up);
    EXPECT_EQ(in.GetMouseButton(2), frames[i].held);
    EXPECT_EQ(in.GetMouseButtonDown(2), frames[i].down);
    EXPECT_EQ(in.GetMouseButtonUp(2), frames[i].up);
    // M is never queued, so this shows that a change to S does not spill over to another key.
    EXPECT_FALSE(in.GetKey(Key::M));
  }
}

TEST(InputTest, PointerRecordsMergeMovesAndCountTouches) {
  Engine engine;
  ManualClock clock;
  Input& in = engine.input();
  // The five calls leave four records: down 0, move 0 to (30, 10), down 1, move 0 to (40, 10). The
  // move to (30, 10) replaces the one just before it, while the down of pointer 1 stands between
  // the last move and the earlier ones and keeps it separate.
  in.QueuePointerDown(0, {10, 10});
  in.QueuePointerMove(0, {20, 10});
  in.QueuePointerMove(0, {30, 10});
  in.QueuePointerDown(1, {100, 100});
  in.QueuePointerMove(0, {40, 10});
  engine.RunFrames(clock, 1);
  const auto& ev = in.pointerEvents();
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[1].kind, PointerRecord::Kind::Move);
  EXPECT_EQ(ev[1].position, Vec2(30, 10));
  EXPECT_EQ(ev[3].position, Vec2(40, 10));
  EXPECT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.mousePosition(), Vec2(40, 10));
  in.QueuePointerUp(1, {100, 100});
  engine.RunFrames(clock, 1);
  // Pointer 0 was never lifted, so one touch stays counted although this frame had no record for
  // it.
  EXPECT_EQ(in.touchCount(), 1);
  // Nothing was queued for this frame, so an empty list proves that records last for one frame
  // while the touch itself stays down.
  engine.RunFrames(clock, 1);
  EXPECT_TRUE(in.pointerEvents().empty());
}

TEST(InputTest, BadCodesAreReported) {
  Engine engine;
  LogCapture cap;
  // No frame runs in this test: the bad button has to be reported by the queueing call itself.
  engine.input().QueueMouseButton(7, true);
  // An index out of range reads as not held, besides logging its error.
  EXPECT_FALSE(engine.input().GetMouseButton(-1));
  EXPECT_TRUE(cap.Contains("Input::QueueMouseButton was given button 7 (0 to 4)", LogLevel::Error));
  EXPECT_TRUE(cap.Contains("Mouse button -1 does not exist (0 to 4)", LogLevel::Error));
}

// ---------------------------------------------------------------- widgets

// Records every pointer notification it gets as "kind name".
class Recorder : public ComponentOf<Recorder>,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  // The log is borrowed and has to outlive the component. With the default null, notifications are
  // dropped and only lastDelta is still updated.
  explicit Recorder(std::vector<std::string>* log = nullptr) : log_(log) {}
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnBeginDrag(PointerEventData&) override { Note("begin"); }
  void OnDrag(PointerEventData& d) override {
    Note("drag");
    // Overwritten by each drag, so a test sees the delta of the latest one only.
    lastDelta = d.delta;
  }
  void OnEndDrag(PointerEventData&) override { Note("end"); }
  Vec2 lastDelta{0, 0};

 private:
  void Note(const char* what) {
    if (log_) log_->push_back(std::string(what) + " " + gameObject().name);
  }
  std::vector<std::string>* log_;
};

// A 540 x 960 screen with one canvas scaled to its width (1536 units across: 0.3515625 px a unit).
class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    // Nothing here sets the screen size, so the pixel coordinates in the tests rest on the size a
    // new Engine starts with.
    canvasObject = engine.scene().CreateObject("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
  }
  // A widget of size (w, h) units centred at `centre` units from the parent's centre.
  GameObject* Widget(const char* name, GameObject* parent, Vec2 centre, Vec2 size) {
    // A null parent stands for the fixture's canvas, so top-level widgets need not name it.
    GameObject* g = engine.scene().CreateObject(name, parent ? parent : canvasObject);
    auto* rt = g->AddComponent<RectTransform>();
    rt->anchoredPosition = centre;
    // This is the size itself only while both anchors coincide. With stretched anchors it is added
    // to the span between them, which is why the bar in the ScreenRect test uses -20.
    rt->sizeDelta = size;
    // The image is what the pointer hits; with its raycastTarget off the widget lets the pointer
    // through.
    g->AddComponent<Image>();
    return g;
  }
  void Tap(Vec2 p, int id = 0) {
    // Down and up go into the same frame, so a single dispatch delivers the whole tap and the
    // trace is complete when this returns.
    engine.input().QueuePointerDown(id, p);
    engine.input().QueuePointerUp(id, p);
    engine.RunFrames(clock, 1);
  }
  void Frame() { engine.RunFrames(clock, 1); }

  Engine engine;
  ManualClock clock;
  GameObject* canvasObject;
  Canvas* canvas;
  // Shared by the recorders of a test, so it shows the order of notifications across widgets as
  // well as within one.
  std::vector<std::string> trace;
};

TEST_F(UiTest, CanvasScaleBlendsWidthAndHeightRatiosInLogSpace) {
  struct Case {
    Vec2 screen;
    float match;
    float expected;
  };
  // The ratios are taken against 1536 x 2048 units. Match 0 gives 540 / 1536 = 0.3515625 and match
  // 1 gives 1920 / 2048 = 0.9375. Match 0.5 gives the geometric mean of 0.703125 and 0.9375, about
  // 0.8119, where a linear blend would give 0.8203. At 1536 x 2048 both ratios are 1, so match
  // makes no difference.
  for (Case c : {Case{{540, 960}, 0, 0.3515625f}, Case{{1080, 1920}, 1, 0.9375f},
                 Case{{1080, 1920}, 0.5f, std::sqrt(0.703125f * 0.9375f)}, Case{{1536, 2048}, 0.3f, 1}}) {
    engine.screen().width = static_cast<int>(c.screen.x);
    engine.screen().height = static_cast<int>(c.screen.y);
    // No frame runs between these settings and the check, so scaleFactor has to follow the current
    // screen size and match at once.
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-6f) << c.screen.x << " match " << c.match;
  }
  // In this mode the screen size left by the loop plays no part: the factor is 2, so (100, 50) px
  // is (50, 25) units and back.
  canvas->uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
  canvas->constantScaleFactor = 2;
  EXPECT_EQ(UiSystem::ScreenToCanvas(*canvas, {100, 50}), Vec2(50, 25));
  EXPECT_EQ(UiSystem::CanvasToScreen(*canvas, {50, 25}), Vec2(100, 50));
}

TEST_F(UiTest, ScreenRectFollowsAnchorsPivotAndParentScale) {
  const float s = 0.3515625f;
  GameObject* panel = Widget("panel", nullptr, {256, 0}, {512, 1024});
  panel->transform().SetLocalScale({2, 2, 1});
  // Centre (270 + 256 s, 480); scaled x2 about its centre.
  const Rect p = panel->GetComponent<RectTransform>()->ScreenRect();
  // In numbers: 256 s is 90 px, so the centre is at x 360, and the doubled size is 360 x 720 px.
  // The panel spans x 180 to 540 and y 120 to 840.
  EXPECT_FLOAT_EQ(p.center().x, 270 + 256 * s);
  EXPECT_FLOAT_EQ(p.width(), 512 * s * 2);
  EXPECT_FLOAT_EQ(p.height(), 1024 * s * 2);

  // Stretched over the panel's top half, inset 10 units each side; pivot bottom-left.
  GameObject* bar = Widget("bar", panel, {10, 0}, {-20, 0});
  auto* rt = bar->GetComponent<RectTransform>();
  rt->anchorMin = {0, 0.5f};
  rt->anchorMax = {1, 1};
  rt->pivot = {0, 0};
  const Rect b = rt->ScreenRect();
  // The position of 10 moves the pivot, here the left edge, in from the panel's edge, and the size
  // of -20 takes off both insets. One unit is 0.703125 px after the panel's scale, so the bar
  // starts at x 187.03125, is 345.9375 px wide and runs from y 480 to 840.
  EXPECT_FLOAT_EQ(b.min.x, p.min.x + 10 * s * 2);
  EXPECT_FLOAT_EQ(b.width(), p.width() - 20 * s * 2);
  EXPECT_FLOAT_EQ(b.min.y, p.center().y);
  EXPECT_FLOAT_EQ(b.max.y, p.max.y);
  EXPECT_TRUE(rt->ContainsScreenPoint(b.center()));
  EXPECT_FALSE(rt->ContainsScreenPoint({b.min.x - 1, b.center().y}));

  // With no canvas above it there is no scale or screen area to work from, and the rectangle comes
  // back empty.
  GameObject* loose = engine.scene().CreateObject("loose");
  EXPECT_EQ(loose->AddComponent<RectTransform>()->ScreenRect(), Rect{});
}

TEST_F(UiTest, ClickFiresOnlyAnInteractableButton) {
  GameObject* g = Widget("Buy", nullptr, {0, 0}, {400, 200});
  auto* button = g->AddComponent<Button>();
  // The label covers the button: the hit lands on it and bubbles up to the button.
  Widget("Label", g, {0, 0}, {400, 200})->AddComponent<Text>()->text = "Buy";
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  // Buttons are looked up by the name of their object; the label's text is the same here but sits
  // on a child.
  ASSERT_EQ(engine.ui().FindButton("Buy"), button);
  EXPECT_EQ(engine.ui().FindButton("Sell"), nullptr);

  for (bool interactable : {true, false}) {
    clicks = 0;
    button->interactable = interactable;
    // Click reports success for the non-interactable button too: it only queues the pointer input,
    // and the dispatch decides whether onClick fires.
    ASSERT_TRUE(engine.ui().Click(*button));
    EXPECT_EQ(clicks, 0) << "the click waits for the next frame's dispatch";
    Frame();
    EXPECT_EQ(clicks, interactable ? 1 : 0);
    // A second frame shows that the queued click is used up and does not fire again.
    Frame();
    EXPECT_EQ(clicks, interactable ? 1 : 0);
  }
  // The loop ended with this false; it is set back so that only the disabled component can stop
  // the click. The counter is still 0 from the last pass.
  button->interactable = true;
  button->SetEnabled(false);
  engine.ui().Click(*button);
  Frame();
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, TopmostWidgetTakesThePointerAndEmptySpaceReachesTheSurface) {
  // The play surface fills the canvas; a button on top of it, and a second canvas sorted above,
  // holding a small popup.
  GameObject* surface = engine.scene().CreateObject("surface", canvasObject);
  // Created before the button under the same parent, so it lies behind it: later siblings are hit
  // first.
  surface->AddComponent<RectTransform>()->StretchToParent();
  // A fully transparent image still takes the pointer, which lets an invisible surface receive
  // input.
  surface->AddComponent<Image>()->color = Color::Clear();
  surface->AddComponent<Recorder>(&trace);
  GameObject* buttonObject = Widget("button", nullptr, {0, 0}, {400, 400});
  buttonObject->AddComponent<Recorder>(&trace);

  GameObject* overlay = engine.scene().CreateObject("overlay");
  overlay->AddComponent<Canvas>()->sortingOrder = 5;
  GameObject* popup = engine.scene().CreateObject("popup", overlay);
  auto* rt = popup->AddComponent<RectTransform>();
  // 600 units up is about y 691 on screen, while the button ends near y 550. The popup therefore
  // covers the surface only, and whatever lies beneath it is never the button.
  rt->anchoredPosition = {0, 600};
  rt->sizeDelta = {300, 300};
  popup->AddComponent<Image>();
  popup->AddComponent<Recorder>(&trace);

  const Vec2 centre{270, 480};
  const Vec2 popupCentre = rt->ScreenRect().center();
  struct Case {
    Vec2 at;
    const char* who;
  };
  for (Case c : {Case{centre, "button"}, Case{{20, 20}, "surface"}, Case{popupCentre, "popup"}}) {
    trace.clear();
    Tap(c.at);
    const std::string n = c.who;
    EXPECT_EQ(trace,
              (std::vector<std::string>{"enter " + n, "down " + n, "up " + n, "click " + n, "exit " + n}));
  }
  // Sorted below the main canvas, the popup lies under the surface.
  canvas->sortingOrder = 10;
  trace.clear();
  Tap(popupCentre);
  // Entry 0 is the enter, so entry 1 names the widget that took the press.
  EXPECT_EQ(trace.at(1), "down surface");
  // Put back so that the popup is on top again; otherwise the check with the overlay disabled
  // would pass without testing anything.
  canvas->sortingOrder = 0;
  // Switched-off hit targets let the pointer through to what is behind.
  Must(buttonObject->GetComponent<Image>()).raycastTarget = false;
  trace.clear();
  Tap(centre);
  EXPECT_EQ(trace.at(1), "down surface");
  // Disabling the canvas component alone takes its widgets out of the dispatch, though their
  // objects stay active.
  overlay->GetComponent<Canvas>()->SetEnabled(false);
  trace.clear();
  Tap(popupCentre);
  EXPECT_EQ(trace.at(1), "down surface");
}

TEST_F(UiTest, DragBeginsPastTheThresholdScaledByDpi) {
  for (float dpi : {1.0f, 2.0f}) {
    engine.screen().dpiScale = dpi;
    GameObject* field = Widget("field", nullptr, {0, 0}, {1536, 2048});
    field->AddComponent<Recorder>(&trace);
    // The threshold is 10 px at scale 1 and 20 px at scale 2, so at scale 2 a move to x 120 does
    // nothing and x 121 starts the drag.
    const float t = 10 * dpi;
    trace.clear();
    engine.input().QueuePointerDown(3, {100, 300});
    engine.input().QueuePointerMove(3, {100 + t, 300});  // exactly at the threshold: not yet
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"enter field", "down field"})) << dpi;
    engine.input().QueuePointerMove(3, {100 + t + 1, 300});
    Frame();
    EXPECT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace.at(2), "begin field");
    EXPECT_EQ(trace.at(3), "drag field");
    // The earlier move to 100 + t started no drag but still counts as the previous position, so
    // the step is 1 px.
    EXPECT_EQ(field->GetComponent<Recorder>()->lastDelta, Vec2(1, 0)) << "delta is the step, not the travel";
    engine.input().QueuePointerUp(3, {100 + t + 1, 300});
    Frame();
    // Skips the four entries checked above. The click still comes after a drag because the same
    // object took both the press and the drag; a drag taken by a parent cancels it.
    EXPECT_EQ(std::vector<std::string>(trace.begin() + 4, trace.end()),
              (std::vector<std::string>{"up field", "click field", "end field", "exit field"}));
    // Removed so that the next pass does not stack a second field over this one.
    engine.scene().Destroy(field);
  }
}

TEST_F(UiTest, DragTakenByAParentCancelsTheButtonPress) {
  // A scrolling list: the list drags, its row is a button.
  GameObject* list = Widget("list", nullptr, {0, 0}, {1536, 2048});
  list->AddComponent<Recorder>(&trace);
  GameObject* row = Widget("row", list, {0, 0}, {1000, 200});
  auto* button = row->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  // This is the centre of both widgets. The button on the row takes the press, so the list,
  // although it handles downs, never records "down list" or "up list".
  engine.input().QueuePointerDown(0, {270, 480});
  Frame();
  EXPECT_TRUE(button->isPressed());
  EXPECT_EQ(button->currentTint(), button->pressedColor);
  // 20 px is past the 10 px threshold. The row has no drag handler, so the drag goes up to the
  // list, and the button loses its press.
  engine.input().QueuePointerMove(0, {270, 500});
  Frame();
  EXPECT_FALSE(button->isPressed());
  // The finger returns to the row before lifting, so being over the button at release is not
  // enough for a click once the press was cancelled.
  engine.input().QueuePointerMove(0, {270, 480});
  engine.input().QueuePointerUp(0, {270, 480});
  Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"enter list", "begin list", "drag list", "drag list", "end list",
                                             "exit list"}));
}

TEST_F(UiTest, FingerSlidingOffAWidgetExitsItAndClicksNothing) {
  GameObject* a = Widget("a", nullptr, {-400, 0}, {400, 400});
  a->AddComponent<Recorder>(&trace);
  GameObject* b = Widget("b", nullptr, {400, 0}, {400, 400});
  b->AddComponent<Recorder>(&trace);
  const Vec2 pa = a->GetComponent<RectTransform>()->ScreenRect().center();
  const Vec2 pb = b->GetComponent<RectTransform>()->ScreenRect().center();
  engine.input().QueuePointerDown(0, pa);
  Frame();
  // One jump of about 281 px from a to b passes the threshold, so begin and drag arrive in the
  // same frame as the exit. The release is over b while the press was on a, so neither gets a
  // click.
  engine.input().QueuePointerMove(0, pb);
  engine.input().QueuePointerUp(0, pb);
  Frame();
  // a keeps its drag (fixed at press) and its up; b sees the finger only pass over.
  EXPECT_EQ(trace, (std::vector<std::string>{"enter a", "down a", "exit a", "enter b", "begin a", "drag a",
                                             "up a", "end a", "exit b"}));
}

TEST_F(UiTest, SliderFollowsTheFingerAlongItsTrack) {
  GameObject* g = Widget("speed", nullptr, {0, 0}, {1000, 100});
  auto* slider = g->AddComponent<Slider>();
  slider->minValue = 1;
  slider->maxValue = 5;
  slider->wholeNumbers = true;
  // Its zero size leaves the width to its anchors, which the slider moves.
  GameObject* fill = Widget("fill", g, {0, 0}, {0, 0});
  slider->fillRect = fill->GetComponent<RectTransform>();
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  const Rect track = g->GetComponent<RectTransform>()->ScreenRect();
  const float y = track.center().y;
  // Halfway along a range of 1 to 5 is 1 + 0.5 * 4 = 3. At 0.55 the raw value is 3.2, which rounds
  // to the same 3, so the listener is not called a second time.
  engine.input().QueuePointerDown(0, {track.min.x + track.width() * 0.5f, y});
  // The slider drags from the first movement, with no threshold; 3.2 still rounds to 3.
  engine.input().QueuePointerMove(0, {track.min.x + track.width() * 0.55f, y});
  Frame();
  // 50 px past the end of the track is clamped to the maximum, 5.
  engine.input().QueuePointerMove(0, {track.max.x + 50, y});
  engine.input().QueuePointerUp(0, {track.max.x + 50, y});
  Frame();
  EXPECT_EQ(values, (std::vector<float>{3, 5}));
  EXPECT_FLOAT_EQ(fill->GetComponent<RectTransform>()->anchorMax.x, 1);
  // 2.4 rounds to 2, which is (2 - 1) / (5 - 1) = 0.25 of the range. This set does notify, making
  // the third value.
  slider->SetValue(2.4f);
  EXPECT_EQ(slider->value(), 2);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.25f);
  // The count stays at three: 3, 5 and 2, with no entry for 4.
  slider->SetValueWithoutNotify(4);
  EXPECT_EQ(values.size(), 3u);
}

TEST(UiReloadTest, PressHeldAcrossASceneReloadIsForgotten) {
  Engine engine;
  ManualClock clock;
  int clicks = 0;
  // The builder runs at each load and connects each new button to the same counter, so a click on
  // either scene's button would show.
  engine.RegisterScene(1, [&](Engine& e) {
    GameObject* c = e.scene().CreateObject("Canvas");
    c->AddComponent<Canvas>();
    GameObject* b = e.scene().CreateObject("Buy", c);
    b->AddComponent<RectTransform>()->sizeDelta = {400, 400};
    b->AddComponent<Image>();
    b->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  });
  engine.LoadScene(1);
  engine.input().QueuePointerDown(0, {270, 480});
  engine.RunFrames(clock, 1);
  // The finger is still down here, on a button that this load replaces with another at the same
  // place.
  engine.LoadScene(1);
  // Checked before any frame runs: the old scene's canvas has to be gone by the time LoadScene
  // returns, or there would be two.
  EXPECT_EQ(engine.ui().RootCanvasesInDrawOrder().size(), 1u);
  engine.input().QueuePointerUp(0, {270, 480});
  engine.RunFrames(clock, 1);
  EXPECT_EQ(clicks, 0) << "the press belonged to the old scene";
  // The new button still works, so forgetting the old press did not block later ones.
  ASSERT_TRUE(engine.ui().Click(*engine.ui().FindButton("Buy")));
  engine.RunFrames(clock, 1);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace lt

// Turns the queue of platform events into one frame's key, button and pointer state.
#include "platform/input/input.h"

#include "platform/log.h"

#include <algorithm>

namespace lt {

// Buffers platform events in one queue and replays them once a frame, so key and button state
// holds still until the next frame. The Queue methods append, checking key and button codes first.
// BeginFrame then drains the queue in order, updating the held, went-down and went-up sets and,
// through ApplyPointer, the pointer records and finger list. An event queued after BeginFrame
// therefore shows up a frame later.
Input::~Input() = default;

// None is 0 and Count is one past the last key, so valid codes run from 1 to kKeys - 1. Bitset
// indexing has no bounds check, so callers test here before a code is queued or looked up.
bool Input::ValidKey(Key key) {
  return key != Key::None && static_cast<std::size_t>(key) < kKeys;
}

bool Input::ValidButton(int button) {
  return button >= 0 && button < kMouseButtonCount;
}

void Input::BeginFrame() {
  keysDown_.reset();
  keysUp_.reset();
  buttonsDown_.reset();
  buttonsUp_.reset();
  frameEvents_.clear();
  // Notches bypass the queue: 1 and 0.5 queued since the last frame read as 1.5 now, and as 0 next
  // frame if nothing more arrives.
  mouseScrollDelta_ = scrollQueued_;
  scrollQueued_ = 0;
  // A press and release inside one frame report both Down and Up, so a quick tap is never lost.
  for (const Pending& p : queue_) {
    switch (p.kind) {
      case Pending::Kind::Key: {
        const auto k = static_cast<std::size_t>(p.code);
        // From a released key, the queue down, down, up sets keysDown_, skips the repeat, then
        // sets keysUp_, and GetKey ends up false.
        if (keys_[k] == p.down) break;  // key repeat or a duplicate release
        keys_[k] = p.down;
        (p.down ? keysDown_ : keysUp_).set(k);
        break;
      }
      case Pending::Kind::MouseButton: {
        const auto b = static_cast<std::size_t>(p.code);
        if (buttons_[b] == p.down) break;
        buttons_[b] = p.down;
        (p.down ? buttonsDown_ : buttonsUp_).set(b);
        break;
      }
      case Pending::Kind::MouseMove:
        mousePosition_ = p.position;
        break;
      case Pending::Kind::Pointer:
        ApplyPointer(p);
        break;
    }
  }
  queue_.clear();
}

void Input::ApplyPointer(const Pending& p) {
  mousePosition_ = p.position;
  const int id = p.code;
  // Mouse pointers have negative ids and stay out of the finger list. A second Down for a listed
  // finger adds no entry, so touchCount stays right.
  if (id >= 0) {
    auto it = std::find(touchesDown_.begin(), touchesDown_.end(), id);
    if (p.pointerKind == PointerRecord::Kind::Down && it == touchesDown_.end()) touchesDown_.push_back(id);
    // The kind is tested first, so the iterator is not used after the push_back above, which may
    // have invalidated it.
    if (p.pointerKind == PointerRecord::Kind::Up && it != touchesDown_.end()) touchesDown_.erase(it);
  }
  // Only the newest record can absorb a move: moves by pointers 0, 0, 1, 0 leave three records,
  // which keeps the order between pointers.
  if (p.pointerKind == PointerRecord::Kind::Move && !frameEvents_.empty()) {
    PointerRecord& last = frameEvents_.back();
    if (last.kind == PointerRecord::Kind::Move && last.pointerId == id) {
      last.position = p.position;
      return;
    }
  }
  frameEvents_.push_back({p.pointerKind, id, p.position});
}

// Events still in queue_ survive and are applied by the next BeginFrame.
void Input::Clear() {
  frameEvents_.clear();
}

bool Input::GetKey(Key key) const {
  return ValidKey(key) && keys_[static_cast<std::size_t>(key)];
}
bool Input::GetKeyDown(Key key) const {
  return ValidKey(key) && keysDown_[static_cast<std::size_t>(key)];
}
bool Input::GetKeyUp(Key key) const {
  return ValidKey(key) && keysUp_[static_cast<std::size_t>(key)];
}

bool Input::GetMouseButton(int button) const {
  if (!ValidButton(button)) {
    LT_LOG_ERROR("Mouse button {} does not exist (0 to {})", button, kMouseButtonCount - 1);
    return false;
  }
  return buttons_[static_cast<std::size_t>(button)];
}

bool Input::GetMouseButtonDown(int button) const {
  if (!ValidButton(button)) {
    LT_LOG_ERROR("Mouse button {} does not exist (0 to {})", button, kMouseButtonCount - 1);
    return false;
  }
  return buttonsDown_[static_cast<std::size_t>(button)];
}

bool Input::GetMouseButtonUp(int button) const {
  if (!ValidButton(button)) {
    LT_LOG_ERROR("Mouse button {} does not exist (0 to {})", button, kMouseButtonCount - 1);
    return false;
  }
  return buttonsUp_[static_cast<std::size_t>(button)];
}

void Input::QueueKey(Key key, bool down) {
  if (!ValidKey(key)) {
    LT_LOG_ERROR("Input::QueueKey was given key code {}, which is not a key", static_cast<int>(key));
    return;
  }
  queue_.push_back({Pending::Kind::Key, static_cast<int>(key), down, PointerRecord::Kind::Move, {}});
}

void Input::QueueMouseButton(int button, bool down) {
  if (!ValidButton(button)) {
    LT_LOG_ERROR("Input::QueueMouseButton was given button {} (0 to {})", button, kMouseButtonCount - 1);
    return;
  }
  queue_.push_back({Pending::Kind::MouseButton, button, down, PointerRecord::Kind::Move, {}});
}

void Input::QueueMouseMove(Vec2 screenPos) {
  // Updates mousePosition only; no pointer record comes from it.
  queue_.push_back({Pending::Kind::MouseMove, 0, false, PointerRecord::Kind::Move, screenPos});
}

void Input::QueuePointerDown(int pointerId, Vec2 screenPos) {
  queue_.push_back({Pending::Kind::Pointer, pointerId, true, PointerRecord::Kind::Down, screenPos});
}

void Input::QueuePointerMove(int pointerId, Vec2 screenPos) {
  queue_.push_back({Pending::Kind::Pointer, pointerId, false, PointerRecord::Kind::Move, screenPos});
}

void Input::QueuePointerUp(int pointerId, Vec2 screenPos) {
  queue_.push_back({Pending::Kind::Pointer, pointerId, false, PointerRecord::Kind::Up, screenPos});
}

}  // namespace lt

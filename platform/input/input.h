// Keyboard, mouse-button and pointer state for one frame, fed by the client or a script.
#pragma once

#include "platform/math_types.h"

#include <bitset>
#include <cstdint>
#include <vector>

namespace lt {

class Engine;

// clang-format off
enum class Key : std::uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Escape, Return, Backspace, Tab, Delete,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count  // not a key: the number of keys
};
// clang-format on

// Pointer ids: touches use their finger ids (0 and up); the mouse uses -1 (left), -2 (right) and
// -3 (middle), so a mouse pointer's button is -1 - id.
inline constexpr int kMouseLeftPointerId = -1;

// One pointer change of a frame, in engine screen pixels (origin bottom-left, y up).
struct PointerRecord {
  enum class Kind : std::uint8_t { Down, Move, Up };
  Kind kind;
  int pointerId;
  Vec2 position;
};

class Input {
 public:
  static constexpr int kMouseButtonCount = 5;  // 0 left, 1 right, 2 middle, 3 and 4 extra

  explicit Input(Engine& engine) : engine_(engine) {}
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Start of a frame: moves queued platform events into this frame's state, in queue order.
  void BeginFrame();
  // Scene reload: drops this frame's pointer events; held keys and buttons stay held, so their
  // release after the reload still reads as a release.
  void Clear();

  // ---- Reading (valid for the whole frame after BeginFrame)
  [[nodiscard]] bool GetKey(Key key) const;      // held at the end of this frame's events
  [[nodiscard]] bool GetKeyDown(Key key) const;  // went down during this frame's events
  [[nodiscard]] bool GetKeyUp(Key key) const;    // went up during this frame's events
  [[nodiscard]] bool GetMouseButton(int button) const;
  [[nodiscard]] bool GetMouseButtonDown(int button) const;
  [[nodiscard]] bool GetMouseButtonUp(int button) const;
  // Last position reported by a mouse move or any pointer record, in screen pixels.
  [[nodiscard]] Vec2 mousePosition() const { return mousePosition_; }
  // The wheel notches queued before this frame.
  [[nodiscard]] float mouseScrollDelta() const { return mouseScrollDelta_; }
  // Fingers (pointer ids 0 and up) down at the end of this frame's events.
  [[nodiscard]] int touchCount() const { return static_cast<int>(touchesDown_.size()); }
  // This frame's pointer records, in the order they were queued; consecutive moves of one pointer
  // are merged into the last of them, so a pointer makes at most one move step between changes.
  [[nodiscard]] const std::vector<PointerRecord>& pointerEvents() const { return frameEvents_; }

  // ---- Platform side: the client (or a script) queues between frames; positions in screen pixels.
  void QueueKey(Key key, bool down);
  void QueueMouseButton(int button, bool down);
  void QueueMouseMove(Vec2 screenPos);
  // Wheel notches, positive away from the player (fractions from smooth wheels); a frame's
  // notches add up.
  void QueueScroll(float notches) { scrollQueued_ += notches; }
  void QueuePointerDown(int pointerId, Vec2 screenPos);
  void QueuePointerMove(int pointerId, Vec2 screenPos);
  void QueuePointerUp(int pointerId, Vec2 screenPos);

 private:
  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
  struct Pending {
    enum class Kind : std::uint8_t { Key, MouseButton, MouseMove, Pointer };
    Kind kind;
    int code;  // key, mouse button or pointer id
    bool down;
    PointerRecord::Kind pointerKind;
    Vec2 position;
  };
  static bool ValidKey(Key key);
  static bool ValidButton(int button);
  void ApplyPointer(const Pending& p);

  Engine& engine_;
  std::vector<Pending> queue_;
  std::vector<PointerRecord> frameEvents_;
  std::bitset<kKeys> keys_, keysDown_, keysUp_;
  std::bitset<kMouseButtonCount> buttons_, buttonsDown_, buttonsUp_;
  std::vector<int> touchesDown_;
  Vec2 mousePosition_{0, 0};
  float scrollQueued_ = 0;
  float mouseScrollDelta_ = 0;
};

}  // namespace lt

// Keyboard, mouse-button and pointer state for one frame, fed by the client or a script.
#pragma once

namespace lt {

class Engine;

class Input {
 public:
  explicit Input(Engine& engine) : engine_(engine) {}
  ~Input();
  // Start of a frame: moves queued platform events into this frame's state.
  void BeginFrame();
  void Clear();

 private:
  Engine& engine_;
};

}  // namespace lt

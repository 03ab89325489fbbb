// Widgets' shared state: canvases, hit-testing and the pointer dispatch of a frame.
#pragma once

namespace lt {

class Engine;

class UiSystem {
 public:
  explicit UiSystem(Engine& engine) : engine_(engine) {}
  ~UiSystem();
  // Sends this frame's pointer events to the widget under the pointer, else the play field.
  void DispatchPointers();
  void Clear();

 private:
  Engine& engine_;
};

}  // namespace lt

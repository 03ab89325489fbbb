// The engine: owns the scene and every subsystem, and runs one frame in a fixed stage order.
#pragma once

#include "platform/scene.h"
#include "platform/time.h"

#include <functional>
#include <memory>
#include <string>

namespace lt {

class PhysicsWorld;
class Presentation;
class TweenManager;
class Input;
class UiSystem;
class KeyValueStore;
struct Services;

struct Screen {
  int width = 540;   // pixels
  int height = 960;  // pixels
  float dpiScale = 1.0f;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of the running game; set while an Engine exists (one at a time).
  static Engine& Current();
  static Engine* CurrentOrNull();

  [[nodiscard]] Scene& scene() { return *scene_; }
  [[nodiscard]] Time& time() { return time_; }
  [[nodiscard]] const Time& time() const { return time_; }
  [[nodiscard]] RoutineScheduler& routines() { return *routines_; }
  [[nodiscard]] PhysicsWorld& physics() { return *physics_; }
  [[nodiscard]] TweenManager& tweens() { return *tweens_; }
  [[nodiscard]] Input& input() { return *input_; }
  [[nodiscard]] UiSystem& ui() { return *ui_; }
  [[nodiscard]] Screen& screen() { return screen_; }
  // Work for drawn frames only; the renderer runs it (see platform/render/presentation.h).
  [[nodiscard]] Presentation& presentation() { return *presentation_; }

  // The saved store; set by the application (a memory twin until then).
  [[nodiscard]] KeyValueStore& store() { return *store_; }
  void SetStore(std::shared_ptr<KeyValueStore> store);

  // Outside services (ads, analytics, platform, haptics, audio); scripted twins until the app sets
  // its own. Updated once a frame just before the Update hooks, so their callbacks land there.
  [[nodiscard]] Services& services() { return *services_; }
  void SetServices(std::unique_ptr<Services> services);

  // Development mode: shortcuts on, ads always ready.
  bool devMode = false;

  // One frame of `realSeconds` (see the stage list in engine.cpp).
  void RunFrame(double realSeconds);
  // n frames from the clock.
  void RunFrames(Clock& clock, int n);

  // Scenes are built by code; LoadScene runs at the end of the current frame (or at once when
  // called outside a frame), destroying everything first.
  using SceneBuilder = std::function<void(Engine&)>;
  void RegisterScene(int index, SceneBuilder builder);
  void LoadScene(int index);
  [[nodiscard]] int activeSceneIndex() const { return activeScene_; }

  // Called after every fixed step and frame; used by tools (reports, auto-player).
  std::function<void()> onFrameEnd;

 private:
  void DoLoadScene(int index);

  Time time_;
  Screen screen_;
  double accumulator_ = 0;
  bool inFrame_ = false;
  int activeScene_ = -1;
  int pendingScene_ = -1;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<Presentation> presentation_;  // outlives the scene, whose trails leave it
  std::unique_ptr<Scene> scene_;
  std::shared_ptr<KeyValueStore> store_;
  std::unique_ptr<Services> services_;
  std::vector<std::pair<int, SceneBuilder>> builders_;
};

}  // namespace lt

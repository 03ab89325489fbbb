// The frame loop. Stage order matters to the game; keep it in step with docs/architecture.md.
#include "platform/engine.h"

#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/render/presentation.h"
#include "platform/services/services.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace lt {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine() {
  assert(!g_current && "Only one Engine may exist at a time");
  g_current = this;
  routines_ = std::make_unique<RoutineScheduler>(time_);
  physics_ = std::make_unique<PhysicsWorld>(*this);
  tweens_ = std::make_unique<TweenManager>(*this);
  input_ = std::make_unique<Input>(*this);
  ui_ = std::make_unique<UiSystem>(*this);
  presentation_ = std::make_unique<Presentation>();
  scene_ = std::make_unique<Scene>(this);
  store_ = std::make_shared<MemoryKeyValueStore>();
  services_ = MakeScriptedServices();
}

Engine::~Engine() {
  scene_->Clear();
  services_.reset();
  tweens_->Clear();
  routines_->StopEverything();
  physics_->Clear();
  scene_.reset();
  if (store_) store_->Flush();
  g_current = nullptr;
}

Engine& Engine::Current() {
  assert(g_current && "No Engine exists");
  return *g_current;
}

Engine* Engine::CurrentOrNull() {
  return g_current;
}

void Engine::SetStore(std::shared_ptr<KeyValueStore> store) {
  store_ = store ? std::move(store) : std::make_shared<MemoryKeyValueStore>();
}

void Engine::SetServices(std::unique_ptr<Services> services) {
  services_ = services ? std::move(services) : MakeScriptedServices();
}

void Engine::RunFrame(double realSeconds) {
  inFrame_ = true;
  const double real = std::max(0.0, realSeconds);
  const double capped = std::min(real, 1.0 / 3.0);
  time_.frameCount_++;
  time_.unscaledDeltaTime_ = static_cast<float>(capped);
  time_.realTime_ += real;
  const float scale = std::max(0.0f, time_.timeScale);

  // 1. Platform events become this frame's input state.
  input_->BeginFrame();

  // 2. Fixed steps of 1/60 game second, as many as the scaled time allows. The small slack absorbs
  // rounding, so a scale of 1 at 60 Hz gives exactly one step a frame.
  accumulator_ += capped * static_cast<double>(scale);
  const double step = 1.0 / 60.0;
  while (accumulator_ + 1e-9 >= step) {
    accumulator_ -= step;
    time_.inFixedStep_ = true;
    time_.fixedSteps_++;
    scene_->RunFixedUpdate();
    physics_->Step(Time::kFixedDeltaTime);
    time_.inFixedStep_ = false;
    routines_->ResumeAfterFixedStep();
  }
  if (accumulator_ < 0) accumulator_ = 0;

  time_.deltaTime_ = static_cast<float>(capped * static_cast<double>(scale));
  time_.gameTime_ += capped * static_cast<double>(scale);

  // 3. Pointer events: a widget under the pointer takes them, otherwise the play field.
  ui_->DispatchPointers();

  // Outside services deliver their callbacks here, on the main thread, before the game's Update.
  services_->Update(time_.unscaledDeltaTime_);

  // 4. Start for new components, then Update in creation order.
  scene_->RunStartAndUpdate();

  // 5. Routines waiting for a frame, seconds, a tween or another routine.
  routines_->ResumeFrame();

  // 6. Tweens: game-time ones by the scaled frame time, real-time ones by the unscaled one.
  tweens_->Advance(time_.deltaTime_, time_.unscaledDeltaTime_);

  // 7. LateUpdate, then deferred destruction; the client draws after this returns.
  scene_->RunLateUpdate();
  scene_->FlushDestroyed();
  inFrame_ = false;
  if (pendingScene_ >= 0) {
    int idx = pendingScene_;
    pendingScene_ = -1;
    DoLoadScene(idx);
  }
  if (onFrameEnd) onFrameEnd();
}

void Engine::RunFrames(Clock& clock, int n) {
  for (int i = 0; i < n; ++i) RunFrame(clock.NextFrameSeconds());
}

void Engine::RegisterScene(int index, SceneBuilder builder) {
  for (auto& [i, b] : builders_)
    if (i == index) {
      b = std::move(builder);
      return;
    }
  builders_.emplace_back(index, std::move(builder));
}

void Engine::LoadScene(int index) {
  if (inFrame_)
    pendingScene_ = index;
  else
    DoLoadScene(index);
}

void Engine::DoLoadScene(int index) {
  SceneBuilder* builder = nullptr;
  for (auto& [i, b] : builders_)
    if (i == index) builder = &b;
  if (!builder) {
    LT_LOG_ERROR("Scene {} is not registered", index);
    return;
  }
  scene_->Clear();
  tweens_->Clear();
  routines_->StopEverything();
  physics_->Clear();
  ui_->Clear();
  input_->Clear();
  time_.timeScale = 1.0f;
  activeScene_ = index;
  (*builder)(*this);
}

}  // namespace lt

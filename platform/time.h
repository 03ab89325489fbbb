// Game time, real time and the clocks that drive the frame loop.
#pragma once

#include <chrono>
#include <cstdint>

namespace lt {

// Read by everything that needs time; written only by the engine's loop.
class Time {
 public:
  static constexpr float kFixedDeltaTime = 1.0f / 60.0f;   // one physics step, in game seconds
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;  // longer frames are cut to this

  float timeScale = 1.0f;  // game time per real time; 0 pauses game time
  [[nodiscard]] float deltaTime() const {
    return inFixedStep_ ? kFixedDeltaTime : deltaTime_;
  }                                                                             // game seconds
  [[nodiscard]] float unscaledDeltaTime() const { return unscaledDeltaTime_; }  // real seconds
  [[nodiscard]] float fixedDeltaTime() const { return kFixedDeltaTime; }
  [[nodiscard]] double time() const { return gameTime_; }          // game seconds since start
  [[nodiscard]] double unscaledTime() const { return realTime_; }  // real seconds since start
  [[nodiscard]] double realtimeSinceStartup() const { return realTime_; }
  [[nodiscard]] uint64_t frameCount() const { return frameCount_; }
  [[nodiscard]] uint64_t fixedStepCount() const { return fixedSteps_; }
  [[nodiscard]] bool inFixedStep() const { return inFixedStep_; }
  int targetFrameRate = 60;

 private:
  friend class Engine;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  double gameTime_ = 0;
  double realTime_ = 0;
  uint64_t frameCount_ = 0;
  uint64_t fixedSteps_ = 0;
  bool inFixedStep_ = false;
};

// Tells the loop how much real time the next frame covers.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double NextFrameSeconds() = 0;  // real seconds since the previous call
  virtual void ResetFrame() {}            // forget the time spent away (pause, background)
};

// Exactly 1/targetFrameRate per frame: deterministic runs for tests, benchmarks and headless play.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(double frameSeconds = 1.0 / 60.0) : frame_(frameSeconds) {}
  double NextFrameSeconds() override { return frame_; }
  void SetFrameSeconds(double s) { frame_ = s; }

 private:
  double frame_;
};

// Wall-clock time between frames.
class RealClock final : public Clock {
 public:
  RealClock() : last_(std::chrono::steady_clock::now()) {}
  double NextFrameSeconds() override {
    auto now = std::chrono::steady_clock::now();
    double s = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return s;
  }
  void ResetFrame() override { last_ = std::chrono::steady_clock::now(); }

 private:
  std::chrono::steady_clock::time_point last_;
};

}  // namespace lt

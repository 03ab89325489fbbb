// Presentation: work that only a drawn frame needs (wheel poses, trail points, trail lengths). The
// renderer runs it once a frame with its camera's view before it reads the scene; a headless run
// draws nothing, so none of it happens there.
#pragma once

#include "platform/math_types.h"

#include <functional>
#include <vector>

namespace lt {

class TrailRenderer;

// What the camera sees this frame.
class CameraView {
 public:
  // A view that sees everything, at game time `time` (tests, tools).
  explicit CameraView(double time = 0) : time_(time) {}
  // `viewProjection` maps world points into GL clip space; `time` is the game time of the frame.
  CameraView(const Mat4& viewProjection, double time);

  // Whether any part of the sphere may be on screen (exact against the frustum's planes).
  [[nodiscard]] bool Sees(const Vec3& center, float radius) const;
  [[nodiscard]] double time() const { return time_; }

 private:
  Vec4 planes_[6]{};  // inward normals in xyz, distance in w; a point inside gives dot >= 0
  double time_ = 0;
  bool everything_ = true;  // a default view sees everything
};

class Presentation {
 public:
  using Presenter = std::function<void(const CameraView&)>;

  // A presenter runs on every drawn frame until removed; returns the id to remove it by.
  int Add(Presenter presenter);
  void Remove(int id);

  // Runs the presenters in the order they were added, then samples the trails in view.
  void Present(const CameraView& view);

  // Trails take part while enabled (TrailRenderer registers itself).
  void AddTrail(TrailRenderer* trail);
  void RemoveTrail(TrailRenderer* trail);
  // The trails sampled by the last Present: those in view.
  [[nodiscard]] const std::vector<TrailRenderer*>& visibleTrails() const { return visibleTrails_; }

  // World units around a trail's head that count as the trail for the view test.
  static constexpr float kTrailReach = 4.0f;

 private:
  struct Entry {
    int id;
    Presenter presenter;
  };
  std::vector<Entry> presenters_;
  int nextId_ = 1;
  std::vector<TrailRenderer*> trails_;
  std::vector<TrailRenderer*> visibleTrails_;
};

}  // namespace lt

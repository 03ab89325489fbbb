// Trails: a bounded history of recent world positions, stamped in game time, that the client draws.
// The renderer samples a trail once a drawn frame while it is in view (see Presentation).
#pragma once

#include "platform/math_types.h"
#include "platform/scene.h"

#include <array>
#include <cstddef>

namespace lt {

struct TrailPoint {
  Vec3 position{0, 0, 0};  // world space
  double time = 0;         // game seconds when recorded
};

class TrailRenderer : public ComponentOf<TrailRenderer> {
 public:
  static constexpr size_t kMaxPoints = 256;

  float time = 0.5f;                // game seconds a point stays in the trail
  float startWidth = 0.2f;          // world units at the newest point
  float endWidth = 0.0f;            // world units at the oldest point
  Color color;                      // at the newest point
  Color endColor{1, 1, 1, 0};       // at the oldest point
  float minVertexDistance = 0.05f;  // world units moved before a new point is kept
  bool emitting = true;

  // Points oldest first. Index 0 is the oldest.
  [[nodiscard]] size_t pointCount() const { return count_; }
  [[nodiscard]] const TrailPoint& point(size_t i) const { return ring_[(head_ + i) % kMaxPoints]; }
  // Width at a point's age (game seconds), interpolated from startWidth to endWidth over `time`.
  [[nodiscard]] float WidthAt(double age) const;
  void Clear() { head_ = count_ = 0; }

  // Drops the points older than `time` at game time `now` and records the current position.
  void Sample(double now);
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Push(const TrailPoint& p);
  std::array<TrailPoint, kMaxPoints> ring_{};
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace lt

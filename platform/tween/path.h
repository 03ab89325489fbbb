// Paths through waypoints (polyline or Catmull-Rom) with an arc-length table for even-speed motion.
#pragma once

#include "platform/math_types.h"

#include <span>
#include <vector>

namespace lt {

enum class PathType {
  Linear,      // straight segments between waypoints
  CatmullRom,  // a smooth curve through every waypoint
};

struct PathSettings {
  PathType type = PathType::Linear;
  bool closed = false;         // the last waypoint joins back to the first
  int samplesPerSegment = 16;  // Catmull-Rom only: straight pieces per waypoint-to-waypoint segment
  // Catmull-Rom only: 0.5 is centripetal (no cusps or loops on uneven spacing), 0 is uniform.
  float alpha = 0.5f;
};

// An immutable path. Positions along it are fractions of its total arc length, so equal steps of
// fraction cover equal distances; curves are measured through their sampled polyline.
class Path {
 public:
  Path() = default;
  // Waypoints in world units (or local units when a tween moves a local position). Non-finite
  // waypoints are refused with a logged error naming their index; consecutive duplicates are kept
  // but add no length.
  explicit Path(std::vector<Vec3> waypoints, PathSettings settings = {});
  Path(std::vector<Vec3> waypoints, PathType type) : Path(std::move(waypoints), PathSettings{type}) {}

  [[nodiscard]] const std::vector<Vec3>& waypoints() const { return waypoints_; }
  [[nodiscard]] const PathSettings& settings() const { return settings_; }
  [[nodiscard]] bool empty() const { return samples_.empty(); }

  // Total arc length in the waypoints' units.
  [[nodiscard]] float Length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }
  // The point at `fraction` of the length: below 0 the start, above 1 the end (for a closed path,
  // the end is the start again). An empty path gives the origin.
  [[nodiscard]] Vec3 PointAt(float fraction) const;
  // PointAt for each fraction, into out (as many): the same points to the bit. Fractions that
  // ascend (a look-ahead's) search on from the previous one's segment instead of from the start.
  void PointsAt(std::span<const float> fractions, std::span<Vec3> out) const;
  // Unit direction of travel at `fraction` (clamped as PointAt); +z when the path has no length.
  [[nodiscard]] Vec3 TangentAt(float fraction) const;
  // The sampled polyline the arc-length table was built on (for drawing and debugging).
  [[nodiscard]] const std::vector<Vec3>& samples() const { return samples_; }

 private:
  // Index i of the sample segment [i, i + 1] holding distance d, and the position inside it.
  [[nodiscard]] size_t SegmentAt(float distance, float& within) const;
  // The same, where `end` (the end sample of the last answer, or 0 for none) may save the search;
  // `end` becomes this answer's end sample.
  [[nodiscard]] size_t SegmentFrom(float distance, size_t& end, float& within) const;

  std::vector<Vec3> waypoints_;
  PathSettings settings_;
  std::vector<Vec3> samples_;
  std::vector<float> cumulative_;  // arc length from the start to each sample
  // Every length in cumulative_ is a number no smaller than the one before, so the samples short of
  // a distance are a leading run of them (a search may start from any one known to be short).
  bool ordered_ = true;
};

}  // namespace lt

// Road: one one-way lane, a path through waypoints that cars sample by fraction of its length.
#pragma once

#include "platform/math_types.h"
#include "platform/scene.h"
#include "platform/tween/path.h"

#include <cstdint>
#include <vector>

namespace lt {

class Road : public ComponentOf<Road> {
 public:
  // The lane's waypoints as the level gives them; the last one is the road's end.
  struct PathClass {
    std::vector<Vec3> wps;  // world units
    PathType type = PathType::Linear;
  };

  PathClass path;
  float pathLength = 0;  // world units; set when the road takes its path
  Path tween;            // the path cars ask for points; set when the road takes its path

  // The first time the road becomes active it takes its path (if not taken already).
  void OnEnable() override;

  // Builds `tween` and `pathLength` from `path` now. Cars may use the road only after this.
  void TakePath();
  [[nodiscard]] bool hasPath() const { return taken_; }
  // Which taking of a path the road's points come from: grows with every TakePath of any road, so
  // a point remembered with it is known to still lie on the road.
  [[nodiscard]] uint64_t pathTake() const { return pathTake_; }

  // World point at `fraction` of the length (0 start, 1 end; beyond 1 the end point).
  [[nodiscard]] Vec3 PointAt(float fraction) const { return tween.PointAt(fraction); }
  // PointAt for each fraction (see Path::PointsAt).
  void PointsAt(std::span<const float> fractions, std::span<Vec3> out) const {
    tween.PointsAt(fractions, out);
  }
  // The last waypoint (the road's end), or the origin for a road without waypoints.
  [[nodiscard]] Vec3 EndPoint() const { return path.wps.empty() ? vec3::zero : path.wps.back(); }

 private:
  bool taken_ = false;
  uint64_t pathTake_ = 0;
};

}  // namespace lt

// Path sampling: Catmull-Rom curves (Barry-Goldman form) and the arc-length lookup.
#include "platform/tween/path.h"

#include "platform/log.h"

#include <algorithm>
#include <cmath>

namespace lt {
namespace {

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Knot spacing of the parameterised Catmull-Rom; a floor keeps duplicate points from dividing by 0.
float Knot(Vec3 a, Vec3 b, float alpha) {
  const float d = glm::length(b - a);
  return std::max(std::pow(d, alpha), 1e-4f);
}

// The point at u in [0, 1] of the span p1 -> p2 with neighbours p0 and p3.
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u, float alpha) {
  const float t0 = 0.0f;
  const float t1 = t0 + Knot(p0, p1, alpha);
  const float t2 = t1 + Knot(p1, p2, alpha);
  const float t3 = t2 + Knot(p2, p3, alpha);
  const float t = t1 + (t2 - t1) * u;
  const Vec3 a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
  const Vec3 a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
  const Vec3 a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
  const Vec3 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
  const Vec3 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
  return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
}

}  // namespace

Path::Path(std::vector<Vec3> waypoints, PathSettings settings) : settings_(settings) {
  waypoints_.reserve(waypoints.size());
  for (size_t i = 0; i < waypoints.size(); ++i) {
    if (Finite(waypoints[i]))
      waypoints_.push_back(waypoints[i]);
    else
      LT_LOG_ERROR("Path waypoint {} is not a finite point; it is left out", i);
  }
  if (waypoints_.empty()) {
    if (!waypoints.empty()) LT_LOG_ERROR("Path has no usable waypoint");
    return;
  }
  if (settings_.samplesPerSegment < 1) {
    LT_LOG_ERROR("Path samplesPerSegment {} must be at least 1; using 16", settings_.samplesPerSegment);
    settings_.samplesPerSegment = 16;
  }

  const std::vector<Vec3>& w = waypoints_;
  const size_t n = w.size();
  const bool closed = settings_.closed && n > 1;
  const size_t segments = closed ? n : n - 1;
  if (settings_.type == PathType::Linear || n < 2) {
    samples_ = w;
    if (closed) samples_.push_back(w.front());
  } else {
    // Open ends get mirrored phantom neighbours so the first and last spans curve naturally.
    auto at = [&](long i) -> Vec3 {
      const long count = static_cast<long>(n);
      if (closed) return w[static_cast<size_t>(((i % count) + count) % count)];
      if (i < 0) return w[0] * 2.0f - w[1];
      if (i >= count) return w[n - 1] * 2.0f - w[n - 2];
      return w[static_cast<size_t>(i)];
    };
    const int k = settings_.samplesPerSegment;
    samples_.reserve(segments * static_cast<size_t>(k) + 1);
    samples_.push_back(w[0]);
    for (size_t s = 0; s < segments; ++s) {
      const long i = static_cast<long>(s);
      const Vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
      for (int j = 1; j < k; ++j)
        samples_.push_back(
            CatmullRom(p0, p1, p2, p3, static_cast<float>(j) / static_cast<float>(k), settings_.alpha));
      samples_.push_back(p2);  // exact waypoint, not a rounded curve point
    }
  }

  cumulative_.resize(samples_.size());
  cumulative_[0] = 0.0f;
  for (size_t i = 1; i < samples_.size(); ++i) {
    cumulative_[i] = cumulative_[i - 1] + glm::length(samples_[i] - samples_[i - 1]);
    ordered_ = ordered_ && cumulative_[i] >= cumulative_[i - 1];
  }
}

size_t Path::SegmentAt(float distance, float& within) const {
  // First sample at or beyond the distance; the segment ends there.
  auto it = std::lower_bound(cumulative_.begin() + 1, cumulative_.end(), distance);
  if (it == cumulative_.end()) --it;
  const size_t end = static_cast<size_t>(it - cumulative_.begin());
  const float span = cumulative_[end] - cumulative_[end - 1];
  within = span > 0.0f ? (distance - cumulative_[end - 1]) / span : 1.0f;
  return end - 1;
}

size_t Path::SegmentFrom(float distance, size_t& end, float& within) const {
  const size_t last = cumulative_.size() - 1;
  if (ordered_ && end >= 1 && end <= last && (end == 1 || cumulative_[end - 1] < distance)) {
    // Every sample before `end` is short of the distance, so SegmentAt's search would end at `end`
    // or after it: usually at it or the next one.
    if (end < last && cumulative_[end] < distance) {
      ++end;
      if (end < last && cumulative_[end] < distance) {
        auto it = std::lower_bound(cumulative_.begin() + static_cast<std::ptrdiff_t>(end) + 1,
                                   cumulative_.end(), distance);
        if (it == cumulative_.end()) --it;
        end = static_cast<size_t>(it - cumulative_.begin());
      }
    }
    const float span = cumulative_[end] - cumulative_[end - 1];
    within = span > 0.0f ? (distance - cumulative_[end - 1]) / span : 1.0f;
    return end - 1;
  }
  const size_t i = SegmentAt(distance, within);
  end = i + 1;
  return i;
}

void Path::PointsAt(std::span<const float> fractions, std::span<Vec3> out) const {
  const size_t n = std::min(fractions.size(), out.size());
  if (samples_.size() != 2) {
    size_t end = 0;
    for (size_t k = 0; k < n; ++k) {
      const float fraction = fractions[k];
      if (samples_.empty()) {
        out[k] = vec3::zero;
      } else if (!(fraction > 0.0f) || samples_.size() == 1) {
        out[k] = samples_.front();
      } else if (fraction >= 1.0f) {
        out[k] = samples_.back();
      } else {
        float within = 0.0f;
        const size_t i = SegmentFrom(fraction * Length(), end, within);
        out[k] = samples_[i] + (samples_[i + 1] - samples_[i]) * within;
      }
    }
    return;
  }
  // A straight road: PointAt's operations with the ends read once.
  const Vec3 from = samples_[0], to = samples_[1], step = to - from;
  const float span = cumulative_[1], start = cumulative_[0];
  for (size_t k = 0; k < n; ++k) {
    const float fraction = fractions[k];
    if (!(fraction > 0.0f)) {
      out[k] = from;
    } else if (fraction >= 1.0f) {
      out[k] = to;
    } else {
      const float within = span > 0.0f ? (fraction * span - start) / span : 1.0f;
      out[k] = from + step * within;
    }
  }
}

Vec3 Path::PointAt(float fraction) const {
  if (samples_.empty()) return vec3::zero;
  if (!(fraction > 0.0f) || samples_.size() == 1) return samples_.front();
  if (fraction >= 1.0f) return samples_.back();
  if (samples_.size() == 2) {
    // A straight road: SegmentAt's answer without the search (the same operations, so the same bits).
    const float span = cumulative_[1];
    const float within = span > 0.0f ? (fraction * span - cumulative_[0]) / span : 1.0f;
    return samples_[0] + (samples_[1] - samples_[0]) * within;
  }
  float within = 0.0f;
  const size_t i = SegmentAt(fraction * Length(), within);
  return samples_[i] + (samples_[i + 1] - samples_[i]) * within;
}

Vec3 Path::TangentAt(float fraction) const {
  if (samples_.size() < 2 || Length() <= 0.0f) return vec3::forward;
  const float f = !(fraction > 0.0f) ? 0.0f : std::min(fraction, 1.0f);
  float within = 0.0f;
  size_t i = SegmentAt(f * Length(), within);
  // Duplicate waypoints leave zero-length pieces: look forward, then back, for a real direction.
  for (size_t j = i; j + 1 < samples_.size(); ++j) {
    const Vec3 d = samples_[j + 1] - samples_[j];
    if (glm::dot(d, d) > 0.0f) return glm::normalize(d);
  }
  for (size_t j = i; j-- > 0;) {
    const Vec3 d = samples_[j + 1] - samples_[j];
    if (glm::dot(d, d) > 0.0f) return glm::normalize(d);
  }
  return vec3::forward;
}

}  // namespace lt

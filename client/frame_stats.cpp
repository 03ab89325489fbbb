// Frame-time percentiles.
#include "client/frame_stats.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace lt::client {

// Each percentile sorts its own copy of the samples, so they stay in arrival order and Summary
// sorts twice.
double FrameStats::Percentile(double p) const {
  if (samples_.empty()) return 0;
  std::vector<double> sorted = samples_;
  std::sort(sorted.begin(), sorted.end());
  // With 30 samples p99 gives ceil(29.7) = 30, the last entry; p0 gives rank 0, mapped to index 0.
  const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size()));
  const size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
  return sorted[std::min(index, sorted.size() - 1)];
}

std::string FrameStats::Summary(const std::string& label) const {
  return fmt::format("{} median {:.3f} p99 {:.3f} frames {}", label, Percentile(50), Percentile(99),
                     samples_.size());
}

}  // namespace lt::client

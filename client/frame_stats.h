// Frame-time samples of a windowed run and their median and 99th percentile.
#pragma once

#include <string>
#include <vector>

namespace lt::client {

class FrameStats {
 public:
  void Add(double milliseconds) { samples_.push_back(milliseconds); }
  [[nodiscard]] size_t count() const { return samples_.size(); }
  // Nearest-rank percentile in milliseconds (p in [0, 100]); 0 without samples.
  [[nodiscard]] double Percentile(double p) const;
  // "<label> median M p99 P frames N", the line printed at exit.
  [[nodiscard]] std::string Summary(const std::string& label) const;

 private:
  std::vector<double> samples_;
};

}  // namespace lt::client

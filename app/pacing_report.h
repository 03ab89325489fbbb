// The pacing picture: reads a run's timeline CSV and draws money and income per minute over game
// time as an SVG, with the size-ups marked.
#pragma once

#include "platform/read_result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lt::app {

// The columns of a timeline the picture needs, one entry per row.
struct PacingSeries {
  std::vector<double> minute;           // game minutes, growing
  std::vector<double> money;            // money at the end of the minute
  std::vector<double> incomePerMinute;  // money earned during the minute
  std::vector<double> sizeUps;          // size-ups bought during the minute
};

using PacingSeriesResult = ReadResult<PacingSeries>;

// Parses timeline CSV text: a header naming at least minute, money, income_per_minute and
// bought_sizeup (other columns are ignored), then at least one row of numbers with as many fields
// as the header and growing minutes. `file` only names the source in messages.
[[nodiscard]] PacingSeriesResult ParsePacingCsv(std::string_view text, std::string_view file);
[[nodiscard]] PacingSeriesResult LoadPacingCsv(const std::filesystem::path& file);

// The SVG picture: title, money panel above, income-per-minute panel below (both on a logarithmic
// axis with a tick per power of ten), minute ticks along the bottom, a labelled vertical line at
// every size-up.
[[nodiscard]] std::string PacingSvg(const PacingSeries& series, std::string_view title);

// "Round" tick values covering [low, high]: 1, 2 or 5 times a power of ten apart, about `count` of
// them, the first at or below low and the last at or above high.
[[nodiscard]] std::vector<double> NiceTicks(double low, double high, int count);

}  // namespace lt::app

// Timeline CSV reading and the hand-written SVG of the pacing picture.
#include "app/pacing_report.h"

#include "core/data_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace lt::app {
namespace {

// Cuts at each comma, so the result has at least one field: "a,,b" gives "a", "" and "b", and an
// empty line gives one empty field. The views point into the caller's text and are valid only as
// long as it is.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    out.push_back(
        line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

// A '\r' is dropped at the end too, so files with Windows line ends read like the others.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Money and figures for axis labels: 950, 1.5K, 2M.
std::string Short(double v) {
  const double a = std::abs(v);
  // Tested from the largest unit down, so 1000000 becomes 1M and not 1000K.
  if (a >= 1e9) return fmt::format("{:g}G", v / 1e9);
  if (a >= 1e6) return fmt::format("{:g}M", v / 1e6);
  if (a >= 1e3) return fmt::format("{:g}K", v / 1e3);
  return fmt::format("{:g}", v);
}

// Works in one pass over the input, so the ampersand of a replacement is not escaped again.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

}  // namespace

PacingSeriesResult ParsePacingCsv(std::string_view text, std::string_view file) {
  PacingSeriesResult result;
  // The series is set only after the last row has passed, so a failure carries the message and no
  // partial rows.
  const auto fail = [&](int line, const std::string& reason) {
    result.error = fmt::format("{}: line {}: {}", file, line, reason);
    return result;
  };
  // The order here is the order of values[] below: 0 minute, 1 money, 2 income, 3 size-ups. Change
  // both together.
  static constexpr const char* kNeeded[] = {"minute", "money", "income_per_minute", "bought_sizeup"};
  std::map<std::string, std::size_t> columns;
  std::size_t width = 0;
  PacingSeries s;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Without a final newline find gives npos, which is cut to the text's size; pos then moves
    // past the end and the loop stops.
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    // Counted before blank lines are skipped, so messages give the line number an editor shows.
    ++lineNumber;
    if (line.empty()) continue;
    const std::vector<std::string_view> fields = Fields(line);
    // Fields never returns an empty list, so width is 0 only until the header is read. The check
    // after the loop relies on this too.
    if (columns.empty() && width == 0) {
      width = fields.size();
      // When a name occurs twice, the later column wins.
      for (std::size_t i = 0; i < fields.size(); ++i) columns[std::string(Trim(fields[i]))] = i;
      for (const char* name : kNeeded)
        if (!columns.contains(name))
          return fail(lineNumber, fmt::format("the header has no column \"{}\"", name));
      continue;
    }
    // Besides catching broken rows, this keeps the column indexes taken from the header within
    // this row's fields.
    if (fields.size() != width)
      return fail(lineNumber,
                  fmt::format("expected {} fields like the header, got {}", width, fields.size()));
    double values[4] = {};
    for (int k = 0; k < 4; ++k) {
      const std::string_view field = Trim(fields[columns[kNeeded[k]]]);
      double v = 0;
      // The number must fill the whole field: "12x" stops at the x and is refused. from_chars also
      // accepts "inf" and "nan", hence the isfinite test.
      const auto [p, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
      if (field.empty() || ec != std::errc() || p != field.data() + field.size() || !std::isfinite(v))
        return fail(lineNumber, fmt::format("column \"{}\": \"{}\" is not a number", kNeeded[k], field));
      values[k] = v;
    }
    // Minutes must strictly grow, so a repeated minute is refused as well. PacingSvg takes the
    // last one as the largest.
    if (!s.minute.empty() && values[0] <= s.minute.back())
      return fail(lineNumber,
                  fmt::format("minute {} does not come after minute {}", values[0], s.minute.back()));
    s.minute.push_back(values[0]);
    s.money.push_back(values[1]);
    s.incomePerMinute.push_back(values[2]);
    s.sizeUps.push_back(values[3]);
  }
  if (width == 0) return fail(std::max(lineNumber, 1), "empty file: expected a header line");
  if (s.minute.empty()) return fail(lineNumber, "no rows after the header");
  result.series = std::move(s);
  return result;
}

PacingSeriesResult LoadPacingCsv(const std::filesystem::path& file) {
  PacingSeriesResult result;
  const std::optional<std::string> text = datafile::ReadText(file, result.error);
  if (!text) return result;
  return ParsePacingCsv(*text, file.string());
}

// Takes the smallest step of 1, 2 or 5 times a power of ten that is not below range / count. For 0
// to 47 with count 10, raw is 4.7 and power is 1, so the step is 5 and the ticks run 0, 5, ... 50.
std::vector<double> NiceTicks(double low, double high, int count) {
  // An empty or reversed range would give log10 a zero or negative value, so it is widened to one
  // unit.
  if (!(high > low)) high = low + 1;
  const double raw = (high - low) / std::max(1, count);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // Stays when raw is above five powers: raw 7.2 gives a step of 10.
  double step = power * 10;
  for (double m : {1.0, 2.0, 5.0})
    if (power * m >= raw) {
      step = power * m;
      break;
    }
  std::vector<double> ticks;
  // Just under one full step is added, so a high that is itself a tick ends the list: 0 to 100 by
  // 10 stops at 100, as 110 is not below 109.99.
  for (double t = std::floor(low / step) * step; t < high + step * 0.999; t += step) ticks.push_back(t);
  return ticks;
}

std::string PacingSvg(const PacingSeries& s, std::string_view title) {
  constexpr double kWidth = 960, kHeight = 640;
  constexpr double kLeft = 90, kRight = 30, kTop = 70, kBottom = 60, kGap = 50;
  const double plotW = kWidth - kLeft - kRight;
  // (640 - 70 - 60 - 50) / 2 gives 230 for each panel.
  const double panelH = (kHeight - kTop - kBottom - kGap) / 2;
  // Needs at least one row, which ParsePacingCsv ensures. The axis ends at the last tick, not the
  // last minute: 47 minutes give an axis to 50, where minute 25 lies at x = 90 + 840 * 25 / 50 =
  // 510.
  const std::vector<double> xTicks = NiceTicks(0, std::max(1.0, s.minute.back()), 10);
  const double xMax = xTicks.back();
  const auto X = [&](double minute) { return kLeft + plotW * minute / xMax; };

  std::string svg = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
      "font-family=\"sans-serif\" font-size=\"12\">\n"
      "<rect width=\"{0}\" height=\"{1}\" fill=\"white\"/>\n"
      "<text x=\"{2}\" y=\"30\" text-anchor=\"middle\" font-size=\"18\" font-weight=\"bold\">{3}</text>\n",
      kWidth, kHeight, kWidth / 2, Escape(title));

  // One panel: frame, y ticks with grid lines, axis title and the series as a polyline. The y axis
  // is logarithmic (one tick a power of ten): prices and income grow by factors, and a linear axis
  // would flatten the first hour into the floor. Values below 1 sit on the floor.
  const auto panel = [&](const std::vector<double>& values, double top, const char* axis, const char* color,
                         const char* id) {
    const double peak = *std::max_element(values.begin(), values.end());
    // At least one decade is drawn, even for all-zero values. The small subtraction keeps rounding
    // in log10 from adding a decade to an exact power of ten: a peak of 1000 gives 3, one of 25000
    // gives 5.
    const int decades = std::max(1, static_cast<int>(std::ceil(std::log10(std::max(peak, 10.0)) - 1e-9)));
    // SVG y grows downwards, so the height is taken off the panel's bottom. With top 70 and 5
    // decades, 1000 lies at 300 - 230 * 3 / 5 = 162.
    const auto Y = [&](double v) {
      return top + panelH - panelH * std::log10(std::max(v, 1.0)) / static_cast<double>(decades);
    };
    svg += fmt::format("<g id=\"{}\">\n", id);
    for (int d = 0; d <= decades; ++d) {
      const double t = std::pow(10.0, d);
      svg += fmt::format(
          "<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{2:.1f}\" y2=\"{1:.1f}\" stroke=\"#e4e4e4\"/>"
          "<text x=\"{3:.1f}\" y=\"{4:.1f}\" text-anchor=\"end\">{5}</text>\n",
          kLeft, Y(t), kLeft + plotW, kLeft - 8, Y(t) + 4, Short(t));
    }
    svg += fmt::format(
        "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{:.1f}\" fill=\"none\" stroke=\"#333\"/>\n", kLeft,
        top, plotW, panelH);
    svg += fmt::format(
        "<text x=\"20\" y=\"{0:.1f}\" text-anchor=\"middle\" transform=\"rotate(-90 20 "
        "{0:.1f})\">{1}</text>\n",
        top + panelH / 2, axis);
    svg += fmt::format("<polyline fill=\"none\" stroke=\"{}\" stroke-width=\"2\" points=\"", color);
    for (std::size_t i = 0; i < values.size(); ++i)
      svg += fmt::format("{}{:.1f},{:.1f}", i ? " " : "", X(s.minute[i]), Y(values[i]));
    svg += "\"/>\n</g>\n";
  };
  const double top1 = kTop, top2 = kTop + panelH + kGap;
  panel(s.money, top1, "Money ($, log scale)", "#1f77b4", "money");
  panel(s.incomePerMinute, top2, "Income ($ per game minute, log)", "#2ca02c", "income");

  // Minute ticks under each panel, labels under the lower one.
  for (double t : xTicks) {
    for (double top : {top1, top2})
      svg +=
          fmt::format("<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\" stroke=\"#333\"/>",
                      X(t), top + panelH, top + panelH + 5);
    svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">{}</text>\n", X(t),
                       top2 + panelH + 20, Short(t));
  }
  svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">Game time (minutes)</text>\n",
                     kLeft + plotW / 2, kHeight - 12);

  // Size-ups: a dashed line through both panels at the end of the minute they were bought in.
  // Labels of marks closer than a text's height step down to the next of four heights so they do
  // not print over each other.
  const double labelHeights[] = {top1 + 110, top1 + 225, top2 + 110, top2 + 225};
  constexpr double kLabelSpacing = 12;
  int count = 0;
  int level = 0;
  // Far to the left, so the first label starts at the first height.
  double lastLabelX = -1e9;
  svg += "<g id=\"size-ups\" stroke=\"#d62728\" stroke-dasharray=\"4 3\">\n";
  for (std::size_t i = 0; i < s.minute.size(); ++i) {
    // Several size-ups in one minute draw one line each at the same x; only their labels are set
    // apart.
    for (int k = 0; k < static_cast<int>(s.sizeUps[i]); ++k) {
      ++count;
      const double x = X(s.minute[i]);
      const double labelX = x - 3;
      // Compares with the previous label only. On an axis to 100 a minute is 8.4 wide, so marks in
      // neighbouring minutes step down; on one to 50 it is 16.8 and they stay at the first height.
      // A fifth close label returns to the first height.
      level = labelX - lastLabelX < kLabelSpacing ? (level + 1) % 4 : 0;
      lastLabelX = labelX;
      svg += fmt::format(
          "<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\"/>"
          "<text x=\"{3:.1f}\" y=\"{4:.1f}\" fill=\"#d62728\" stroke=\"none\" font-size=\"10\" "
          "transform=\"rotate(-90 {3:.1f} {4:.1f})\">size-up {5} (min {6:g})</text>\n",
          x, top1, top2 + panelH, labelX, labelHeights[level], count, s.minute[i]);
    }
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace lt::app

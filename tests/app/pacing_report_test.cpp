// The pacing picture: the timeline CSV reader's refusals with their line, and the SVG's content.
#include "app/pacing_report.h"

#include <gtest/gtest.h>

namespace lt::app {
namespace {

// Feeds small CSV texts to the parser, a hand-made series to the SVG writer and plain ranges to
// the tick chooser, each without the game running. The parser's result carries either a series or
// an error, and the error texts are compared whole, so rewording one means changing it here too.
// The picture is checked by searching its text for marks and labels, which leaves its layout free
// to change.
constexpr const char* kHeader = "minute,money,income_per_minute,owned_Hatchback,bought_sizeup\n";

TEST(PacingCsv, ReadsTheNeededColumnsWhereverTheyStand) {
  // No column stands where kHeader has it: the row 5,0,20,3,1 must give minute 1, money 3, income
  // 20 and no size-up. The blank line at the end must not count as a row.
  const PacingSeriesResult r = ParsePacingCsv(
      "owned_Hatchback,bought_sizeup,income_per_minute,money,minute\n5,0,20,3,1\n6,1,40,10,2\n\n", "t.csv");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.series->minute, (std::vector<double>{1, 2}));
  EXPECT_EQ(r.series->money, (std::vector<double>{3, 10}));
  EXPECT_EQ(r.series->incomePerMinute, (std::vector<double>{20, 40}));
  EXPECT_EQ(r.series->sizeUps, (std::vector<double>{0, 1}));
}

TEST(PacingCsv, RefusesABadFileWithItsNameAndLine) {
  struct Case {
    std::string text;
    const char* error;
  };
  const std::string h = kHeader;
  const Case cases[] = {
      {"", "t.csv: line 1: empty file: expected a header line"},
      {"minute,money,bought_sizeup\n1,2,0\n",
       "t.csv: line 1: the header has no column \"income_per_minute\""},
      {h, "t.csv: line 1: no rows after the header"},
      {h + "1,2,3,4,0\n2,5,6,7\n", "t.csv: line 3: expected 5 fields like the header, got 4"},
      {h + "1,2,3,4,0\n2,lots,6,7,0\n", "t.csv: line 3: column \"money\": \"lots\" is not a number"},
      {h + "1,,3,4,0\n", "t.csv: line 2: column \"money\": \"\" is not a number"},
      {h + "2,2,3,4,0\n2,5,6,7,0\n", "t.csv: line 3: minute 2 does not come after minute 2"},
  };
  for (const Case& c : cases) {
    const PacingSeriesResult r = ParsePacingCsv(c.text, "t.csv");
    EXPECT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
  EXPECT_EQ(LoadPacingCsv("/nonexistent/t.csv").error, "/nonexistent/t.csv: cannot be opened");
}

TEST(PacingSvg, PlotsBothSeriesMarksEverySizeUpAndLabelsTheAxes) {
  PacingSeries s;
  s.minute = {1, 2, 3, 4};
  s.money = {10, 500, 200, 1500};
  s.incomePerMinute = {20, 40, 80, 160};
  // Size-ups are counts per row, while the marks are numbered through the whole run: row 2 brings
  // number 1, and row 4 brings numbers 2 and 3.
  s.sizeUps = {0, 1, 0, 2};
  const std::string svg = PacingSvg(s, "Pacing <test>");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  EXPECT_NE(svg.find("Pacing &lt;test&gt;"), std::string::npos) << "the title is escaped";
  std::size_t polylines = 0;
  // Searching on from at + 1 steps past the match just handled; from `at` the loop would find it
  // again without end.
  for (std::size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1)) {
    ++polylines;
    const std::size_t points = svg.find("points=\"", at);
    // points=" is 8 characters long, so the list starts at points + 8 and runs up to the closing
    // quote.
    const std::string list = svg.substr(points + 8, svg.find('"', points + 8) - points - 8);
    EXPECT_EQ(std::count(list.begin(), list.end(), ','), 4) << "one x,y pair per row: " << list;
  }
  EXPECT_EQ(polylines, 2u);
  EXPECT_NE(svg.find("size-up 1 (min 2)"), std::string::npos);
  EXPECT_NE(svg.find("size-up 3 (min 4)"), std::string::npos) << "two size-ups in one minute get two marks";
  EXPECT_NE(svg.find("Game time (minutes)"), std::string::npos);
  EXPECT_NE(svg.find("Money ($"), std::string::npos);
  // The peak is 1500, so the top tick is 10,000. The angle brackets make the search match a whole
  // label.
  EXPECT_NE(svg.find(">10K<"), std::string::npos) << "money ticks reach the power of ten above the peak";
  EXPECT_EQ(svg.find(">100K<"), std::string::npos) << "and stop there";
}

TEST(PacingSvg, TicksAreRoundAndCoverTheRange) {
  EXPECT_EQ(NiceTicks(0, 120, 10), (std::vector<double>{0, 20, 40, 60, 80, 100, 120}));
  // Steps of 1 would need eight ticks where five are asked for; steps of 2 need five, and the last
  // one, 8, passes the end of the range.
  EXPECT_EQ(NiceTicks(0, 7, 5), (std::vector<double>{0, 2, 4, 6, 8}));
  const std::vector<double> flat = NiceTicks(0, 0, 5);  // a flat series still gets an axis
  ASSERT_GE(flat.size(), 2u);
  EXPECT_GE(flat.back(), 1);
}

}  // namespace
}  // namespace lt::app

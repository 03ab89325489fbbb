// Text layout in a rectangle: wrapping, shrinking to fit, keeping a box on the screen.
#include "platform/ui/text_fitting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lt {
namespace {

// A fixed-width stand-in for a font: every character is 0.5 of the pixel size wide.
float HalfEm(std::string_view run, float pixelSize) {
  return 0.5f * pixelSize * static_cast<float>(run.size());
}

std::vector<std::string> Lines(std::string_view text, const std::vector<TextLine>& lines) {
  std::vector<std::string> out;
  for (const TextLine& l : lines) out.emplace_back(text.substr(l.begin, l.end - l.begin));
  return out;
}

TEST(TextFitting, WrapsBetweenWordsBreaksAtNewlinesAndCutsOnlyAWordWiderThanTheBox) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Merge three cars", 200, {"Merge three cars"}},  // 16 characters of 10 px: 160 px
      {"Merge three cars", 100, {"Merge", "three cars"}},
      {"New car!\nGet one car", 400, {"New car!", "Get one car"}},
      {"$1,000.00K", 60, {"$1,000", ".00K"}},  // one word wider than the box: cut
      {"", 100, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Lines(c.text, WrapText(c.text, c.width, 20, HalfEm)), c.lines);
  }
}

TEST(TextFitting, ShrinksUntilNoWordIsCutAndTheLinesFitDownToTheMinimum) {
  struct Case {
    const char* text;
    Vec2 box;
    float minSize;
    bool shrink;
    float size;  // expected pixel size (within a quarter pixel)
    bool fits;
    int lines;
  };
  const Case cases[] = {
      {"$2.88M", {200, 40}, 12, true, 40, true, 1},        // fits as asked
      {"$1,000.00K", {150, 40}, 12, true, 30, true, 1},    // ten characters in 150 px: 30 px
      {"$1,000.00K", {150, 40}, 32, true, 32, false, 2},   // the minimum still cuts it: drawn at the minimum
      {"$1,000.00K", {150, 40}, 12, false, 40, false, 2},  // no shrinking: wraps at the asked size
      {"Tap to speed up now", {200, 40}, 12, true, 21, true, 1},  // 19 characters in 200 px: one line
      {"a b", {5, 100}, 12, true, 12, false, 2},  // a letter wider than the box even at the minimum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FittedText f = FitText(c.text, c.box, 40, c.minSize, c.shrink, HalfEm);
    EXPECT_NEAR(f.pixelSize, c.size, 0.25f);
    EXPECT_EQ(f.fits, c.fits);
    EXPECT_EQ(static_cast<int>(f.lines.size()), c.lines);
    if (f.fits) {
      for (const TextLine& l : f.lines) EXPECT_LE(l.width, c.box.x);
    }
  }
}

TEST(TextFitting, KeepsABoxOnTheScreen) {
  const Rect screen{{0, 0}, {360, 640}};
  struct Case {
    Rect box;
    Rect kept;
  };
  const Case cases[] = {
      {{{100, 100}, {200, 150}}, {{100, 100}, {200, 150}}},  // already inside
      {{{300, 600}, {440, 660}}, {{220, 580}, {360, 640}}},  // past the top right: moved in
      {{{-50, -10}, {50, 20}}, {{0, 0}, {100, 30}}},         // past the bottom left
      {{{-100, 10}, {500, 40}}, {{0, 10}, {360, 40}}},       // wider than the screen: cut to it
  };
  for (const Case& c : cases) EXPECT_EQ(KeepInside(c.box, screen), c.kept);
}

}  // namespace
}  // namespace lt

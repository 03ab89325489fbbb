// Laying a text out in its rectangle: lines broken at newlines and wrapped at spaces, a size that
// shrinks until the text fits, and a rectangle kept on the screen. Pure functions over a width
// measure, so the client's font and a test's fixed-width stand-in lay out by the same rules.
#pragma once

#include "platform/ui/rect_transform.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace lt {

// The smallest text the client draws, in pixels: a smaller size would not be readable on a phone.
inline constexpr float kMinReadablePixels = 12;

// Width in pixels of a run of UTF-8 text drawn at a pixel size.
using MeasureText = std::function<float(std::string_view run, float pixelSize)>;

struct TextLine {
  std::size_t begin = 0;  // byte offsets into the text
  std::size_t end = 0;
  float width = 0;  // pixels
};

struct FittedText {
  float pixelSize = 0;
  std::vector<TextLine> lines;
  // False when even the smallest allowed size overflows the box (the text is drawn anyway, at that
  // size): a word wider than the box, or more lines than its height holds.
  bool fits = true;
};

// Lines at `pixelSize` within `width`: breaks at each newline, wraps between words, and cuts a word
// that is wider than the whole width on its own between characters. Spaces at a wrap are dropped.
[[nodiscard]] std::vector<TextLine> WrapText(std::string_view text, float width, float pixelSize,
                                             const MeasureText& measure);

// The text laid out in `box` (pixels): at `pixelSize` when it fits there (no word cut and every
// line within the box's height); otherwise, with `shrink`, at the largest size down to
// `minPixelSize` that fits, else at `minPixelSize`. Without `shrink` it keeps `pixelSize` and wraps.
[[nodiscard]] FittedText FitText(std::string_view text, Vec2 box, float pixelSize, float minPixelSize,
                                 bool shrink, const MeasureText& measure);

// `box` moved the least distance that puts it inside `screen`; a box wider or taller than the
// screen is cut to the screen's size along that side first.
[[nodiscard]] Rect KeepInside(Rect box, const Rect& screen);

}  // namespace lt

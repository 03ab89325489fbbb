// Text layout shared by the client's painter and the headless tests.
#include "platform/ui/text_fitting.h"

#include <algorithm>

namespace lt {
namespace {

// The byte after the UTF-8 character that starts at `i`.
std::size_t NextCharacter(std::string_view text, std::size_t i) {
  ++i;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  return i;
}

struct Wrapped {
  std::vector<TextLine> lines;
  bool cutWord = false;
};

Wrapped Wrap(std::string_view text, float width, float pixelSize, const MeasureText& measure) {
  Wrapped out;
  auto widthOf = [&](std::size_t b, std::size_t e) { return measure(text.substr(b, e - b), pixelSize); };
  std::size_t pos = 0;
  for (;;) {
    const std::size_t lineEnd = std::min(text.find('\n', pos), text.size());
    std::size_t p = pos;
    do {
      std::size_t end = p;
      for (std::size_t q = p; q < lineEnd;) {
        std::size_t wordStart = q;
        while (wordStart < lineEnd && text[wordStart] == ' ') ++wordStart;
        std::size_t wordEnd = wordStart;
        while (wordEnd < lineEnd && text[wordEnd] != ' ') ++wordEnd;
        if (widthOf(p, wordEnd) <= width) {
          end = q = wordEnd;
          continue;
        }
        if (end == p) {
          // The line's first word is wider than the box: as many characters as fit, at least one.
          out.cutWord = true;
          end = NextCharacter(text, p);
          while (end < wordEnd && widthOf(p, NextCharacter(text, end)) <= width)
            end = NextCharacter(text, end);
        }
        break;
      }
      out.lines.push_back({p, end, widthOf(p, end)});
      p = end;
      while (p < lineEnd && text[p] == ' ') ++p;
    } while (p < lineEnd);
    if (lineEnd >= text.size()) break;
    pos = lineEnd + 1;
  }
  return out;
}

bool Fits(const Wrapped& w, float boxHeight, float pixelSize) {
  constexpr float kSlack = 0.5f;  // pixels: rounding of the box's edges
  return !w.cutWord && static_cast<float>(w.lines.size()) * pixelSize <= boxHeight + kSlack;
}

}  // namespace

std::vector<TextLine> WrapText(std::string_view text, float width, float pixelSize,
                               const MeasureText& measure) {
  return Wrap(text, width, pixelSize, measure).lines;
}

FittedText FitText(std::string_view text, Vec2 box, float pixelSize, float minPixelSize, bool shrink,
                   const MeasureText& measure) {
  Wrapped full = Wrap(text, box.x, pixelSize, measure);
  if (Fits(full, box.y, pixelSize)) return {pixelSize, std::move(full.lines), true};
  if (!shrink || minPixelSize >= pixelSize) return {pixelSize, std::move(full.lines), false};
  Wrapped smallest = Wrap(text, box.x, minPixelSize, measure);
  if (!Fits(smallest, box.y, minPixelSize)) return {minPixelSize, std::move(smallest.lines), false};
  // Fitting is not quite monotonic in the size (a wrap can move), so the search keeps the largest
  // size it has seen fit.
  float fitting = minPixelSize, overflowing = pixelSize;
  Wrapped best = std::move(smallest);
  for (int step = 0; step < 8 && overflowing - fitting > 0.25f; ++step) {
    const float mid = (fitting + overflowing) * 0.5f;
    Wrapped w = Wrap(text, box.x, mid, measure);
    if (Fits(w, box.y, mid)) {
      fitting = mid;
      best = std::move(w);
    } else {
      overflowing = mid;
    }
  }
  return {fitting, std::move(best.lines), true};
}

Rect KeepInside(Rect box, const Rect& screen) {
  for (int axis = 0; axis < 2; ++axis) {
    float& lo = box.min[axis];
    float& hi = box.max[axis];
    const float screenLo = screen.min[axis], screenHi = screen.max[axis];
    if (hi - lo > screenHi - screenLo) {
      // Cut to the screen around the box's own centre, then moved in below.
      const float centre = (lo + hi) * 0.5f, half = (screenHi - screenLo) * 0.5f;
      lo = centre - half;
      hi = centre + half;
    }
    if (lo < screenLo) {
      hi += screenLo - lo;
      lo = screenLo;
    } else if (hi > screenHi) {
      lo -= hi - screenHi;
      hi = screenHi;
    }
  }
  return box;
}

}  // namespace lt

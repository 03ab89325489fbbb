// Widgets drawn with ImGui draw lists: rounded images with fill amounts, aligned texts, sliders.
#include "client/widget_painter.h"

#include "client/imgui_layer.h"
#include "platform/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace lt::client {
namespace {

constexpr float kPi = 3.14159265f;

ImU32 ToImColor(Color c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a, 0.0f, 1.0f)));
}

Color Multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A pie slice of `fraction` of a full turn around `center`, clipped by the caller; split into
// pieces under a quarter turn so each one is a convex fan.
void FillPie(ImDrawList& list, ImVec2 center, float radius, float startAngle, float fraction, bool clockwise,
             ImU32 color) {
  const float sweep = fraction * 2.0f * kPi * (clockwise ? 1.0f : -1.0f);
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi * 0.5f))));
  for (int i = 0; i < pieces; ++i) {
    const float a0 = startAngle + sweep * static_cast<float>(i) / static_cast<float>(pieces);
    const float a1 = startAngle + sweep * static_cast<float>(i + 1) / static_cast<float>(pieces);
    list.PathLineTo(center);
    list.PathArcTo(center, radius, std::min(a0, a1), std::max(a0, a1), 12);
    list.PathFillConvex(color);
  }
}

}  // namespace

void WidgetPainter::Paint(Engine& engine) {
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  screenWidth_ = static_cast<float>(engine.screen().width);
  screenHeight_ = static_cast<float>(engine.screen().height);

  // Buttons and sliders are looked for under the canvases only: the rest of the scene (every car,
  // road and tree) holds none and would cost a walk over thousands of objects a frame.
  const std::vector<Canvas*> canvases = engine.ui().RootCanvasesInDrawOrder();
  tints_.clear();
  for (Canvas* canvas : canvases) {
    for (Button* b : canvas->gameObject().GetComponentsInChildren<Button>()) {
      const Graphic* target = b->targetGraphic.Get();
      if (!target) target = b->GetComponent<Graphic>();
      if (target) tints_[target] = b->currentTint();
    }
  }

  for (Graphic* g : engine.ui().GraphicsInDrawOrder()) {
    Rect rect;
    Vec2 unitScale;
    if (!LayoutScreenRect(g->gameObject(), rect, unitScale)) continue;
    Color color = g->color;
    if (auto it = tints_.find(g); it != tints_.end()) color = Multiply(color, it->second);
    if (color.a <= 0.002f || rect.width() <= 0 || rect.height() <= 0) continue;
    if (auto* image = dynamic_cast<Image*>(g))
      PaintImage(list, *image, rect, color);
    else if (auto* text = dynamic_cast<Text*>(g))
      PaintText(list, *text, rect, unitScale.y, color);
  }
  // A slider with neither fill nor handle graphic still shows where it stands.
  for (Canvas* canvas : canvases) {
    for (Slider* s : canvas->gameObject().GetComponentsInChildren<Slider>()) {
      if (s->fillRect || s->handleRect) continue;
      Rect rect;
      Vec2 unitScale;
      if (LayoutScreenRect(s->gameObject(), rect, unitScale)) PaintBareSlider(list, *s, rect);
    }
  }
}

void WidgetPainter::PaintImage(ImDrawList& list, const Image& image, const Rect& rect, Color color) const {
  // Screen pixels have y up; ImGui's have y down.
  const ImVec2 topLeft(rect.min.x, screenHeight_ - rect.max.y);
  const ImVec2 bottomRight(rect.max.x, screenHeight_ - rect.min.y);
  // A layer over the whole screen (the dimming behind a pop-up) keeps square corners.
  const bool coversScreen = rect.min.x <= 0.5f && rect.min.y <= 0.5f && rect.max.x >= screenWidth_ - 0.5f &&
                            rect.max.y >= screenHeight_ - 0.5f;
  const float rounding = coversScreen ? 0.0f : std::min(rect.width(), rect.height()) * cornerShare;
  const ImU32 col = ToImColor(color);
  if (image.type != Image::Type::Filled || image.clampedFillAmount() >= 1.0f) {
    if (!image.sprite.empty() && PaintSprite(list, image.sprite, topLeft, bottomRight, color)) return;
    list.AddRectFilled(topLeft, bottomRight, col, rounding);
    return;
  }
  const float fill = image.clampedFillAmount();
  if (fill <= 0) return;
  ImVec2 clipMin = topLeft, clipMax = bottomRight;
  switch (image.fillMethod) {
    case Image::FillMethod::Horizontal:
      if (image.fillOrigin == 1)
        clipMin.x = bottomRight.x - rect.width() * fill;
      else
        clipMax.x = topLeft.x + rect.width() * fill;
      break;
    case Image::FillMethod::Vertical:
      if (image.fillOrigin == 1)
        clipMax.y = topLeft.y + rect.height() * fill;
      else
        clipMin.y = bottomRight.y - rect.height() * fill;
      break;
    case Image::FillMethod::Radial360: {
      // Angles in ImGui's frame (y down): bottom is +pi/2, right 0, top -pi/2, left pi; clockwise
      // on screen is increasing angle there.
      const float starts[4] = {kPi * 0.5f, 0.0f, -kPi * 0.5f, kPi};
      const float start = starts[std::clamp(image.fillOrigin, 0, 3)];
      const ImVec2 center((topLeft.x + bottomRight.x) * 0.5f, (topLeft.y + bottomRight.y) * 0.5f);
      const float radius = 0.5f * std::hypot(rect.width(), rect.height()) + 1.0f;
      list.PushClipRect(topLeft, bottomRight, true);
      FillPie(list, center, radius, start, fill, image.fillClockwise, col);
      list.PopClipRect();
      return;
    }
  }
  // The full rounded shape cut by the fill edge: the bar keeps its rounded start.
  list.PushClipRect(clipMin, clipMax, true);
  list.AddRectFilled(topLeft, bottomRight, col, rounding);
  list.PopClipRect();
}

bool WidgetPainter::PaintSprite(ImDrawList& list, const std::string& sprite, const ImVec2& topLeft,
                                const ImVec2& bottomRight, Color color) const {
  const float w = bottomRight.x - topLeft.x;
  const float h = bottomRight.y - topLeft.y;
  const float side = std::min(w, h);
  const ImVec2 c((topLeft.x + bottomRight.x) * 0.5f, (topLeft.y + bottomRight.y) * 0.5f);
  const ImU32 col = ToImColor(color);
  const ImU32 ink = ToImColor(Color(0.16f, 0.16f, 0.22f, color.a));
  if (sprite == "ad") {
    // A video badge: a rounded square with a play triangle.
    const float half = side * 0.5f;
    list.AddRectFilled(ImVec2(c.x - half, c.y - half), ImVec2(c.x + half, c.y + half), col, side * 0.22f);
    const float t = side * 0.22f;
    list.AddTriangleFilled(ImVec2(c.x - t * 0.8f, c.y - t), ImVec2(c.x - t * 0.8f, c.y + t),
                           ImVec2(c.x + t * 1.1f, c.y), ToImColor(Color(0.27f, 0.75f, 0.32f, color.a)));
    return true;
  }
  if (sprite == "hand") {
    // A pointing finger over a rounded palm, fingertip at the top centre.
    const ImU32 edge = ToImColor(Color(0.2f, 0.2f, 0.25f, color.a * 0.6f));
    const float fw = side * 0.2f;
    const ImVec2 fingerMin(c.x - fw * 0.5f, topLeft.y + side * 0.04f);
    const ImVec2 fingerMax(c.x + fw * 0.5f, c.y + side * 0.1f);
    const ImVec2 palmMin(c.x - side * 0.28f, c.y - side * 0.05f);
    const ImVec2 palmMax(c.x + side * 0.3f, c.y + side * 0.45f);
    list.AddRectFilled(fingerMin, fingerMax, col, fw * 0.5f);
    list.AddRectFilled(palmMin, palmMax, col, side * 0.14f);
    list.AddRect(fingerMin, fingerMax, edge, fw * 0.5f, 0, std::max(1.0f, side * 0.025f));
    list.AddRect(palmMin, palmMax, edge, side * 0.14f, 0, std::max(1.0f, side * 0.025f));
    return true;
  }
  if (sprite.rfind("car", 0) == 0 && sprite.size() > 3) {
    // A side view: body, cabin and two wheels, in the kind's colour.
    const float bw = w * 0.9f, bh = h * 0.32f;
    const ImVec2 bodyMin(c.x - bw * 0.5f, c.y - bh * 0.2f);
    const ImVec2 bodyMax(c.x + bw * 0.5f, c.y + bh * 0.8f);
    list.AddRectFilled(ImVec2(c.x - bw * 0.28f, bodyMin.y - h * 0.26f),
                       ImVec2(c.x + bw * 0.22f, bodyMin.y + 1), col, h * 0.08f);
    list.AddRectFilled(bodyMin, bodyMax, col, bh * 0.35f);
    const float r = h * 0.13f;
    list.AddCircleFilled(ImVec2(c.x - bw * 0.28f, bodyMax.y), r, ink, 12);
    list.AddCircleFilled(ImVec2(c.x + bw * 0.28f, bodyMax.y), r, ink, 12);
    return true;
  }
  return false;
}

void WidgetPainter::PaintText(ImDrawList& list, const Text& text, const Rect& rect, float unitScale,
                              Color color) const {
  if (text.text.empty()) return;
  const float pixelSize = text.fontSize * unitScale;
  if (pixelSize < 1.0f) return;
  ImFont* font = imgui_.Font(text.bold, pixelSize);
  const float scale = pixelSize / font->FontSize;
  const float wrapWidth = rect.width();

  // Lines broken at newlines and wrapped at word boundaries to the rectangle's width.
  struct Line {
    const char* begin;
    const char* end;
    float width;
  };
  std::vector<Line> lines;
  const char* s = text.text.c_str();
  const char* const end = s + text.text.size();
  while (s <= end) {
    const char* lineEnd = std::find(s, end, '\n');
    const char* p = s;
    do {
      const char* wrap = font->CalcWordWrapPositionA(scale, p, lineEnd, wrapWidth);
      if (wrap == p && wrap < lineEnd) ++wrap;  // a word wider than the box still moves on
      const float w = font->CalcTextSizeA(pixelSize, FLT_MAX, 0.0f, p, wrap).x;
      lines.push_back({p, wrap, w});
      p = wrap;
      while (p < lineEnd && *p == ' ') ++p;
    } while (p < lineEnd);
    s = lineEnd + 1;
  }

  const int column = static_cast<int>(text.alignment) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(text.alignment) / 3;     // 0 upper, 1 middle, 2 lower
  const float lineHeight = pixelSize;
  const float blockHeight = lineHeight * static_cast<float>(lines.size());
  const float top = screenHeight_ - rect.max.y;
  float y = row == 0   ? top
            : row == 1 ? top + (rect.height() - blockHeight) * 0.5f
                       : top + rect.height() - blockHeight;
  const ImU32 col = ToImColor(color);
  for (const Line& line : lines) {
    float x = rect.min.x;
    if (column == 1) x += (rect.width() - line.width) * 0.5f;
    if (column == 2) x += rect.width() - line.width;
    // Whole pixels keep the glyphs crisp.
    list.AddText(font, pixelSize, ImVec2(std::round(x), std::round(y)), col, line.begin, line.end);
    y += lineHeight;
  }
}

void WidgetPainter::PaintBareSlider(ImDrawList& list, const Slider& slider, const Rect& rect) const {
  const bool vertical = slider.direction == Slider::Direction::BottomToTop ||
                        slider.direction == Slider::Direction::TopToBottom;
  const bool reversed = slider.direction == Slider::Direction::RightToLeft ||
                        slider.direction == Slider::Direction::TopToBottom;
  float t = slider.normalizedValue();
  if (reversed) t = 1.0f - t;
  const ImVec2 a(rect.min.x, screenHeight_ - rect.max.y);
  const ImVec2 b(rect.max.x, screenHeight_ - rect.min.y);
  const float thickness = (vertical ? rect.width() : rect.height()) * 0.3f;
  const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
  const ImU32 track = IM_COL32(255, 255, 255, 90);
  const ImU32 knob = slider.IsInteractable() ? IM_COL32(255, 255, 255, 255) : IM_COL32(200, 200, 200, 160);
  if (vertical) {
    list.AddRectFilled(ImVec2(c.x - thickness * 0.5f, a.y), ImVec2(c.x + thickness * 0.5f, b.y), track,
                       thickness * 0.5f);
    list.AddCircleFilled(ImVec2(c.x, b.y - t * rect.height()), thickness * 1.2f, knob);
  } else {
    list.AddRectFilled(ImVec2(a.x, c.y - thickness * 0.5f), ImVec2(b.x, c.y + thickness * 0.5f), track,
                       thickness * 0.5f);
    list.AddCircleFilled(ImVec2(a.x + t * rect.width(), c.y), thickness * 1.2f, knob);
  }
}

}  // namespace lt::client

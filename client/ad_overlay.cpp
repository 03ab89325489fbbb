// The advertisement card and banner drawn with ImGui, and the card's hold on the pointer.
#include "client/ad_overlay.h"

#include "client/imgui_layer.h"
#include "client/window.h"
#include "platform/services/ad_service.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace lt::client {
namespace {

// Alpha is 255 in all of these, so each shape hides what lies under it. The translucent colours,
// for the progress track and the banner's edge line, are written where they are drawn.
constexpr ImU32 kPanelColor = IM_COL32(74, 56, 128, 255);
constexpr ImU32 kAccentColor = IM_COL32(255, 196, 40, 255);
constexpr ImU32 kTextColor = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kDimTextColor = IM_COL32(200, 190, 230, 255);
constexpr ImU32 kCloseColor = IM_COL32(245, 245, 250, 255);
constexpr ImU32 kCloseTextColor = IM_COL32(34, 24, 58, 255);
constexpr ImU32 kBannerColor = IM_COL32(246, 246, 242, 255);
constexpr ImU32 kBannerTextColor = IM_COL32(60, 60, 70, 255);

// Built from the public kCardRgb so the drawn background and the colour other code compares
// against cannot drift apart. It also serves as the dark lettering on the yellow "AD" badges.
ImU32 CardColor() {
  return IM_COL32(AdOverlay::kCardRgb[0], AdOverlay::kCardRgb[1], AdOverlay::kCardRgb[2], 255);
}

// Text centred on `centre`, in whole pixels so the glyphs stay crisp.
void CentredText(ImDrawList& list, ImFont* font, float size, ImVec2 centre, ImU32 color,
                 const std::string& text) {
  // FLT_MAX and a wrap width of 0 measure the text without wrapping. AddText takes the top-left
  // corner, so half the extent is subtracted: a centre at x 100 with text 33 wide gives 83.5,
  // drawn at 84.
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
  list.AddText(font, size,
               ImVec2(std::round(centre.x - extent.x * 0.5f), std::round(centre.y - extent.y * 0.5f)), color,
               text.c_str());
}

// Drawable pixels (top-left origin) of a mouse event's window point or a finger's 0..1 position.
ImVec2 MouseToPixels(int x, int y, const Window& window) {
  // SDL reports the mouse in window points, which are fewer than drawable pixels on a high-density
  // screen, while the layout is in pixels.
  const Window::PixelPoint p = window.PointToPixels(static_cast<float>(x), static_cast<float>(y));
  return {p.x, p.y};
}
ImVec2 FingerToPixels(float x, float y, const Window& window) {
  const Window::PixelPoint p = window.FingerToPixels(x, y);
  return {p.x, p.y};
}

}  // namespace

CardLayout LayoutCard(int width, int height, float dpiScale) {
  // At least 1, so a zero-sized drawable still gives positive widths and heights.
  const float w = static_cast<float>(std::max(width, 1));
  const float h = static_cast<float>(std::max(height, 1));
  CardLayout layout;
  // Sized for the narrower of the window's width and a portrait share of its height, so the
  // card reads the same on a phone and in a landscape window; never under the pixel density so
  // the close control stays a finger wide.
  layout.unit = std::max(std::min(w / 540.0f, h / 960.0f), 0.5f * std::max(dpiScale, 1.0f));
  // A 1080 x 1920 drawable at scale 2 gives min(2, 2) = 2. A 1920 x 1080 one at scale 1 is bound
  // by its height: 1080 / 960 = 1.125. At 360 x 640 and scale 2 the density floor of 1 wins over
  // 0.67.
  const float u = layout.unit;
  const float margin = 16 * u;
  // The 40% cap matters when the density floor keeps the unit large on a narrow drawable: at width
  // 200 and unit 1 the control is 80 wide, not 130.
  const float closeWidth = std::min(130 * u, w * 0.4f);
  layout.close = {w - margin - closeWidth, margin, w - margin, margin + 52 * u};
  const float panelWidth = std::min(w - 2 * margin, 460 * u);
  // The second term keeps the panel clear of the close control on very short drawables: at height
  // 200 and unit 0.5 it gives 34 + 20 = 54, where 22% of the height would be 44.
  const float panelTop = std::max(h * 0.22f, layout.close.y1 + 40 * u);
  const float panelHeight = std::min(h * 0.42f, 400 * u);
  layout.creative = {(w - panelWidth) * 0.5f, panelTop, (w + panelWidth) * 0.5f, panelTop + panelHeight};
  // Held at least 30 units above the lower edge, which leaves 16 units, the same as the margin,
  // under the 14-unit bar.
  const float barTop = std::min(layout.creative.y1 + 90 * u, h - 30 * u);
  layout.progress = {layout.creative.x0, barTop, layout.creative.x1, barTop + 14 * u};
  return layout;
}

bool AdOverlay::HandleEvent(const SDL_Event& event, const Window& window, AdService& ads) {
  // An event arriving with no card up also forgets a half-finished press, so that press cannot
  // help close a later card.
  if (!ads.CurrentCard()) {
    closePressed_ = false;
    return false;
  }
  // Laid out afresh for each event with the function DrawCard uses, so the hit area follows a
  // resize and matches the picture as long as Draw gets the same size and scale.
  const PixelSize pixels = window.drawableSize();
  const CardLayout layout = LayoutCard(pixels.width, pixels.height, window.densityScale());
  // Assigned rather than only set, so a press elsewhere cancels an earlier one on the control.
  auto press = [&](ImVec2 at) { closePressed_ = layout.close.Contains(at.x, at.y); };
  auto release = [&](ImVec2 at) {
    // Both ends must lie on the control: sliding off before release cancels, and sliding on from
    // outside does nothing.
    const bool close = closePressed_ && layout.close.Contains(at.x, at.y);
    closePressed_ = false;
    if (close) ads.CloseCard();
  };
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also send a touch as a mouse event marked SDL_TOUCH_MOUSEID. The finger cases
      // handle the touch itself, so the copy is swallowed without acting on it twice.
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
        press(MouseToPixels(event.button.x, event.button.y, window));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
        release(MouseToPixels(event.button.x, event.button.y, window));
      return true;
    case SDL_FINGERDOWN:
      press(FingerToPixels(event.tfinger.x, event.tfinger.y, window));
      return true;
    case SDL_FINGERUP:
      release(FingerToPixels(event.tfinger.x, event.tfinger.y, window));
      return true;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERMOTION:
    case SDL_MULTIGESTURE:
    // Keys too: the game under the card must not take a speed-up or a shortcut while an ad plays.
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return true;
    // Window and quit events, among others, stay available to the caller while a card is up.
    default:
      return false;
  }
}

void AdOverlay::Draw(const ImGuiLayer& imgui, const AdService& ads, int width, int height, float dpiScale,
                     int bannerHeight) const {
  // The banner goes first: a card covers it like everything else.
  if (bannerHeight > 0) DrawBanner(imgui, width, height, bannerHeight, dpiScale);
  if (const std::optional<AdCard> card = ads.CurrentCard()) DrawCard(imgui, *card, width, height, dpiScale);
}

void AdOverlay::DrawCard(const ImGuiLayer& imgui, const AdCard& card, int width, int height,
                         float dpiScale) const {
  ImDrawList& list = *imgui.Overlay();
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const CardLayout layout = LayoutCard(width, height, dpiScale);
  const float u = layout.unit;
  // A draw list paints in the order commands are added, so this full-screen fill must come before
  // the rest of the card.
  list.AddRectFilled(ImVec2(0, 0), ImVec2(w, h), CardColor());

  // The heading and its badge, top-left.
  const float badgeSize = 26 * u;
  // Centred vertically on the close control: 16 + (52 - 26) / 2 puts its top at 29 units.
  const ImVec2 badge(16 * u, layout.close.y0 + (layout.close.y1 - layout.close.y0 - badgeSize) * 0.5f);
  list.AddRectFilled(badge, ImVec2(badge.x + badgeSize * 1.5f, badge.y + badgeSize), kAccentColor, 5 * u);
  CentredText(list, imgui.Font(true, 18 * u), 18 * u,
              ImVec2(badge.x + badgeSize * 0.75f, badge.y + badgeSize * 0.5f), CardColor(), "AD");
  ImFont* heading = imgui.Font(true, 28 * u);
  list.AddText(heading, 28 * u,
               ImVec2(std::round(badge.x + badgeSize * 1.5f + 12 * u), std::round(badge.y - 1 * u)),
               kTextColor, "Advertisement");

  // The close control with the network's label.
  const PixelRect& c = layout.close;
  list.AddRectFilled(ImVec2(c.x0, c.y0), ImVec2(c.x1, c.y1), kCloseColor, (c.y1 - c.y0) * 0.5f);
  // The label may be empty; the control then still reads "Close". The bytes appended below are the
  // UTF-8 multiplication sign.
  const std::string closeLabel = card.closeLabel.empty() ? std::string("Close") : card.closeLabel;
  CentredText(list, imgui.Font(true, 26 * u), 26 * u, ImVec2((c.x0 + c.x1) * 0.5f, (c.y0 + c.y1) * 0.5f),
              kCloseTextColor, closeLabel + " \xC3\x97");

  // The stand-in for the ad itself: its kind and placement.
  const PixelRect& p = layout.creative;
  list.AddRectFilled(ImVec2(p.x0, p.y0), ImVec2(p.x1, p.y1), kPanelColor, 24 * u);
  const float midX = (p.x0 + p.x1) * 0.5f;
  const bool rewarded = card.kind == AdKind::Rewarded;
  CentredText(list, imgui.Font(true, 44 * u), 44 * u, ImVec2(midX, p.y0 + (p.y1 - p.y0) * 0.38f), kTextColor,
              rewarded ? "Rewarded video" : "Interstitial");
  if (!card.placement.empty())
    CentredText(list, imgui.Font(false, 26 * u), 26 * u, ImVec2(midX, p.y0 + (p.y1 - p.y0) * 0.58f),
                kDimTextColor, card.placement);

  // Whole seconds left, rounded up so "0 s" only shows as the card goes.
  const int seconds = static_cast<int>(std::ceil(std::max(card.secondsLeft, 0.0f)));
  // With 4.2 seconds left a rewarded card reads "Reward in 5 s".
  const std::string countdown =
      rewarded ? fmt::format("Reward in {} s", seconds) : fmt::format("Ad ends in {} s", seconds);
  CentredText(list, imgui.Font(true, 36 * u), 36 * u, ImVec2(midX, (p.y1 + layout.progress.y0) * 0.5f),
              kTextColor, countdown);
  const PixelRect& bar = layout.progress;
  // A length of zero or less counts as fully watched, which avoids the division. With 12 of 30
  // seconds left the bar is 0.6 full.
  const float watched =
      card.lengthSeconds > 0 ? std::clamp(1.0f - card.secondsLeft / card.lengthSeconds, 0.0f, 1.0f) : 1.0f;
  const float radius = (bar.y1 - bar.y0) * 0.5f;
  list.AddRectFilled(ImVec2(bar.x0, bar.y0), ImVec2(bar.x1, bar.y1), IM_COL32(255, 255, 255, 50), radius);
  if (watched > 0)
    list.AddRectFilled(ImVec2(bar.x0, bar.y0), ImVec2(bar.x0 + (bar.x1 - bar.x0) * watched, bar.y1),
                       kAccentColor, radius);
}

void AdOverlay::DrawBanner(const ImGuiLayer& imgui, int width, int height, int bannerHeight,
                           float dpiScale) const {
  ImDrawList& list = *imgui.Overlay();
  const float w = static_cast<float>(width);
  const float top = static_cast<float>(height - bannerHeight);
  const float bh = static_cast<float>(bannerHeight);
  // The banner scales with pixel density alone, not with the card's unit, so a larger window does
  // not enlarge its badge or text.
  const float s = std::max(dpiScale, 0.5f);
  list.AddRectFilled(ImVec2(0, top), ImVec2(w, static_cast<float>(height)), kBannerColor);
  list.AddLine(ImVec2(0, top), ImVec2(w, top), IM_COL32(0, 0, 0, 60), 1.0f * s);
  // The strip's height limits the badge when it is thin: at scale 2, a 60-pixel strip gives 27,
  // while a 100-pixel one stops at 44.
  const float badge = std::min(bh * 0.45f, 22 * s);
  const ImVec2 at(8 * s, top + (bh - badge) * 0.5f);
  list.AddRectFilled(at, ImVec2(at.x + badge * 1.5f, at.y + badge), kAccentColor, 3 * s);
  CentredText(list, imgui.Font(true, badge * 0.7f), badge * 0.7f,
              ImVec2(at.x + badge * 0.75f, at.y + badge * 0.5f), CardColor(), "AD");
  const float size = std::min(bh * 0.4f, 20 * s);
  // Centred on the whole width, not on the space right of the badge.
  CentredText(list, imgui.Font(false, size), size, ImVec2(w * 0.5f, top + bh * 0.5f), kBannerTextColor,
              "Sample banner advertisement");
}

}  // namespace lt::client

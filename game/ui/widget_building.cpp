// Small builders of interface widgets in code.
#include "ui/widget_building.h"

#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

#include <utility>

namespace lt {

// Each builder creates an object or adds one component, fills it in and returns a pointer so that
// the caller can go on adjusting it. CreateLabel chains the others: CreateWidget makes the object
// through PlaceRect, then AddLabelText puts the text on it. New objects are made in the parent's
// own scene. PlaceRect sets both anchors to one point, so sizeDelta is the rectangle's own size.
RectTransform* PlaceRect(GameObject& g, Vec2 anchor, Vec2 position, Vec2 size) {
  auto* rect = g.AddComponent<RectTransform>();
  rect->anchorMin = rect->anchorMax = anchor;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return rect;
}

GameObject* CreateWidget(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject* g = parent.scene().CreateObject(std::move(name), &parent);
  PlaceRect(*g, anchor, position, size);
  return g;
}

GameObject* CreateStretched(GameObject& parent, std::string name) {
  GameObject* g = parent.scene().CreateObject(std::move(name), &parent);
  g->AddComponent<RectTransform>()->StretchToParent();
  return g;
}

Image* AddImage(GameObject& g, Color color, bool raycastTarget, std::string sprite) {
  auto* image = g.AddComponent<Image>();
  image->color = color;
  image->sprite = std::move(sprite);
  image->raycastTarget = raycastTarget;
  return image;
}

Text* AddLabelText(GameObject& g, std::string text, float fontSize, bool bold) {
  auto* label = g.AddComponent<Text>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  label->bold = bold;
  // A label over a button would otherwise take the tap meant for the image behind it.
  label->raycastTarget = false;
  return label;
}

Text* CreateLabel(GameObject& parent, std::string name, std::string text, Vec2 anchor, Vec2 position,
                  Vec2 size, float fontSize, bool bold) {
  return AddLabelText(*CreateWidget(parent, std::move(name), anchor, position, size), std::move(text),
                      fontSize, bold);
}

}  // namespace lt

// Small builders of interface widgets in code: rectangles, images and labels under a canvas.
#pragma once

#include "platform/math_types.h"
#include "platform/scene.h"

#include <string>

namespace lt {

class Image;
class RectTransform;
class Text;

// A rectangle on `g`: its pivot `position` canvas units from `anchor` (both corners at the
// anchor), `size` canvas units.
RectTransform* PlaceRect(GameObject& g, Vec2 anchor, Vec2 position, Vec2 size);
// A new object under `parent` with such a rectangle.
GameObject* CreateWidget(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size);
// A new object under `parent` covering it.
GameObject* CreateStretched(GameObject& parent, std::string name);
// An image of one colour (a named picture when `sprite` is given); only a raycast target takes taps.
Image* AddImage(GameObject& g, Color color, bool raycastTarget, std::string sprite = {});
// A label that never takes a tap.
Text* AddLabelText(GameObject& g, std::string text, float fontSize, bool bold = true);
// A new object under `parent` holding such a label.
Text* CreateLabel(GameObject& parent, std::string name, std::string text, Vec2 anchor, Vec2 position,
                  Vec2 size, float fontSize, bool bold = true);

}  // namespace lt

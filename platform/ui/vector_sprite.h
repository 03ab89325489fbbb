// Pictures made of flat shapes, registered by name: the game builds them from its own data (a car
// kind's side view) and the client draws them wherever an Image names them.
#pragma once

#include "platform/math_types.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

struct SpriteShape {
  enum class Kind { Rect, Ellipse, Triangle };
  Kind kind = Kind::Rect;
  // Rect and Ellipse: the bounding box's min and max corners in `a` and `b`; Triangle: its three
  // corners. Units of the sprite's own box, y up.
  Vec2 a{0, 0};
  Vec2 b{0, 0};
  Vec2 c{0, 0};
  Color color = Color::White();
  float rounding = 0;  // Rect: corner radius as a share of its shorter side (0..0.5)
};

// Shapes painted in order (later on top) inside a box of `size` units; the painter scales the box
// into an image's rectangle keeping its aspect, centred, and multiplies each colour by the image's.
struct VectorSprite {
  Vec2 size{1, 1};
  std::vector<SpriteShape> shapes;
};

// The pictures known by name. Kept across scene reloads: a new scene registers its names again,
// replacing the old pictures.
class SpriteLibrary {
 public:
  void Set(std::string name, VectorSprite sprite) { sprites_[std::move(name)] = std::move(sprite); }
  // nullptr for a name nobody registered.
  [[nodiscard]] const VectorSprite* Find(std::string_view name) const {
    const auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
  }
  [[nodiscard]] std::size_t size() const { return sprites_.size(); }

 private:
  std::map<std::string, VectorSprite, std::less<>> sprites_;
};

}  // namespace lt

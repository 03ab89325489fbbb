// The car kinds' pictures: views of the models the road shows, with their colours and marks.
#include "traffic/car_icons.h"

#include "platform/engine.h"
#include "platform/ui/ui_system.h"
#include "tests/support/game_test_data.h"
#include "traffic/car.h"
#include "traffic/car_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace lt {
namespace {

bool Shows(const VectorSprite& icon, Color c) {
  return std::any_of(icon.shapes.begin(), icon.shapes.end(),
                     [&](const SpriteShape& s) { return s.color == c; });
}

TEST(CarIcons, EveryKindShowsItsOwnColoursAndMarksInsideItsBox) {
  Engine engine;
  std::vector<CarLook> looks;
  for (int kind = 0; kind < kMinimumKindCount; ++kind) {
    CarLook look;
    look.bodyColor = Color(0.05f * static_cast<float>(kind), 0.5f, 0.2f);
    look.accentColor = Color(0.9f, 0.05f * static_cast<float>(kind), 0.7f);
    look.bodySize = Vec3(1.0f, 0.8f + 0.02f * static_cast<float>(kind), 2.0f);
    looks.push_back(look);
  }
  const Car* carTemplate = BuildCarTemplate(engine.scene(), looks);
  ASSERT_NE(carTemplate, nullptr);
  SpriteLibrary& sprites = engine.ui().sprites();
  ASSERT_EQ(RegisterCarIcons(sprites, *carTemplate), kMinimumKindCount);

  for (int kind = 0; kind < kMinimumKindCount; ++kind) {
    SCOPED_TRACE(kind);
    const VectorSprite* icon = sprites.Find(CarIconName(kind));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(Shows(*icon, looks[static_cast<std::size_t>(kind)].bodyColor));
    EXPECT_TRUE(Shows(*icon, looks[static_cast<std::size_t>(kind)].accentColor));
    for (const SpriteShape& s : icon->shapes)
      for (Vec2 p : {s.a, s.b, s.c}) {
        EXPECT_GE(std::min(p.x, p.y), -1e-4f);
        EXPECT_LE(p.x, icon->size.x + 1e-4f);
        EXPECT_LE(p.y, icon->size.y + 1e-4f);
      }
  }
  // The police car's light bar shows both lamps; the ice cream van's cone is a triangle.
  const VectorSprite& police = *sprites.Find(CarIconName(11));
  EXPECT_TRUE(Shows(police, Color(1.0f, 0.15f, 0.15f)));
  EXPECT_TRUE(Shows(police, Color(0.20f, 0.45f, 1.0f)));
  const VectorSprite& van = *sprites.Find(CarIconName(14));
  EXPECT_TRUE(std::any_of(van.shapes.begin(), van.shapes.end(),
                          [](const SpriteShape& s) { return s.kind == SpriteShape::Kind::Triangle; }));
  // The far wheels lie behind the body: both drawn (a tyre and a hub each) before the body.
  const VectorSprite& first = *sprites.Find(CarIconName(0));
  const auto body = std::find_if(first.shapes.begin(), first.shapes.end(),
                                 [&](const SpriteShape& s) { return s.color == looks[0].bodyColor; });
  EXPECT_EQ(std::count_if(first.shapes.begin(), body,
                          [](const SpriteShape& s) { return s.kind == SpriteShape::Kind::Ellipse; }),
            4);
}

}  // namespace
}  // namespace lt

// Inspector markers for the scene editor's field views; they carry values only, nothing runs on them.
#pragma once

#include "platform/math_types.h"

#include <string>

namespace lt::ext {

// Limits a number field to [x, y].
struct ClampAttribute {
  Vec2 ClampLimits{0, 0};
  ClampAttribute(float min, float max) : ClampLimits(min, max) {}
};

struct CustomHeaderAttribute {
  std::string Name;
  bool IsTitle = false;
  explicit CustomHeaderAttribute(std::string name, bool isTitle = false)
      : Name(std::move(name)), IsTitle(isTitle) {}
};

// Folds the fields that follow into a group; the prefix labels them.
struct GroupAttribute {
  std::string PrefixText;
  bool OnlyShowPrefixIfNotExpanded = true;
  GroupAttribute() = default;
  explicit GroupAttribute(std::string prefixText, bool onlyShowPrefixIfNotExpanded = true)
      : PrefixText(std::move(prefixText)), OnlyShowPrefixIfNotExpanded(onlyShowPrefixIfNotExpanded) {}
};

// A text field shown with this many lines.
struct MultilineCustom {
  int Lines = 3;
  MultilineCustom() = default;
  explicit MultilineCustom(int lines) : Lines(lines) {}
};

// Shown but not editable.
struct ReadOnlyAttribute {};

// A text field edited as a pick from the defined tags.
struct TagAttribute {};

}  // namespace lt::ext

// Materials: named colour properties shared between renderers, looked up by interned property ids.
#pragma once

#include "platform/math_types.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lt {

class Material {
 public:
  Material() = default;
  explicit Material(std::string materialName) : name(std::move(materialName)) {}

  // A material whose "_BaseColor" is `base`; an emissive one also glows in that colour
  // ("_EmissionColor"), which the client draws unlit.
  static std::shared_ptr<Material> Create(std::string name, Color base, bool emissive = false);

  // The same id for the same text for the whole run; ids are never reused. Main thread only.
  static int PropertyToID(std::string_view propertyName);

  [[nodiscard]] bool HasProperty(int id) const { return colors_.count(id) != 0; }
  [[nodiscard]] bool HasProperty(std::string_view propertyName) const {
    return HasProperty(PropertyToID(propertyName));
  }

  // Adds the property when the material lacks it.
  void SetColor(int id, Color c) { colors_[id] = c; }
  void SetColor(std::string_view propertyName, Color c) { SetColor(PropertyToID(propertyName), c); }
  // White when the material lacks the property (what an unset shader colour shows).
  [[nodiscard]] Color GetColor(int id) const;
  [[nodiscard]] Color GetColor(std::string_view propertyName) const {
    return GetColor(PropertyToID(propertyName));
  }

  // The colour the client draws: "_BaseColor", else "_Color", else white.
  [[nodiscard]] Color color() const;
  // The glow colour when the material has "_EmissionColor".
  [[nodiscard]] bool emissive() const;

  // An independent copy (per-object tinting without touching the shared original).
  [[nodiscard]] std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

  std::string name;

 private:
  std::unordered_map<int, Color> colors_;
};

}  // namespace lt

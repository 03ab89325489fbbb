// Property-id interning and the colour lookups of materials.
#include "platform/render/material.h"

namespace lt {
namespace {

// Interns property names as integer ids in one table shared by all materials, so that each
// material can key its colours by id. The table is created on first use and only grows. Create,
// color and emissive agree on the same few names: setting "_EmissionColor" at all is what makes a
// material emissive, even if the colour is black.
struct PropertyTable {
  std::unordered_map<std::string, int> ids;
};

PropertyTable& Table() {
  static PropertyTable table;
  return table;
}

}  // namespace

std::shared_ptr<Material> Material::Create(std::string name, Color base, bool emissive) {
  auto m = std::make_shared<Material>(std::move(name));
  m->SetColor("_BaseColor", base);
  if (emissive) m->SetColor("_EmissionColor", base);
  return m;
}

int Material::PropertyToID(std::string_view propertyName) {
  auto& ids = Table().ids;
  auto it = ids.find(std::string(propertyName));
  if (it != ids.end()) return it->second;
  // Nothing is ever erased, so size + 1 is always unused; the first name gets 1.
  const int id = static_cast<int>(ids.size()) + 1;
  ids.emplace(std::string(propertyName), id);
  return id;
}

Color Material::GetColor(int id) const {
  auto it = colors_.find(id);
  return it == colors_.end() ? Color::White() : it->second;
}

Color Material::color() const {
  // Looked up once and kept, so later calls skip the string hashing.
  static const int kBase = PropertyToID("_BaseColor");
  static const int kColor = PropertyToID("_Color");
  if (HasProperty(kBase)) return GetColor(kBase);
  if (HasProperty(kColor)) return GetColor(kColor);
  return Color::White();
}

bool Material::emissive() const {
  static const int kEmission = PropertyToID("_EmissionColor");
  return HasProperty(kEmission);
}

}  // namespace lt

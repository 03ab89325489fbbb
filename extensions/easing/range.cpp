// The four range forms.
#include "extensions/easing/range.h"

#include <array>
#include <climits>
#include <cmath>

#include "platform/random.h"

namespace lt::ext {
namespace {

// Comparing by hand keeps min > max well defined, which std::clamp does not: with min 5 and max 2,
// 3 gives 5 and 7 gives 2. A NaN fails both tests and is returned.
float ClampFloat(float val, float min, float max) {
  if (val < min) return min;
  if (val > max) return max;
  return val;
}

// With min > max it runs downwards: from 20 to 10, t = 0.25 gives 17.5.
float LerpClamped(float min, float max, float t) {
  return min + Clamp01(t) * (max - min);
}

}  // namespace

float FloatRange::Get(float time) const {
  return LerpClamped(min, max, time);
}
float FloatRange::Get() const {
  return Random::Range(min, max);
}
float FloatRange::Clamp(float val) const {
  return ClampFloat(val, min, max);
}
// With min equal to max nothing is inside, while the inclusive test still accepts that one value.
// NaN fails both.
bool FloatRange::IsInRangeExclusive(float val) const {
  return min < val && val < max;
}
bool FloatRange::IsInRangeInclusive(float val) const {
  return min <= val && val <= max;
}

int IntRange::Get(float time) const {
  // Truncation means 0..10 at 0.99 gives 9, and 10 appears only at the very end. Bounds beyond
  // 2^24 may be rounded on conversion: 16777217 becomes 16777216.
  const float v = LerpClamped(static_cast<float>(min), static_cast<float>(max), time);
  if (std::isnan(v)) return min;  // a NaN time has no place in the range
  // Near INT_MAX the float rounds up to 2^31, which does not fit an int.
  if (v >= 2147483648.0f) return INT_MAX;
  // With min <= max the low end needs no matching check, since INT_MIN is -2^31, which a float
  // holds exactly.
  return static_cast<int>(v);
}
int IntRange::Get() const {
  // Int arguments leave max out of the draw, unlike the float forms, so converting them to float
  // would change the possible results.
  return Random::Range(min, max);
}
int IntRange::Clamp(int val) const {
  if (val < min) return min;
  if (val > max) return max;
  return val;
}
bool IntRange::IsInRangeExclusive(int val) const {
  return min < val && val < max;
}
bool IntRange::IsInRangeInclusive(int val) const {
  return min <= val && val <= max;
}

Vec2 Vector2Range::Get(float time) const {
  const float c = Clamp01(time);
  return {min.x + (max.x - min.x) * c, min.y + (max.y - min.y) * c};
}
// The separate statements fix the draw order; swapping them would give different vectors from the
// same generator state.
Vec2 Vector2Range::Get() const {
  const float x = Random::Range(min.x, max.x);
  const float y = Random::Range(min.y, max.y);
  return {x, y};
}
Vec2 Vector2Range::Clamp(Vec2 val) const {
  return {ClampFloat(val.x, min.x, max.x), ClampFloat(val.y, min.y, max.y)};
}
// Both components must pass: in a 0..1 square, (0, 0.5) lies on an edge and passes only the
// inclusive test.
bool Vector2Range::IsInRangeExclusive(Vec2 val) const {
  return min.x < val.x && val.x < max.x && min.y < val.y && val.y < max.y;
}
bool Vector2Range::IsInRangeInclusive(Vec2 val) const {
  return min.x <= val.x && val.x <= max.x && min.y <= val.y && val.y <= max.y;
}

Vec3 Vector3Range::Get(float time) const {
  const float c = Clamp01(time);
  return {min.x + (max.x - min.x) * c, min.y + (max.y - min.y) * c, min.z + (max.z - min.z) * c};
}
// Takes three draws from the shared generator, so each call also moves on what later callers
// receive.
Vec3 Vector3Range::Get() const {
  const float x = Random::Range(min.x, max.x);
  const float y = Random::Range(min.y, max.y);
  const float z = Random::Range(min.z, max.z);
  return {x, y, z};
}
Vec3 Vector3Range::Clamp(Vec3 val) const {
  return {ClampFloat(val.x, min.x, max.x), ClampFloat(val.y, min.y, max.y), ClampFloat(val.z, min.z, max.z)};
}
bool Vector3Range::IsInRangeExclusive(Vec3 val) const {
  return min.x < val.x && val.x < max.x && min.y < val.y && val.y < max.y && min.z < val.z && val.z < max.z;
}
bool Vector3Range::IsInRangeInclusive(Vec3 val) const {
  return min.x <= val.x && val.x <= max.x && min.y <= val.y && val.y <= max.y && min.z <= val.z &&
         val.z <= max.z;
}

void to_json(nlohmann::json& j, const FloatRange& r) {
  j = {{"min", r.min}, {"max", r.max}};
}
void from_json(const nlohmann::json& j, FloatRange& r) {
  j.at("min").get_to(r.min);
  j.at("max").get_to(r.max);
}
void to_json(nlohmann::json& j, const IntRange& r) {
  j = {{"min", r.min}, {"max", r.max}};
}
// The JSON library converts a fractional number to int by truncation, so 2.7 is read as 2.
void from_json(const nlohmann::json& j, IntRange& r) {
  j.at("min").get_to(r.min);
  j.at("max").get_to(r.max);
}
void to_json(nlohmann::json& j, const Vector2Range& r) {
  j = {{"min", std::array{r.min.x, r.min.y}}, {"max", std::array{r.max.x, r.max.y}}};
}
// Both arrays are read before r is assigned, so an exception leaves r as it was. An array with
// fewer than two elements throws; extra elements are ignored.
void from_json(const nlohmann::json& j, Vector2Range& r) {
  const auto lo = j.at("min").get<std::array<float, 2>>();
  const auto hi = j.at("max").get<std::array<float, 2>>();
  r.min = {lo[0], lo[1]};
  r.max = {hi[0], hi[1]};
}
void to_json(nlohmann::json& j, const Vector3Range& r) {
  j = {{"min", std::array{r.min.x, r.min.y, r.min.z}}, {"max", std::array{r.max.x, r.max.y, r.max.z}}};
}
// Reads first and assigns afterwards, like the two-component form; here a two-element array
// throws.
void from_json(const nlohmann::json& j, Vector3Range& r) {
  const auto lo = j.at("min").get<std::array<float, 3>>();
  const auto hi = j.at("max").get<std::array<float, 3>>();
  r.min = {lo[0], lo[1], lo[2]};
  r.max = {hi[0], hi[1], hi[2]};
}

}  // namespace lt::ext

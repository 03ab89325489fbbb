// Min/max ranges of floats, ints and vectors: interpolate, draw at random, clamp, test membership.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/math_types.h"

namespace lt::ext {

// `min` and `max` are used as given: a range with min > max is not reordered, so Clamp then tests
// min first (everything below min gives min, everything else max).
template <class T>
class BaseRange {
 public:
  BaseRange() = default;
  BaseRange(T minValue, T maxValue) : min(minValue), max(maxValue) {}
  virtual ~BaseRange() = default;

  // The value at fraction t of the way from min to max; t clamped to [0, 1].
  [[nodiscard]] virtual T Get(float time) const = 0;
  // A value drawn from the shared random generator (see each form for the ends).
  [[nodiscard]] virtual T Get() const = 0;
  [[nodiscard]] virtual T Clamp(T val) const = 0;
  void ClampInPlace(T& val) const { val = Clamp(val); }
  [[nodiscard]] virtual bool IsInRangeExclusive(T val) const = 0;
  [[nodiscard]] virtual bool IsInRangeInclusive(T val) const = 0;

  T min{};
  T max{};
};

class FloatRange final : public BaseRange<float> {
 public:
  using BaseRange::BaseRange;
  [[nodiscard]] float Get(float time) const override;
  [[nodiscard]] float Get() const override;  // uniform in [min, max], both ends possible
  [[nodiscard]] float Clamp(float val) const override;
  [[nodiscard]] bool IsInRangeExclusive(float val) const override;
  [[nodiscard]] bool IsInRangeInclusive(float val) const override;
};

class IntRange final : public BaseRange<int> {
 public:
  using BaseRange::BaseRange;
  // Computed in single precision, then truncated toward zero.
  [[nodiscard]] int Get(float time) const override;
  [[nodiscard]] int Get() const override;  // uniform in [min, max): max is never drawn
  [[nodiscard]] int Clamp(int val) const override;
  [[nodiscard]] bool IsInRangeExclusive(int val) const override;
  [[nodiscard]] bool IsInRangeInclusive(int val) const override;
};

class Vector2Range final : public BaseRange<Vec2> {
 public:
  using BaseRange::BaseRange;
  [[nodiscard]] Vec2 Get(float time) const override;
  [[nodiscard]] Vec2 Get() const override;  // per component in [min, max], drawn x then y
  [[nodiscard]] Vec2 Clamp(Vec2 val) const override;
  [[nodiscard]] bool IsInRangeExclusive(Vec2 val) const override;
  [[nodiscard]] bool IsInRangeInclusive(Vec2 val) const override;
};

class Vector3Range final : public BaseRange<Vec3> {
 public:
  using BaseRange::BaseRange;
  [[nodiscard]] Vec3 Get(float time) const override;
  [[nodiscard]] Vec3 Get() const override;  // per component in [min, max], drawn x, y, then z
  [[nodiscard]] Vec3 Clamp(Vec3 val) const override;
  [[nodiscard]] bool IsInRangeExclusive(Vec3 val) const override;
  [[nodiscard]] bool IsInRangeInclusive(Vec3 val) const override;
};

// Scene data: {"min": .., "max": ..}, vectors as arrays [x, y] / [x, y, z]. Reading throws
// nlohmann::json exceptions naming the missing or mistyped member.
void to_json(nlohmann::json& j, const FloatRange& r);
void from_json(const nlohmann::json& j, FloatRange& r);
void to_json(nlohmann::json& j, const IntRange& r);
void from_json(const nlohmann::json& j, IntRange& r);
void to_json(nlohmann::json& j, const Vector2Range& r);
void from_json(const nlohmann::json& j, Vector2Range& r);
void to_json(nlohmann::json& j, const Vector3Range& r);
void from_json(const nlohmann::json& j, Vector3Range& r);

}  // namespace lt::ext

// List helpers over the shared random generator: shuffle, random pick, emptiness, for-each.
#pragma once

#include "platform/random.h"

#include <concepts>
#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace lt::ext {

// Anything with a count and index access (std::vector, std::array, std::deque, ...).
template <class L>
concept IndexableList = requires(L& l, std::size_t i) {
  typename std::remove_cvref_t<L>::value_type;
  { l.size() } -> std::convertible_to<std::size_t>;
  l[i];
};

// Pointer forms stand for lists that may be absent (nullptr).
struct ListExtensions {
  ListExtensions() = delete;

  // Forward Fisher-Yates: for i = 0 .. n-2, j = Random::Range(i, n), swap i and j. Exactly n - 1
  // draws (none below two elements), so seeded runs repeat. An absent list throws
  // std::invalid_argument.
  template <IndexableList L>
  static void Shuffle(L& list) {
    using Value = typename std::remove_cvref_t<L>::value_type;
    const int n = static_cast<int>(list.size());
    for (int i = 0; i < n - 1; ++i) {
      const int j = Random::Range(i, n);
      Value atJ = list[static_cast<std::size_t>(j)];
      Value atI = list[static_cast<std::size_t>(i)];
      list[static_cast<std::size_t>(i)] = std::move(atJ);
      list[static_cast<std::size_t>(j)] = std::move(atI);
    }
  }
  template <IndexableList L>
  static void Shuffle(L* list) {
    if (!list) throw std::invalid_argument("ListExtensions::Shuffle: the list is absent");
    Shuffle(*list);
  }

  // The element at an index drawn from [0, count); the value type's default (no draw) when the
  // list is absent or empty.
  template <IndexableList L>
  static typename std::remove_cvref_t<L>::value_type GetRandom(const L& list) {
    if (list.size() == 0) return {};
    return list[static_cast<std::size_t>(Random::Range(0, static_cast<int>(list.size())))];
  }
  template <IndexableList L>
  static typename std::remove_cvref_t<L>::value_type GetRandom(const L* list) {
    if (!list) return {};
    return GetRandom(*list);
  }

  template <IndexableList L>
  static bool IsNullOrEmpty(const L& list) {
    return list.size() == 0;
  }
  template <IndexableList L>
  static bool IsNullOrEmpty(const L* list) {
    return !list || list->size() == 0;
  }

  // Calls action on every element in iteration order; an exception from the action reaches the
  // caller (nothing is held open past it).
  template <class Seq, class Action>
  static void ForEach(Seq&& sequence, Action&& action) {
    for (auto&& element : sequence) action(element);
  }
};

}  // namespace lt::ext

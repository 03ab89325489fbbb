// An observable variable: change listeners and an optional filter on every assignment.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "extensions/events/listener_list.h"

namespace lt::ext {

namespace detail {

// "Absent" is the empty state of nullable types (pointers, smart pointers, std::optional); values
// of other types are always present.
template <class T>
bool IsAbsent(const T& v) {
  if constexpr (requires { v.has_value(); }) {
    return !v.has_value();
  } else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T> || requires { v == nullptr; }) {
    return v == nullptr;
  } else {
    return false;
  }
}

}  // namespace detail

template <class T>
class Value {
 public:
  // Gets the previous value and the assigned one and returns what is stored instead.
  using Filter = std::function<T(const T& previousValue, const T& newValue)>;

  Value() = default;
  explicit Value(T initial) : currentValue_(initial), previousValue_(std::move(initial)) {}

  // Change listeners receive the new current value.
  ListenerId AddChangeListener(std::function<void(const T&)> listener) {
    return set_.Add(std::move(listener));
  }
  void RemoveChangeListener(ListenerId id) { set_.Remove(id); }
  void SetFilter(Filter newFilter) { filter_ = std::move(newFilter); }

  [[nodiscard]] const T& Get() const { return currentValue_; }
  [[nodiscard]] const T& GetPreviousValue() const { return previousValue_; }
  [[nodiscard]] const T& CurrentValue() const { return currentValue_; }
  [[nodiscard]] const T& PreviousValue() const { return previousValue_; }

  // Stores `value` (through the filter) and tells the listeners when the stored value changed.
  void Set(T value) {
    Assign(std::move(value));
    if (!set_.Empty() && Changed()) Notify();
  }
  // Stores `value` (through the filter) and tells the listeners even when nothing changed.
  void SetAndForceUpdate(T value) {
    Assign(std::move(value));
    if (!set_.Empty()) Notify();
  }
  // Stores `value` (through the filter) without telling anybody.
  void SetAndDontUpdate(T value) { Assign(std::move(value)); }

  // Whether the current value is present and equals `value`.
  [[nodiscard]] bool Is(const T& value) const {
    return !detail::IsAbsent(currentValue_) && currentValue_ == value;
  }

 private:
  void Assign(T value) {
    previousValue_ = std::move(currentValue_);
    currentValue_ = std::move(value);
    if (filter_) currentValue_ = filter_(previousValue_, currentValue_);
  }

  [[nodiscard]] bool Changed() const {
    if (detail::IsAbsent(previousValue_)) return !detail::IsAbsent(currentValue_);
    return !(previousValue_ == currentValue_);
  }

  void Notify() {
    // A copy, so a listener that assigns again cannot change what the others receive.
    const T current = currentValue_;
    set_.Raise(current);
  }

  ListenerList<const T&> set_;
  Filter filter_;
  T currentValue_{};
  T previousValue_{};
};

}  // namespace lt::ext

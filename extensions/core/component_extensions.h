// Getting a component, adding it first when the object has none.
#pragma once

#include "platform/scene.h"

namespace lt::ext {

struct ComponentExtensions {
  ComponentExtensions() = delete;

  // The object's existing T, else a new T added to it.
  template <class T>
  static T* AddIfNotExists(GameObject* target) {
    if (T* existing = target->GetComponent<T>()) return existing;
    return target->AddComponent<T>();
  }
  // Acts on the component's owning object.
  template <class T>
  static T* AddIfNotExists(Component* target) {
    return AddIfNotExists<T>(&target->gameObject());
  }
};

}  // namespace lt::ext

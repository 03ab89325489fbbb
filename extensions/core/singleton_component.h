// Scene singletons: a component type reached from anywhere through Instance(), found or created on demand.
#pragma once

#include "platform/engine.h"
#include "platform/scene.h"

namespace lt::ext {

// Base of a component T that the scene holds once: `class GM : public SingletonComponent<GM>`.
// The slot is written only by Instance(); the component never fills or clears it itself, so a
// destroyed instance (or one from an unloaded scene) simply reads as absent until the next lookup.
// Base lets a singleton be another kind of component (a widget, say): SingletonComponent<T, Widget>.
template <class T, class Base = Component>
class SingletonComponent : public ComponentOf<T, Base> {
 public:
  // The one T of the running scene. When the slot holds no live T, takes the first T on an
  // active object (creation order); with none, creates an object named "T" carrying a new T.
  // Main thread only. Several T in a scene are not an error: the first found wins.
  static T* Instance() {
    if (T* live = instance.Get()) return live;
    Scene& scene = Engine::Current().scene();
    instance = Ref<T>();
    for (T* candidate : scene.template FindObjectsOfType<T>(true)) {
      if (candidate->gameObject().activeInHierarchy()) {
        instance = Ref<T>(candidate);
        break;
      }
    }
    if (!instance) instance = Ref<T>(scene.CreateObject("T")->template AddComponent<T>());
    return instance.Get();
  }

 private:
  static inline Ref<T> instance;
};

}  // namespace lt::ext

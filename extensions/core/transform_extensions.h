// Show/hide and pose setters for scene objects, each in an object form and a component form.
#pragma once

#include "platform/object.h"
#include "platform/scene.h"

#include <optional>

namespace lt::ext {

// Component forms act on the component's owning object. The plain functions expect a live target;
// the Safe ones do nothing when it is absent. In the optional-axis forms a given axis replaces
// that axis of the current value and a left-out one keeps it.
struct TransformExtensions {
  TransformExtensions() = delete;
  using Axis = std::optional<float>;

  // Sets the object's own active flag.
  static void Show(GameObject* target) { target->SetActive(true); }
  static void Show(Component* target) { target->gameObject().SetActive(true); }
  static void Hide(GameObject* target) { target->SetActive(false); }
  static void Hide(Component* target) { target->gameObject().SetActive(false); }

  template <class T>
  static void Show(const Ref<T>& target) {
    Show(target.operator->());
  }
  template <class T>
  static void Hide(const Ref<T>& target) {
    Hide(target.operator->());
  }

  static void SafeShow(GameObject* target);
  static void SafeShow(Component* target);
  static void SafeHide(GameObject* target);
  static void SafeHide(Component* target);
  template <class T>
  static void SafeShow(const Ref<T>& target) {
    SafeShow(target.Get());
  }
  template <class T>
  static void SafeHide(const Ref<T>& target) {
    SafeHide(target.Get());
  }

  // Parent-relative position.
  static void SetLocalPosition(GameObject* target, Vec3 v) { target->transform().SetLocalPosition(v); }
  static void SetLocalPosition(GameObject* target, Axis x = {}, Axis y = {}, Axis z = {});
  static void SetLocalPosition(Component* target, Vec3 v) { SetLocalPosition(&target->gameObject(), v); }
  static void SetLocalPosition(Component* target, Axis x = {}, Axis y = {}, Axis z = {}) {
    SetLocalPosition(&target->gameObject(), x, y, z);
  }

  // World position.
  static void SetPosition(GameObject* target, Vec3 v) { target->transform().SetPosition(v); }
  static void SetPosition(GameObject* target, Axis x = {}, Axis y = {}, Axis z = {});
  static void SetPosition(Component* target, Vec3 v) { SetPosition(&target->gameObject(), v); }
  static void SetPosition(Component* target, Axis x = {}, Axis y = {}, Axis z = {}) {
    SetPosition(&target->gameObject(), x, y, z);
  }

  // Parent-relative rotation, as a quaternion or Euler degrees (about z, then x, then y).
  static void SetLocalRotation(GameObject* target, Quat q) { target->transform().SetLocalRotation(q); }
  static void SetLocalRotation(GameObject* target, Vec3 eulerDegrees) {
    target->transform().SetLocalRotation(QuatFromEuler(eulerDegrees));
  }
  static void SetLocalRotation(Component* target, Quat q) { SetLocalRotation(&target->gameObject(), q); }
  static void SetLocalRotation(Component* target, Vec3 eulerDegrees) {
    SetLocalRotation(&target->gameObject(), eulerDegrees);
  }

  // World rotation, same conversion.
  static void SetRotation(GameObject* target, Quat q) { target->transform().SetRotation(q); }
  static void SetRotation(GameObject* target, Vec3 eulerDegrees) {
    target->transform().SetRotation(QuatFromEuler(eulerDegrees));
  }
  static void SetRotation(Component* target, Quat q) { SetRotation(&target->gameObject(), q); }
  static void SetRotation(Component* target, Vec3 eulerDegrees) {
    SetRotation(&target->gameObject(), eulerDegrees);
  }

  // World Euler angles in degrees.
  static void SetEulerAngles(GameObject* target, Vec3 v) { target->transform().SetEulerAngles(v); }
  static void SetEulerAngles(GameObject* target, Axis x = {}, Axis y = {}, Axis z = {});
  static void SetEulerAngles(Component* target, Vec3 v) { SetEulerAngles(&target->gameObject(), v); }
  static void SetEulerAngles(Component* target, Axis x = {}, Axis y = {}, Axis z = {}) {
    SetEulerAngles(&target->gameObject(), x, y, z);
  }

  // Parent-relative Euler angles in degrees.
  static void SetLocalEulerAngles(GameObject* target, Vec3 v) { target->transform().SetLocalEulerAngles(v); }
  static void SetLocalEulerAngles(GameObject* target, Axis x = {}, Axis y = {}, Axis z = {});
  static void SetLocalEulerAngles(Component* target, Vec3 v) {
    SetLocalEulerAngles(&target->gameObject(), v);
  }
  static void SetLocalEulerAngles(Component* target, Axis x = {}, Axis y = {}, Axis z = {}) {
    SetLocalEulerAngles(&target->gameObject(), x, y, z);
  }

  // Local scale.
  static void SetScale(GameObject* target, Vec3 v) { target->transform().SetLocalScale(v); }
  static void SetScale(GameObject* target, Axis x = {}, Axis y = {}, Axis z = {});
  static void SetScale(Component* target, Vec3 v) { SetScale(&target->gameObject(), v); }
  static void SetScale(Component* target, Axis x = {}, Axis y = {}, Axis z = {}) {
    SetScale(&target->gameObject(), x, y, z);
  }
};

}  // namespace lt::ext

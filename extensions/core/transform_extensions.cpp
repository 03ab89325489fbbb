// Existence-checked show/hide and the optional-axis pose setters.
#include "extensions/core/transform_extensions.h"

namespace lt::ext {
namespace {

// Shows or hides objects after an existence check, and sets chosen axes of a transform. Each pose
// setter reads the current vector, lets Merge replace the axes that were given, and writes all
// three back. With (1, 2, 3) and only y = 5, Merge gives (1, 5, 3). The pose setters do no
// existence check, so their target must exist.
Vec3 Merge(Vec3 current, TransformExtensions::Axis x, TransformExtensions::Axis y,
           TransformExtensions::Axis z) {
  return {x.value_or(current.x), y.value_or(current.y), z.value_or(current.z)};
}

bool OwnerExists(Component* c) {
  // The order matters: gameObject() is reached only once the component itself is known to exist.
  return Exists(c) && Exists(&c->gameObject());
}

}  // namespace

void TransformExtensions::SafeShow(GameObject* target) {
  if (Exists(target)) target->SetActive(true);
}
void TransformExtensions::SafeShow(Component* target) {
  if (OwnerExists(target)) target->gameObject().SetActive(true);
}
void TransformExtensions::SafeHide(GameObject* target) {
  if (Exists(target)) target->SetActive(false);
}
void TransformExtensions::SafeHide(Component* target) {
  if (OwnerExists(target)) target->gameObject().SetActive(false);
}

void TransformExtensions::SetLocalPosition(GameObject* target, Axis x, Axis y, Axis z) {
  Transform& t = target->transform();
  t.SetLocalPosition(Merge(t.localPosition(), x, y, z));
}
void TransformExtensions::SetPosition(GameObject* target, Axis x, Axis y, Axis z) {
  Transform& t = target->transform();
  t.SetPosition(Merge(t.position(), x, y, z));
}
void TransformExtensions::SetEulerAngles(GameObject* target, Axis x, Axis y, Axis z) {
  Transform& t = target->transform();
  t.SetEulerAngles(Merge(t.eulerAngles(), x, y, z));
}
void TransformExtensions::SetLocalEulerAngles(GameObject* target, Axis x, Axis y, Axis z) {
  Transform& t = target->transform();
  t.SetLocalEulerAngles(Merge(t.localEulerAngles(), x, y, z));
}
// Scale is read and written in local space, so an omitted axis keeps its local value.
void TransformExtensions::SetScale(GameObject* target, Axis x, Axis y, Axis z) {
  Transform& t = target->transform();
  t.SetLocalScale(Merge(t.localScale(), x, y, z));
}

}  // namespace lt::ext

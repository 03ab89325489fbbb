// Camera matrices and coordinate conversions.
#include "platform/render/camera.h"

#include "platform/engine.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace lt {

// Finds the main camera by tag and converts points between world, view, viewport and screen
// pixels. The screen functions only scale by the pixel size and pass on to the viewport ones.
// ViewportToView undoes the projection by hand for both camera kinds, and the ray and world-point
// functions then apply the transform's rotation and position. Going the other way,
// WorldToViewportPoint uses the view and projection matrices, so a change to the projection must
// be made in ViewportToView as well.
Camera* Camera::main() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  for (Camera* c : e->scene().FindObjectsOfType<Camera>())
    if (c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

int Camera::pixelWidth() const {
  return engine().screen().width;
}
int Camera::pixelHeight() const {
  return engine().screen().height;
}

float Camera::aspect() const {
  const int h = pixelHeight();
  // A screen of zero height counts as square, which avoids dividing by zero.
  return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
  // Built from position and rotation alone, so a scaled object does not distort the view and
  // view-space z stays in world units.
  const Mat4 rigid =
      glm::translate(Mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
  return glm::inverse(rigid);
}

Mat4 Camera::ProjectionMatrix(float aspectRatio) const {
  if (orthographic) {
    const float h = orthographicSize;
    const float w = h * aspectRatio;
    return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, aspectRatio, nearClipPlane, farClipPlane);
}

Vec3 Camera::ViewportToView(Vec3 viewport) const {
  const float nx = viewport.x * 2.0f - 1.0f;
  const float ny = viewport.y * 2.0f - 1.0f;
  if (orthographic) return {nx * orthographicSize * aspect(), ny * orthographicSize, viewport.z};
  const float halfH = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  // The vector is the point at depth 1, scaled out to the wanted depth. At 60 degrees halfH is
  // about 0.577, so the top edge at depth 10 lies 5.77 units up.
  return Vec3(nx * halfH * aspect(), ny * halfH, 1.0f) * viewport.z;
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
  const Quat rot = transform().rotation();
  const Vec3 onNear = ViewportToView({viewport.x, viewport.y, nearClipPlane});
  // Orthographic rays are all parallel to the forward axis; perspective ones fan out from the
  // camera position, which is the view-space origin, so the near point itself gives the direction.
  const Vec3 dir = orthographic ? vec3::forward : glm::normalize(onNear);
  return Ray{transform().position() + rot * onNear, glm::normalize(rot * dir)};
}

Ray Camera::ScreenPointToRay(Vec2 screenPixels) const {
  return ViewportPointToRay({screenPixels.x / static_cast<float>(pixelWidth()),
                             screenPixels.y / static_cast<float>(pixelHeight())});
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Vec3 view = Vec3(ViewMatrix() * Vec4(world, 1.0f));
  if (orthographic) {
    const float h = orthographicSize;
    const float w = h * aspect();
    return {(view.x / w + 1.0f) * 0.5f, (view.y / h + 1.0f) * 0.5f, view.z};
  }
  // Clip w equals the view depth here, so a point level with the camera would divide by zero
  // without the tiny substitute below.
  const Vec4 clip = ProjectionMatrix() * Vec4(view, 1.0f);
  // Behind the camera w is negative; the division still gives the mirrored point, as it should
  // for a caller that checks z.
  const float w = std::fabs(clip.w) < 1e-12f ? 1e-12f : clip.w;
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  return transform().position() + transform().rotation() * ViewportToView(viewport);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  return ViewportToWorldPoint(
      {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), screen.z});
}

}  // namespace lt

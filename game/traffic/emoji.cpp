// Emoji: picking a face and facing the camera.
#include "traffic/emoji.h"

#include "core/game_manager.h"
#include "platform/random.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"

namespace lt {

void Emoji::Randomize() {
  const std::vector<Renderer*> faces = gameObject().GetComponentsInChildren<Renderer>(true);
  if (faces.empty()) return;
  const int shown = Random::Range(0, static_cast<int>(faces.size()));
  for (Renderer* face : faces) face->gameObject().SetActive(false);
  faces[static_cast<size_t>(shown)]->gameObject().SetActive(true);
  StartRoutine("LookAtUserRoutine", LookAtUserRoutine());
}

Routine Emoji::LookAtUserRoutine() {
  for (;;) {
    // GM's camera only: searching the scene for one every frame would cost every shown emoji a
    // pass over all components.
    if (const Camera* cam = GM::Instance()->cam.Get()) transform().LookAt(cam->transform().position());
    co_await NextFrame();
  }
}

}  // namespace lt

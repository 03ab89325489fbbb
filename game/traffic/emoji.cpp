// Emoji: picking a face and facing the camera.
#include "traffic/emoji.h"

#include "core/game_manager.h"
#include "platform/random.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/presentation.h"

#include <utility>

namespace lt {

void Emoji::Randomize() {
  const std::vector<Renderer*> faces = gameObject().GetComponentsInChildren<Renderer>(true);
  if (faces.empty()) return;
  const int shown = Random::Range(0, static_cast<int>(faces.size()));
  for (Renderer* face : faces) face->gameObject().SetActive(false);
  faces[static_cast<size_t>(shown)]->gameObject().SetActive(true);
  StartRoutine("LookAtUserRoutine", LookAtUserRoutine());
}

namespace {

// A presenter held for as long as its owner lives (here: the routine's frame).
class HeldPresenter {
 public:
  HeldPresenter(Presentation& presentation, Presentation::Presenter presenter)
      : presentation_(presentation), id_(presentation.Add(std::move(presenter))) {}
  HeldPresenter(const HeldPresenter&) = delete;
  HeldPresenter& operator=(const HeldPresenter&) = delete;
  ~HeldPresenter() { presentation_.Remove(id_); }

 private:
  Presentation& presentation_;
  int id_;
};

}  // namespace

void Emoji::FaceCamera() {
  // GM's camera only: searching the scene for one every frame would cost every shown emoji a
  // pass over all components.
  if (const Camera* cam = GM::Instance()->cam.Get()) transform().LookAt(cam->transform().position());
}

Routine Emoji::LookAtUserRoutine() {
  // Turning to the camera matters only to a drawn frame: while the routine lives, the renderer
  // turns the emoji just before it draws, and a headless run, which draws nothing, never does.
  const HeldPresenter facing(engine().presentation(), [this](const CameraView&) { FaceCamera(); });
  co_await Park();
}

}  // namespace lt

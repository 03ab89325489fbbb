// The view test and the presenters' and trails' turn in a drawn frame.
#include "platform/render/presentation.h"

#include "platform/render/trail_renderer.h"

#include <algorithm>

namespace lt {

CameraView::CameraView(const Mat4& viewProjection, double time) : time_(time), everything_(false) {
  // The planes of the clip volume -w <= x, y, z <= w, read off the rows of the matrix.
  const Mat4 m = glm::transpose(viewProjection);
  const Vec4 r0 = m[0], r1 = m[1], r2 = m[2], r3 = m[3];
  const Vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    const float len = glm::length(Vec3(planes[i]));
    planes_[i] = len > 0 ? planes[i] / len : Vec4(0, 0, 0, 1);
  }
}

bool CameraView::Sees(const Vec3& center, float radius) const {
  if (everything_) return true;
  for (const Vec4& p : planes_)
    if (glm::dot(Vec3(p), center) + p.w < -radius) return false;
  return true;
}

int Presentation::Add(Presenter presenter) {
  presenters_.push_back({nextId_, std::move(presenter)});
  return nextId_++;
}

void Presentation::Remove(int id) {
  std::erase_if(presenters_, [id](const Entry& e) { return e.id == id; });
}

void Presentation::Present(const CameraView& view) {
  for (size_t i = 0; i < presenters_.size(); ++i) presenters_[i].presenter(view);
  visibleTrails_.clear();
  for (TrailRenderer* trail : trails_) {
    if (!view.Sees(trail->transform().position(), kTrailReach)) continue;
    trail->Sample(view.time());
    visibleTrails_.push_back(trail);
  }
}

void Presentation::AddTrail(TrailRenderer* trail) {
  trails_.push_back(trail);
}

void Presentation::RemoveTrail(TrailRenderer* trail) {
  if (auto it = std::find(trails_.begin(), trails_.end(), trail); it != trails_.end()) {
    *it = trails_.back();
    trails_.pop_back();
  }
  std::erase(visibleTrails_, trail);
}

}  // namespace lt

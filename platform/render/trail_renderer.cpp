// Position history of trails.
#include "platform/render/trail_renderer.h"

#include "platform/engine.h"
#include "platform/render/presentation.h"

namespace lt {

float TrailRenderer::WidthAt(double age) const {
  if (time <= 0) return startWidth;
  return LerpUnclamped(startWidth, endWidth, Clamp01(static_cast<float>(age / static_cast<double>(time))));
}

void TrailRenderer::Push(const TrailPoint& p) {
  if (count_ == kMaxPoints) {
    // Full: the oldest point gives way.
    ring_[head_] = p;
    head_ = (head_ + 1) % kMaxPoints;
    return;
  }
  ring_[(head_ + count_) % kMaxPoints] = p;
  ++count_;
}

void TrailRenderer::OnEnable() {
  Clear();
  engine().presentation().AddTrail(this);
}

void TrailRenderer::OnDisable() {
  engine().presentation().RemoveTrail(this);
}

void TrailRenderer::Sample(double now) {
  while (count_ > 0 && now - point(0).time > static_cast<double>(time)) {
    head_ = (head_ + 1) % kMaxPoints;
    --count_;
  }
  if (!emitting) return;
  const Vec3 pos = transform().position();
  // The client joins the newest point to the object's current position, so points closer than
  // minVertexDistance add nothing but length to the ring.
  if (count_ > 0 && glm::length(pos - point(count_ - 1).position) < minVertexDistance) return;
  Push({pos, now});
}

}  // namespace lt

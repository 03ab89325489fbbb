// Gate: the arrival drop-in, the pay-out through GM and the barrier swings.
#include "traffic/gate.h"

#include "core/game_manager.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/tween/tween_manager.h"
#include "traffic/car.h"

namespace lt {
namespace {

constexpr float kEffectGrowSeconds = 0.35f;
constexpr float kEffectScale = 4.0f;

}  // namespace

void Gate::OnEnable() {
  if (!closedKnown_) {
    // The pose the builder gave the arm is its closed pose: the swings return to it.
    if (GameObject* p = Pivot()) closedRotation_ = p->transform().localRotation();
    closedKnown_ = true;
  }
  if (!arrived_) Arrive();
}

void Gate::Arrive() {
  arrived_ = true;
  GameObject* m = model.Get();
  if (!m) return;
  Transform& t = m->transform();
  const float y0 = t.localPosition().y;
  const Vec3 s0 = t.localScale();
  t.SetLocalScale(Vec3(4.0f));
  t.SetLocalPosition(t.localPosition() + vec3::up * 5.0f);
  const float d = Random::Range(0.8f, 1.2f);
  TweenManager& tweens = engine().tweens();
  // Real time: a gate bought during a speed-up still lands at its own pace.
  tweens.Scale(t, s0, d).SetEase(Ease::OutBounce).SetDelay(delay).SetUpdate(true);
  tweens.LocalMoveY(t, y0, d).SetEase(Ease::OutBounce).SetDelay(delay).SetUpdate(true);
  if (GameObject* effect = particleObject.Get()) {
    const Ref<GameObject> e(effect);
    effect->transform().SetLocalScale(vec3::zero);
    // A ring of dust where the gate first touches the road, gone once spread.
    tweens.Scale(effect->transform(), kEffectScale, kEffectGrowSeconds)
        .SetDelay(d * 0.5f + delay)
        .SetEase(Ease::OutSine)
        .SetUpdate(true)
        .OnStart([e] {
          if (GameObject* g = e.Get()) g->SetActive(true);
        })
        .OnComplete([e] {
          if (GameObject* g = e.Get()) g->SetActive(false);
        });
  }
}

void Gate::OnTriggerEnter(Collider& other) {
  Car* car = Car::OnParentOf(other);
  if (!car) return;
  GM::Instance()->IncreaseMoney(car->carIndex, transform().position() + vec3::up);
  Swing(true, openTime, gateOpenEase);
}

void Gate::OnTriggerExit(Collider& other) {
  // The first car out closes the gate, even while another is still inside.
  if (Car::OnParentOf(other)) Swing(false, closeTime, gateCloseEase);
}

void Gate::Swing(bool open, float seconds, Ease ease) {
  GameObject* p = Pivot();
  if (!p) return;
  // Lifting turns the arm's +z towards +y: a negative turn about its own x axis.
  const Quat target =
      open ? closedRotation_ * glm::angleAxis(-openAngle * kDeg2Rad, vec3::right) : closedRotation_;
  swing_.Kill();
  swing_ = engine().tweens().LocalRotate(p->transform(), target, seconds).SetEase(ease);
}

void Gate::OnCloned(const CloneMap& map) {
  map.Remap(model);
  map.Remap(barrier);
  map.Remap(particleObject);
}

}  // namespace lt

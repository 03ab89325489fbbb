// Gate: the arrival drop-in, the pay-out through GM and the barrier swings.
#include "traffic/gate.h"

#include "core/game_manager.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/tween/tween_manager.h"
#include "traffic/car.h"

namespace lt {

void Gate::OnEnable() {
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
    tweens.Scale(effect->transform(), 1.5f, 0.1f)
        .SetDelay(d * 0.5f + delay)
        .SetUpdate(true)
        .OnStart([e = Ref<GameObject>(effect)] {
          if (GameObject* g = e.Get()) g->SetActive(true);
        });
  }
}

void Gate::OnTriggerEnter(Collider& other) {
  Car* car = Car::OnParentOf(other);
  if (!car) return;
  GM::Instance()->IncreaseMoney(car->carIndex, transform().position() + vec3::up);
  Swing(180.0f, openTime, gateOpenEase);
}

void Gate::OnTriggerExit(Collider& other) {
  // The first car out closes the gate, even while another is still inside.
  if (Car::OnParentOf(other)) Swing(90.0f, closeTime, gateCloseEase);
}

void Gate::Swing(float yawDegrees, float seconds, Ease ease) {
  GameObject* m = model.Get();
  if (!m) return;
  swing_.Kill();
  swing_ = engine().tweens().LocalRotate(m->transform(), QuatFromEuler(Vec3(0, yawDegrees, 0)), seconds).SetEase(ease);
}

void Gate::OnCloned(const CloneMap& map) {
  map.Remap(model);
  map.Remap(particleObject);
}

}  // namespace lt

// The finger-following hand image.
#include "ui/hand.h"

#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace lt {

void Hand::OnCloned(const CloneMap& map) {
  for (Ref<Image>& image : handSpriteRenderers) map.Remap(image);
}

void Hand::Start() {
  // The canvas scale factor is this engine's horizontal scale of the canvas.
  if (const Canvas* canvas = scene().FindObjectOfType<Canvas>()) scale = canvas->scaleFactor();
  if (scale <= 0) scale = 1;
}

void Hand::Update() {
  const Input& input = engine().input();
  if (auto* rect = GetComponent<RectTransform>()) rect->anchoredPosition = input.mousePosition() / scale;
  const bool pressing = input.GetMouseButton(0) || input.touchCount() > 0;
  if (Image* down = handSpriteRenderers[0].Get()) down->SetEnabled(pressing);
  if (Image* up = handSpriteRenderers[1].Get()) up->SetEnabled(!pressing);
}

}  // namespace lt

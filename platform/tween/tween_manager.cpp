// Tween manager (placeholder until the tweens land).
#include "platform/tween/tween_manager.h"

namespace lt {
TweenManager::~TweenManager() = default;
void TweenManager::Advance(float, float) {}
void TweenManager::Clear() {}
}  // namespace lt

// Input state (placeholder until input lands).
#include "platform/input/input.h"

namespace lt {
Input::~Input() = default;
void Input::BeginFrame() {}
void Input::Clear() {}
}  // namespace lt

// Pointer dispatch (placeholder until widgets land).
#include "platform/ui/ui_system.h"

namespace lt {
UiSystem::~UiSystem() = default;
void UiSystem::DispatchPointers() {}
void UiSystem::Clear() {}
}  // namespace lt

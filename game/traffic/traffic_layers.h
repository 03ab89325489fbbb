// The physics layers the traffic uses, resolved once by name.
#pragma once

#include <cstdint>

namespace lt {

// Layer of every car collider that the look-ahead, the road-start test and gates see.
int CarLayer();
uint32_t CarLayerMask();
// Layer a crashed car's root moves to.
int CrashLayer();

}  // namespace lt

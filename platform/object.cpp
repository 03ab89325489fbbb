// The one failure of a handle: reading through it after its target was destroyed.
#include "platform/object.h"

#include <cstdlib>

#include "platform/log.h"

namespace lt {

void RefUsedAfterDestroy() {
  Log::Error("Ref used after its target was destroyed; test it first");
  std::abort();
}

}  // namespace lt

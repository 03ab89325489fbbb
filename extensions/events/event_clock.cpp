// The installed game-time source of the event primitives.
#include "extensions/events/event_clock.h"

#include <utility>

namespace lt::ext {
namespace {

GameTimeSource& Source() {
  static GameTimeSource source;
  return source;
}

}  // namespace

void SetGameTimeSource(GameTimeSource source) {
  Source() = std::move(source);
}

float GameTimeNow() {
  const GameTimeSource& source = Source();
  return source ? source() : 0.0f;
}

}  // namespace lt::ext

// Fuzzes the level reader, and builds every level it accepts into a scene.
#include "fuzz/fuzz_support.h"
#include "levels/level_builder.h"
#include "levels/level_data.h"
#include "platform/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lt::fuzz::Quiet();
  const lt::LevelDataResult result = lt::ParseLevelData(lt::fuzz::Text(data, size), "fuzz.json");
  if (!result.ok()) {
    if (result.error.empty()) __builtin_trap();
    return 0;
  }
  // An accepted level must also build: the ranges are there to keep the builder's work bounded.
  lt::Engine engine;
  (void)lt::BuildLevel(engine.scene(), *result.value);
  return 0;
}

// Fuzzes the game data reader (assets/game.json): any text is read or refused, never a crash.
#include "core/game_data.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lt::fuzz::Quiet();
  const lt::GameDataResult result = lt::ParseGameData(lt::fuzz::Text(data, size), "fuzz.json");
  if (!result.ok() && result.error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}

// Fuzzes the auto-player's policy reader.
#include "app/autoplay_policy.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lt::fuzz::Quiet();
  const lt::app::AutoplayPolicyResult result =
      lt::app::ParseAutoplayPolicy(lt::fuzz::Text(data, size), "fuzz.json");
  // Only the refusal's message is checked here: an empty one traps, so the fuzzer stops and keeps
  // that input.
  if (!result.ok() && result.error.empty()) __builtin_trap();
  return 0;
}

// Fuzzes the headless input script reader.
#include "app/input_script.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lt::fuzz::Quiet();
  const lt::app::InputScriptResult result = lt::app::ParseInputScript(lt::fuzz::Text(data, size), 540, 960);
  // A refusal with no error text traps, which the fuzzer reports as a crash; accepted scripts are
  // simply dropped.
  if (!result.ok() && result.error.empty()) __builtin_trap();
  return 0;
}

// Fuzzes the remote tuning reader and every typed lookup of the keys the game reads.
#include "fuzz/fuzz_support.h"
#include "tuning/remote_tuning.h"
#include "tuning/tuning_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lt::fuzz::Quiet();
  const lt::RemoteTuning tuning = lt::RemoteTuning::FromJsonText(lt::fuzz::Text(data, size), "fuzz.json");
  for (const lt::tuning::KeyInfo& info : lt::tuning::kAllKeys) {
    if (info.type == lt::tuning::ValueType::Int) {
      const int v = tuning.GetInt(info.key, -7);
      if (v != -7 && (v < info.min || v > info.max)) __builtin_trap();  // out of range must give the default
    } else {
      const float v = tuning.GetFloat(info.key, -7.0f);
      if (v != -7.0f && !(v >= static_cast<float>(info.min) && v <= static_cast<float>(info.max)))
        __builtin_trap();
    }
  }
  return 0;
}

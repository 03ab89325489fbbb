// Fuzzes the timeline CSV reader and draws every series it accepts.
#include "app/pacing_report.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lt::fuzz::Quiet();
  const lt::app::PacingSeriesResult result = lt::app::ParsePacingCsv(lt::fuzz::Text(data, size), "fuzz.csv");
  if (!result.ok()) {
    if (result.error.empty()) __builtin_trap();
    return 0;
  }
  (void)lt::app::PacingSvg(*result.value, "fuzz");
  return 0;
}

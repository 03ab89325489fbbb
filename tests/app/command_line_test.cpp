// The command line's conventions: values refused with their range in words, usage errors with the
// program's name and exit 2, --version, output files checked before the run starts.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/run_binary.h"

namespace lt::app {
namespace {

using namespace lt::testing_app;

// "lanetown 1.2.3\n" or "lanetown 1.2.3 (commit 0123abcd[-modified])\n".
bool IsVersionLine(std::string_view text) {
  // On a match the prefix is cut off `text`; otherwise `text` stays as it was, so a caller may try
  // an optional part and carry on. substr clamps to what is left, so a text shorter than the
  // prefix compares unequal instead of throwing.
  auto skip = [&text](std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
  };
  // Takes the longest run of allowed characters. find_first_not_of gives npos when the whole rest
  // is allowed, and min turns that into the remaining length. An empty run counts as failure, so
  // "1..3" is refused at the second number.
  auto run = [&text](std::string_view allowed) {
    const size_t n = std::min(text.find_first_not_of(allowed), text.size());
    text.remove_prefix(n);
    return n > 0;
  };
  constexpr std::string_view kDigits = "0123456789";
  // The order is the grammar: each step consumes its part and the || stops at the first one that
  // does not fit. For "lanetown 1.2.3\n" only "\n" is left afterwards.
  if (!skip("lanetown ") || !run(kDigits) || !skip(".") || !run(kDigits) || !skip(".") || !run(kDigits))
    return false;
  if (skip(" (commit ")) {
    if (!run("0123456789abcdef")) return false;
    // The result is ignored because the suffix is optional. The hex run before it stops at '-',
    // which is not in its set, so "0123abcd-modified)" leaves "-modified)" here.
    skip("-modified");
    if (!skip(")")) return false;
  }
  // Comparing the whole rest, not just its start, refuses a missing newline as well as extra
  // output after the version.
  return text == "\n";
}

TEST(CommandLineValues, NumbersAreCheckedAgainstTheirRangeInWords) {
  const NumberRule seconds{0, 10'000'000, false, "seconds"};
  const NumberRule frames{1, 10'000'000, true, "frames"};
  // A double would round 18446744073709551615 up to 18446744073709551616. The L suffix keeps the
  // literal exact where long double has a 64-bit mantissa, which the two neighbouring seed cases
  // below depend on.
  const NumberRule seed{0, 18446744073709551615.0L, true, ""};
  struct Case {
    const char* text;
    const NumberRule& rule;
    const char* error;  // "" = accepted
  };
  // Both ends of a range are accepted. "1e400" is too large for a double, "nan" compares false
  // with either bound, and "5s" has text left after its number. The seed rule's empty unit drops
  // the "of ..." part from the message.
  const Case cases[] = {
      {"0", seconds, ""},
      {"2.5", seconds, ""},
      {"10000000", seconds, ""},
      {"-1", seconds, "expected a number of seconds from 0 to 10000000, got \"-1\""},
      {"1e400", seconds, "expected a number of seconds from 0 to 10000000, got \"1e400\""},
      {"nan", seconds, "expected a number of seconds from 0 to 10000000, got \"nan\""},
      {"5s", seconds, "expected a number of seconds from 0 to 10000000, got \"5s\""},
      {"", seconds, "expected a number of seconds from 0 to 10000000, got \"\""},
      {"30", frames, ""},
      {"0", frames, "expected a whole number of frames from 1 to 10000000, got \"0\""},
      {"1.5", frames, "expected a whole number of frames from 1 to 10000000, got \"1.5\""},
      {"18446744073709551615", seed, ""},
      {"18446744073709551616", seed,
       "expected a whole number from 0 to 18446744073709551615, got \"18446744073709551616\""},
      {"-3", seed, "expected a whole number from 0 to 18446744073709551615, got \"-3\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CheckNumber(c.text, c.rule), c.error);
  }
  EXPECT_EQ(CheckOneOf("skip", {"accept", "skip"}), "");
  // The choices are listed in the order given, with commas and a final "or".
  EXPECT_EQ(CheckOneOf("loud", {"accept", "skip", "fail"}), "expected accept, skip or fail, got \"loud\"");
}

TEST(CommandLineValues, AnOutputFileIsCheckedWithoutBeingChanged) {
  const fs::path dir = TempDir() / "writable";
  // Leftovers of an interrupted run would spoil the checks below: an old new.json would still
  // exist after its check.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The temporary stream closes at the end of this statement, so "old" is in the file before the
  // check opens it.
  std::ofstream(dir / "kept.json") << "old";
  EXPECT_EQ(CheckWritable(dir / "kept.json"), "");
  // Read back only after the check, so a check that truncated the file would show up as an empty
  // line.
  std::ifstream in(dir / "kept.json");
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "old") << "an existing file keeps its text";
  EXPECT_EQ(CheckWritable(dir / "new.json"), "");
  EXPECT_FALSE(fs::exists(dir / "new.json")) << "a checked new file is not left behind";
  EXPECT_EQ(CheckWritable(dir / "no-folder" / "x.json"), "No such file or directory");
  EXPECT_EQ(CheckWritable(dir), "it is a folder");
  fs::remove_all(dir);
}

TEST(CommandLine, UsageErrorsNameTheProgramPointToHelpAndExit2) {
  const fs::path binary = GameBinary();
  if (!fs::exists(binary)) GTEST_SKIP() << "the game binary is not built: " << binary;
  // Leak detection is switched off for a build with AddressSanitizer, since a leak report at exit
  // would change the exit code and the output compared here.
  const std::string game = "ASAN_OPTIONS=detect_leaks=0 " + Quote(binary.string());
  // Each message is only the start of the expected output. Entries that end after the option or
  // the program's name leave the rest of the wording open.
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--headless --seconds 5 --seconds 6", "lanetown: --seconds: "},
      {"--headless --seconds -1",
       "lanetown: --seconds: expected a number of seconds from 0 to 10000000, got \"-1\""},
      {"--headless --seed 1e9", "lanetown: --seed: expected a whole number from 0 to 18446744073709551615"},
      {"--width 10", "lanetown: --width: expected a whole number of points from 64 to 16384, got \"10\""},
      {"--headless --ads sometimes",
       "lanetown: --ads: expected accept, skip, fail or none, got \"sometimes\""},
      {"--no-such-option", "lanetown: "},
      {"report", "lanetown: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = RunCommand(game + " " + c.args);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    // rfind with position 0 can match only at the very start, so 0 means that the output begins
    // with the message and nothing was printed before it.
    EXPECT_EQ(r.output.rfind(c.message, 0), 0u) << r.output;
    EXPECT_NE(r.output.find("Run 'lanetown --help'"), std::string::npos) << r.output;
  }
  const RunResult version = RunCommand(game + " --version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(IsVersionLine(version.output)) << version.output;
  const RunResult help = RunCommand(game + " --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--log-level"), std::string::npos) << help.output;
}

TEST(CommandLine, AnUnwritableReportStopsTheRunBeforeItStarts) {
  const fs::path binary = GameBinary();
  if (!fs::exists(binary)) GTEST_SKIP() << "the game binary is not built: " << binary;
  // The parent folder is not created, so the report cannot be opened for writing.
  const std::string path = (TempDir() / "no-folder" / "r.json").string();
  const RunResult r = RunCommand("ASAN_OPTIONS=detect_leaks=0 " + Quote(binary.string()) +
                                 " --headless --seconds 600 --report " + Quote(path));
  // A file that cannot be written gives 1, unlike the 2 of the usage errors above.
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("lanetown: cannot write the report " + path + ": No such file or directory"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("frames "), std::string::npos) << "the run did not start";
}

}  // namespace
}  // namespace lt::app

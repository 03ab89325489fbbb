// Every command line the docs show runs as written: each fenced block's game commands run in a copy
// of the docs, with shorter --seconds and --frames, and must exit 0.
#include "tests/app/run_binary.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

using namespace lt::testing_app;

namespace {

// One runnable line of a doc: where it is, and the text after joining continued lines.
struct DocLine {
  std::string file;
  int line = 0;
  std::string text;
  bool game = false;  // runs the game (else a function or variable the game lines use)
};

// A block of lines that run in one shell, in order (a later line may read an earlier one's output).
struct DocBlock {
  std::vector<DocLine> lines;
  bool windowed = false;
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool IsNameChar(char c, bool upperOnly) {
  return c == '_' || (c >= 'A' && c <= 'Z') ||
         (!upperOnly && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')));
}

// NAME=value with a non-empty name of `upperOnly` letters (an environment setting) or any word.
bool IsAssignment(std::string_view word, bool upperOnly) {
  const size_t eq = word.find('=');
  if (eq == 0 || eq == std::string_view::npos) return false;
  for (char c : word.substr(0, eq))
    if (!IsNameChar(c, upperOnly)) return false;
  return word.find(' ') == std::string_view::npos;
}

// "name() { ... lanetown ... }": a shell function that runs the game; its name, else empty.
std::string GameFunction(const std::string& text) {
  const size_t open = text.find("() {");
  if (open == std::string::npos || open == 0 || text.back() != '}' ||
      text.find("lanetown") == std::string::npos)
    return {};
  for (char c : text.substr(0, open))
    if (!IsNameChar(c, false)) return {};
  return text.substr(0, open);
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Every number after `option ` in `text` replaced by `make(number)`.
template <class F>
std::string ReplaceNumber(std::string_view text, std::string_view option, F make) {
  std::string out;
  while (true) {
    const size_t at = text.find(option);
    if (at == std::string_view::npos) break;
    size_t start = at + option.size();
    out.append(text.substr(0, start));
    text.remove_prefix(start);
    if (text.empty() || text.front() != ' ') continue;
    out.push_back(' ');
    text.remove_prefix(1);
    int number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc()) continue;
    out.append(make(number));
    text.remove_prefix(static_cast<size_t>(end - text.data()));
  }
  out.append(text);
  return out;
}

// The program a command line starts, past VAR=value settings and xvfb-run with its options.
std::string Program(const std::vector<std::string>& words, size_t& at) {
  at = 0;
  while (at < words.size() && IsAssignment(words[at], true)) ++at;
  if (at < words.size() && words[at] == "xvfb-run") {
    ++at;
    while (at < words.size() && words[at].front() == '-') {
      // -s takes a quoted argument that the split above cut at its spaces.
      if (words[at] == "-s" && at + 1 < words.size()) {
        const char quote = words[++at].front();
        while (at < words.size() && words[at].back() != quote) ++at;
      }
      ++at;
    }
  }
  return at < words.size() ? words[at] : "";
}

bool IsGame(const std::string& program) {
  return program == "lanetown" || program == "build/release/app/lanetown";
}

// The same command, shorter: at most 61 game seconds headless (enough for a timeline row), 1 real
// second or 2 frames in a window; a window run without a limit gets one.
std::string Shortened(const std::string& text, bool headless) {
  const int limit = headless ? 61 : 1;
  const std::string out = ReplaceNumber(text, "--frames", [](int) { return std::to_string(2); });
  return ReplaceNumber(out, "--seconds", [limit](int n) { return std::to_string(std::min(n, limit)); });
}

std::vector<DocBlock> ReadBlocks(const fs::path& root, const fs::path& file) {
  std::ifstream in(file);
  const std::string name = fs::relative(file, root).string();
  std::vector<DocBlock> blocks;
  std::set<std::string> functions;  // shell functions of the current block that run the game
  bool inBlock = false;
  std::string pending;
  std::string openFunction;  // the lines so far of a function definition that spans several
  int pendingLine = 0;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.rfind("```", 0) == 0) {
      inBlock = !inBlock;
      if (inBlock) blocks.emplace_back(), functions.clear();
      continue;
    }
    if (!inBlock) continue;
    if (pending.empty() && openFunction.empty()) pendingLine = number;
    if (!line.empty() && line.back() == '\\') {
      pending += line.substr(0, line.size() - 1);
      continue;
    }
    std::string text = pending + line;
    pending.clear();
    // A function written over several lines is one definition, up to the line that closes it.
    if (!openFunction.empty() ||
        (text.find("() {") != std::string::npos && text.back() != '}' && IsNameChar(text.front(), false))) {
      openFunction += (openFunction.empty() ? "" : "\n") + text;
      if (text.back() != '}') continue;
      text = std::move(openFunction);
      openFunction.clear();
    }
    // A trailing comment explains the line; it is not part of it.
    if (const auto hash = text.find("  #"); hash != std::string::npos) text.erase(hash);
    const std::vector<std::string> words = Words(text);
    if (words.empty()) continue;
    size_t at = 0;
    const std::string program = Program(words, at);
    DocBlock& block = blocks.back();
    if (const std::string function = GameFunction(text); !function.empty()) {
      functions.insert(function);
      block.lines.push_back({name, pendingLine, text});
    } else if (IsAssignment(text, false)) {
      block.lines.push_back({name, pendingLine, text});  // a variable the next lines use
    } else if (IsGame(program) || functions.count(program) > 0) {
      const bool headless = text.find("--headless") != std::string::npos ||
                            (at + 1 < words.size() && words[at + 1] == "report");
      const bool limited =
          text.find("--seconds") != std::string::npos || text.find("--frames") != std::string::npos;
      std::string run = Shortened(text, headless);
      if (!headless && !limited) run += " --seconds 1";
      block.windowed = block.windowed || !headless;
      block.lines.push_back({name, pendingLine, run, true});
    }
  }
  std::erase_if(blocks, [](const DocBlock& b) {
    return std::none_of(b.lines.begin(), b.lines.end(), [](const DocLine& l) { return l.game; });
  });
  return blocks;
}

TEST(DocCommands, EveryDocumentedCommandLineRuns) {
  const fs::path binary = GameBinary();
  if (!fs::exists(binary)) GTEST_SKIP() << "the game binary is not built: " << binary;
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path source = LANETOWN_SOURCE_DIR;
  std::vector<fs::path> docs{source / "README.md"};
  for (const auto& entry : fs::recursive_directory_iterator(source / "docs"))
    if (entry.path().extension() == ".md") docs.push_back(entry.path());
  std::sort(docs.begin(), docs.end());

  // A working folder as the docs expect it: docs/ to read and write, the game at its build path
  // and on PATH, and a home of its own so play never touches the player's data.
  const fs::path work = TempDir() / "doc-commands";
  fs::remove_all(work);
  fs::create_directories(work / "build" / "release" / "app");
  fs::create_directories(work / "bin");
  fs::copy(source / "docs", work / "docs", fs::copy_options::recursive);
  fs::create_symlink(binary, work / "build" / "release" / "app" / "lanetown");
  fs::create_symlink(binary, work / "bin" / "lanetown");
  const std::string tmp = (work / "tmp").string();
  fs::create_directories(tmp);

  int commands = 0;
  for (const fs::path& doc : docs) {
    for (const DocBlock& block : ReadBlocks(source, doc)) {
      std::string script = "set -e\n";
      std::string where;
      for (const DocLine& l : block.lines) {
        // Files the docs put in /tmp go to this test's own folder.
        script += ReplaceAll(l.text, "/tmp/", tmp + "/") + "\n";
        where += l.file + ":" + std::to_string(l.line) + ": " + l.text + "\n";
        commands += l.game ? 1 : 0;
      }
      std::ofstream(work / "block.sh") << script;
      std::string command = "cd " + Quote(work.string()) +
                            " && env -u LANETOWN_ASSETS -u DISPLAY HOME=" + Quote((work / "home").string()) +
                            " XDG_DATA_HOME=" + Quote((work / "data").string()) +
                            " PATH=" + Quote((work / "bin").string()) +
                            ":\"$PATH\" ASAN_OPTIONS=detect_leaks=0" + " LIBGL_ALWAYS_SOFTWARE=1 ";
      if (block.windowed) command += "xvfb-run -a -s '-screen 0 1280x1024x24' ";
      command += "bash block.sh";
      const RunResult r = RunCommand(command);
      EXPECT_EQ(r.exitCode, 0) << where << r.output;
    }
  }
  EXPECT_GT(commands, 10) << "the docs' game commands were found";
  // Play keeps its files in the one data folder.
  for (const char* file : {"lanetown.db", "events.jsonl", "lanetown.log"})
    EXPECT_TRUE(fs::exists(work / "data" / "lanetown" / file)) << file;
  fs::remove_all(work);
}

}  // namespace

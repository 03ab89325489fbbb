// Every command line the docs show runs as written: each fenced block's game commands run in a copy
// of the docs, with shorter --seconds and --frames, and must exit 0.
#include "tests/app/run_binary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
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

// The program a command line starts, past VAR=value settings and xvfb-run with its options.
std::string Program(const std::vector<std::string>& words, size_t& at) {
  at = 0;
  while (at < words.size() && std::regex_match(words[at], std::regex(R"([A-Z_]+=\S*)"))) ++at;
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

bool IsGame(const std::string& program) { return program == "lanetown" || program == "build/release/app/lanetown"; }

// The same command, shorter: at most 61 game seconds headless (enough for a timeline row), 1 real
// second or 2 frames in a window; a window run without a limit gets one.
std::string Shortened(const std::string& text, bool headless) {
  std::string out = std::regex_replace(text, std::regex(R"(--frames \d+)"), "--frames 2");
  std::smatch m;
  if (std::regex_search(out, m, std::regex(R"(--seconds (\d+))"))) {
    const int limit = headless ? 61 : 1;
    out.replace(m.position(1), m.length(1), std::to_string(std::min(std::stoi(m[1]), limit)));
  }
  return out;
}

std::vector<DocBlock> ReadBlocks(const fs::path& root, const fs::path& file) {
  std::ifstream in(file);
  const std::string name = fs::relative(file, root).string();
  std::vector<DocBlock> blocks;
  std::set<std::string> functions;  // shell functions of the current block that run the game
  bool inBlock = false;
  std::string pending;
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
    if (pending.empty()) pendingLine = number;
    if (!line.empty() && line.back() == '\\') {
      pending += line.substr(0, line.size() - 1);
      continue;
    }
    std::string text = pending + line;
    pending.clear();
    // A trailing comment explains the line; it is not part of it.
    if (const auto hash = text.find("  #"); hash != std::string::npos) text.erase(hash);
    const std::vector<std::string> words = Words(text);
    if (words.empty()) continue;
    size_t at = 0;
    const std::string program = Program(words, at);
    DocBlock& block = blocks.back();
    const std::regex function(R"(^(\w+)\(\) \{.*lanetown.*\}$)");
    if (std::smatch m; std::regex_match(text, m, function)) {
      functions.insert(m[1]);
      block.lines.push_back({name, pendingLine, text});
    } else if (std::regex_match(text, std::regex(R"([A-Za-z_]+=\S+)"))) {
      block.lines.push_back({name, pendingLine, text});  // a variable the next lines use
    } else if (IsGame(program) || functions.count(program) > 0) {
      const bool headless = text.find("--headless") != std::string::npos || (at + 1 < words.size() && words[at + 1] == "report");
      const bool limited = text.find("--seconds") != std::string::npos || text.find("--frames") != std::string::npos;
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
        script += std::regex_replace(l.text, std::regex("/tmp/"), tmp + "/") + "\n";
        where += l.file + ":" + std::to_string(l.line) + ": " + l.text + "\n";
        commands += l.game ? 1 : 0;
      }
      std::ofstream(work / "block.sh") << script;
      std::string command = "cd " + Quote(work.string()) + " && env -u LANETOWN_ASSETS -u DISPLAY HOME=" +
                            Quote((work / "home").string()) + " XDG_DATA_HOME=" + Quote((work / "data").string()) +
                            " PATH=" + Quote((work / "bin").string()) + ":\"$PATH\" ASAN_OPTIONS=detect_leaks=0" +
                            " LIBGL_ALWAYS_SOFTWARE=1 ";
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

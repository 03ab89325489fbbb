// The asset folder search: the command line, then the environment, then the installed folder beside
// the program, then the source tree; installed and source folders count only with game.json.
#include "platform/asset_dir.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

TEST(AssetDir, TheFirstRuleThatFitsChoosesTheFolder) {
  const fs::path root = testing_support::FreshTestDir("assets");
  // An installed tree <root>/usr/bin/lanetown + <root>/usr/share/lanetown, and a source tree.
  const fs::path program = root / "usr" / "bin" / "lanetown";
  const fs::path installed = root / "usr" / "share" / "lanetown";
  const fs::path source = root / "src" / "assets";
  const fs::path empty = root / "empty";
  for (const fs::path& dir : {installed, source, empty, program.parent_path()}) fs::create_directories(dir);
  std::ofstream(installed / "game.json") << "{}";
  std::ofstream(source / "game.json") << "{}";

  struct Case {
    const char* what;
    fs::path commandLine, environment, executable, sourceTree;
    fs::path expected;
    const char* from;
  };
  const fs::path none;
  const Case cases[] = {
      {"--assets wins over everything", "/given", "/env", program, source, "/given", "--assets"},
      {"the environment comes next", none, "/env", program, source, "/env", "LANETOWN_ASSETS"},
      {"then the folder installed beside the program", none, none, program, source, installed,
       "installed beside the program"},
      {"a program with nothing beside it runs from the source tree", none, none, empty / "lanetown", source,
       source, "the source tree"},
      {"no candidate with game.json: no folder", none, none, empty / "lanetown", empty, none, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AssetDirCandidates candidates{c.commandLine, c.environment, c.executable, "../share/lanetown",
                                  c.sourceTree};
    const AssetDirChoice choice = FindAssetDir(candidates);
    EXPECT_EQ(choice.dir, c.expected);
    EXPECT_EQ(choice.from, c.from);
  }
  // When nothing fits, the error can name every folder that was looked at.
  const AssetDirChoice missing =
      FindAssetDir(AssetDirCandidates{none, none, empty / "lanetown", "../share/lanetown", empty});
  EXPECT_EQ(missing.looked,
            (std::vector<std::string>{(root / "share" / "lanetown").string(), empty.string()}));
}

TEST(AssetDir, ReadersFindFilesUnderTheChosenFolder) {
  const fs::path before = AssetDir();
  SetAssetDir("/opt/lanetown-assets");
  EXPECT_EQ(AssetFile("levels/level1.json"), fs::path("/opt/lanetown-assets/levels/level1.json"));
  SetAssetDir(before);
  EXPECT_TRUE(fs::exists(AssetFile("game.json"))) << "a test build finds the source tree's assets";
}

}  // namespace
}  // namespace lt

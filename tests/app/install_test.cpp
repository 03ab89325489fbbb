// `cmake --install` into a temporary prefix gives a game that runs from any folder on its installed
// files alone, with its desktop entry, icons, AppStream metadata and licence in their places.
#include "tests/app/run_binary.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace lt::testing_app;

namespace {

using lt::testing_support::ReadWholeFile;

// Installs the build tree that holds the game binary, checks the installed files, then plays and
// questions the installed copy instead of the built one. Both game runs share one command prefix
// that changes to an empty folder, unsets LANETOWN_ASSETS and moves HOME, so files found through
// the developer's own setup cannot hide a gap in the install. The version the program prints is
// then looked up in the installed metadata. A missing binary or cmake skips the test.
TEST(Install, TheInstalledGameRunsHeadlessFromAnotherFolder) {
  const fs::path binary = GameBinary();
  if (!fs::exists(binary)) GTEST_SKIP() << "the game binary is not built: " << binary;
  if (!OnPath("cmake")) GTEST_SKIP() << "cmake is not on PATH";
  // The binary is taken to sit one folder below the build root, so build/app/lanetown gives build,
  // the folder `cmake --install` needs.
  const fs::path buildDir = binary.parent_path().parent_path();
  const fs::path root = TempDir() / "install";
  // Leftovers would let the existence checks below pass on files this install did not write.
  fs::remove_all(root);
  const fs::path prefix = root / "prefix";
  const fs::path elsewhere = root / "elsewhere";
  fs::create_directories(elsewhere);

  const RunResult install =
      RunCommand("cmake --install " + Quote(buildDir.string()) + " --prefix " + Quote(prefix.string()));
  ASSERT_EQ(install.exitCode, 0) << install.output;
  for (const char* file :
       {"bin/lanetown", "share/lanetown/game.json", "share/lanetown/fonts/DejaVuSans.ttf",
        "share/lanetown/fonts/LICENSE", "share/applications/com.lanetown.game.desktop",
        "share/metainfo/com.lanetown.game.metainfo.xml",
        "share/icons/hicolor/48x48/apps/com.lanetown.game.png",
        "share/icons/hicolor/512x512/apps/com.lanetown.game.png",
        "share/icons/hicolor/scalable/apps/com.lanetown.game.svg", "share/doc/lanetown/copyright"})
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  EXPECT_FALSE(fs::exists(prefix / "bin" / "test_app")) << "tests are not installed";

  // From a folder with nothing of the game in it, with no hint where the files are.
  const std::string game = "cd " + Quote(elsewhere.string()) +
                           " && env -u LANETOWN_ASSETS HOME=" + Quote((root / "home").string()) +
                           " ASAN_OPTIONS=detect_leaks=0 " + Quote((prefix / "bin" / "lanetown").string());
  // The report path is relative, so it lands in `elsewhere` after the cd. Five seconds must give
  // the 300 frames checked below, 60 a second.
  const RunResult run = RunCommand(game + " --headless --seconds 5 --report report.json");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Game files from " + (prefix / "share" / "lanetown").string() +
                            " (installed beside the program)"),
            std::string::npos)
      << run.output;
  EXPECT_NE(ReadWholeFile(elsewhere / "report.json").find("\"frames\": 300"), std::string::npos);

  // The metadata's release is the program's version.
  const RunResult version = RunCommand(game + " --version");
  ASSERT_EQ(version.output.rfind("lanetown ", 0), 0u) << version.output;
  // "lanetown " is 9 characters long, so "lanetown 1.2.3\n" gives 14 - 9 = 5 characters, "1.2.3".
  // The prefix check above must be fatal, since substr throws when the output is shorter than 9.
  const std::string number = version.output.substr(9, version.output.find_first_of(" \n", 9) - 9);
  EXPECT_NE(ReadWholeFile(prefix / "share/metainfo/com.lanetown.game.metainfo.xml")
                .find("<release version=\"" + number + "\""),
            std::string::npos)
      << "bump packaging/com.lanetown.game.metainfo.xml's release with the project version";
  // The validators are optional: without one its check is left out and the rest of the test still
  // counts.
  if (OnPath("desktop-file-validate")) {
    const RunResult r = RunCommand("desktop-file-validate " +
                                   Quote((prefix / "share/applications/com.lanetown.game.desktop").string()));
    EXPECT_EQ(r.exitCode, 0) << r.output;
  }
  if (OnPath("appstreamcli")) {
    const RunResult r =
        RunCommand("appstreamcli validate --no-net " +
                   Quote((prefix / "share/metainfo/com.lanetown.game.metainfo.xml").string()));
    EXPECT_EQ(r.exitCode, 0) << r.output;
  }
  fs::remove_all(root);
}

}  // namespace

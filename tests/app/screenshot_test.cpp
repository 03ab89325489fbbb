// The built game run as a subprocess: a headless summary, and a screenshot under Xvfb that must show
// a lit scene with text (a blank or broken frame fails; no pixel-exact goldens).
#include <gtest/gtest.h>

#include "app/run_binary.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace fs = std::filesystem;
using namespace lt::testing_app;

namespace {

// Software GL, and no leak report from the GL driver's own allocations in sanitizer builds.
constexpr const char* kEnvironment = "LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 ";

struct Image {
  int width = 0, height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
  [[nodiscard]] const unsigned char* At(int x, int y) const {
    return pixels.get() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  }
  [[nodiscard]] unsigned Rgb(int x, int y) const {
    const unsigned char* p = At(x, y);
    return (unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | unsigned{p[2]};
  }
};

class GameBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = GameBinary();
    if (!fs::exists(binary_)) GTEST_SKIP() << "the game binary is not built: " << binary_;
  }
  fs::path binary_;
};

TEST_F(GameBinaryTest, HeadlessRunPrintsItsSummary) {
  const RunResult r = RunCommand(std::string(kEnvironment) + Quote(binary_.string()) + " --headless --seconds 2");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("frames 120 fixed_steps 120 game_seconds 2.000"), std::string::npos) << r.output;
}

// A screenshot run under a virtual display; skips where there is none to be had.
RunResult RunScreenshot(const fs::path& binary, const fs::path& png, int frames) {
  return RunCommand(std::string(kEnvironment) + "xvfb-run -a -s '-screen 0 1280x1024x24' " + Quote(binary.string()) +
                    " --screenshot " + Quote(png.string()) + " --frames " + std::to_string(frames));
}

TEST_F(GameBinaryTest, ScreenshotShowsALitSceneWithText) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path png = TempDir() / "screenshot.png";
  fs::remove(png);
  const RunResult r = RunScreenshot(binary_, png, 30);
  if (r.exitCode == 3) GTEST_SKIP() << "no window could be opened here: " << r.output;
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_TRUE(fs::exists(png)) << r.output;

  Image image;
  int channels = 0;
  image.pixels.reset(stbi_load(png.c_str(), &image.width, &image.height, &channels, 3));
  ASSERT_TRUE(image.pixels) << "cannot decode " << png << ": " << stbi_failure_reason();
  EXPECT_EQ(image.width, 540);
  EXPECT_EQ(image.height, 960);

  // Lit, flat-shaded shapes on a ground under a sky: far more than a handful of colours.
  std::set<unsigned> colours;
  for (int y = 0; y < image.height; y += 2)
    for (int x = 0; x < image.width; x += 2) colours.insert(image.Rgb(x, y));
  EXPECT_GT(colours.size(), 200u) << "the frame looks blank or flat";

  // The middle of the frame holds the shapes: several colours, none covering nearly all of it.
  std::map<unsigned, int> centre;
  int centrePixels = 0;
  for (int y = image.height * 2 / 5; y < image.height * 3 / 5; ++y)
    for (int x = image.width / 4; x < image.width * 3 / 4; ++x, ++centrePixels) centre[image.Rgb(x, y)]++;
  int dominant = 0;
  for (const auto& [rgb, count] : centre) dominant = std::max(dominant, count);
  EXPECT_GT(centre.size(), 3u) << "the centre of the frame is (nearly) a single colour";
  EXPECT_LT(dominant, centrePixels * 85 / 100) << "one colour covers the centre of the frame";

  // Text: near-white pixels in the top band, broken into many strokes along the rows.
  int bright = 0, edges = 0;
  for (int y = 0; y < image.height / 5; ++y) {
    bool wasBright = false;
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* p = image.At(x, y);
      const bool isBright = p[0] > 235 && p[1] > 235 && p[2] > 235;
      bright += isBright;
      edges += isBright != wasBright;
      wasBright = isBright;
    }
  }
  EXPECT_GT(bright, 500) << "no text-like bright region at the top of the frame";
  EXPECT_GT(edges, 200) << "the bright region at the top does not look like text";
  fs::remove_all(png.parent_path());
}

TEST_F(GameBinaryTest, ScreenshotThatCannotBeWrittenFailsNamingTheFile) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path png = TempDir() / "no-such-folder" / "shot.png";
  const RunResult r = RunScreenshot(binary_, png, 2);
  if (r.exitCode == 3) GTEST_SKIP() << "no window could be opened here: " << r.output;
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("cannot write screenshot " + png.string()), std::string::npos) << r.output;
  fs::remove_all(png.parent_path().parent_path());
}

}  // namespace

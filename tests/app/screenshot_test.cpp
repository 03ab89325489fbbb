// The built game run as a subprocess: a headless summary, and a screenshot under Xvfb that must show
// a lit scene with text (a blank or broken frame fails; no pixel-exact goldens).
#include <gtest/gtest.h>

#include "tests/app/run_binary.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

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
  const RunResult r =
      RunCommand(std::string(kEnvironment) + Quote(binary_.string()) + " --headless --seconds 2");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("frames 120 fixed_steps 120 game_seconds 2.000"), std::string::npos) << r.output;
}

// A screenshot run under a virtual display. The result is the game's own exit code: xvfb-run
// replaces it with 5 when its own clean-up of its temporary folder fails, which says nothing about
// the game, so a shell inside it prints the game's code and that one is taken.
RunResult RunScreenshot(const fs::path& binary, const fs::path& png, int frames,
                        const std::string& extra = "") {
  static constexpr std::string_view kCodeTag = "lanetown exit code: ";
  RunResult r = RunCommand(std::string(kEnvironment) +
                           "xvfb-run -a -s '-screen 0 1280x1024x24' sh -c '\"$0\" \"$@\"; echo \"" +
                           std::string(kCodeTag) + "$?\"' " + Quote(binary.string()) + " --screenshot " +
                           Quote(png.string()) + " --frames " + std::to_string(frames) + " " + extra);
  if (const size_t at = r.output.rfind(kCodeTag); at != std::string::npos)
    r.exitCode = std::atoi(r.output.c_str() + at + kCodeTag.size());
  return r;
}

bool Near(const unsigned char* p, unsigned char r, unsigned char g, unsigned char b, int tolerance) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
         std::abs(p[2] - b) <= tolerance;
}

// Pixels of rows [y0, y1) for which `test` holds, as a share of those rows.
template <class Test>
double ShareOfRows(const Image& image, int y0, int y1, Test test) {
  long hits = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < image.width; ++x, ++all) hits += test(image.At(x, y));
  return all ? static_cast<double>(hits) / static_cast<double>(all) : 0.0;
}

// Near-white pixels of a band and how often a row switches in and out of them: text's strokes.
struct TextSigns {
  int bright = 0;
  int edges = 0;
};
TextSigns TextIn(const Image& image, int y0, int y1, int x0, int x1) {
  TextSigns t;
  for (int y = y0; y < y1; ++y) {
    bool wasBright = false;
    for (int x = x0; x < x1; ++x) {
      const unsigned char* p = image.At(x, y);
      const bool isBright = p[0] > 235 && p[1] > 235 && p[2] > 235;
      t.bright += isBright;
      t.edges += isBright != wasBright;
      wasBright = isBright;
    }
  }
  return t;
}

// The purchase buttons' orange faces (affordable or not, tinted or not).
bool IsButtonOrange(const unsigned char* p) {
  return p[0] > 200 && p[1] > 120 && p[1] < 190 && p[2] < 80;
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

// Scripted screenshot runs of the real game: the scene they should show and the PNG to look at.
class GameScreenshotTest : public GameBinaryTest {
 protected:
  void SetUp() override {
    GameBinaryTest::SetUp();
    if (IsSkipped()) return;
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    dir_ = TempDir();
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // Writes `script` and `tuning` (when not empty) next to the PNG and takes the screenshot.
  void Take(int frames, const std::string& script, const std::string& tuning, const std::string& extra = "") {
    std::string args = "--no-tutorial " + extra;
    if (!script.empty()) {
      std::ofstream(dir_ / "script.txt") << script;
      args += " --script " + Quote((dir_ / "script.txt").string());
    }
    if (!tuning.empty()) {
      std::ofstream(dir_ / "tuning.json") << tuning;
      args += " --tuning " + Quote((dir_ / "tuning.json").string());
    }
    const fs::path png = dir_ / "shot.png";
    const RunResult r = RunScreenshot(binary_, png, frames, args);
    if (r.exitCode == 3) GTEST_SKIP() << "no window could be opened here: " << r.output;
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int channels = 0;
    image_.pixels.reset(stbi_load(png.c_str(), &image_.width, &image_.height, &channels, 3));
    ASSERT_TRUE(image_.pixels) << "cannot decode " << png << ": " << stbi_failure_reason() << "\n"
                               << r.output;
  }
  fs::path dir_;
  Image image_;
};

// The banner strip the simulated network shows once it is initialised.
bool IsBanner(const unsigned char* p) {
  return Near(p, 246, 246, 242, 6);
}

TEST_F(GameScreenshotTest, BusyNetworkShowsCarsHudButtonsAndTheBannerBelowThem) {
  // Gold from the development key, every size-up, then cars of five kinds, one a frame.
  std::string script = "0.1 hold M 60\n";
  for (int i = 0; i < 5; ++i) script += std::to_string(1.2 + 0.5 * i) + " click SizeUp\n";
  for (int i = 0; i < 200; ++i)
    script += std::to_string(4.0 + 0.02 * i) + " key " + std::to_string(1 + i % 5) + "\n";
  ASSERT_NO_FATAL_FAILURE(Take(480, script, "", "--dev"));
  if (IsSkipped()) return;  // no virtual display or no window in this build
  ASSERT_EQ(image_.height, 960);
  const int h = image_.height;

  // The play band between the HUD and the buttons: roads, trees and cars of several colours.
  std::set<unsigned> colours;
  std::set<unsigned> vivid;  // saturated colours in coarse buckets: car bodies, not grass or asphalt
  for (int y = h / 5; y < h * 3 / 4; ++y)
    for (int x = 0; x < image_.width; ++x) {
      const unsigned char* p = image_.At(x, y);
      colours.insert(image_.Rgb(x, y));
      const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
      if (hi - lo > 90)
        vivid.insert((unsigned{p[0]} / 32) << 6 | (unsigned{p[1]} / 32) << 3 | (unsigned{p[2]} / 32));
    }
  EXPECT_GT(colours.size(), 800u) << "the play band looks empty";
  EXPECT_GT(vivid.size(), 30u) << "too few vivid colours in the play band for cars of five kinds";

  const TextSigns hud = TextIn(image_, 0, h / 8, 0, image_.width);
  EXPECT_GT(hud.bright, 400) << "no HUD text at the top";
  EXPECT_GT(hud.edges, 150) << "the bright region at the top does not look like text";

  // The banner fills the lowest rows; the buttons stand wholly above it with the game's own margin
  // under them, as on a window without a banner (drawn over the buttons, it would cut them off).
  int bannerTop = h;
  while (bannerTop > h / 2 && ShareOfRows(image_, bannerTop - 1, bannerTop, IsBanner) > 0.5) --bannerTop;
  int lastButtonRow = -1;
  for (int y = h / 2; y < h; ++y)
    if (ShareOfRows(image_, y, y + 1, IsButtonOrange) > 0.3) lastButtonRow = y;
  EXPECT_GE(h - bannerTop, 30) << "no banner along the lower edge";
  ASSERT_GE(lastButtonRow, 0) << "no purchase buttons in the lower half";
  EXPECT_GE(bannerTop - lastButtonRow, 10) << "the banner meets or covers the purchase buttons";
}

TEST_F(GameScreenshotTest, IdlePlayerGetsTheAutoTapOffer) {
  // Two idle seconds bring the auto-tap offer; its "Watch ad" button is the accept green.
  ASSERT_NO_FATAL_FAILURE(Take(240, "", R"({"autoclick_time": 2})"));
  if (IsSkipped()) return;  // no virtual display or no window in this build
  const int h = image_.height;
  const double accept =
      ShareOfRows(image_, h / 4, h * 3 / 4, [](const unsigned char* p) { return Near(p, 76, 191, 76, 10); });
  EXPECT_GT(accept, 0.01) << "no offer's accept button in the middle of the frame";
  const TextSigns label = TextIn(image_, h / 4, h * 3 / 4, image_.width / 5, image_.width * 4 / 5);
  EXPECT_GT(label.edges, 150) << "the offer shows no text";
}

TEST_F(GameScreenshotTest, AcceptedOfferShowsTheAdvertisementCardOverEverything) {
  // Accepting the offer plays a five-second rewarded ad; the picture is taken in its middle.
  ASSERT_NO_FATAL_FAILURE(Take(180, "1.5 click PopUpAcceptAutoTap\n", R"({"autoclick_time": 1})"));
  if (IsSkipped()) return;  // no virtual display or no window in this build
  const int h = image_.height;
  auto isCard = [](const unsigned char* p) { return Near(p, 34, 24, 58, 3); };
  EXPECT_GT(ShareOfRows(image_, 0, h, isCard), 0.5) << "the card's colour does not cover the frame";
  // Nothing of the game shows through: no banner, no purchase buttons.
  EXPECT_LT(ShareOfRows(image_, h - 40, h, IsBanner), 0.01);
  EXPECT_LT(ShareOfRows(image_, h - 200, h, IsButtonOrange), 0.01);
  // The heading and the countdown are text; the close control is a light pill at the top right.
  EXPECT_GT(TextIn(image_, 0, h / 10, 0, image_.width / 2).edges, 40) << "no \"Advertisement\" heading";
  EXPECT_GT(TextIn(image_, h * 6 / 10, h * 3 / 4, 0, image_.width).edges, 40) << "no countdown";
  const double close =
      ShareOfRows(image_, 0, h / 12, [](const unsigned char* p) { return Near(p, 245, 245, 250, 4); });
  EXPECT_GT(close, 0.03) << "no close control at the top";
}

TEST_F(GameScreenshotTest, LandscapeWindowKeepsTheButtonsBelowThePlayField) {
  ASSERT_NO_FATAL_FAILURE(Take(60, "", "", "--width 960 --height 540"));
  if (IsSkipped()) return;  // no virtual display or no window in this build
  ASSERT_EQ(image_.width, 960);
  ASSERT_EQ(image_.height, 540);
  const int h = image_.height;
  // Scaled for a portrait screen, the buttons would cover the middle of the frame.
  EXPECT_LT(ShareOfRows(image_, h * 35 / 100, h * 65 / 100, IsButtonOrange), 0.02)
      << "buttons over the play field";
  EXPECT_GT(ShareOfRows(image_, h * 70 / 100, h * 90 / 100, IsButtonOrange), 0.02)
      << "no buttons along the bottom";
  EXPECT_GT(TextIn(image_, 0, h / 6, 0, image_.width).edges, 60) << "no HUD text at the top";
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

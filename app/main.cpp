// lanetown's entry point: parses the command line and runs the game windowed or headless.
#include "app/autoplay.h"
#include "app/autoplay_policy.h"
#include "app/demo_scene.h"
#include "app/game_scene.h"
#include "app/headless_report.h"
#include "app/input_script.h"
#include "app/pacing_report.h"
#include "app/timeline.h"
#include "extensions/persistence/persistence_settings.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/services/services.h"
#include "platform/store/data_dir.h"
#include "platform/store/key_value_store.h"
#include "tuning/remote_tuning.h"

#ifdef LANETOWN_HAVE_CLIENT
#include "client/client.h"
#endif

#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

namespace {

// Exit code of a windowed run that cannot open a window (scripts then fall back to headless).
constexpr int kExitNoWindow = 3;

// The saved store lives in the data folder; its file name is fixed so every mode finds it.
constexpr const char* kStoreFileName = "lanetown.db";

// Scene numbers: the game, and the engine demo (`--demo`).
constexpr int kDemoScene = 0;
constexpr int kGameScene = 1;

// Exit code of a run refused before it starts (bad data, level, script or option value).
constexpr int kExitBadInput = 2;

// Name of the auto-player's policy file in the assets folder, used when --policy is not given.
constexpr const char* kDefaultPolicyFile = "autoplay-policy.json";

// `lanetown report TIMELINE.csv --out FILE.svg`: the pacing picture of a recorded run.
int RunPacingReport(const std::string& csvPath, const std::string& svgPath) {
  // Read before the output is opened, because opening truncates: a refused CSV leaves an existing
  // picture as it was.
  const lt::app::PacingSeriesResult csv = lt::app::LoadPacingCsv(csvPath);
  if (!csv.ok()) {
    std::fprintf(stderr, "lanetown: %s\n", csv.error.c_str());
    return kExitBadInput;
  }
  std::ofstream out(svgPath, std::ios::trunc);
  out << lt::app::PacingSvg(*csv.series, "Pacing: money and income per minute over game time");
  // Pushes the buffered text out now, so that a failed write shows in the test below and not after
  // the exit code is chosen. The same test catches a file that could not be opened.
  out.flush();
  if (!out) {
    std::fprintf(stderr, "lanetown: cannot write the picture %s\n", svgPath.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// Sets up in a fixed order: options, random seed, engine with store and services, script and
// auto-player, then the scene, and last the hooks that play into it. Bad input found on the way
// returns before any frame has run. After that the run goes either to the window client or through
// a fixed number of headless frames, followed by the recorder's end and the report.
int main(int argc, char** argv) {
  CLI::App app{"lanetown: an idle traffic game"};
  bool headless = false;
  double seconds = 10;
  std::string screenshotPath;
  int frames = 30;
  std::string dataDir;
  std::uint64_t seed = 0;
  bool frameStats = false;
  bool dev = false;
  int width = 540;
  int height = 960;
  std::string reportPath;
  std::string tuningPath;
  std::string scriptPath;
  // Joined from two string literals at build time, so a program moved away from its source tree
  // needs --assets.
  std::string assetsDir = LANETOWN_SOURCE_DIR "/assets";
  bool noTutorial = false;
  std::string adsOutcome;
  bool demo = false;
  bool autoplay = false;
  std::string policyPath;
  std::string timelinePath;
  app.add_flag("--headless", headless, "Run without a window on the manual clock and print a summary");
  // The option pointer is kept because the value alone cannot tell a given 10 from the default 10;
  // count() can. --seed is handled the same way, so even --seed 0 counts as given.
  auto* secondsOption = app.add_option("--seconds", seconds,
                                       "Game seconds to run headless (default 10); real seconds of play "
                                       "before a window closes itself")
                            ->check(CLI::NonNegativeNumber);
  auto* screenshotOption =
      app.add_option("--screenshot", screenshotPath,
                     "Run --frames frames on the manual clock, write the last as a PNG and exit");
  app.add_option("--frames", frames, "Frames of a screenshot run (default 30)")
      ->check(CLI::PositiveNumber)
      ->needs(screenshotOption);
  app.add_option("--data-dir", dataDir, "Folder of the saved store and logs (default: the XDG data folder)");
  auto* seedOption = app.add_option("--seed", seed, "Seed of the shared random generator");
  app.add_flag("--frame-stats", frameStats,
               "Print the median and 99th percentile frame time at exit (windowed)");
  app.add_flag("--dev", dev, "Development mode: shortcuts on, ads always ready");
  app.add_option("--width", width, "Window width in points (default 540)")->check(CLI::Range(64, 16384));
  app.add_option("--height", height, "Window height in points (default 960)")->check(CLI::Range(64, 16384));
  app.add_option("--report", reportPath, "Write a JSON report of the run to this file at the end");
  app.add_option("--tuning", tuningPath, "Remote tuning values from this JSON file");
  app.add_option("--script", scriptPath, "Timed input to play into the run (see docs/headless-input.md)");
  app.add_option("--assets", assetsDir,
                 "Folder of game.json and levels/ (default: the source tree's assets)");
  app.add_flag("--no-tutorial", noTutorial, "Start without the tutorial");
  app.add_option("--ads", adsOutcome, "How every shown advertisement ends in a headless run")
      ->check(CLI::IsMember({"accept", "skip", "fail", "none"}));
  app.add_flag("--demo", demo, "Show the engine demo scene instead of the game");
  // A screenshot run goes through the window client, so it cannot be combined with --headless.
  app.get_option("--headless")->excludes(screenshotOption);
  auto* autoplayOption =
      app.add_flag("--autoplay", autoplay,
                   "Headless: a player presses the buttons and taps the field (see docs/autoplay.md)")
          ->needs(app.get_option("--headless"));
  app.add_option("--policy", policyPath,
                 "How the auto-player plays (default: autoplay-policy.json in the assets)")
      ->needs(autoplayOption);
  app.add_option("--timeline", timelinePath, "Headless: write a CSV row of pacing figures every game minute")
      ->needs(app.get_option("--headless"));
  std::string pacingCsv;
  std::string pacingSvg;
  CLI::App* reportCommand = app.add_subcommand("report", "Draw the pacing picture (SVG) of a timeline CSV");
  reportCommand->add_option("timeline", pacingCsv, "The timeline CSV of a run (--timeline)")->required();
  reportCommand->add_option("--out", pacingSvg, "The SVG file to write")->required();
  // Returns from main by itself after --help or a bad command line.
  CLI11_PARSE(app, argc, argv);
  // The subcommand tests true once it was parsed. It needs no engine, store or game data, so it is
  // finished here.
  if (*reportCommand) return RunPacingReport(pacingCsv, pacingSvg);

  // Also true for a screenshot run, which is why the store condition below tests `screenshot` as
  // well.
  const bool windowed = !headless;
  const bool screenshot = !screenshotPath.empty();
  // Headless and screenshot runs repeat exactly unless told otherwise; play differs every time.
  if (seedOption->count() == 0) seed = (headless || screenshot) ? 1 : std::random_device{}();
  // Seeded before the engine and the scene are made, so that random draws during set-up repeat
  // along with the rest of the run.
  lt::Random::Seed(seed);

  lt::Engine engine;
  engine.devMode = dev;
  // Scripted runs (headless, screenshots) keep to memory unless given a folder, so they never
  // touch the player's saved game.
  if (!dataDir.empty() || (windowed && !screenshot)) {
    const std::filesystem::path dir = dataDir.empty() ? lt::DefaultDataDir() : std::filesystem::path(dataDir);
    // Must come before the scene is loaded, because creating the game's core managers reads the
    // saved state.
    engine.SetStore(lt::SqliteKeyValueStore::Open(dir / kStoreFileName));
  }
  const std::filesystem::path dataPath =
      dataDir.empty() ? std::filesystem::path() : std::filesystem::path(dataDir);
  lt::ext::SetPersistentDataPath(dataDir.empty() ? std::string(".") : dataDir);
  lt::ext::SetEditorMode(dev);

  // Outside services: settings from the assets and the data folder; scripted runs without a data
  // folder write no events file.
  const std::filesystem::path assets(assetsDir);
  std::vector<std::filesystem::path> settingsFiles{assets / "settings.json"};
  if (!dataPath.empty()) settingsFiles.push_back(dataPath / "settings.json");
  lt::LocalServiceOptions serviceOptions;
  serviceOptions.dataDir = dataPath;
  // Holds a reference to the engine and reads its time at each call, so the services follow the
  // clock of the run, manual or real.
  serviceOptions.clock = [&engine] { return engine.time().unscaledTime(); };
  // Screenshot runs count as headless for the services, although they use the window client.
  serviceOptions.headless = headless || screenshot;
  serviceOptions.devMode = dev;
  lt::ServiceSettings settings = lt::LoadServiceSettings(settingsFiles);
  // The command line wins over the settings files. The result is used without a test because
  // IsMember has limited the text to four words; a word added there must also be known to
  // ParseAdOutcomePolicy.
  if (!adsOutcome.empty()) settings.adOutcome = *lt::ParseAdOutcomePolicy(adsOutcome);
  engine.SetServices(lt::MakeLocalServices(std::move(settings), serviceOptions));

  if (!tuningPath.empty())
    lt::Tuning::Install(std::make_shared<const lt::RemoteTuning>(lt::RemoteTuning::FromFile(tuningPath)));

  // Declared in main's own scope because Attach leaves a hook in the engine that points to the
  // player, which must live until the last frame.
  std::optional<lt::app::ScriptPlayer> player;
  if (!scriptPath.empty()) {
    // Points are checked against the engine's screen size as it stands here, before any window
    // exists.
    lt::app::InputScriptResult script =
        lt::app::LoadInputScript(scriptPath, engine.screen().width, engine.screen().height);
    if (!script.ok()) {
      std::fprintf(stderr, "lanetown: %s\n", script.error.c_str());
      return kExitBadInput;
    }
    player.emplace(std::move(*script.script));
  }

  std::optional<lt::app::AutoPlayer> autoPlayer;
  if (autoplay) {
    const std::filesystem::path file = policyPath.empty()
                                           ? std::filesystem::path(assetsDir) / kDefaultPolicyFile
                                           : std::filesystem::path(policyPath);
    lt::app::AutoplayPolicy policy;
    // Only the default file may be missing, and then the built-in policy is used. A file named
    // with --policy goes to the loader in any case, so a wrong path is refused. A default file
    // that exists but is bad is refused too.
    if (!policyPath.empty() || std::filesystem::exists(file)) {
      lt::app::AutoplayPolicyResult loaded = lt::app::LoadAutoplayPolicy(file);
      if (!loaded.ok()) {
        std::fprintf(stderr, "lanetown: %s\n", loaded.error.c_str());
        return kExitBadInput;
      }
      policy = std::move(*loaded.policy);
    } else {
      LT_LOG_INFO("No {}: the auto-player plays by its built-in policy", file.string());
    }
    autoPlayer.emplace(std::move(policy));
  }
  // The recorder runs with every auto-played or timed run: its milestones go into the report.
  std::optional<lt::app::TimelineRecorder> recorder;
  if (autoplay || !timelinePath.empty()) {
    recorder.emplace();
    std::string error;
    // With --autoplay alone there is no path, so no CSV is opened and the recorder only gathers
    // milestones for the report.
    if (!timelinePath.empty() && !recorder->OpenCsv(timelinePath, error)) {
      std::fprintf(stderr, "lanetown: %s\n", error.c_str());
      return 1;
    }
  }

  std::vector<std::string> soundClips;
  if (demo) {
    // The demo reads neither game.json nor the levels, so it starts even when those are bad.
    engine.RegisterScene(kDemoScene, lt::app::BuildDemoScene);
    engine.LoadScene(kDemoScene);
  } else {
    std::string error;
    std::optional<lt::GameAssets> gameAssets = lt::LoadGameAssets(assets, error);
    if (!gameAssets) {
      std::fprintf(stderr, "lanetown: cannot start: %s\n", error.c_str());
      return kExitBadInput;
    }
    // The clip names are copied now because the assets are moved into the scene's builder just
    // below.
    for (const lt::SoundData& s : gameAssets->data.sounds) soundClips.push_back(s.clip);
    lt::GameSceneOptions sceneOptions;
    sceneOptions.tutorialOn = !noTutorial;
    // The builder owns the assets and options, so it does not depend on locals of this block and
    // can build the scene again on a reload.
    engine.RegisterScene(kGameScene, [assetsCopy = std::move(*gameAssets), sceneOptions](lt::Engine& e) {
      lt::BuildGameScene(e, assetsCopy, sceneOptions);
    });
    engine.LoadScene(kGameScene);
  }
  // Attach pumps at once, so a click due at 0 s looks for its button right here; the scene has to
  // be loaded first.
  if (player) player->Attach(engine);
  if (autoPlayer) autoPlayer->Attach(engine);
  if (recorder) recorder->Attach(engine);

  if (windowed) {
#ifdef LANETOWN_HAVE_CLIENT
    lt::client::WindowOptions options;
    options.width = width;
    options.height = height;
    // Without --seconds a window gets -1, so the headless default of 10 does not close a game
    // someone is playing.
    options.seconds = secondsOption->count() > 0 ? seconds : -1;
    options.screenshotPath = screenshotPath;
    options.frames = frames;
    options.frameStats = frameStats;
    options.assetsDir = assets;
    options.soundClips = soundClips;
    return lt::client::RunWindowed(engine, options);
#else
    std::fprintf(stderr, "lanetown: this build has no window (built without the client); use --headless\n");
    return kExitNoWindow;
#endif
  }

  // Only headless runs get this far; the windowed branch returns in both builds.
  lt::ManualClock clock;
  // Frames at 60 a second, rounded to the nearest: 2.51 s gives 150.6, plus 0.5 is 151.1, cut to
  // 151. Zero seconds runs no frame.
  const int frameCount = static_cast<int>(seconds * 60.0 + 0.5);
  engine.RunFrames(clock, frameCount);
  std::printf("frames %llu fixed_steps %llu game_seconds %.3f\n",
              static_cast<unsigned long long>(engine.time().frameCount()),
              static_cast<unsigned long long>(engine.time().fixedStepCount()), engine.time().time());
  // Flushed before the recorder and the report are finished, so a failure to write one of those
  // files does not skip saving.
  engine.store().Flush();
  engine.services().Flush();
  if (recorder) {
    std::string error;
    // Finished before the report reads its milestones. If this fails, no report is written.
    if (!recorder->Finish(error)) {
      std::fprintf(stderr, "lanetown: %s\n", error.c_str());
      return 1;
    }
  }
  if (!reportPath.empty()) {
    std::ofstream out(reportPath);
    nlohmann::json report = lt::BuildHeadlessReport(engine);
    // The pacing and memory keys exist only in runs with a recorder, so readers of the report must
    // not expect them in a plain headless run.
    if (recorder) {
      report["pacing"] = recorder->Milestones();
      report["memory"] = {{"rss_kb_at_10_min", recorder->rssAtTenMinutesKb()},
                          {"rss_kb_at_end", lt::app::ProcessMemoryKb("VmRSS")},
                          {"peak_kb", lt::app::ProcessMemoryKb("VmHWM")}};
    }
    if (autoPlayer)
      report["autoplay"] = {{"button_presses", autoPlayer->buttonPresses()}, {"taps", autoPlayer->taps()}};
    out << report.dump(2) << "\n";
    if (!out) {
      std::fprintf(stderr, "lanetown: cannot write the report %s\n", reportPath.c_str());
      return 1;
    }
  }
  return 0;
}

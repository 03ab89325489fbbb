// lanetown's entry point: parses the command line and runs the game windowed or headless.
#include "app/autoplay.h"
#include "app/autoplay_policy.h"
#include "app/command_line.h"
#include "app/demo_scene.h"
#include "app/game_scene.h"
#include "app/headless_report.h"
#include "app/input_script.h"
#include "app/pacing_report.h"
#include "app/timeline.h"
#include "extensions/persistence/persistence_settings.h"
#include "levels/level_manager.h"
#include "platform/asset_dir.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/services/services.h"
#include "platform/stop_signals.h"
#include "platform/store/data_dir.h"
#include "platform/store/data_dir_lock.h"
#include "platform/store/key_value_store.h"
#include "tuning/remote_tuning.h"

#ifdef LANETOWN_HAVE_CLIENT
#include "client/client.h"
#endif

#include <CLI/CLI.hpp>

#include "lanetown_version.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

// Exit code of a second game on a data folder another game is using: it touches nothing there.
constexpr int kExitDataDirInUse = 3;

// The log file in the data folder, rotated at a size; the last few old files are kept beside it.
constexpr const char* kLogFileName = "lanetown.log";
constexpr std::size_t kLogFileBytes = 1024 * 1024;
constexpr std::size_t kLogFilesKept = 3;

const std::vector<std::string> kLogLevels{"debug", "info", "warning", "error"};

// Name of the auto-player's policy file in the assets folder, used when --policy is not given.
constexpr const char* kDefaultPolicyFile = "autoplay-policy.json";

// A command-line mistake: the program's name, the reason and where to read more; exit 2.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "lanetown: %s\nRun 'lanetown --help' for the options.\n", message.c_str());
  return kExitBadInput;
}

// CLI11 validators over the checks of app/command_line.h (an empty reason means the value is fine).
CLI::Validator Number(const lt::app::NumberRule& rule) {
  return CLI::Validator([rule](std::string& text) { return lt::app::CheckNumber(text, rule); }, "");
}

CLI::Validator OneOf(std::vector<std::string> choices) {
  return CLI::Validator([choices](std::string& text) { return lt::app::CheckOneOf(text, choices); }, "");
}

std::string VersionText() {
  std::string text = "lanetown " LANETOWN_VERSION;
  if (*LANETOWN_COMMIT) text += " (commit " LANETOWN_COMMIT ")";
  return text;
}

// `lanetown report TIMELINE.csv --out FILE.svg`: the pacing picture of a recorded run.
int RunPacingReport(const std::string& csvPath, const std::string& svgPath) {
  const lt::app::PacingSeriesResult csv = lt::app::LoadPacingCsv(csvPath);
  if (!csv.ok()) {
    std::fprintf(stderr, "lanetown: %s\n", csv.error.c_str());
    return kExitBadInput;
  }
  std::ofstream out(svgPath, std::ios::trunc);
  out << lt::app::PacingSvg(*csv.value, "Pacing: money and income per minute over game time");
  out.flush();
  if (!out) {
    std::fprintf(stderr, "lanetown: cannot write the picture %s\n", svgPath.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"lanetown: an idle traffic game", "lanetown"};
  bool headless = false;
  double seconds = 10;
  std::string screenshotPath;
  int frames = 30;
  std::string dataDir;
  std::uint64_t seed = 0;
  bool frameStats = false;
  bool gles = false;
  bool dev = false;
  int width = 540;
  int height = 960;
  std::string reportPath;
  std::string tuningPath;
  std::string scriptPath;
  std::string assetsOption;
  bool noTutorial = false;
  std::string adsOutcome;
  bool demo = false;
  bool autoplay = false;
  std::string policyPath;
  std::string timelinePath;
  app.add_flag("--headless", headless, "Run without a window on the manual clock and print a summary");
  auto* secondsOption = app.add_option("--seconds", seconds,
                                       "Game seconds to run headless (default 10); real seconds of play "
                                       "before a window closes itself")
                            ->check(Number({0, 10'000'000, false, "seconds"}));
  auto* screenshotOption =
      app.add_option("--screenshot", screenshotPath,
                     "Run --frames frames on the manual clock, write the last as a PNG and exit");
  app.add_option("--frames", frames, "Frames of a screenshot run (default 30)")
      ->check(Number({1, 10'000'000, true, "frames"}))
      ->needs(screenshotOption);
  app.add_option(
      "--data-dir", dataDir,
      "Folder of the saved store, events.jsonl, settings.json and lanetown.log (default for play: "
      "the XDG data folder; headless and screenshot runs keep the store in memory and write no files)");
  auto* seedOption = app.add_option("--seed", seed, "Seed of the shared random generator")
                         ->check(Number({0, 18446744073709551615.0L, true, ""}));
  app.add_flag("--frame-stats", frameStats,
               "Print the median and 99th percentile frame time at exit (windowed)");
  app.add_flag("--gles", gles,
               "Draw with OpenGL ES 3.0 instead of desktop OpenGL 3.3 (used anyway when no desktop context "
               "can be had)");
  std::string showMenu;
  app.add_option("--show-menu", showMenu,
                 "Windowed: open the pause menu (pause) or its options page (options) at start")
      ->check(OneOf({"pause", "options"}));
  bool lowQuality = false;
  bool fullscreen = false;
  bool carMask = false;
  app.add_flag("--car-mask", carMask,
               "Windowed: draw every car part flat magenta (for scripts/measure_cars.py)");
  app.add_flag("--low-quality", lowQuality,
               "Windowed: the cheapest picture (no shadows), whatever the options say");
  app.add_flag("--fullscreen", fullscreen, "Windowed: start in full screen (F11 toggles it)");
  app.add_flag("--dev", dev, "Development mode: shortcuts on, ads always ready");
  auto* widthOption =
      app.add_option("--width", width, "Window width in points (default 540, or the size at the last close)")
          ->check(Number({64, 16384, true, "points"}));
  auto* heightOption = app.add_option("--height", height,
                                      "Window height in points (default 960, or the size at the last close)")
                           ->check(Number({64, 16384, true, "points"}));
  app.add_option("--report", reportPath, "Write a JSON report of the run to this file at the end");
  app.add_option("--tuning", tuningPath, "Remote tuning values from this JSON file");
  app.add_option("--script", scriptPath, "Timed input to play into the run (see docs/headless-input.md)");
  app.add_option("--assets", assetsOption,
                 "Folder of the game's files (default: $LANETOWN_ASSETS, else <prefix>/share/lanetown beside "
                 "the program, else the source tree's assets)");
  app.add_flag("--no-tutorial", noTutorial, "Start without the tutorial");
  std::int64_t awaySeconds = -1;
  app.add_option("--away", awaySeconds,
                 "Start as if the last save were SECONDS ago (offline earnings), whatever the store holds")
      ->check(Number({0, 4'000'000'000'000, true, "seconds"}));
  app.add_option("--ads", adsOutcome, "How every shown advertisement ends in a headless run")
      ->check(OneOf({"accept", "skip", "fail", "none"}));
  app.add_flag("--demo", demo, "Show the engine demo scene instead of the game");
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
  std::string logLevel;
  auto* logLevelOption =
      app.add_option(
             "--log-level", logLevel,
             "Lowest level of the lines shown and kept in lanetown.log: debug, info (default), warning "
             "or error; LANETOWN_LOG_LEVEL sets it too")
          ->check(OneOf(kLogLevels));
  app.set_version_flag("--version", VersionText(), "Print the name, version and commit and exit");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version end the program normally; every other parse error is a usage error.
    if (e.get_exit_code() == 0) return app.exit(e);
    return UsageError(e.what());
  }
  // The log level: the command line, else the environment, else info.
  if (logLevelOption->count() == 0) {
    if (const char* env = std::getenv("LANETOWN_LOG_LEVEL"); env != nullptr && *env != '\0') {
      if (const std::string why = lt::app::CheckOneOf(env, kLogLevels); !why.empty())
        return UsageError("LANETOWN_LOG_LEVEL: " + why);
      logLevel = env;
    }
  }
  if (!logLevel.empty()) lt::Log::SetLevel(*lt::ParseLogLevel(logLevel));

  if (*reportCommand) {
    if (const std::string why = lt::app::CheckWritable(pacingSvg); !why.empty()) {
      std::fprintf(stderr, "lanetown: cannot write the picture %s: %s\n", pacingSvg.c_str(), why.c_str());
      return 1;
    }
    return RunPacingReport(pacingCsv, pacingSvg);
  }

  // Output files are checked before the run, so a long run never ends in a file that cannot be written.
  for (const auto& [path, what] :
       {std::pair{reportPath, "the report"}, std::pair{timelinePath, "the timeline"},
        std::pair{screenshotPath, "screenshot"}}) {
    if (path.empty()) continue;
    if (const std::string why = lt::app::CheckWritable(path); !why.empty()) {
      std::fprintf(stderr, "lanetown: cannot write %s %s: %s\n", what, path.c_str(), why.c_str());
      return 1;
    }
  }

  // Before anything saves: a stop signal is then noted and handled at the next frame.
  lt::InstallStopSignals();
  const bool windowed = !headless;
  const bool screenshot = !screenshotPath.empty();
  // Headless and screenshot runs repeat exactly unless told otherwise; play differs every time.
  if (seedOption->count() == 0) seed = (headless || screenshot) ? 1 : std::random_device{}();
  lt::Random::Seed(seed);

  // One data folder holds the store, events.jsonl, the player's settings.json and lanetown.log.
  // Scripted runs (headless, screenshots) have none unless given one, so they never touch the
  // player's saved game: their store stays in memory and they write no files.
  std::filesystem::path dataPath;
  if (!dataDir.empty())
    dataPath = dataDir;
  else if (windowed && !screenshot)
    dataPath = lt::DefaultDataDir();
  // Held until the process ends, after the engine (and its store) is gone.
  std::unique_ptr<lt::DataDirLock> folderLock;
  if (!dataPath.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dataPath, ec);
    if (ec) LT_LOG_ERROR("Cannot create data folder {}: {}", dataPath.string(), ec.message());
    lt::DataDirLock::Result lock = lt::DataDirLock::Acquire(dataPath);
    if (lock.outcome == lt::DataDirLock::Outcome::HeldByOther) {
      const std::string message = lt::DataDirInUseMessage(dataPath, lock.holderPid);
      std::fprintf(stderr, "lanetown: %s\n", message.c_str());
#ifdef LANETOWN_HAVE_CLIENT
      if (windowed)
        (void)lt::client::ShowMessageWindow("lanetown", "The game cannot start: " + message + ".");
#endif
      return kExitDataDirInUse;
    }
    if (lock.outcome == lt::DataDirLock::Outcome::Unlockable)
      LT_LOG_WARNING("The data folder cannot be locked ({}); another game could use it at the same time",
                     lock.reason);
    folderLock = std::move(lock.lock);
  }

  lt::Engine engine;
  engine.devMode = dev;
  if (!dataPath.empty()) {
    std::string error;
    if (!lt::Log::OpenFile(dataPath / kLogFileName, kLogFileBytes, kLogFilesKept, error))
      LT_LOG_WARNING("Cannot open the log file {}: {}; logging to the console only",
                     (dataPath / kLogFileName).string(), error);
    LT_LOG_INFO("{} started; data folder {}", VersionText(), dataPath.string());
    engine.SetStore(lt::SqliteKeyValueStore::Open(dataPath / kStoreFileName));
  }
  lt::ext::SetPersistentDataPath(dataPath.empty() ? std::string(".") : dataPath.string());
  lt::ext::SetEditorMode(dev);

  // Every reader of the game's files goes through this one folder.
  const lt::AssetDirChoice assetChoice = lt::FindAssetDir(std::filesystem::path(assetsOption));
  if (assetChoice.dir.empty()) {
    std::string looked;
    for (const std::string& dir : assetChoice.looked) looked += (looked.empty() ? "" : ", ") + dir;
    std::fprintf(stderr,
                 "lanetown: cannot start: no folder of the game's files found (looked for game.json in %s); "
                 "name one with --assets DIR or LANETOWN_ASSETS\n",
                 looked.c_str());
    return kExitBadInput;
  }
  lt::SetAssetDir(assetChoice.dir);
  LT_LOG_INFO("Game files from {} ({})", assetChoice.dir.string(), assetChoice.from);
  const std::filesystem::path assets = assetChoice.dir;

  // Outside services: settings from the assets and the data folder; scripted runs without a data
  // folder write no events file.
  std::vector<std::filesystem::path> settingsFiles{assets / "settings.json"};
  if (!dataPath.empty()) settingsFiles.push_back(dataPath / "settings.json");
  lt::LocalServiceOptions serviceOptions;
  serviceOptions.dataDir = dataPath;
  serviceOptions.clock = [&engine] { return engine.time().unscaledTime(); };
  serviceOptions.headless = headless || screenshot;
  serviceOptions.devMode = dev;
  lt::ServiceSettings settings = lt::LoadServiceSettings(settingsFiles);
  if (!adsOutcome.empty()) settings.adOutcome = *lt::ParseAdOutcomePolicy(adsOutcome);
  engine.SetServices(lt::MakeLocalServices(std::move(settings), serviceOptions));

  if (!tuningPath.empty())
    lt::Tuning::Install(std::make_shared<const lt::RemoteTuning>(lt::RemoteTuning::FromFile(tuningPath)));

  std::optional<lt::app::ScriptPlayer> player;
  if (!scriptPath.empty()) {
    lt::app::InputScriptResult script =
        lt::app::LoadInputScript(scriptPath, engine.screen().width, engine.screen().height);
    if (!script.ok()) {
      std::fprintf(stderr, "lanetown: %s\n", script.error.c_str());
      return kExitBadInput;
    }
    player.emplace(std::move(*script.value));
  }

  std::optional<lt::app::AutoPlayer> autoPlayer;
  std::filesystem::path policyFile;
  if (autoplay) {
    const std::filesystem::path file =
        policyPath.empty() ? assets / kDefaultPolicyFile : std::filesystem::path(policyPath);
    policyFile = file;
    lt::app::AutoplayPolicy policy;
    if (!policyPath.empty() || std::filesystem::exists(file)) {
      lt::app::AutoplayPolicyResult loaded = lt::app::LoadAutoplayPolicy(file);
      if (!loaded.ok()) {
        std::fprintf(stderr, "lanetown: %s\n", loaded.error.c_str());
        return kExitBadInput;
      }
      policy = std::move(*loaded.value);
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
    if (!timelinePath.empty() && !recorder->OpenCsv(timelinePath, error)) {
      std::fprintf(stderr, "lanetown: %s\n", error.c_str());
      return 1;
    }
  }

  std::vector<std::string> soundClips;
  if (demo) {
    engine.RegisterScene(kDemoScene, lt::app::BuildDemoScene);
    engine.LoadScene(kDemoScene);
  } else {
    lt::ReadResult<lt::GameAssets> gameAssets = lt::LoadGameAssets(assets);
    if (!gameAssets.ok()) {
      std::fprintf(stderr, "lanetown: cannot start: %s\n", gameAssets.error.c_str());
      return kExitBadInput;
    }
    for (const lt::SoundData& s : gameAssets.value->data.sounds) soundClips.push_back(s.clip);
    lt::GameSceneOptions sceneOptions;
    sceneOptions.tutorialOn = !noTutorial;
    sceneOptions.awaySeconds = awaySeconds;
    engine.RegisterScene(kGameScene, [assetsCopy = std::move(*gameAssets.value), sceneOptions](
                                         lt::Engine& e) { lt::BuildGameScene(e, assetsCopy, sceneOptions); });
    engine.LoadScene(kGameScene);
  }
  if (player) player->Attach(engine);
  if (autoPlayer) autoPlayer->Attach(engine);
  if (recorder) recorder->Attach(engine);

  if (windowed) {
#ifdef LANETOWN_HAVE_CLIENT
    lt::client::WindowOptions options;
    options.width = width;
    options.height = height;
    options.seconds = secondsOption->count() > 0 ? seconds : -1;
    options.screenshotPath = screenshotPath;
    options.frames = frames;
    options.frameStats = frameStats;
    options.gles = gles;
    options.lowQuality = lowQuality;
    options.carMask = carMask;
    options.fullscreen = fullscreen;
    if (showMenu == "pause") options.openPause = lt::client::WindowOptions::PausePage::Menu;
    if (showMenu == "options") options.openPause = lt::client::WindowOptions::PausePage::Options;
    options.sizeGiven = widthOption->count() > 0 || heightOption->count() > 0;
    options.assetsDir = assets;
    options.soundClips = soundClips;
    options.musicFile = "sounds/music.wav";
    options.crowdedClip = soundClips.size() > 1 ? soundClips[1] : std::string();  // the gate coin
    const int code = lt::client::RunWindowed(engine, options);  // flushes the store before it returns
    if (const int signal = lt::StopSignal()) {
      engine.services().Flush();
      lt::ExitForSignal(signal);
    }
    return code;
#else
    std::fprintf(stderr, "lanetown: this build has no window (built without the client); use --headless\n");
    return kExitNoWindow;
#endif
  }

  lt::ManualClock clock;
  const int frameCount = static_cast<int>(seconds * 60.0 + 0.5);
  for (int frame = 0; frame < frameCount && lt::StopSignal() == 0; ++frame)
    engine.RunFrame(clock.NextFrameSeconds());
  if (const int signal = lt::StopSignal()) {
    // Stopped from outside: save what the frames so far changed, then end as the signal would.
    engine.store().Flush();
    engine.services().Flush();
    std::fprintf(stderr, "lanetown: stopped by signal %d after %llu frames; the game is saved\n", signal,
                 static_cast<unsigned long long>(engine.time().frameCount()));
    lt::ExitForSignal(signal);
  }
  std::printf("frames %llu fixed_steps %llu game_seconds %.3f\n",
              static_cast<unsigned long long>(engine.time().frameCount()),
              static_cast<unsigned long long>(engine.time().fixedStepCount()), engine.time().time());
  engine.store().Flush();
  engine.services().Flush();
  if (recorder) {
    std::string error;
    if (!recorder->Finish(error)) {
      std::fprintf(stderr, "lanetown: %s\n", error.c_str());
      return 1;
    }
  }
  if (!reportPath.empty()) {
    std::ofstream out(reportPath);
    nlohmann::json report = lt::BuildHeadlessReport(engine);
    if (recorder) {
      report["pacing"] = recorder->Milestones();
      report["memory"] = {{"rss_kb_at_10_min", recorder->rssAtTenMinutesKb()},
                          {"rss_kb_at_end", lt::app::ProcessMemoryKb("VmRSS")},
                          {"peak_kb", lt::app::ProcessMemoryKb("VmHWM")}};
    }
    // What the run was made of, so any report can be played again alone.
    std::vector<std::filesystem::path> dataFiles{assets / "game.json"};
    for (const std::filesystem::path& level : lt::DefaultLevelFiles(assets)) dataFiles.push_back(level);
    report["run"] = {{"seed", seed},
                     {"seconds", seconds},
                     {"assets", assets.string()},
                     {"data_hash", lt::DataFilesHash(dataFiles)},
                     {"tuning", tuningPath},
                     {"tuning_hash", tuningPath.empty() ? std::string() : lt::DataFilesHash({tuningPath})},
                     {"policy", autoplay ? policyFile.string() : std::string()},
                     {"ads", adsOutcome.empty() ? std::string("settings") : adsOutcome},
                     {"tutorial", !noTutorial},
                     {"away", awaySeconds}};
    if (autoPlayer)
      report["autoplay"] = {{"button_presses", autoPlayer->buttonPresses()}, {"taps", autoPlayer->taps()}};
    // Store keys come from the saved file and may hold bytes that are not UTF-8: replaced, not thrown.
    out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    if (!out) {
      std::fprintf(stderr, "lanetown: cannot write the report %s\n", reportPath.c_str());
      return 1;
    }
  }
  return 0;
}

// Where the game's read-only files are found at run time: game data, levels, settings, the
// auto-player's policy, extension resources, fonts and sounds all live under one asset folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

// What a search for the asset folder looks at; FindAssetDir(commandLine) fills it from the process.
struct AssetDirCandidates {
  std::filesystem::path commandLine;        // --assets, empty when not given
  std::filesystem::path environment;        // $LANETOWN_ASSETS, empty when unset or empty
  std::filesystem::path executable;         // the running program's own path (/proc/self/exe)
  std::filesystem::path installedRelative;  // from the program's folder to the installed assets
  std::filesystem::path sourceTree;         // the assets of the checkout the program was built from
};

struct AssetDirChoice {
  std::filesystem::path dir;        // empty when no candidate holds the game's data
  std::string from;                 // which rule chose it, in words ("--assets", "LANETOWN_ASSETS", ...)
  std::vector<std::string> looked;  // the folders looked at, in order, for the error when none fits
};

// The first of: the command line's folder, then $LANETOWN_ASSETS (both taken as given, so a wrong
// folder fails with the name of the file it lacks), then <prefix>/share/lanetown beside the
// program, then the source tree; each of the last two only when it holds game.json.
[[nodiscard]] AssetDirChoice FindAssetDir(const AssetDirCandidates& candidates);

// The same search with the process's own environment, program path and build settings.
[[nodiscard]] AssetDirChoice FindAssetDir(const std::filesystem::path& commandLine);

// The folder every reader uses. Until SetAssetDir is called it is FindAssetDir({}) (tests,
// benchmarks and tools that never parse a command line).
void SetAssetDir(std::filesystem::path dir);
[[nodiscard]] std::filesystem::path AssetDir();

// `relative` under AssetDir(): AssetFile("levels/level1.json").
[[nodiscard]] std::filesystem::path AssetFile(std::string_view relative);

}  // namespace lt

// The asset folder search and the one process-wide choice every reader goes through.
#include "platform/asset_dir.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

namespace lt {
namespace {

// The file every asset folder holds; a candidate without it is passed over.
constexpr const char* kMarkerFile = "game.json";

// An empty path is refused first, since joining it to the marker would test the working directory.
// With the error code, a missing or unreadable folder counts as no instead of throwing.
bool HoldsGameData(const std::filesystem::path& dir) {
  std::error_code ec;
  return !dir.empty() && std::filesystem::is_regular_file(dir / kMarkerFile, ec);
}

// An unset optional means nothing was chosen yet, which differs from a search that ended with an
// empty path.
struct AssetDirState {
  std::mutex mutex;
  std::optional<std::filesystem::path> dir;
};

AssetDirState& State() {
  static AssetDirState state;
  return state;
}

}  // namespace

// Only folders that were tested go into looked, so it stays empty when one of the first two rules
// decides.
AssetDirChoice FindAssetDir(const AssetDirCandidates& c) {
  AssetDirChoice choice;
  if (!c.commandLine.empty()) {
    choice.dir = c.commandLine;
    choice.from = "--assets";
    return choice;
  }
  if (!c.environment.empty()) {
    choice.dir = c.environment;
    choice.from = "LANETOWN_ASSETS";
    return choice;
  }
  if (!c.executable.empty()) {
    // Collapses the dots without touching the disk: /opt/bin/game with ../share/x gives
    // /opt/share/x.
    const std::filesystem::path installed =
        (c.executable.parent_path() / c.installedRelative).lexically_normal();
    choice.looked.push_back(installed.string());
    if (HoldsGameData(installed)) {
      choice.dir = installed;
      choice.from = "installed beside the program";
      return choice;
    }
  }
  if (!c.sourceTree.empty()) {
    choice.looked.push_back(c.sourceTree.string());
    if (HoldsGameData(c.sourceTree)) {
      choice.dir = c.sourceTree;
      choice.from = "the source tree";
      return choice;
    }
  }
  return choice;
}

AssetDirChoice FindAssetDir(const std::filesystem::path& commandLine) {
  AssetDirCandidates c;
  c.commandLine = commandLine;
  if (const char* env = std::getenv("LANETOWN_ASSETS"); env != nullptr) c.environment = env;
  std::error_code ec;
  c.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without a readable link the path is left empty, which skips the installed rule.
  if (ec) c.executable.clear();
  c.installedRelative = LANETOWN_INSTALLED_ASSETS_RELATIVE;
  c.sourceTree = std::filesystem::path(LANETOWN_SOURCE_DIR) / "assets";
  return FindAssetDir(c);
}

void SetAssetDir(std::filesystem::path dir) {
  AssetDirState& s = State();
  std::lock_guard lock(s.mutex);
  s.dir = std::move(dir);
}

std::filesystem::path AssetDir() {
  AssetDirState& s = State();
  std::lock_guard lock(s.mutex);
  // The search runs once and its result is kept, even an empty one, until SetAssetDir replaces it.
  if (!s.dir) s.dir = FindAssetDir(std::filesystem::path()).dir;
  return *s.dir;
}

std::filesystem::path AssetFile(std::string_view relative) {
  // An absolute argument would replace the asset folder instead of being joined to it.
  return AssetDir() / relative;
}

}  // namespace lt

// Picks and creates the default data folder from the XDG environment.
#include "platform/store/data_dir.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/log.h"

namespace lt {
namespace {

// An environment variable that holds an absolute path, else empty. The XDG rules say a relative
// value is to be ignored, so a stray "XDG_DATA_HOME=data" does not scatter saves by working folder.
std::filesystem::path AbsoluteFromEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path path(value);
  if (!path.is_absolute()) {
    LT_LOG_WARNING("Ignoring {}={}: it is not an absolute path", name, value);
    return {};
  }
  return path;
}

}  // namespace

std::filesystem::path DefaultDataDir() {
  std::filesystem::path dir;
  if (auto xdg = AbsoluteFromEnv("XDG_DATA_HOME"); !xdg.empty()) {
    dir = xdg / "lanetown";
  } else if (auto home = AbsoluteFromEnv("HOME"); !home.empty()) {
    dir = home / ".local" / "share" / "lanetown";
  } else {
    std::error_code ec;
    dir = std::filesystem::current_path(ec) / "lanetown-data";
    LT_LOG_ERROR("Neither XDG_DATA_HOME nor HOME is set to an absolute path; using data folder {}",
                 dir.string());
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) LT_LOG_ERROR("Cannot create data folder {}: {}", dir.string(), ec.message());
  return dir;
}

}  // namespace lt

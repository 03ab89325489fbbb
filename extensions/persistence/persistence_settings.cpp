// The persistence settings, guarded because savers also read them from worker threads.
#include "extensions/persistence/persistence_settings.h"

#include <atomic>
#include <mutex>

namespace lt::ext {
namespace {

std::mutex g_pathMutex;
std::filesystem::path& DataPath() {
  static std::filesystem::path path{"."};
  return path;
}
std::atomic<bool> g_editorMode{false};

}  // namespace

void SetPersistentDataPath(const std::filesystem::path& folder) {
  std::lock_guard lock(g_pathMutex);
  DataPath() = folder;
}

std::filesystem::path GetPersistentDataPath() {
  std::lock_guard lock(g_pathMutex);
  return DataPath();
}

void SetEditorMode(bool on) {
  g_editorMode.store(on);
}
bool IsEditorMode() {
  return g_editorMode.load();
}

}  // namespace lt::ext

// Where the file persistence keeps its records: the persistent data folder and the editor-path switch.
#pragma once

#include <filesystem>

namespace lt::ext {

// The folder that device builds save records into ("<folder>/data.json", "<folder>/data.bin").
// The game sets it once at start-up, before the first saver is made; savers read it when they are
// constructed. Defaults to the current directory ("."). Thread-safe.
void SetPersistentDataPath(const std::filesystem::path& folder);
[[nodiscard]] std::filesystem::path GetPersistentDataPath();

// Development mode: while on, savers use their editor paths ("Assets/data.json", relative to the
// working directory) instead of the persistent folder. Read anew at every path lookup. Off by
// default. Thread-safe.
void SetEditorMode(bool on);
[[nodiscard]] bool IsEditorMode();

}  // namespace lt::ext

// Whole-file reads and crash-safe whole-file writes for the record savers.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "extensions/persistence/persistence_errors.h"

namespace lt::ext {

// The whole content of the file at `path`. Throws PersistenceError naming the path and the reason
// when the file cannot be opened or read.
[[nodiscard]] std::string ReadWholeFile(const std::filesystem::path& path);

// Replaces the file at `path` by `bytes`, creating it (and its missing parent folders) when absent.
// The bytes go to a temporary file in the same folder, are flushed to the disk and then renamed over
// the target, so a failure or a crash at any point leaves either the old file or the new one, never
// a mix. Throws PersistenceError naming the path and the reason; the temporary file is removed.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Test hook: called with the temporary file's path once half of the bytes are written; a hook that
// throws makes the write fail at that point, as a crash or a full disk would. Empty by default.
// Not thread-safe: set it while no save runs.
using WriteFaultHook = std::function<void(const std::filesystem::path& temporaryFile)>;
void SetWriteFaultHook(WriteFaultHook hook);

}  // namespace lt::ext

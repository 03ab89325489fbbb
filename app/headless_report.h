// The JSON report of a headless run: what the run did and every saved key.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace lt {

class Engine;

// Frames, steps and time of the engine; money, cars, gate passes, traffic, owned cars, tracks and
// tutorial of the game (when its managers exist); the saved store; error lines written.
[[nodiscard]] nlohmann::json BuildHeadlessReport(Engine& engine);

// A fingerprint of data files: FNV-1a (64 bits) over each file's name (without its folder) and
// bytes, in the order given, as 16 hex digits. Two runs with the same fingerprint, seed, tuning
// and policy play the same. A file that cannot be read counts as its name followed by "?", so a
// missing file changes the fingerprint instead of passing unnoticed.
[[nodiscard]] std::string DataFilesHash(const std::vector<std::filesystem::path>& files);

}  // namespace lt

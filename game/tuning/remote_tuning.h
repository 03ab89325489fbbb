// Remote tuning values by key, read from a JSON file of overrides; defaults for everything else.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace lt {

// One set of tuning overrides: a flat JSON object of key to number, e.g.
// {"addcar_baseValue": 12.5, "inter_freq": 60}. Immutable once read; the game asks it at each use.
class RemoteTuning {
 public:
  RemoteTuning() = default;  // no overrides: every read gives its default

  // Reads `file`. A missing file (warning) or a malformed one (error naming the file and the
  // reason) gives no overrides; either way the game runs on the defaults. Keys the game never reads
  // and values of the wrong kind are reported as warnings, once, here.
  [[nodiscard]] static RemoteTuning FromFile(const std::filesystem::path& file);
  // The same from text already in memory; `sourceName` names it in the log.
  [[nodiscard]] static RemoteTuning FromJsonText(std::string_view text, std::string_view sourceName);

  // The configured whole number under `key`, or `defaultValue` when the key is absent, its value is
  // not a number, not a whole number or outside the 32-bit range.
  [[nodiscard]] int GetInt(std::string_view key, int defaultValue) const;
  // The configured number under `key` in single precision, or `defaultValue` when the key is absent
  // or its value is not a number.
  [[nodiscard]] float GetFloat(std::string_view key, float defaultValue) const;

  // Why the source gave no overrides (empty when it was read, or when there was none to read).
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] std::size_t size() const { return numbers_.size(); }

 private:
  std::map<std::string, double, std::less<>> numbers_;  // only the entries that are numbers
  std::string error_;
};

// The tuning the game reads. The application installs the file's values at start; until then, and
// after Install(nullptr), every read gives its default. Main thread only.
class Tuning {
 public:
  [[nodiscard]] static const RemoteTuning& Current();
  static void Install(std::shared_ptr<const RemoteTuning> tuning);

  [[nodiscard]] static int GetInt(std::string_view key, int defaultValue) {
    return Current().GetInt(key, defaultValue);
  }
  [[nodiscard]] static float GetFloat(std::string_view key, float defaultValue) {
    return Current().GetFloat(key, defaultValue);
  }
};

// Installs a tuning for the lifetime of the guard and puts the previous one back (tests).
class ScopedTuning {
 public:
  explicit ScopedTuning(RemoteTuning tuning);
  ~ScopedTuning();
  ScopedTuning(const ScopedTuning&) = delete;
  ScopedTuning& operator=(const ScopedTuning&) = delete;

 private:
  std::shared_ptr<const RemoteTuning> previous_;
};

}  // namespace lt

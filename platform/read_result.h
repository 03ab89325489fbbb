// What every reader of outside data (game data, levels, policies, scripts, timelines, settings)
// returns: the value, or why the input was refused. The message names the file, the field or line
// and the reason ("assets/game.json: cars[3].carValue: expected a positive integer, got -2").
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace lt {

template <class T>
struct ReadResult {
  std::optional<T> value;
  std::string error;  // empty when the value is there

  [[nodiscard]] bool ok() const { return value.has_value(); }

  static ReadResult Refused(std::string why) {
    ReadResult r;
    r.error = std::move(why);
    return r;
  }
};

}  // namespace lt

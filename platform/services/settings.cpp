// Settings of the outside services: the field table, file and environment readers and their checks.
#include "platform/services/settings.h"

#include "platform/json_text.h"
#include "platform/log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <variant>

namespace lt {
namespace {

using nlohmann::json;

// Upper ends of the numeric settings: an ad longer than an hour, or a revenue above 1000 USD per
// impression, is a typo.
constexpr double kMaxAdSeconds = 3600;
// An impression may report exactly this much; the range check in NumberField includes the upper
// end.
constexpr double kMaxImpressionRevenue = 1000;

// The kind only steers how EnvironmentValue turns a text into JSON; values from a file already
// have a JSON type and go straight to `set`.
enum class FieldKind { Text, Number, Flag, Policy };

// One setting: its names, how an environment text becomes a JSON value, and how a JSON value is
// checked and stored. `set` returns the reason a value is refused, or nothing when it was taken.
struct Field {
  std::string_view name;
  std::string_view env;
  FieldKind kind;
  std::function<json(const ServiceSettings&)> get;
  std::function<std::optional<std::string>(const json&, ServiceSettings&)> set;
};

std::string Shown(const json& value) {
  return jsontext::Excerpt(value);
}

using TextCheck = std::optional<std::string> (*)(const std::string&);

// The text is reached through an accessor because a pointer to member cannot name a single element
// of attributionTokens. The accessor is a plain function pointer, so the lambdas handed in must
// capture nothing. The text is stored only once `check` has no complaint, so a refused value
// leaves the settings as they were.
Field TextField(std::string_view name, std::string_view env, std::string& (*member)(ServiceSettings&),
                TextCheck check) {
  return {name, env, FieldKind::Text,
          [member](const ServiceSettings& s) {
            ServiceSettings copy = s;  // the accessor is shared with `set`; only read on errors
            return json(member(copy));
          },
          [member, check](const json& value, ServiceSettings& s) -> std::optional<std::string> {
            if (!value.is_string()) return "must be a text, got " + Shown(value);
            const std::string text = value.get<std::string>();
            if (auto reason = check(text)) return *reason + ", got " + Shown(value);
            member(s) = text;
            return std::nullopt;
          }};
}

template <class T>
Field NumberField(std::string_view name, std::string_view env, T ServiceSettings::*member, double min,
                  double max, bool minIncluded) {
  return {
      name, env, FieldKind::Number, [member](const ServiceSettings& s) { return json(s.*member); },
      [member, min, max, minIncluded](const json& value, ServiceSettings& s) -> std::optional<std::string> {
        std::string range = minIncluded ? fmt::format("a number from {} to {}", min, max)
                                        : fmt::format("a number above {} and at most {}", min, max);
        if (!value.is_number()) return "must be " + range + ", got " + Shown(value);
        const double v = value.get<double>();
        // The test asks what must hold, which also deals with the "nan" and "inf" that from_chars
        // accepts: a NaN fails the comparisons and infinity exceeds `max`, so neither is stored.
        // The comparison is made in double, before the value is narrowed to T.
        const bool inRange = (minIncluded ? v >= min : v > min) && v <= max;
        if (!inRange) return "must be " + range + ", got " + Shown(value);
        s.*member = static_cast<T>(v);
        return std::nullopt;
      }};
}

Field FlagField(std::string_view name, std::string_view env, bool ServiceSettings::*member) {
  return {name, env, FieldKind::Flag, [member](const ServiceSettings& s) { return json(s.*member); },
          [member](const json& value, ServiceSettings& s) -> std::optional<std::string> {
            // A file has to hold a real JSON boolean: 1 or "true" is refused here. The environment
            // may say 1, because EnvironmentValue has turned it into JSON true by then.
            if (!value.is_boolean()) return "must be true or false, got " + Shown(value);
            s.*member = value.get<bool>();
            return std::nullopt;
          }};
}

Field PolicyField(std::string_view name, std::string_view env, AdOutcomePolicy ServiceSettings::*member) {
  return {name, env, FieldKind::Policy,
          [member](const ServiceSettings& s) { return json(std::string(ToString(s.*member))); },
          [member](const json& value, ServiceSettings& s) -> std::optional<std::string> {
            std::optional<AdOutcomePolicy> policy;
            if (value.is_string()) policy = ParseAdOutcomePolicy(value.get<std::string>());
            if (!policy) return "must be \"accept\", \"skip\", \"fail\" or \"none\", got " + Shown(value);
            s.*member = *policy;
            return std::nullopt;
          }};
}

// all_of is true for an empty text, so the length test is what refuses it. An empty adAppKey in a
// later file therefore cannot clear a key set by an earlier one.
std::optional<std::string> CheckAppKey(const std::string& text) {
  const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (text.size() != 9 || !digits) return std::string("must be 9 decimal digits");
  return std::nullopt;
}

std::optional<std::string> CheckToken(const std::string& text) {
  const bool valid = std::all_of(text.begin(), text.end(),
                                 [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
  if (text.size() != 6 || !valid) return std::string("must be six lower-case letters or digits");
  return std::nullopt;
}

std::optional<std::string> CheckNetworkName(const std::string& text) {
  const bool printable = std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c != 0x7f; });
  if (text.empty() || !printable) return std::string("must be a non-empty name without control characters");
  return std::nullopt;
}

// No part between dots may be empty: "com.lanetown.game" passes, while "game" has no dot, ".game"
// and "game." have one at an end, and "com..game" has two in a row. The cast to unsigned char is
// needed because isalnum is undefined for the negative values a plain char can have.
std::optional<std::string> CheckApplicationId(const std::string& text) {
  const bool chars = std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.';
  });
  // The identifier ends up in a store address, so it must not need escaping there.
  const bool shape = !text.empty() && text.front() != '.' && text.back() != '.' &&
                     text.find('.') != std::string::npos && text.find("..") == std::string::npos;
  if (!chars || !shape)
    return std::string("must be a reverse-domain identifier such as \"com.lanetown.game\"");
  return std::nullopt;
}

// The one table behind both sources: a setting left out here is reported as unknown in a file and
// not looked up in the environment. It is built on the first call and kept for the whole run.
// Names must stay distinct, since ApplyText takes the first match.
const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = [] {
    std::vector<Field> f;
    f.push_back(TextField(
        "adAppKey", "LANETOWN_AD_APP_KEY", [](ServiceSettings& s) -> std::string& { return s.adAppKey; },
        CheckAppKey));
    f.push_back(TextField(
        "attributionTokenLevel1", "LANETOWN_ATTRIBUTION_TOKEN_LEVEL_1",
        [](ServiceSettings& s) -> std::string& { return s.attributionTokens[0]; }, CheckToken));
    f.push_back(TextField(
        "attributionTokenLevel2", "LANETOWN_ATTRIBUTION_TOKEN_LEVEL_2",
        [](ServiceSettings& s) -> std::string& { return s.attributionTokens[1]; }, CheckToken));
    f.push_back(TextField(
        "attributionTokenLevel3", "LANETOWN_ATTRIBUTION_TOKEN_LEVEL_3",
        [](ServiceSettings& s) -> std::string& { return s.attributionTokens[2]; }, CheckToken));
    f.push_back(TextField(
        "attributionTokenLevel4", "LANETOWN_ATTRIBUTION_TOKEN_LEVEL_4",
        [](ServiceSettings& s) -> std::string& { return s.attributionTokens[3]; }, CheckToken));
    f.push_back(TextField(
        "attributionTokenLevel5", "LANETOWN_ATTRIBUTION_TOKEN_LEVEL_5",
        [](ServiceSettings& s) -> std::string& { return s.attributionTokens[4]; }, CheckToken));
    f.push_back(TextField(
        "adNetworkName", "LANETOWN_AD_NETWORK_NAME",
        [](ServiceSettings& s) -> std::string& { return s.adNetworkName; }, CheckNetworkName));
    f.push_back(TextField(
        "applicationId", "LANETOWN_APPLICATION_ID",
        [](ServiceSettings& s) -> std::string& { return s.applicationId; }, CheckApplicationId));
    f.push_back(NumberField("rewardedFillRate", "LANETOWN_REWARDED_FILL_RATE",
                            &ServiceSettings::rewardedFillRate, 0.0, 1.0, true));
    // The closing `false` leaves 0 out of the range: 0 is refused, 0.5 and 3600 are taken.
    // adReloadSeconds passes `true`, so there 0 is a valid wait.
    f.push_back(NumberField("rewardedSeconds", "LANETOWN_REWARDED_SECONDS", &ServiceSettings::rewardedSeconds,
                            0.0, kMaxAdSeconds, false));
    f.push_back(NumberField("interstitialSeconds", "LANETOWN_INTERSTITIAL_SECONDS",
                            &ServiceSettings::interstitialSeconds, 0.0, kMaxAdSeconds, false));
    f.push_back(FlagField("interstitialsReady", "LANETOWN_INTERSTITIALS_READY",
                          &ServiceSettings::interstitialsReady));
    f.push_back(NumberField("adReloadSeconds", "LANETOWN_AD_RELOAD_SECONDS",
                            &ServiceSettings::adReloadSeconds, 0.0, kMaxAdSeconds, true));
    f.push_back(NumberField("adImpressionRevenue", "LANETOWN_AD_IMPRESSION_REVENUE",
                            &ServiceSettings::adImpressionRevenue, 0.0, kMaxImpressionRevenue, true));
    f.push_back(PolicyField("adOutcome", "LANETOWN_AD_OUTCOME", &ServiceSettings::adOutcome));
    f.push_back(FlagField("adReady", "LANETOWN_AD_READY", &ServiceSettings::adReady));
    return f;
  }();
  return fields;
}

// An environment text as the JSON value its field expects, or the reason it cannot be one.
std::variant<json, std::string> EnvironmentValue(const Field& field, const std::string& text) {
  switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Policy:
      // The text stays a JSON string even when it looks like a number, so an application key of
      // nine digits passes the is_string test in TextField. The json() wrapper matters: a bare
      // std::string would select the variant's other alternative, which means a refusal.
      return json(text);
    case FieldKind::Number: {
      double v = 0;
      const char* end = text.data() + text.size();
      // from_chars ignores the locale, so the decimal sign is a point everywhere, and it skips no
      // leading spaces. It stops at the first character it cannot use: for "5s" it reads 5 but
      // leaves `ptr` at the "s", and the comparison with `end` refuses the text.
      auto [ptr, ec] = std::from_chars(text.data(), end, v);
      if (ec != std::errc() || ptr != end || text.empty())
        return "must be a number, got \"" + jsontext::Cut(text) + "\"";
      return json(v);
    }
    case FieldKind::Flag: {
      std::string lower = text;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (lower == "true" || lower == "1" || lower == "yes" || lower == "on") return json(true);
      if (lower == "false" || lower == "0" || lower == "no" || lower == "off") return json(false);
      return "must be true or false (or 1 or 0), got \"" + jsontext::Cut(text) + "\"";
    }
  }
  return std::string("has an unknown kind");
}

void ApplyText(std::string_view text, const std::string& label, ServiceSettings& settings);

void ApplyFile(const std::filesystem::path& file, ServiceSettings& settings) {
  std::error_code ec;
  // The overload with an error code does not throw. It also returns false when the lookup itself
  // fails, so such a file is treated like a missing one.
  if (!std::filesystem::exists(file, ec)) {
    LT_LOG_INFO("Settings: {} not found; its values stay at their defaults", file.string());
    return;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A file that could not be opened shows up here, because the failed open marks `in`. An empty
  // file does not: inserting no characters sets the fail state of `text`, not of `in`, so the
  // empty text goes on to ApplyText.
  if (!in) {
    LT_LOG_ERROR("Settings: {}: cannot be read; none of its values are used", file.string());
    return;
  }
  ApplyText(text.str(), file.string(), settings);
}

void ApplyText(std::string_view text, const std::string& label, ServiceSettings& settings) {
  std::string parseError;
  std::optional<json> parsed = jsontext::Parse(text, parseError);
  if (!parsed) {
    LT_LOG_ERROR("Settings: {}: not valid JSON ({}); none of its values are used", label, parseError);
    return;
  }
  const json root = std::move(*parsed);
  if (!root.is_object()) {
    LT_LOG_ERROR("Settings: {}: must hold a JSON object of settings, got {}; none of its values are used",
                 label, root.type_name());
    return;
  }
  for (const auto& [key, value] : root.items()) {
    const auto& fields = Fields();
    const std::string& name = key;  // clang before 16 cannot capture a structured binding
    auto field = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == name; });
    if (field == fields.end()) {
      LT_LOG_WARNING("Settings: {}: unknown field \"{}\" is ignored", label, jsontext::Cut(key));
      continue;
    }
    // A refused value has not touched `settings`, so `get` still reads what was there before. If
    // one file sets rewardedSeconds to 8 and the next to 0, the log says that 8 is kept. The loop
    // then goes on, so one bad field does not cost the others.
    if (auto reason = field->set(value, settings)) {
      LT_LOG_ERROR("Settings: {}: field \"{}\" {}; keeping {}", label, key, *reason,
                   Shown(field->get(settings)));
    }
  }
}

void ApplyEnvironment(const EnvironmentLookup& environment, ServiceSettings& settings) {
  // The loop follows the table, not the environment, so a misspelt variable name goes unnoticed,
  // unlike an unknown field in a file.
  for (const Field& field : Fields()) {
    const std::optional<std::string> text = environment(std::string(field.env));
    // Only an unset variable is skipped. One that is set to an empty text goes through the checks,
    // is refused for each kind of field in the table, and leaves an error in the log.
    if (!text) continue;
    auto value = EnvironmentValue(field, *text);
    std::optional<std::string> reason;
    if (auto* refused = std::get_if<std::string>(&value)) {
      reason = *refused;
    } else {
      reason = field.set(std::get<json>(value), settings);
    }
    if (reason) {
      LT_LOG_ERROR("Settings: environment variable {} {}; keeping {}", field.env, *reason,
                   Shown(field.get(settings)));
    }
  }
}

}  // namespace

ServiceSettings ParseServiceSettings(std::string_view text, std::string_view label) {
  ServiceSettings settings;
  ApplyText(text, std::string(label), settings);
  return settings;
}

// The words must match those of ToString below: `get` in PolicyField writes a policy with one
// function and `set` reads it with the other.
std::optional<AdOutcomePolicy> ParseAdOutcomePolicy(std::string_view text) {
  if (text == "accept") return AdOutcomePolicy::Accept;
  if (text == "skip") return AdOutcomePolicy::Skip;
  if (text == "fail") return AdOutcomePolicy::Fail;
  if (text == "none") return AdOutcomePolicy::None;
  return std::nullopt;
}

std::string_view ToString(AdOutcomePolicy policy) {
  switch (policy) {
    case AdOutcomePolicy::Accept:
      return "accept";
    case AdOutcomePolicy::Skip:
      return "skip";
    case AdOutcomePolicy::Fail:
      return "fail";
    case AdOutcomePolicy::None:
      return "none";
  }
  return "?";
}

// Levels count from 1 and the array from 0, so level 3 reads element 2. The result is a reference:
// kNone is static so that it outlives the call, while a token's reference is valid only as long as
// these settings are.
const std::string& ServiceSettings::AttributionTokenForLevel(int level) const {
  static const std::string kNone;
  if (level < 1 || level > kAttributionTokenCount) return kNone;
  return attributionTokens[static_cast<std::size_t>(level - 1)];
}

std::optional<std::string> SystemEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // Unset and empty are kept apart: a variable set to nothing comes back as an empty string, not
  // as nullopt.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

ServiceSettings LoadServiceSettings(const std::vector<std::filesystem::path>& files,
                                    const EnvironmentLookup& environment) {
  ServiceSettings settings;
  // The same object passes through each file, so a later file replaces only the fields it names
  // and leaves the rest as the earlier ones set them.
  for (const auto& file : files) ApplyFile(file, settings);
  // An empty function stands for no environment at all; calling it would throw
  // std::bad_function_call.
  if (environment) ApplyEnvironment(environment, settings);
  return settings;
}

}  // namespace lt

// Reading and checking of auto-player policy files.
#include "app/autoplay_policy.h"

#include "core/data_file.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace lt::app {
namespace {

using datafile::RecordChecker;
using datafile::Shown;

// Checks type and range in one place. `minIncluded` decides whether the lower bound itself passes:
// tapsPerSecond accepts 0, decisionSeconds does not. The upper bound always passes.
double Number(const RecordChecker& check, const nlohmann::json& value, const char* field, double min,
              bool minIncluded, double max) {
  // A number in quotes, such as "2", is a JSON string and is refused, not converted.
  if (!value.is_number()) check.Fail(field, "expected a number, got " + Shown(value));
  const double v = value.get<double>();
  const bool low = minIncluded ? v < min : v <= min;
  // NaN compares false with both bounds, so the range tests alone would let it through.
  if (!std::isfinite(v) || low || v > max)
    check.Fail(field, fmt::format("expected a number {} {} and at most {}, got {}",
                                  minIncluded ? "from" : "above", min, max, Shown(value)));
  return v;
}

// Takes only the JSON words true and false; 0, 1 and "true" in quotes are refused.
bool Flag(const RecordChecker& check, const nlohmann::json& value, const char* field) {
  if (!value.is_boolean()) check.Fail(field, "expected true or false, got " + Shown(value));
  return value.get<bool>();
}

}  // namespace

// These are the object names ReadScreen looks for, and its purchase entries follow this order. The
// list is built on first use and shared from then on.
const std::vector<std::string>& AutoplayPolicy::PurchaseButtonNames() {
  static const std::vector<std::string> names{"Merge", "AddCar", "Income", "SizeUp"};
  return names;
}

// Fields are read into a local policy that starts with the defaults and is handed over only after
// the last check. A refusal therefore leaves `policy` empty and `error` filled, never a half-read
// policy.
AutoplayPolicyResult ParseAutoplayPolicy(std::string_view text, std::string_view file) {
  AutoplayPolicyResult result;
  const RecordChecker check(file);
  try {
    nlohmann::json root = datafile::ParseDocument(text, file);
    check.Record(root, "", {},
                 {"tapsPerSecond", "purchaseOrder", "merge", "saveSeconds", "saveFactor", "acceptOffers",
                  "adButtons", "pressBoosts", "closeRating", "decisionSeconds"});
    AutoplayPolicy p;
    if (root.contains("tapsPerSecond"))
      p.tapsPerSecond = Number(check, root["tapsPerSecond"], "tapsPerSecond", 0, true, 30);
    if (root.contains("purchaseOrder")) {
      const nlohmann::json& order = check.Array(root["purchaseOrder"], "purchaseOrder");
      // The file's list replaces the default order. Without clearing, each valid name would
      // already be present and be refused as a duplicate. An empty array is allowed and buys
      // nothing.
      p.purchaseOrder.clear();
      const auto& known = AutoplayPolicy::PurchaseButtonNames();
      for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string field = datafile::Element("purchaseOrder", i);
        if (!order[i].is_string()) check.Fail(field, "expected a button name, got " + Shown(order[i]));
        const std::string name = order[i].get<std::string>();
        // An unknown name would otherwise go unnoticed, since DecideActions passes over names it
        // cannot find on the screen.
        if (std::find(known.begin(), known.end(), name) == known.end())
          check.Fail(
              field,
              fmt::format("unknown purchase button \"{}\" (expected Merge, AddCar, Income or SizeUp)", name));
        if (std::find(p.purchaseOrder.begin(), p.purchaseOrder.end(), name) != p.purchaseOrder.end())
          check.Fail(field, fmt::format("\"{}\" is listed twice", name));
        p.purchaseOrder.push_back(name);
      }
    }
    if (root.contains("merge")) {
      const nlohmann::json& m = root["merge"];
      // The comparison is exact, and a value that is not a string equals neither word, so it ends
      // in the same refusal.
      if (m == "atOnce")
        p.merge = AutoplayPolicy::MergeWhen::AtOnce;
      else if (m == "wait")
        p.merge = AutoplayPolicy::MergeWhen::Wait;
      else
        check.Fail("merge", "expected \"atOnce\" or \"wait\", got " + Shown(m));
    }
    if (root.contains("saveSeconds"))
      p.saveSeconds = Number(check, root["saveSeconds"], "saveSeconds", 0, true, 86400);
    // Saving needs this together with saveSeconds: with a factor of 0, only a price of 0 could be
    // waited for.
    if (root.contains("saveFactor"))
      p.saveFactor = Number(check, root["saveFactor"], "saveFactor", 0, true, 1e6);
    if (root.contains("acceptOffers")) p.acceptOffers = Flag(check, root["acceptOffers"], "acceptOffers");
    if (root.contains("adButtons")) p.adButtons = Flag(check, root["adButtons"], "adButtons");
    if (root.contains("pressBoosts")) p.pressBoosts = Flag(check, root["pressBoosts"], "pressBoosts");
    if (root.contains("closeRating")) p.closeRating = Flag(check, root["closeRating"], "closeRating");
    // Zero is refused because the next look would then be due at once, and the whole screen would
    // be read every frame.
    if (root.contains("decisionSeconds"))
      p.decisionSeconds = Number(check, root["decisionSeconds"], "decisionSeconds", 0, false, 60);
    result.policy = std::move(p);
  } catch (const datafile::Refusal& refusal) {
    result.error = refusal.what();
  }
  return result;
}

AutoplayPolicyResult LoadAutoplayPolicy(const std::filesystem::path& file) {
  AutoplayPolicyResult result;
  const std::optional<std::string> text = datafile::ReadText(file, result.error);
  // ReadText has been given `result.error` for its reason, so the result goes back as it is,
  // without a policy.
  if (!text) return result;
  return ParseAutoplayPolicy(*text, file.string());
}

}  // namespace lt::app

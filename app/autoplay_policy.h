// How the auto-player plays: tap rate, purchase order, merging, offers and the rating panel, read
// from a JSON policy file and checked before the run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lt::app {

struct AutoplayPolicy {
  enum class MergeWhen {
    AtOnce,  // a merge the button allows comes before every other purchase
    Wait,    // merges only when no other purchase of the order can be bought
  };
  double tapsPerSecond = 2;  // taps of the play field per game second; 0 taps never
  // Purchase buttons by object name, most wanted first; a name left out is never bought.
  std::vector<std::string> purchaseOrder{"Merge", "SizeUp", "Income", "AddCar"};
  MergeWhen merge = MergeWhen::AtOnce;
  // Saving: a button of the order that cannot be bought yet but costs at most saveFactor times the
  // money shown holds back the buttons after it for up to saveSeconds of game time. 0 never saves.
  double saveSeconds = 0;
  double saveFactor = 0;
  bool acceptOffers = true;      // accept the boost offers' pop-ups (else close them)
  bool adButtons = false;        // press purchase buttons that offer an advertisement
  bool pressBoosts = false;      // press the boost buttons shown on the right
  bool closeRating = true;       // close the rating panel (else press "Rate")
  double decisionSeconds = 0.5;  // game seconds between two looks at the screen, above 0

  bool operator==(const AutoplayPolicy&) const = default;

  // The names purchaseOrder may hold.
  static const std::vector<std::string>& PurchaseButtonNames();
};

struct AutoplayPolicyResult {
  std::optional<AutoplayPolicy> policy;
  std::string error;  // "<file>: <field>: <reason>" when refused
  [[nodiscard]] bool ok() const { return policy.has_value(); }
};

// Parses policy JSON; every field is optional and takes its default above when left out. `file`
// only names the source in messages.
[[nodiscard]] AutoplayPolicyResult ParseAutoplayPolicy(std::string_view text, std::string_view file);
// Reads and parses `file`.
[[nodiscard]] AutoplayPolicyResult LoadAutoplayPolicy(const std::filesystem::path& file);

}  // namespace lt::app

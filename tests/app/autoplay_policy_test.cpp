// Auto-player policy files: every field read, the shipped default equal to the built-in one, and
// each kind of bad value refused with the file, the field and the reason.
#include "app/autoplay_policy.h"

#include <gtest/gtest.h>

namespace lt::app {
namespace {

// Parses policies from text and from disk, then compares the resulting AutoplayPolicy or the exact
// error message. A good input gives a result whose ok() is true and whose policy can be read; a
// bad one gives an error that starts with the file name passed in. The shipped file and an empty
// object are both compared with a default-constructed policy, so changing a default in code means
// changing the shipped file too.
TEST(AutoplayPolicyFile, ReadsEveryFieldAndLeavesOutTheRestAtDefaults) {
  const AutoplayPolicyResult r =
      ParseAutoplayPolicy(R"({"tapsPerSecond": 0, "purchaseOrder": ["SizeUp", "Merge"],
      "merge": "wait", "saveSeconds": 20, "saveFactor": 3, "acceptOffers": false, "adButtons": true,
      "pressBoosts": true, "closeRating": false, "decisionSeconds": 0.25})",
                          "p.json");
  // Stops the test here on failure, since the next line dereferences the policy.
  ASSERT_TRUE(r.ok()) << r.error;
  const AutoplayPolicy& p = *r.policy;
  EXPECT_EQ(p.tapsPerSecond, 0);
  EXPECT_EQ(p.purchaseOrder, (std::vector<std::string>{"SizeUp", "Merge"}));
  EXPECT_EQ(p.merge, AutoplayPolicy::MergeWhen::Wait);
  EXPECT_EQ(p.saveSeconds, 20);
  EXPECT_EQ(p.saveFactor, 3);
  EXPECT_FALSE(p.acceptOffers);
  EXPECT_TRUE(p.adButtons);
  EXPECT_TRUE(p.pressBoosts);
  EXPECT_FALSE(p.closeRating);
  EXPECT_EQ(p.decisionSeconds, 0.25);

  const AutoplayPolicyResult empty = ParseAutoplayPolicy("{}", "p.json");
  ASSERT_TRUE(empty.ok()) << empty.error;
  EXPECT_EQ(*empty.policy, AutoplayPolicy{});
}

TEST(AutoplayPolicyFile, TheShippedDefaultIsTheBuiltInPolicy) {
  const AutoplayPolicyResult r =
      LoadAutoplayPolicy(std::string(LANETOWN_SOURCE_DIR) + "/assets/autoplay-policy.json");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(*r.policy, AutoplayPolicy{}) << "docs/autoplay.md documents one default: keep both in step";
}

TEST(AutoplayPolicyFile, RefusesBadValuesNamingFileFieldAndReason) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The two number ranges differ at their lower end: tapsPerSecond may be 0, decisionSeconds may
  // not. List positions count from 0, and a duplicate is reported at its second place, so Merge
  // twice gives purchaseOrder[1]. A field nobody knows is refused, so a misspelt name cannot
  // quietly leave a default in force.
  const Case cases[] = {
      {R"({"tapsPerSecond": -1})", "p.json: tapsPerSecond: expected a number from 0 and at most 30, got -1"},
      {R"({"tapsPerSecond": "fast"})", "p.json: tapsPerSecond: expected a number, got \"fast\""},
      {R"({"decisionSeconds": 0})",
       "p.json: decisionSeconds: expected a number above 0 and at most 60, got 0"},
      {R"({"purchaseOrder": "Merge"})", "p.json: purchaseOrder: expected an array, got \"Merge\""},
      {R"({"purchaseOrder": ["Merge", "Sell"]})",
       "p.json: purchaseOrder[1]: unknown purchase button \"Sell\" (expected Merge, AddCar, Income or "
       "SizeUp)"},
      {R"({"purchaseOrder": ["Merge", "Merge"]})", "p.json: purchaseOrder[1]: \"Merge\" is listed twice"},
      {R"({"purchaseOrder": [3]})", "p.json: purchaseOrder[0]: expected a button name, got 3"},
      {R"({"merge": "later"})", "p.json: merge: expected \"atOnce\" or \"wait\", got \"later\""},
      {R"({"acceptOffers": 1})", "p.json: acceptOffers: expected true or false, got 1"},
      {R"({"tapRate": 2})", "p.json: tapRate: unknown field"},
      {R"([1, 2])", "p.json: (top level): expected an object, got [1,2]"},
  };
  for (const Case& c : cases) {
    const AutoplayPolicyResult r = ParseAutoplayPolicy(c.text, "p.json");
    EXPECT_FALSE(r.ok()) << c.text;
    // The whole message is compared, so any rewording in the parser has to be repeated in the
    // table above.
    EXPECT_EQ(r.error, c.error) << c.text;
  }
  const AutoplayPolicyResult broken = ParseAutoplayPolicy("{\"merge\": ", "p.json");
  EXPECT_FALSE(broken.ok());
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the message for broken JSON open.
  EXPECT_EQ(broken.error.rfind("p.json: ", 0), 0u) << broken.error;
  const AutoplayPolicyResult missing = LoadAutoplayPolicy("/nonexistent/policy.json");
  EXPECT_EQ(missing.error, "/nonexistent/policy.json: cannot be opened");
}

}  // namespace
}  // namespace lt::app

// Random people (a name and a gender) drawn from a male and a female name list.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lt::ext {

enum class Gender : int { Male = 0, Female = 1 };

// "Male" or "Female" (any value other than Male counts as Female).
[[nodiscard]] const char* GenderName(Gender gender);

struct Person {
  std::string name;  // empty when the gender's name list was empty
  Gender gender = Gender::Male;

  // "Name: <name>, Gender: <Male|Female>"
  [[nodiscard]] std::string ToString() const;
};

// Static state, main thread only. Every getter on an uninitialised factory logs
// "Not initialized. Initialization required." and returns nothing.
class PersonFactory {
 public:
  // Refills both lists from text files, one name per line (lines end at CR, LF or CRLF). A missing
  // file is logged as "<path> is Empty. Male (Female) name Initialization Failed." and leaves its
  // list empty; the factory is initialised either way.
  static void Initialize(const std::string& femaleNamePath, const std::string& maleNamePath);

  // As Initialize, from the built-in text resources of these names (see ResourceFolder), female
  // first. The texts are split at every LF only: empty pieces become names too, CRs stay.
  static void InitializeWithResources(const std::string& femaleNamePath, const std::string& maleNamePath);

  // A person whose gender is the parity of an int drawn uniformly from [min, max) (negative bounds
  // raised to 0), with a name of that gender.
  [[nodiscard]] static std::optional<Person> GetRandomPerson(int min = 0, int max = 10);
  [[nodiscard]] static std::optional<Person> GetPersonByGender(Gender gender);
  // A uniformly drawn name of the gender; nothing when that list is empty.
  [[nodiscard]] static std::optional<std::string> GetNameByGender(Gender gender);
  // A name of a gender drawn as in GetRandomPerson.
  [[nodiscard]] static std::optional<std::string> GetRandomName(int min = 0, int max = 10);

  [[nodiscard]] static const std::vector<std::string>& MaleNames();
  [[nodiscard]] static const std::vector<std::string>& FemaleNames();
  [[nodiscard]] static bool IsInitialized();
  // Back to the state at start: uninitialised, both lists empty (the resource folder stays).
  static void Reset();

  // Where built-in text resources live: resource "names/female" is the file
  // "<folder>/names/female.txt" (or "<folder>/names/female" when that exists). Defaults to the
  // extensions/ folder of the game's assets (AssetDir()); an empty folder goes back to that.
  static void SetResourceFolder(const std::filesystem::path& folder);
  [[nodiscard]] static std::filesystem::path ResourceFolder();

  // The name lists shipped with the game, for InitializeWithResources.
  static constexpr const char* kFemaleNamesResource = "names/female";
  static constexpr const char* kMaleNamesResource = "names/male";
};

// Splits at CR, LF or CRLF, without an empty entry after a final line end.
[[nodiscard]] std::vector<std::string> SplitLines(std::string_view text);
// Splits at every LF; n line feeds give n + 1 pieces, empty ones included.
[[nodiscard]] std::vector<std::string> SplitAtLineFeeds(std::string_view text);

}  // namespace lt::ext

// The person factory's name lists and draws over the shared random generator.
#include "extensions/utils/person_factory.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/log.h"
#include "platform/random.h"

namespace lt::ext {
namespace {

// Holds two name lists in one state shared by the whole program and draws random people from them.
// Either initializer empties both lists, refills them from plain files or from the resource
// folder, and then sets isInitialized, without which the draws return nothing. GetRandomPerson
// draws a gender and passes it through GetPersonByGender to GetNameByGender, which picks the name.
// A list that could not be read stays empty while the flag is still set, so the flag does not
// promise names.
struct FactoryState {
  std::vector<std::string> maleNames;
  std::vector<std::string> femaleNames;
  bool isInitialized = false;
  std::filesystem::path resourceFolder{LANETOWN_SOURCE_DIR "/assets/extensions"};
};

// The state is built on the first call, so it is ready even for a caller that runs during static
// initialization.
FactoryState& State() {
  static FactoryState state;
  return state;
}

constexpr const char* kNotInitialized = "Not initialized. Initialization required.";
constexpr const char* kMaleFailed = " is Empty. Male name Initialization Failed.";
constexpr const char* kFemaleFailed = " is Empty. Female name Initialization Failed.";

// An unreadable file gives nullopt, while a readable empty one gives an empty string; the callers
// log an error only for the first.
std::optional<std::string> ReadText(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing, and directories
  // are refused as well.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  // Binary mode leaves carriage returns in place on every platform, so the splitting functions see
  // the file's real line ends.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(content).str();
}

void FillFromFile(const std::string& path, std::vector<std::string>& names, const char* failure) {
  const std::optional<std::string> text = ReadText(path);
  if (!text) {
    Log::Error(path + failure);
    return;
  }
  std::vector<std::string> lines = SplitLines(*text);
  if (lines.empty()) LT_LOG_WARNING("{} holds no names.", path);
  names.insert(names.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

std::optional<std::string> LoadResource(const std::string& name) {
  const std::filesystem::path base = State().resourceFolder / name;
  if (auto text = ReadText(base)) return text;
  std::filesystem::path withExtension = base;
  // Appends to the name and does not replace an extension: "names" is tried as "names" and then
  // "names.txt", "names.v2" as "names.v2" and then "names.v2.txt".
  withExtension += ".txt";
  return ReadText(withExtension);
}

void FillFromResource(const std::string& name, std::vector<std::string>& names, const char* failure) {
  const std::optional<std::string> text = LoadResource(name);
  if (!text) {
    Log::Error(name + failure);
    return;
  }
  std::vector<std::string> pieces = SplitAtLineFeeds(*text);
  names.insert(names.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
}

// Even draws give Male and odd ones Female, so the bounds set the odds. Negative bounds are raised
// to 0 first: -5 to 2 draws as 0 to 2.
Gender DrawGender(int min, int max) {
  const int drawn = Random::Range(std::max(min, 0), std::max(max, 0));
  return drawn % 2 == 0 ? Gender::Male : Gender::Female;
}

}  // namespace

const char* GenderName(Gender gender) {
  return gender == Gender::Male ? "Male" : "Female";
}

std::string Person::ToString() const {
  return "Name: " + name + ", Gender: " + GenderName(gender);
}

// Ends a line at "\r\n", a lone "\r" or a lone "\n", and keeps empty lines in between:
// "a\r\nb\n\nc" gives "a", "b", "" and "c".
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Takes "\r\n" as one break; otherwise each such pair would add an empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A break at the very end adds no empty last line, and empty text gives an empty list.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// Unlike SplitLines, this keeps carriage returns and the piece after the last line feed:
// "a\r\nb\n" gives "a\r", "b" and "". Empty text gives one empty piece.
std::vector<std::string> SplitAtLineFeeds(std::string_view text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    pieces.emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

void PersonFactory::Initialize(const std::string& femaleNamePath, const std::string& maleNamePath) {
  FactoryState& s = State();
  // Cleared before loading, so an exception on the way leaves the factory uninitialized rather
  // than half filled and marked ready.
  s.isInitialized = false;
  s.maleNames.clear();
  s.femaleNames.clear();
  FillFromFile(maleNamePath, s.maleNames, kMaleFailed);
  FillFromFile(femaleNamePath, s.femaleNames, kFemaleFailed);
  s.isInitialized = true;
}

void PersonFactory::InitializeWithResources(const std::string& femaleNamePath,
                                            const std::string& maleNamePath) {
  FactoryState& s = State();
  s.isInitialized = false;
  s.maleNames.clear();
  s.femaleNames.clear();
  FillFromResource(femaleNamePath, s.femaleNames, kFemaleFailed);
  FillFromResource(maleNamePath, s.maleNames, kMaleFailed);
  s.isInitialized = true;
}

std::optional<Person> PersonFactory::GetRandomPerson(int min, int max) {
  if (!State().isInitialized) {
    Log::Info(kNotInitialized);
    return std::nullopt;
  }
  return GetPersonByGender(DrawGender(min, max));
}

std::optional<Person> PersonFactory::GetPersonByGender(Gender gender) {
  if (!State().isInitialized) {
    Log::Info(kNotInitialized);
    return std::nullopt;
  }
  // With an empty name list the person is still returned, with an empty name; nullopt here means
  // only that the factory is not initialized.
  return Person{GetNameByGender(gender).value_or(std::string()), gender};
}

std::optional<std::string> PersonFactory::GetNameByGender(Gender gender) {
  const FactoryState& s = State();
  if (!s.isInitialized) {
    Log::Info(kNotInitialized);
    return std::nullopt;
  }
  const std::vector<std::string>& names = gender == Gender::Male ? s.maleNames : s.femaleNames;
  // An empty list has no valid index to draw, so it gives nullopt, without a log line.
  if (names.empty()) return std::nullopt;
  return names[static_cast<size_t>(Random::Range(0, static_cast<int>(names.size())))];
}

std::optional<std::string> PersonFactory::GetRandomName(int min, int max) {
  if (!State().isInitialized) {
    Log::Info(kNotInitialized);
    return std::nullopt;
  }
  return GetNameByGender(DrawGender(min, max));
}

// Refers to the live list: a later Initialize, InitializeWithResources or Reset changes what the
// caller holds, so copy it to keep the names.
const std::vector<std::string>& PersonFactory::MaleNames() {
  return State().maleNames;
}
const std::vector<std::string>& PersonFactory::FemaleNames() {
  return State().femaleNames;
}
bool PersonFactory::IsInitialized() {
  return State().isInitialized;
}

// Drops the names and the ready flag but keeps the resource folder.
void PersonFactory::Reset() {
  FactoryState& s = State();
  s.isInitialized = false;
  s.maleNames.clear();
  s.femaleNames.clear();
}

// Names already loaded stay; the folder counts from the next InitializeWithResources on.
void PersonFactory::SetResourceFolder(const std::filesystem::path& folder) {
  State().resourceFolder = folder;
}
const std::filesystem::path& PersonFactory::ResourceFolder() {
  return State().resourceFolder;
}

}  // namespace lt::ext

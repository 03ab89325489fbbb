// Tests of the record savers and the data controller on a private temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>
#include <nlohmann/json.hpp>

#include "extensions/persistence/data_controller.h"
#include "platform/log.h"

namespace lt::ext {
namespace {

namespace fs = std::filesystem;

// Saves and loads one small record through the JSON saver, the binary saver and the controller
// that picks between them, and checks the file contents, the errors raised and the log lines. Many
// tests run both savers through the common ISaver interface. Each test gets its own data folder,
// set before any saver is made because a saver takes its build path at construction. This counter,
// reset for each test, tells whether a load created a fresh record or read an existing one.
// Failures are provoked with a write hook, damaged contents or a folder placed where the file
// belongs.
int g_initCalls = 0;

// The values set by Init (level 1, name fresh) differ from those of a plain default record (level
// 0, empty name), so a test can tell a first-run record from one that was merely constructed. A
// new member has to be added to the comparison, the JSON list and serialize alike, or it would be
// lost in one format or go unnoticed by the checks.
struct Progress : IData {
  int level = 0;
  std::string name;
  std::vector<int> scores;

  void Init() override {
    ++g_initCalls;
    level = 1;
    name = "fresh";
  }

  bool operator==(const Progress& o) const {
    return level == o.level && name == o.name && scores == o.scores;
  }

  // This form of the macro requires all listed members when reading: a missing one throws instead
  // of keeping its default. The damaged-file test relies on that.
  NLOHMANN_DEFINE_TYPE_INTRUSIVE(Progress, level, name, scores)
  template <class Archive>
  void serialize(Archive& archive) {
    // The members are passed without names, so their order matters: changing it changes what an
    // archive writes and how existing data is read back.
    archive(level, name, scores);
  }
};

Progress MakeProgress(int level, std::string name, std::vector<int> scores) {
  Progress p;
  p.level = level;
  p.name = std::move(name);
  p.scores = std::move(scores);
  return p;
}

std::string ReadFile(const fs::path& path) {
  // Binary mode keeps line endings untouched, so the tests compare the exact bytes on disk.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Only the start of the line is compared, because the rest may carry text from the JSON library or
// the system. A search from position 0 that must match at 0 is a prefix test.
bool HasLineStarting(const LogCapture& cap, const std::string& prefix, LogLevel level) {
  for (const LogLine& line : cap.Lines()) {
    if (line.level == level && line.text.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// Every test gets its own persistent data folder.
class PersistenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* env = std::getenv("LANETOWN_TEST_TMP");
    const fs::path root = env != nullptr && *env != '\0' ? fs::path(env) : fs::temp_directory_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name and process id together keep test processes running at the same time out of each
    // other's folders.
    dir = root / ("persistence_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    // Clears whatever an earlier run with the same name and process id may have left.
    fs::remove_all(dir);
    fs::create_directories(dir);
    SetPersistentDataPath(dir);
    SetEditorMode(false);
    g_initCalls = 0;
  }
  void TearDown() override {
    // The hook, editor mode and data path outlive the fixture, so they are put back here even when
    // a test ended before its own clean-up.
    SetWriteFaultHook({});
    SetEditorMode(false);
    SetPersistentDataPath(".");
    fs::remove_all(dir);
  }

  [[nodiscard]] std::vector<std::string> FilesInDir() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
};

TEST_F(PersistenceTest, FirstLoadInitialisesAndWritesTheFile) {
  JsonSaver<Progress> json;
  BinarySaver<Progress> binary;
  for (ISaver<Progress>* saver : std::vector<ISaver<Progress>*>{&json, &binary}) {
    SCOPED_TRACE(saver->BuildSavePath());
    // Both savers share the counter, so it starts over for each of them.
    g_initCalls = 0;
    const Progress first = saver->Load();
    EXPECT_EQ(g_initCalls, 1);
    EXPECT_EQ(first.level, 1);
    EXPECT_TRUE(fs::exists(saver->BuildSavePath()));

    // The file exists now, so the record must come from it and Init must not run again.
    const Progress second = saver->Load();
    EXPECT_EQ(g_initCalls, 1);
    EXPECT_EQ(second, first);
  }
  EXPECT_EQ(json.BuildSavePath(), dir.string() + "/data.json");
  EXPECT_EQ(binary.BuildSavePath(), dir.string() + "/data.bin");
  // Pins the exact text: no spaces, and the keys in alphabetical order.
  EXPECT_EQ(ReadFile(dir / "data.json"), R"({"level":1,"name":"fresh","scores":[]})");
}

TEST_F(PersistenceTest, SavedRecordsComeBackWhole) {
  JsonSaver<Progress> json;
  BinarySaver<Progress> binary;
  // The text holds quotes that JSON must escape and a two-byte UTF-8 letter; the numbers include a
  // negative one and one close to the largest int.
  const Progress record = MakeProgress(7, "lane \"7\" \xc3\xa9", {3, -1, 2000000000});
  for (ISaver<Progress>* saver : std::vector<ISaver<Progress>*>{&json, &binary}) {
    saver->Save(record);
    EXPECT_EQ(saver->Load(), record);
  }
  EXPECT_EQ(g_initCalls, 0);
}

TEST_F(PersistenceTest, NullRecordIsRejectedAndTheFileKept) {
  JsonSaver<Progress> json;
  BinarySaver<Progress> binary;
  for (ISaver<Progress>* saver : std::vector<ISaver<Progress>*>{&json, &binary}) {
    saver->Save(MakeProgress(3, "kept", {}));
    const std::string before = ReadFile(saver->GetPath());
    LogCapture cap;
    try {
      // The cast selects the overload that takes a pointer; a bare nullptr would not say which
      // record type is meant.
      saver->Save(static_cast<const Progress*>(nullptr));
      // Reached only if Save returns normally, which would otherwise let the test pass without
      // checking anything.
      ADD_FAILURE() << "no error for a null record";
    } catch (const NullDataError& e) {
      EXPECT_STREQ(e.what(), "Data cannot be null");
    }
    // A null record is the caller's mistake: it is raised but not logged, and the stored file is
    // not touched.
    EXPECT_TRUE(cap.Lines().empty());
    EXPECT_EQ(ReadFile(saver->GetPath()), before);
  }
}

TEST_F(PersistenceTest, FailedSaveLeavesTheOldFileIntact) {
  JsonSaver<Progress> json;
  BinarySaver<Progress> binary;
  for (ISaver<Progress>* saver : std::vector<ISaver<Progress>*>{&json, &binary}) {
    SCOPED_TRACE(saver->GetPath());
    const Progress old = MakeProgress(2, "old", {1, 2, 3});
    saver->Save(old);
    const std::string before = ReadFile(saver->GetPath());

    // The process "dies" halfway through writing the new content.
    SetWriteFaultHook([](const fs::path& temp) {
      EXPECT_TRUE(fs::exists(temp));
      throw PersistenceError("simulated crash while writing " + temp.string());
    });
    LogCapture cap;
    // The new record is far longer than the old one, so writing straight into the target could not
    // go unnoticed.
    EXPECT_THROW(saver->Save(MakeProgress(99, std::string(5000, 'n'), {9})), PersistenceError);
    // Must come off before the next saver's turn, whose first save would otherwise fail too.
    SetWriteFaultHook({});

    EXPECT_EQ(ReadFile(saver->GetPath()), before);
    EXPECT_EQ(saver->Load(), old);
    if (saver == &json) {
      EXPECT_TRUE(HasLineStarting(cap, "File save failed due to: simulated crash", LogLevel::Error));
    } else {
      EXPECT_EQ(cap.Count(LogLevel::Error), 0);  // binary file failures go to the caller unlogged
    }
  }
  // Exactly the two record files remain, so both savers removed their temporary file after the
  // failure.
  EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"data.bin", "data.json"}));  // no temp left behind
}

TEST_F(PersistenceTest, UnwritableTargetIsReportedAndKeepsNothingHalfWritten) {
  // The new content can still be written beside the target, but it cannot replace a folder. The
  // failure therefore comes in the last step, and the temporary file has to be cleaned up there as
  // well.
  fs::create_directories(dir / "data.json");  // a folder where the file should go
  JsonSaver<Progress> json;
  LogCapture cap;
  EXPECT_THROW(json.Save(MakeProgress(1, "x", {})), PersistenceError);
  EXPECT_TRUE(HasLineStarting(cap, "File save failed due to: cannot replace " + dir.string() + "/data.json",
                              LogLevel::Error));
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"data.json"});
}

TEST_F(PersistenceTest, ShorterBinaryRecordReplacesALongerOne) {
  BinarySaver<Progress> saver;
  saver.Save(MakeProgress(5, std::string(300, 'x'), std::vector<int>(100, 7)));
  const Progress shorter = MakeProgress(6, "s", {1});
  saver.Save(shorter);
  const std::string written = ReadFile(saver.GetPath());

  fs::remove(saver.GetPath());
  saver.Save(shorter);
  // A save over a longer file must give the same bytes as a save into an empty folder; any
  // leftover tail of the 300-letter record would show here.
  EXPECT_EQ(written, ReadFile(saver.GetPath()));
  EXPECT_EQ(saver.Load(), shorter);
}

TEST_F(PersistenceTest, DamagedJsonFilesAreReportedAndRaised) {
  JsonSaver<Progress> saver;
  struct Case {
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {"{\"level\":1,\"name\":\"a\"", "cut off"},
      {"", "empty"},
      {"{\"level\":\"one\",\"name\":\"a\",\"scores\":[]}", "wrong member type"},
      {"{\"level\":1,\"scores\":[]}", "missing member"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteFile(dir / "data.json", c.text);
    LogCapture cap;
    // The library's own exception reaches the caller; it is not turned into a PersistenceError.
    EXPECT_THROW((void)saver.Load(), nlohmann::json::exception);
    EXPECT_TRUE(HasLineStarting(cap, "Deserialization failed due to: [json.exception.", LogLevel::Error));
    EXPECT_EQ(ReadFile(dir / "data.json"), c.text);  // the damaged file is left for inspection
  }
  // A damaged file must not count as a missing one, or a first-run record would silently take the
  // place of the saved progress.
  EXPECT_EQ(g_initCalls, 0);
}

TEST_F(PersistenceTest, UnreadableJsonFileNamesThePath) {
  // A folder under the file's name passes an existence check but cannot be read, which leads to
  // the read error and not to a fresh record or a parsing error.
  fs::create_directories(dir / "data.json");
  JsonSaver<Progress> saver;
  LogCapture cap;
  EXPECT_THROW((void)saver.Load(), PersistenceError);
  EXPECT_TRUE(HasLineStarting(cap, "Couldn't read data from " + saver.GetPath() + " due to: cannot read",
                              LogLevel::Error));
}

TEST_F(PersistenceTest, RecordThatCannotBecomeJsonIsReported) {
  JsonSaver<Progress> saver;
  saver.Save(MakeProgress(1, "good", {}));
  const std::string before = ReadFile(saver.GetPath());
  LogCapture cap;
  // The byte 0xff cannot occur in UTF-8, so the JSON library refuses to write the text. This
  // happens before the file is touched, and the earlier record survives.
  EXPECT_THROW(saver.Save(MakeProgress(2, "bad \xff utf-8", {})), nlohmann::json::exception);
  EXPECT_TRUE(HasLineStarting(cap, "Serialization failed due to: ", LogLevel::Error));
  EXPECT_EQ(ReadFile(saver.GetPath()), before);
}

TEST_F(PersistenceTest, DamagedBinaryFilesAreReportedAndRaised) {
  BinarySaver<Progress> saver;
  saver.Save(MakeProgress(4, "intact", {1, 2, 3, 4}));
  const std::string good = ReadFile(saver.GetPath());
  std::string flipped = good;
  // Flips a single bit and keeps the length, so only the checksum can notice it.
  flipped[flipped.size() - 3] ^= 0x40;

  struct Case {
    std::string bytes;
    const char* message;
  };
  // The messages show the order of the checks: content that is not a record at all, then the
  // length, then the checksum. A shortened file would fail the checksum too, but it is reported by
  // its length.
  const Case cases[] = {
      {good.substr(0, good.size() - 5), "record file is truncated or padded"},
      {flipped, "record file is damaged (checksum mismatch)"},
      {"{\"level\":1}", "not a binary record file"},
      {"", "not a binary record file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteFile(saver.GetPath(), c.bytes);
    LogCapture cap;
    EXPECT_THROW((void)saver.Load(), PersistenceError);
    EXPECT_TRUE(
        HasLineStarting(cap, std::string("Deserialization failed due to: ") + c.message, LogLevel::Error));
  }
}

TEST_F(PersistenceTest, DeleteRemovesTheFileAndIgnoresAMissingOne) {
  JsonSaver<Progress> saver;
  LogCapture cap;
  EXPECT_NO_THROW(saver.Delete());
  saver.Save(MakeProgress(1, "x", {}));
  saver.Delete();
  EXPECT_FALSE(fs::exists(saver.GetPath()));
  // A second delete finds nothing and is as quiet as the first; neither raises nor logs.
  EXPECT_NO_THROW(saver.Delete());
  EXPECT_TRUE(cap.Lines().empty());
}

// Editor mode is looked up at each GetPath call, while the data folder is copied when the saver is
// made. Changing the folder therefore affects only savers made afterwards.
TEST_F(PersistenceTest, EditorModeSwitchesPathsAtEachCall) {
  JsonSaver<Progress> json;
  BinarySaver<Progress> binary;
  SetEditorMode(true);
  EXPECT_EQ(json.GetPath(), "Assets/data.json");
  EXPECT_EQ(binary.GetPath(), "Assets/data.bin");
  SetEditorMode(false);
  EXPECT_EQ(json.GetPath(), dir.string() + "/data.json");

  // The build path is fixed when the saver is made.
  SetPersistentDataPath(dir / "elsewhere");
  EXPECT_EQ(json.GetPath(), dir.string() + "/data.json");
  EXPECT_EQ(JsonSaver<Progress>().GetPath(), (dir / "elsewhere").string() + "/data.json");
}

TEST_F(PersistenceTest, ControllerInitialisesWithJsonOnFirstUse) {
  DataController<Progress> controller;
  EXPECT_FALSE(controller.IsInitialized());
  EXPECT_EQ(controller.DataSaver(), nullptr);
  LogCapture cap;
  controller.Save(MakeProgress(3, "a", {}));
  controller.Save(MakeProgress(4, "b", {}));
  EXPECT_EQ(controller.Load().level, 4);
  // Three calls but one line: only the first Save finds no saver and sets one up.
  EXPECT_EQ(cap.Count(LogLevel::Info), 1);
  EXPECT_TRUE(
      cap.Contains("DataController is not initialized, initializing with Json save type", LogLevel::Info));
  EXPECT_TRUE(controller.IsInitialized());
  EXPECT_TRUE(fs::exists(dir / "data.json"));
  EXPECT_FALSE(fs::exists(dir / "data.bin"));
}

TEST_F(PersistenceTest, ControllerKeepsItsFirstSaverUntilForced) {
  DataController<Progress> controller;
  // Forcing installs a saver without marking the controller as initialised, so IsInitialized alone
  // does not tell whether a saver is present.
  controller.ForceInitialize(SaveType::Binary);
  EXPECT_FALSE(controller.IsInitialized());  // forcing does not count as initialising

  DataController<Progress> second;
  second.Initialize(SaveType::Json);
  LogCapture cap;
  // A second Initialize is only logged, and the JSON saver stays; changing the format takes
  // ForceInitialize.
  second.Initialize(SaveType::Binary);
  EXPECT_TRUE(cap.Contains("DataController is already initialized.", LogLevel::Info));
  EXPECT_EQ(second.DataSaver()->GetPath(), dir.string() + "/data.json");

  second.ForceInitialize(SaveType::Binary);
  EXPECT_EQ(second.DataSaver()->GetPath(), dir.string() + "/data.bin");
  second.Save(MakeProgress(8, "bin", {}));
  EXPECT_TRUE(fs::exists(dir / "data.bin"));
  EXPECT_FALSE(fs::exists(dir / "data.json"));

  // A number outside the enum is reported as an error, and the binary saver set before remains in
  // use.
  second.ForceInitialize(static_cast<SaveType>(7));
  EXPECT_TRUE(
      cap.Contains("DataController: unknown save type 7; the saver stays as it was", LogLevel::Error));
  EXPECT_EQ(second.DataSaver()->GetPath(), dir.string() + "/data.bin");

  EXPECT_EQ(&DataController<Progress>::Instance(), &DataController<Progress>::Instance());
}

TEST_F(PersistenceTest, ConcurrentOperationsRoundTripOnAWorker) {
  DataController<Progress> controller;
  controller.Initialize(SaveType::Binary);
  const Progress record = MakeProgress(12, "worker", {5, 6});
  controller.SaveConcurrent(record);
  // The load follows the save directly and must already see the finished record.
  EXPECT_EQ(controller.LoadConcurrent(), record);

  // A fresh install through the worker still initialises and writes the record.
  controller.Delete();
  const Progress fresh = controller.LoadConcurrent();
  EXPECT_EQ(fresh.name, "fresh");
  EXPECT_TRUE(fs::exists(dir / "data.bin"));
}

TEST_F(PersistenceTest, ConcurrentFailuresStayOnTheWorker) {
  DataController<Progress> controller;
  controller.Initialize(SaveType::Json);
  WriteFile(dir / "data.json", "not json");
  LogCapture cap;
  Progress loaded;
  // The worker's exception does not cross over to the caller, who gets a default record instead.
  // Only the log tells this from a successful load.
  EXPECT_NO_THROW(loaded = controller.LoadConcurrent());
  EXPECT_EQ(loaded, Progress{});  // the default record, Init() not run
  EXPECT_EQ(g_initCalls, 0);
  // Two lines are expected: the saver's own error, then the controller's warning that the worker
  // ended.
  EXPECT_TRUE(HasLineStarting(cap, "Deserialization failed due to: ", LogLevel::Error));
  EXPECT_TRUE(
      HasLineStarting(cap, "DataController.LoadConcurrent worker ended by an error: ", LogLevel::Warning));

  EXPECT_NO_THROW(controller.SaveConcurrent(static_cast<const Progress*>(nullptr)));
  EXPECT_TRUE(cap.Contains("DataController.SaveConcurrent worker ended by an error: Data cannot be null",
                           LogLevel::Warning));
  // Neither the failed load nor the refused null save has rewritten the damaged file.
  EXPECT_EQ(ReadFile(dir / "data.json"), "not json");
}

}  // namespace
}  // namespace lt::ext

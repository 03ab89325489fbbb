// Keeps one record as a cereal binary object graph ("data.bin").
#pragma once

#include <cereal/archives/binary.hpp>

#include <exception>
#include <filesystem>
#include <sstream>
#include <string>

#include "extensions/persistence/binary_frame.h"
#include "extensions/persistence/file_io.h"
#include "extensions/persistence/saver.h"
#include "platform/log.h"

namespace lt::ext {

template <PersistentData T>
class BinarySaver final : public ISaver<T> {
 public:
  // Both paths are fixed here: the persistent data folder is read once, at construction.
  BinarySaver()
      : editorSavePath_("Assets/data.bin"),
        buildSavePath_(GetPersistentDataPath().string() + "/data.bin") {}

  [[nodiscard]] const std::string& EditorSavePath() const override { return editorSavePath_; }
  [[nodiscard]] const std::string& BuildSavePath() const override { return buildSavePath_; }

  using ISaver<T>::Save;
  // Failures: "Serialization failed due to: ..." when cereal rejects the record; a file that cannot
  // be written throws PersistenceError to the caller without a log line.
  void Save(const T* data) override {
    if (data == nullptr) throw NullDataError();
    std::ostringstream payload;
    try {
      cereal::BinaryOutputArchive archive(payload);
      archive(*data);
    } catch (const std::exception& e) {
      Log::Error(std::string("Serialization failed due to: ") + e.what());
      throw;
    }
    WriteFileAtomically(this->GetPath(), FrameBinaryRecord(payload.view()));
  }

  // Failures: "Deserialization failed due to: ..." for a damaged, truncated or foreign file; a file
  // that cannot be opened throws PersistenceError to the caller without a log line.
  [[nodiscard]] T Load() override {
    const std::string path = this->GetPath();
    if (!std::filesystem::exists(path)) {
      T fresh;
      fresh.Init();
      Save(&fresh);
      return fresh;
    }
    const std::string file = ReadWholeFile(path);
    try {
      std::istringstream payload{std::string(UnframeBinaryRecord(file))};
      cereal::BinaryInputArchive archive(payload);
      T record;
      archive(record);
      return record;
    } catch (const std::exception& e) {
      Log::Error(std::string("Deserialization failed due to: ") + e.what());
      throw;
    }
  }

  void Delete() override {
    const std::string path = this->GetPath();
    if (std::filesystem::exists(path)) std::filesystem::remove(path);
  }

 private:
  std::string editorSavePath_;
  std::string buildSavePath_;
};

}  // namespace lt::ext

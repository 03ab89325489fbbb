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
class BinarySaver final : public FileSaver<T> {
 public:
  BinarySaver() : FileSaver<T>("data.bin") {}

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

 protected:
  // Failures: "Deserialization failed due to: ..." for a damaged, truncated or foreign file; a file
  // that cannot be opened throws PersistenceError to the caller without a log line.
  [[nodiscard]] T Read(const std::string& path) override {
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
};

}  // namespace lt::ext

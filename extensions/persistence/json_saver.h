// Keeps one record as compact JSON text ("data.json").
#pragma once

#include <nlohmann/json.hpp>

#include <exception>
#include <filesystem>
#include <string>

#include "extensions/persistence/file_io.h"
#include "extensions/persistence/saver.h"
#include "platform/log.h"

namespace lt::ext {

template <PersistentData T>
class JsonSaver final : public FileSaver<T> {
 public:
  JsonSaver() : FileSaver<T>("data.json") {}

  using ISaver<T>::Save;
  // Failures: "Serialization failed due to: ..." when the record cannot become JSON text (e.g. a
  // string that is not UTF-8), "File save failed due to: ..." when the file cannot be written.
  void Save(const T* data) override {
    if (data == nullptr) throw NullDataError();
    std::string text;
    try {
      text = nlohmann::json(*data).dump();
    } catch (const std::exception& e) {
      Log::Error(std::string("Serialization failed due to: ") + e.what());
      throw;
    }
    try {
      WriteFileAtomically(this->GetPath(), text);
    } catch (const std::exception& e) {
      Log::Error(std::string("File save failed due to: ") + e.what());
      throw;
    }
  }

 protected:
  // Failures: "Couldn't read data from <path> due to: ..." when the file cannot be read,
  // "Deserialization failed due to: ..." when its text is not JSON or does not fit T.
  [[nodiscard]] T Read(const std::string& path) override {
    std::string text;
    try {
      text = ReadWholeFile(path);
    } catch (const std::exception& e) {
      Log::Error("Couldn't read data from " + path + " due to: " + e.what());
      throw;
    }
    try {
      return nlohmann::json::parse(text).template get<T>();
    } catch (const std::exception& e) {
      Log::Error(std::string("Deserialization failed due to: ") + e.what());
      throw;
    }
  }
};

}  // namespace lt::ext

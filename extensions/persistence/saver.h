// The record interface and the saver interface shared by the JSON and the binary savers.
#pragma once

#include <concepts>
#include <filesystem>
#include <string>

#include "extensions/persistence/persistence_errors.h"
#include "extensions/persistence/persistence_settings.h"

namespace lt::ext {

// A record kept in a file by a saver.
class IData {
 public:
  virtual ~IData() = default;
  // Called by the saver on a freshly made record before it is first written (a first Load).
  virtual void Init() = 0;
};

// A record type a saver can keep: an IData with a parameterless constructor. Both savers also need
// it to be JSON-serialisable through nlohmann-json (to_json/from_json, e.g.
// NLOHMANN_DEFINE_TYPE_INTRUSIVE) and cereal-serialisable (a serialize(Archive&) member).
template <class T>
concept PersistentData =
    std::derived_from<T, IData> && std::default_initializable<T> && std::copy_constructible<T>;

enum class SaveType : int { Binary = 0, Json = 1 };

template <PersistentData T>
class ISaver {
 public:
  virtual ~ISaver() = default;

  // The file used in development (editor) mode.
  [[nodiscard]] virtual const std::string& EditorSavePath() const = 0;
  // The file used on a device: inside the persistent data folder.
  [[nodiscard]] virtual const std::string& BuildSavePath() const = 0;
  // EditorSavePath while IsEditorMode(), else BuildSavePath; decided at each call.
  [[nodiscard]] std::string GetPath() const { return IsEditorMode() ? EditorSavePath() : BuildSavePath(); }

  // Writes the record to GetPath(), replacing the file whole. A null record throws NullDataError
  // and touches nothing; other failures are logged and rethrown (see the saver).
  virtual void Save(const T* data) = 0;
  void Save(const T& data) { Save(&data); }
  // The record in the file at GetPath(); with no file, a new record on which Init() has run, which
  // is saved at once. A file that cannot be read or parsed is logged and rethrown.
  [[nodiscard]] virtual T Load() = 0;
  // Removes the file at GetPath() when it exists.
  virtual void Delete() = 0;
};

// What both file savers share: the two paths of one file name, the first load that makes and saves
// a fresh record, and deleting. A saver adds how a record is written and read.
template <PersistentData T>
class FileSaver : public ISaver<T> {
 public:
  // Both paths are fixed here: the persistent data folder is read once, at construction.
  explicit FileSaver(const std::string& fileName)
      : editorSavePath_("Assets/" + fileName),
        buildSavePath_(GetPersistentDataPath().string() + "/" + fileName) {}

  [[nodiscard]] const std::string& EditorSavePath() const final { return editorSavePath_; }
  [[nodiscard]] const std::string& BuildSavePath() const final { return buildSavePath_; }

  [[nodiscard]] T Load() final {
    const std::string path = this->GetPath();
    if (!std::filesystem::exists(path)) {
      T fresh;
      fresh.Init();
      this->Save(&fresh);
      return fresh;
    }
    return Read(path);
  }

  void Delete() final {
    const std::string path = this->GetPath();
    if (std::filesystem::exists(path)) std::filesystem::remove(path);
  }

 protected:
  // The record in the existing file at `path`; failures as the saver documents.
  [[nodiscard]] virtual T Read(const std::string& path) = 0;

 private:
  std::string editorSavePath_;
  std::string buildSavePath_;
};

}  // namespace lt::ext

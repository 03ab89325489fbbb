// One record type's entry point to file persistence: picks a saver and runs it, also on a worker thread.
#pragma once

#include <exception>
#include <memory>
#include <stdexcept>
#include <thread>

#include "extensions/persistence/binary_saver.h"
#include "extensions/persistence/json_saver.h"
#include "extensions/persistence/saver.h"
#include "platform/log.h"

namespace lt::ext {

// Not thread-safe: use one controller from one thread. The *Concurrent operations run the saver on a
// worker thread but block until it ends.
template <PersistentData T>
class DataController {
 public:
  DataController() = default;
  DataController(const DataController&) = delete;
  DataController& operator=(const DataController&) = delete;

  // The shared controller for T, made uninitialised (no saver) on first use.
  [[nodiscard]] static DataController& Instance() {
    static DataController instance;
    return instance;
  }

  // First call: marks the controller initialised and makes the saver for `saveType`. Later calls log
  // "DataController is already initialized." and change nothing.
  void Initialize(SaveType saveType) {
    if (isInitialized_) {
      Log::Info("DataController is already initialized.");
      return;
    }
    isInitialized_ = true;
    CreateSaver(saveType);
  }

  // Replaces the saver by a new one for `saveType`; leaves the initialised flag as it is.
  void ForceInitialize(SaveType saveType) { CreateSaver(saveType); }

  // The saver's operations on the calling thread, after initialising with Json if needed. Errors of
  // the saver (NullDataError, PersistenceError, serialiser errors) reach the caller.
  void Save(const T* data) { Saver().Save(data); }
  void Save(const T& data) { Save(&data); }
  [[nodiscard]] T Load() { return Saver().Load(); }
  void Delete() { Saver().Delete(); }

  // Saves on a new worker thread and waits for it. A failure there ends the worker only: it is logged
  // (by the saver and as a warning naming the worker) and not passed on.
  void SaveConcurrent(const T* data) {
    ISaver<T>& saver = Saver();
    std::thread worker([&saver, data] { RunGuarded("SaveConcurrent", [&] { saver.Save(data); }); });
    worker.join();
  }
  void SaveConcurrent(const T& data) { SaveConcurrent(&data); }

  // Loads on a new worker thread and waits for it. On a failure there (logged as for SaveConcurrent)
  // returns a default-constructed record on which Init() has not run.
  [[nodiscard]] T LoadConcurrent() {
    ISaver<T>& saver = Saver();
    T record;
    std::thread worker([&saver, &record] { RunGuarded("LoadConcurrent", [&] { record = saver.Load(); }); });
    worker.join();
    return record;
  }

  [[nodiscard]] bool IsInitialized() const { return isInitialized_; }
  // The current saver; null until the first Initialize, ForceInitialize or operation.
  [[nodiscard]] const ISaver<T>* DataSaver() const { return dataSaver_.get(); }

 private:
  void CreateSaver(SaveType saveType) {
    switch (saveType) {
      case SaveType::Json:
        dataSaver_ = std::make_unique<JsonSaver<T>>();
        return;
      case SaveType::Binary:
        dataSaver_ = std::make_unique<BinarySaver<T>>();
        return;
    }
    LT_LOG_ERROR("DataController: unknown save type {}; the saver stays as it was",
                 static_cast<int>(saveType));
  }

  ISaver<T>& Saver() {
    if (!isInitialized_) {
      Log::Info("DataController is not initialized, initializing with Json save type");
      Initialize(SaveType::Json);
    }
    if (!dataSaver_) {
      // Only reachable after Initialize with an unknown save type.
      throw std::logic_error("DataController has no saver: it was initialised with an unknown save type");
    }
    return *dataSaver_;
  }

  template <class Fn>
  static void RunGuarded(const char* operation, Fn&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      LT_LOG_WARNING("DataController.{} worker ended by an error: {}", operation, e.what());
    } catch (...) {
      LT_LOG_WARNING("DataController.{} worker ended by an unknown error", operation);
    }
  }

  std::unique_ptr<ISaver<T>> dataSaver_;
  bool isInitialized_ = false;
};

}  // namespace lt::ext

// An SQLite VFS for tests that forwards to the default one and fails on demand: a full disk (every
// write returns SQLITE_FULL) or a read-only folder (files open read-only, new files cannot be made).
// Works for any user, root included, where chmod would not stop anything.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>

namespace lt::testing_support {

class FaultySqliteVfs {
 public:
  static constexpr const char* kName = "lanetown-faulty";

  // Registers the VFS once (not as the default) and returns its switches.
  static FaultySqliteVfs& Get() {
    static FaultySqliteVfs vfs;
    return vfs;
  }

  std::atomic<bool> diskFull{false};
  std::atomic<bool> readOnly{false};
  std::atomic<int> refusedWrites{0};

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };

  FaultySqliteVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = kName;
    vfs_.pNext = nullptr;
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = &Open;
    methods_ = {};
    sqlite3_vfs_register(&vfs_, 0);
  }

  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
  // Each file forwards to its own methods: the default VFS gives journals other ones than the
  // database (no locking), so one shared table would call the wrong functions.
  static const sqlite3_io_methods* M(sqlite3_file* f) { return Real(f)->pMethods; }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    FaultySqliteVfs& self = Get();
    File* wrapped = reinterpret_cast<File*>(file);
    wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
    wrapped->base.pMethods = nullptr;
    if (self.readOnly && name != nullptr) {
      struct stat st {};
      if (::stat(name, &st) != 0) return SQLITE_CANTOPEN;  // no new file in a read-only folder
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = self.real_->xOpen(self.real_, name, wrapped->real, flags, outFlags);
    if (wrapped->real->pMethods == nullptr) return rc;
    self.Methods(wrapped->real->pMethods);
    wrapped->base.pMethods = &self.methods_;
    return rc;
  }

  void Methods(const sqlite3_io_methods* real) {
    if (methods_.iVersion != 0) return;
    methods_ = *real;
    methods_.iVersion = 3;
    methods_.xClose = [](sqlite3_file* f) { return M(f)->xClose(Real(f)); };
    methods_.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
      return M(f)->xRead(Real(f), b, n, o);
    };
    methods_.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      if (Get().diskFull) {
        ++Get().refusedWrites;
        return SQLITE_FULL;
      }
      return M(f)->xWrite(Real(f), b, n, o);
    };
    methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return M(f)->xTruncate(Real(f), n); };
    methods_.xSync = [](sqlite3_file* f, int flags) { return M(f)->xSync(Real(f), flags); };
    methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return M(f)->xFileSize(Real(f), n); };
    methods_.xLock = [](sqlite3_file* f, int l) { return M(f)->xLock(Real(f), l); };
    methods_.xUnlock = [](sqlite3_file* f, int l) { return M(f)->xUnlock(Real(f), l); };
    methods_.xCheckReservedLock = [](sqlite3_file* f, int* r) {
      return M(f)->xCheckReservedLock(Real(f), r);
    };
    methods_.xFileControl = [](sqlite3_file* f, int op, void* a) {
      return M(f)->xFileControl(Real(f), op, a);
    };
    methods_.xSectorSize = [](sqlite3_file* f) { return M(f)->xSectorSize(Real(f)); };
    methods_.xDeviceCharacteristics = [](sqlite3_file* f) { return M(f)->xDeviceCharacteristics(Real(f)); };
    {
      methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** p) {
        return M(f)->xShmMap ? M(f)->xShmMap(Real(f), page, size, extend, p) : SQLITE_IOERR;
      };
      methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return M(f)->xShmLock(Real(f), offset, n, flags);
      };
      methods_.xShmBarrier = [](sqlite3_file* f) { M(f)->xShmBarrier(Real(f)); };
      methods_.xShmUnmap = [](sqlite3_file* f, int del) { return M(f)->xShmUnmap(Real(f), del); };
    }
    {
      methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
        if (M(f)->iVersion < 3 || M(f)->xFetch == nullptr) {
          *p = nullptr;
          return SQLITE_OK;
        }
        return M(f)->xFetch(Real(f), o, n, p);
      };
      methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
        return M(f)->iVersion < 3 || M(f)->xUnfetch == nullptr ? SQLITE_OK : M(f)->xUnfetch(Real(f), o, p);
      };
    }
  }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
};

}  // namespace lt::testing_support

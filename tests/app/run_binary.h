// Runs the built game as a subprocess for the app tests: where it is, a temp folder, the output.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace lt::testing_app {

namespace fs = std::filesystem;

// The game binary: $LANETOWN_BINARY, else app/lanetown next to this test's tests/ folder.
inline fs::path GameBinary() {
  // The variable's path is returned unchecked; the tests look for the file themselves and skip
  // when it is absent.
  if (const char* env = std::getenv("LANETOWN_BINARY")) return env;
  // A test at build/tests/app_test gives build, then build/app/lanetown.
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "lanetown";
}

inline bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string dirs = path;
  size_t start = 0;
  // With <= an empty entry after a final colon is still tried, as the current folder. After the
  // last entry start is size + 1, which ends the loop.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The process id keeps test processes running side by side apart, while repeated calls in one
// process share a folder.
inline fs::path TempDir() {
  const char* env = std::getenv("LANETOWN_TEST_TMP");
  fs::path dir = env ? fs::path(env) : fs::temp_directory_path() / "lanetown-tests";
  dir /= "app-" + std::to_string(::getpid());
  fs::create_directories(dir);
  return dir;
}

// A single quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct RunResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

inline RunResult RunCommand(const std::string& command) {
  RunResult result;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
    result.output.append(buffer.data(), n);
  // release() stops the deleter from closing the pipe a second time; the close is done by hand
  // because its status is needed.
  const int status = ::pclose(pipe.release());
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace lt::testing_app

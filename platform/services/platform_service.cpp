// The desktop platform service: xdg-open through posix_spawnp, and the store page address.
#include "platform/services/platform_service.h"

#include "platform/log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

// Checks an address, hands it to a child xdg-open process and collects that process later. OpenUrl
// returns as soon as the child has started and records it in openers_; Update and the destructor
// call Reap, which removes the finished ones without waiting for the rest.
extern char** environ;

namespace lt {

std::string StorePageUrl(std::string_view applicationId) {
  return "https://play.google.com/store/apps/details?id=" + std::string(applicationId);
}

bool IsOpenableAddress(std::string_view address) {
  const auto colon = address.find(':');
  // Both sides of the first colon must hold something: "http:" has its colon at 4 and size 5, so 4
  // + 1 >= 5 rejects it.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= address.size()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // A leading letter also keeps the argument from starting with '-', which xdg-open would read as
  // an option.
  if (!letter(address[0])) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = address[i];
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  // The cast keeps UTF-8 bytes above 0x7f acceptable; as signed chars they would be negative and
  // fail the test.
  for (char c : address) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
  }
  return true;
}

DesktopPlatform::DesktopPlatform(std::string applicationId, bool devMode, bool headless)
    : applicationId_(std::move(applicationId)), devMode_(devMode), headless_(headless) {}

DesktopPlatform::~DesktopPlatform() {
  Reap();
}

bool DesktopPlatform::OpenUrl(std::string_view address) {
  if (!IsOpenableAddress(address)) {
    LT_LOG_WARNING("Platform: refusing to open \"{}\": not an absolute address", address);
    return false;
  }
  if (headless_) {
    LT_LOG_INFO("Platform: headless run, not opening {}", address);
    return false;
  }
  std::string program = "xdg-open";
  std::string argument(address);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    LT_LOG_ERROR("Platform: cannot start xdg-open for {}: {}", address, std::strerror(rc));
    return false;
  }
  LT_LOG_INFO("Platform: opening {}", address);
  openers_.push_back({pid, std::string(address)});
  return true;
}

void DesktopPlatform::Update(float) {
  if (!openers_.empty()) Reap();
}

void DesktopPlatform::Reap() {
  std::erase_if(openers_, [](const Opener& o) {
    int status = 0;
    const pid_t done = waitpid(o.pid, &status, WNOHANG);
    // With WNOHANG, 0 means still running, so the entry stays. Anything else removes it, including
    // a waitpid error, which is not logged; a child ended by a signal is logged as -1.
    if (done == 0) return false;
    if (done == o.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      LT_LOG_WARNING("Platform: xdg-open could not open {} (exit status {})", o.address,
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return true;
  });
}

}  // namespace lt

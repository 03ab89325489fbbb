// What the game asks of the operating system: opening an address, the application's identity, dev mode.
#pragma once

#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

// The store page of an application: the Play store's product-details web address,
// "https://play.google.com/store/apps/details?id=" + id. A web address opens on every desktop (and on
// a phone the store app claims it), where a market: address would need the store app installed.
[[nodiscard]] std::string StorePageUrl(std::string_view applicationId);

// An absolute address: a scheme (a letter, then letters, digits, '+', '-' or '.') and ':', followed
// by at least one character, with no spaces or control characters.
[[nodiscard]] bool IsOpenableAddress(std::string_view address);

// Main thread only.
class PlatformService {
 public:
  virtual ~PlatformService() = default;
  // Asks the system to open `address` in its default handler; true when the request was made (not
  // that the page opened).
  virtual bool OpenUrl(std::string_view address) = 0;
  [[nodiscard]] virtual const std::string& applicationId() const = 0;
  [[nodiscard]] virtual bool devMode() const = 0;
  virtual void Update(float /*realDt*/) {}
};

// The desktop: addresses go to xdg-open, started with an argument vector (no shell is involved, so
// nothing in the address is ever interpreted). A headless run only logs the address.
class DesktopPlatform final : public PlatformService {
 public:
  DesktopPlatform(std::string applicationId, bool devMode, bool headless);
  ~DesktopPlatform() override;  // reaps the openers that have finished; the rest are left to init

  bool OpenUrl(std::string_view address) override;
  [[nodiscard]] const std::string& applicationId() const override { return applicationId_; }
  [[nodiscard]] bool devMode() const override { return devMode_; }
  // Reaps openers that have exited and logs those that failed.
  void Update(float realDt) override;

 private:
  struct Opener {
    pid_t pid;
    std::string address;
  };
  void Reap();

  std::string applicationId_;
  bool devMode_;
  bool headless_;
  std::vector<Opener> openers_;
};

// Records the addresses instead of opening them.
class ScriptedPlatform final : public PlatformService {
 public:
  explicit ScriptedPlatform(std::string applicationId = "com.lanetown.game", bool devMode = false)
      : applicationId_(std::move(applicationId)), devMode_(devMode) {}
  std::vector<std::string> opened;
  bool OpenUrl(std::string_view address) override {
    opened.emplace_back(address);
    return true;
  }
  [[nodiscard]] const std::string& applicationId() const override { return applicationId_; }
  [[nodiscard]] bool devMode() const override { return devMode_; }

 private:
  std::string applicationId_;
  bool devMode_;
};

}  // namespace lt

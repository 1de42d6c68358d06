#include "MessageBox.h"

#include <mutex>

#include "Log.h"

namespace platform {
namespace {

class LoggedMessageBoxes final : public MessageBoxService {
 public:
  int Show(void*, const std::string& text, const char* caption, UINT style) override {
    Log(std::string(caption ? caption : "Error") + ": " + text);
    switch (style & 0xF) {
      case MB_YESNO: return IDYES;
      default: return IDOK;
    }
  }
};

LoggedMessageBoxes logged;
std::mutex installLock;
std::unique_ptr<MessageBoxService> installed;
MessageBoxService* current = &logged;

}  // namespace

MessageBoxService& MessageBoxes() { return *current; }

std::unique_ptr<MessageBoxService> InstallMessageBoxes(std::unique_ptr<MessageBoxService> service) {
  std::lock_guard<std::mutex> lock(installLock);
  std::unique_ptr<MessageBoxService> previous = std::move(installed);
  installed = std::move(service);
  current = installed ? installed.get() : &logged;
  return previous;
}

}  // namespace platform

int MessageBoxA(void* owner, const std::string& text, const char* caption, UINT style) {
  return platform::MessageBoxes().Show(owner, text, caption, style);
}

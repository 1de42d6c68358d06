/*
 * Sends message boxes to a replaceable service; the built-in one logs the text and derives the
 * answer from the style without waiting.
 */
#include "MessageBox.h"

#include "Backend.h"
#include "Log.h"

namespace platform {
namespace {

class LoggedMessageBoxes final : public MessageBoxService {
 public:
  int Show(void*, const std::string& text, const char* caption, UINT style) override {
    Log(std::string(caption ? caption : "Error") + ": " + text);
    // The low four bits select the buttons, with icon and modality above them: MB_YESNO |
    // MB_ICONQUESTION is 0x24, masks to 4 and gives IDYES.
    switch (style & 0xF) {
      case MB_YESNO: return IDYES;
      default: return IDOK;
    }
  }
};

LoggedMessageBoxes logged;
constinit BackendSlot<MessageBoxService> slot(logged);

}  // namespace

MessageBoxService& MessageBoxes() { return slot.Current(); }

std::unique_ptr<MessageBoxService> InstallMessageBoxes(std::unique_ptr<MessageBoxService> service) {
  return slot.Install(std::move(service));
}

}  // namespace platform

int MessageBoxA(void* owner, const std::string& text, const char* caption, UINT style) {
  return platform::MessageBoxes().Show(owner, text, caption, style);
}

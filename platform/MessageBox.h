// Message boxes. The programs install a Qt backend; until then (and in plain
// library use) a box is written to the log and answered with its default
// button. Tests install a recording double.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "MMSystem.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_TASKMODAL = 0x00002000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

namespace platform {

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  // Texts are UTF-8. `owner` is an opaque window (a QWidget* for the Qt
  // backend) or null. A null caption means the system's default caption.
  virtual int Show(void* owner, const std::string& text, const char* caption, UINT style) = 0;
};

MessageBoxService& MessageBoxes();
std::unique_ptr<MessageBoxService> InstallMessageBoxes(std::unique_ptr<MessageBoxService> service);

}  // namespace platform

int MessageBoxA(void* owner, const std::string& text, const char* caption, UINT style);

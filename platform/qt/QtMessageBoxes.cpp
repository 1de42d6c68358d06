#include "QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

#include "WindowManager.h"

namespace platform {

int QtMessageBoxes::Show(void* owner, const std::string& text, const char* caption, UINT style) {
  QMessageBox box(static_cast<QWidget*>(owner));
  box.setText(QString::fromStdString(text));
  // A null caption is the system's default one.
  box.setWindowTitle(caption ? QString::fromUtf8(caption) : QStringLiteral("Error"));
  switch (style & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  switch (style & 0xF) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  // A box has no minimise box, and is never lost behind a window it blocks.
  KeepFixedFrame(&box);
  KeepModalBoxesInReach();
  switch (box.exec()) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;
  }
}

}  // namespace platform

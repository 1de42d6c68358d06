// The generator dialog "Генератор": frequency and amplitude boxes with their
// step buttons, the three shape buttons, a picture, "OK" and the status line.
// Every step or shape button reads both boxes, brings the values into range,
// writes both back and rebuilds the engine's table.
#pragma once
#include <QDialog>
#include <QLineEdit>
#include <map>
#include <memory>
#include <string>

#include "Engine.h"

class QLabel;

namespace tirvel {

// The status line's text from the start until the device's name replaces it.
extern const char* const kCreditLine;

// An edit box that takes typed digits only; pasted text goes in as it is.
class DigitsEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class GeneratorDialog : public QDialog {
  Q_OBJECT

 public:
  explicit GeneratorDialog(QWidget* owner);

  // The control with identifier `id`, or null.
  QWidget* Control(int id) const;
  // Dialog units in pixels of the dialog's font, as dialog templates count them.
  QRect DialogUnits(int x, int y, int width, int height) const;

  // Esc and the caption's close button end the dialog as "Cancel" does.
  void reject() override;

 private:
  // The status line, written from the refill's thread by a queued update.
  class QueuedStatusLine final : public StatusLine {
   public:
    explicit QueuedStatusLine(QLabel* label) : label_(label) {}
    void SetText(const char* text) override;

   private:
    QLabel* label_;
  };

  void OnInitDialog();
  void OnCommand(int id);
  std::string Text(int id) const;
  void SetText(int id, const std::string& text);

  std::map<int, QWidget*> controls_;
  int baseX_ = 0;
  int baseY_ = 0;
  std::unique_ptr<QueuedStatusLine> statusLine_;
};

}  // namespace tirvel

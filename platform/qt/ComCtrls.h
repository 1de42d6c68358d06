// The rich edit box.
#pragma once
#include <QColor>
#include <QTextEdit>

// TRichEdit: a multi-line text box. Properties: Color (QColor, white: the
// ground); the text is plainText, one line per paragraph.
class TRichEdit : public QTextEdit {
  Q_OBJECT
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)

 public:
  explicit TRichEdit(QWidget* parent = nullptr);

  QColor Color() const { return FColor; }
  void SetColor(const QColor& Value);
  // The text's lines, as the box holds them.
  QStringList Lines() const;

 private:
  QColor FColor{Qt::white};
};

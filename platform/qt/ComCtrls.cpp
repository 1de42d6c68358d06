/*
 * Keeps its text plain by refusing rich text, and paints its ground through the palette's Base
 * role alone.
 */
#include "ComCtrls.h"

#include <QPalette>

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent) { setAcceptRichText(false); }

void TRichEdit::SetColor(const QColor& Value) {
  FColor = Value;
  QPalette p = palette();
  p.setColor(QPalette::Base, Value);
  setPalette(p);
}

QStringList TRichEdit::Lines() const { return toPlainText().split(QLatin1Char('\n')); }

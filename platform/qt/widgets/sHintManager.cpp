/*
 * Keeps one QToolTip rule in the application's style sheet and one display time on the widgets
 * that have hints. Setters for the look go through Restyle, which swaps the old rule for the new
 * one by the text remembered in FApplied; the time reaches widgets through SetPauseHide, Apply and
 * the event filter. The filter is installed only in the constructor, so the manager has to be
 * created after the QApplication.
 */
#include "sHintManager.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

TsHintManager::TsHintManager(QObject* parent) : QObject(parent) {
  // Must come before Restyle, which builds the rule from FFont.
  if (qApp) FFont = QApplication::font();
  if (qApp) qApp->installEventFilter(this);
  Restyle();
}

TsHintManager::~TsHintManager() {
  // The application may be gone before the manager; then there is no filter or sheet left to undo.
  if (!qApp) return;
  qApp->removeEventFilter(this);
  QString sheet = qApp->styleSheet();
  // Takes out only the exact text put there; a sheet that no longer contains it is left as it is.
  if (!FApplied.isEmpty() && sheet.contains(FApplied)) qApp->setStyleSheet(sheet.remove(FApplied));
}

void TsHintManager::SetColorStart(const QColor& Value) {
  FColorStart = Value;
  Restyle();
}
void TsHintManager::SetColorStop(const QColor& Value) {
  FColorStop = Value;
  Restyle();
}
void TsHintManager::SetBorderColor(const QColor& Value) {
  FBorderColor = Value;
  Restyle();
}
void TsHintManager::SetMarginH(int Value) {
  FMarginH = Value;
  Restyle();
}
void TsHintManager::SetMarginV(int Value) {
  FMarginV = Value;
  Restyle();
}
void TsHintManager::SetFont(const QFont& Value) {
  FFont = Value;
  Restyle();
}
void TsHintManager::SetFontColor(const QColor& Value) {
  FFontColor = Value;
  Restyle();
}

void TsHintManager::SetPauseHide(int Value) {
  FPauseHide = Value;
  if (!qApp) return;
  // Updates hints that already exist at once; later ones are caught by eventFilter.
  for (QWidget* widget : QApplication::allWidgets())
    if (!widget->toolTip().isEmpty()) widget->setToolTipDuration(FPauseHide);
}

void TsHintManager::Apply(QWidget* Root) const {
  if (!Root) return;
  if (!Root->toolTip().isEmpty()) Root->setToolTipDuration(FPauseHide);
  for (QWidget* widget : Root->findChildren<QWidget*>())
    if (!widget->toolTip().isEmpty()) widget->setToolTipDuration(FPauseHide);
}

QString TsHintManager::StyleSheet() const {
  // QFont reports a pixel size of -1 when its size was given in points, which selects the pt form.
  const QString size = FFont.pixelSize() > 0 ? QStringLiteral("%1px").arg(FFont.pixelSize())
                                             : QStringLiteral("%1pt").arg(FFont.pointSizeF());
  // Each arg call fills the lowest markers left, so the order matters: MarginV goes before MarginH
  // because CSS padding names the vertical value first, "2px 4px" by default.
  return QStringLiteral(
             "QToolTip { color: %1; "
             "background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %3); "
             "border: 1px solid %4; padding: %5px %6px; "
             "font-family: \"%7\"; font-size: %8; font-weight: %9; font-style: %10; }")
      .arg(FFontColor.name(), FColorStart.name(), FColorStop.name(), FBorderColor.name())
      .arg(FMarginV)
      .arg(FMarginH)
      .arg(FFont.family(), size, FFont.bold() ? QStringLiteral("bold") : QStringLiteral("normal"),
           FFont.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
}

void TsHintManager::Restyle() {
  if (!qApp) return;
  // Our rule replaces the one we put before; other rules of the application stay.
  const QString rule = StyleSheet();
  QString sheet = qApp->styleSheet();
  if (!FApplied.isEmpty() && sheet.contains(FApplied))
    sheet.replace(FApplied, rule);
  else
    sheet += rule;
  FApplied = rule;
  qApp->setStyleSheet(sheet);
}

bool TsHintManager::eventFilter(QObject* watched, QEvent* event) {
  // A hint set after Apply, or on a widget outside its root, gets the same
  // time when it is set, and at the latest when it is about to show.
  const QEvent::Type type = event->type();
  // The filter sees events of every object in the application, so isWidgetType has to hold before
  // the cast.
  if ((type == QEvent::ToolTipChange || type == QEvent::ToolTip) && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->toolTip().isEmpty() && widget->toolTipDuration() != FPauseHide) widget->setToolTipDuration(FPauseHide);
  }
  // The base returns false, so the widget still gets the event and shows its hint, now with the
  // new time.
  return QObject::eventFilter(watched, event);
}

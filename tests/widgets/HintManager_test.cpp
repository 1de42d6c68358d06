// TsHintManager: one tooltip rule on the application, and the display time
// on every widget with a hint.
#include <QLabel>
#include <QToolTip>

#include "WidgetTestSupport.h"
#include "sHintManager.h"

namespace {

// The hint settings of the main window.
void StoreMainWindowHints(TsHintManager& Manager) {
  Manager.SetColorStart(QColor(0x8D, 0x84, 0x2C));
  Manager.SetColorStop(Qt::white);
  Manager.SetBorderColor(QColor(0x80, 0x80, 0xFF));
  Manager.SetMarginH(8);
  Manager.SetMarginV(5);
  QFont font("Liberation Sans");
  font.setPixelSize(11);
  font.setBold(true);
  Manager.SetFont(font);
  Manager.SetFontColor(Qt::black);
  Manager.SetPauseHide(7000);
}

// The inner braces end the manager's life before the last check, which shows that its destructor
// takes the rule back out of the application's style sheet. Exactly one mention is expected
// although many setters ran: each must replace the rule, not add another.
TEST(HintManager, PutsOneTooltipRuleOnTheApplicationWhileItLives) {
  {
    TsHintManager manager;
    StoreMainWindowHints(manager);
    const QString sheet = qApp->styleSheet();
    EXPECT_EQ(sheet.count("QToolTip"), 1) << sheet.toStdString();
    // Colours appear in lower-case hex as QColor names them, and padding lists the vertical margin
    // before the horizontal one.
    for (const char* part : {"stop:0 #8d842c", "stop:1 #ffffff", "border: 1px solid #8080ff", "padding: 5px 8px",
                             "font-size: 11px", "font-weight: bold", "color: #000000", "Liberation Sans"})
      EXPECT_TRUE(sheet.contains(QLatin1String(part))) << part << " in " << sheet.toStdString();
  }
  EXPECT_FALSE(qApp->styleSheet().contains("QToolTip"));
}

TEST(HintManager, EveryWidgetWithAHintKeepsItUpForPauseHide) {
  TsHintManager manager;
  StoreMainWindowHints(manager);
  QWidget root;
  auto* hinted = new QWidget(&root);
  hinted->setToolTip("Задайте частоту сигнала");
  // A grandchild of the root, with a parent that has no hint of its own, so Apply must walk the
  // whole tree.
  auto* deep = new QWidget(new QWidget(&root));
  deep->setToolTip("Стоп сигнал");
  auto* plain = new QWidget(&root);
  manager.Apply(&root);
  EXPECT_EQ(hinted->toolTipDuration(), 7000);
  EXPECT_EQ(deep->toolTipDuration(), 7000);
  EXPECT_EQ(plain->toolTipDuration(), -1) << "a control without a hint shows none";

  // A hint given later, as the bars' hints are on every mouse move.
  plain->setToolTip("Частота сигнала 0 Гц.");
  EXPECT_EQ(plain->toolTipDuration(), 7000);
  auto* later = new QWidget(&root);
  later->setToolTip("Скрыть");
  EXPECT_EQ(later->toolTipDuration(), 7000);

  // A new time must also reach widgets that already carry the old one.
  manager.SetPauseHide(3000);
  EXPECT_EQ(hinted->toolTipDuration(), 3000);
}

TEST(HintManager, TheHintWindowShowsTheGradientBorderAndFont) {
  TsHintManager manager;
  StoreMainWindowHints(manager);
  widget_tests::ShownWindow window;
  window.Show();
  QToolTip::showText(window->mapToGlobal(QPoint(20, 20)), "Задайте частоту сигнала", window.get());
  QWidget* tip = nullptr;
  // Qt's tooltip label is a private class, so it can only be found by class name among the
  // top-level widgets.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->font().bold());
  EXPECT_EQ(tip->font().pixelSize(), 11);
  const QImage image = widget_tests::Render(*tip);
  const int mid = image.width() / 2;
  EXPECT_EQ(QColor(image.pixel(0, image.height() / 2)), QColor(0x80, 0x80, 0xFF));
  // Column 2 lies inside the one-pixel border and left of the text, which starts after 8 pixels of
  // padding. Row 1 shows the start of the gradient and the last row inside the border its end; the
  // tolerance allows for the first steps of the blend.
  EXPECT_TRUE(widget_tests::Near(QColor(image.pixel(2, 1)), QColor(0x8D, 0x84, 0x2C), 12));
  EXPECT_TRUE(widget_tests::Near(QColor(image.pixel(2, image.height() - 2)), Qt::white, 12));
  EXPECT_GT(widget_tests::CountNear(image, Qt::black, 40), 20) << "black text";
  (void)mid;
  QToolTip::hideText();
}

}  // namespace

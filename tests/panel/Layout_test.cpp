// The stored layouts: every control by name, class, container, place, text,
// hint and initial state, and the stored settings the handlers rely on.
#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVariant>

#include "PanelFixture.h"
#include "Pelorin2.h"

namespace {

// Expected state of one control as the layout creates it, before any window is shown or any
// handler has run.
struct ControlRow {
  const char* name;
  const char* cls;
  const char* parent;
  // Relative to the parent control, not to the window. Edit3 at x 20 in GroupBox4 (12) in Panel6
  // (274) is therefore at x 306 of the window.
  QRect place;
  // Null skips the comparison, while an empty string demands that the control shows no text.
  const char* text;  // caption, group title or edit text; null: none
  const char* hint;  // null: no hint
  // The control's own visibility flag. It can be true although the window has not been shown or
  // the control lies outside the window's visible area.
  bool shown;
  bool enabled;
};
void PrintTo(const ControlRow& r, std::ostream* os) { *os << r.name; }


// The text a control shows: its Caption, a group box's title, or its text.
QString TextOf(QObject* control) {
  // The first property that exists decides, so Caption wins over title and title over text. An
  // unknown property gives an invalid QVariant and the loop goes on; a control with none of the
  // three yields an empty string.
  for (const char* property : {"Caption", "title", "text"}) {
    const QVariant value = control->property(property);
    if (value.isValid()) return value.toString();
  }
  return QString();
}

// Names are unique only within a window: SpeedButton1 occurs in Panel4 and again in the about box.
// Some controls lie beyond the main window's starting size of 275 by 650: Panel6 begins at x 274,
// and Bevel3, Image1 and iLedBar3 begin at y 650 or lower. They still count as shown.
const ControlRow kControls[] = {
    {"Panel1", "TPanel", "TForm1", {0, 0, 275, 650}, "", nullptr, true, true},
    {"Bevel3", "TBevel", "Panel1", {49, 650, 218, 39}, nullptr, nullptr, true, true},
    {"Image1", "TImage", "Panel1", {10, 650, 32, 32}, nullptr, nullptr, true, true},
    {"Panel2", "TPanel", "Panel1", {10, 59, 257, 523}, "", nullptr, true, true},
    {"Bevel2", "TBevel", "Panel2", {9, 265, 237, 11}, nullptr, nullptr, true, true},
    {"SpeedButton6", "TSpeedButton", "Panel2", {188, 217, 21, 39}, "", "Задать дискретно", true, true},
    {"SpeedButton7", "TSpeedButton", "Panel2", {162, 276, 19, 37}, "", " Задать дискретно", true, true},
    {"SpeedButton3", "TSpeedButton", "Panel2", {14, 220, 23, 31}, "", "Выбрать поддиапазон регулятора частоты", true, true},
    {"iKnob1", "TiKnob", "Panel2", {9, 30, 208, 178}, nullptr, "Задайте частоту сигнала", true, true},
    {"iKnob2", "TiKnob", "Panel2", {20, 315, 187, 174}, nullptr, "Задайте уровень сигнала", true, true},
    {"iLedBar1", "TiLedBar", "Panel2", {226, 10, 15, 237}, nullptr, nullptr, true, true},
    {"iLedBar2", "TiLedBar", "Panel2", {226, 276, 15, 227}, nullptr, nullptr, true, true},
    {"iLabel1", "TiLabel", "Panel2", {53, 494, 124, 15}, "Уровень громкости ", nullptr, true, true},
    {"iLabel2", "TiLabel", "Panel2", {53, 10, 125, 15}, "Частота сигнала Гц ", nullptr, true, true},
    {"iSevenSegmentAnalog1", "TiSevenSegmentAnalog", "Panel2", {59, 217, 127, 40}, nullptr, nullptr, true, true},
    {"Edit1", "TEdit", "Panel2", {63, 222, 80, 28}, "0", "Максимальная частота сигнала  20000 Гц.", false, true},
    {"BitBtn2", "TBitBtn", "Panel2", {146, 223, 34, 29}, "", "Задать частоту", false, true},
    {"iSevenSegmentAnalog2", "TiSevenSegmentAnalog", "Panel2", {69, 276, 91, 38}, nullptr, nullptr, true, true},
    {"Edit2", "TEdit", "Panel2", {74, 282, 55, 24}, "0", "Максимальный уровень громкости 100.", false, true},
    {"BitBtn3", "TBitBtn", "Panel2", {132, 281, 24, 28}, "", "Задать частоту", false, true},
    {"Panel5", "TPanel", "Panel2", {39, 217, 176, 40}, "", nullptr, false, true},
    {"ComboBox1", "TComboBox", "Panel5", {4, 5, 168, 29}, nullptr, "Поддиапазоны регулятора", false, true},
    {"Panel3", "TPanel", "Panel1", {9, 586, 259, 54}, "", nullptr, true, true},
    {"LbButton1", "TLbButton", "Panel3", {10, 9, 188, 38}, "Включить сигнал ", "Включить сигнал генератора", true, true},
    {"LbButton2", "TLbButton", "Panel3", {207, 9, 40, 38}, "", "Стоп сигнал", true, false},
    {"Panel4", "TPanel", "Panel1", {10, 10, 257, 43}, "", nullptr, true, true},
    {"SpeedButton4", "TSpeedButton", "Panel4", {5, 6, 140, 31}, " О программе. ", nullptr, true, true},
    {"SpeedButton2", "TSpeedButton", "Panel4", {192, 6, 30, 26}, "", "Свернуть", true, true},
    {"SpeedButton1", "TSpeedButton", "Panel4", {222, 6, 30, 26}, "", "Закрыть программу", true, true},
    {"Bevel1", "TBevel", "Panel4", {187, 6, 11, 31}, nullptr, nullptr, true, true},
    {"SpeedButton5", "TSpeedButton", "Panel4", {154, 6, 31, 31}, "", "Дополнительно", true, true},
    {"Bevel4", "TBevel", "Panel4", {148, 6, 11, 31}, nullptr, nullptr, true, true},
    {"iLedBar3", "TiLedBar", "Panel1", {52, 652, 211, 35}, nullptr, nullptr, true, true},
    {"Panel6", "TPanel", "Panel1", {274, 10, 298, 631}, "", nullptr, true, true},
    {"SpeedButton8", "TSpeedButton", "Panel6", {258, 9, 25, 30}, "", "Скрыть", true, true},
    {"GroupBox1", "TGroupBox", "Panel6", {12, 46, 267, 320}, " Форма сигнала ", nullptr, true, true},
    {"RadioButton1", "TRadioButton", "GroupBox1", {21, 30, 187, 20}, "Синусоидальная", nullptr, true, true},
    {"RadioButton2", "TRadioButton", "GroupBox1", {21, 59, 177, 21}, "Пилообразная", nullptr, true, true},
    {"RadioButton3", "TRadioButton", "GroupBox1", {21, 89, 139, 21}, "Меандр", nullptr, true, true},
    {"RadioButton4", "TRadioButton", "GroupBox1", {21, 118, 167, 21}, "Треугольная", nullptr, true, true},
    {"RadioButton5", "TRadioButton", "GroupBox1", {21, 148, 98, 21}, "Шум", nullptr, true, true},
    {"Panel7", "TPanel", "GroupBox1", {10, 177, 247, 129}, "", nullptr, true, true},
    {"Image2", "TImage", "Panel7", {4, 4, 239, 121}, nullptr, "Образец формы сигнала", true, true},
    {"Image3", "TImage", "Panel7", {4, 4, 239, 133}, nullptr, "Образец формы сигнала", false, true},
    {"GroupBox2", "TGroupBox", "Panel6", {12, 369, 267, 56}, " Качество ", nullptr, true, true},
    {"RadioButton6", "TRadioButton", "GroupBox2", {20, 25, 80, 21}, "8 bit", nullptr, true, true},
    {"RadioButton7", "TRadioButton", "GroupBox2", {158, 25, 89, 21}, "16 Bit", nullptr, true, true},
    {"GroupBox3", "TGroupBox", "Panel6", {12, 436, 267, 67}, " Аудиовыход ", nullptr, true, true},
    {"RadioButton8", "TRadioButton", "GroupBox3", {20, 30, 90, 20}, "Моно", nullptr, true, true},
    {"RadioButton9", "TRadioButton", "GroupBox3", {158, 30, 99, 20}, "Стерео", nullptr, true, true},
    {"GroupBox4", "TGroupBox", "Panel6", {12, 507, 267, 110}, " Время звучания ", nullptr, true, true},
    {"Label1", "TLabel", "GroupBox4", {151, 70, 101, 16}, "Миллисекунд", nullptr, true, true},
    {"CheckBox1", "TCheckBox", "GroupBox4", {20, 30, 237, 20}, "Звучание бесконечно", nullptr, true, true},
    {"Edit3", "TEdit", "GroupBox4", {20, 64, 119, 28}, "0", "Время в миллисекундах максимально 30000 (30 секунд)", true, false},
    {"iLabel3", "TiLabel", "Panel1", {340, 23, 174, 22}, " ДОПОЛНИТЕЛЬНО ", nullptr, true, true},
    // The about box.
    {"iGradient1", "TiGradient", "TForm2", {0, 0, 273, 153}, nullptr, nullptr, true, true},
    {"RichEdit1", "TRichEdit", "iGradient1", {8, 8, 257, 97}, nullptr, nullptr, true, true},
    {"SpeedButton1", "TSpeedButton", "iGradient1", {200, 112, 65, 33}, "ОК", "Закрыть окно", true, true},
};

class ControlTest : public PanelFixture, public ::testing::WithParamInterface<ControlRow> {};

// Finds the control by name in the right window and compares it with its row. Later checks are
// expectations, so one run lists each difference of a control instead of stopping at the first.
TEST_P(ControlTest, HasItsStoredPlaceTextsAndState) {
  const ControlRow& row = GetParam();
  // The window follows from the parent's name, as the two SpeedButton1 rows could not be told
  // apart by name alone. A control put into a new container of the about box needs that container
  // added here and in the test-name lambda below.
  QWidget* window = std::string_view(row.parent) == "TForm2" || std::string_view(row.parent) == "iGradient1"
                        ? static_cast<QWidget*>(Form2)
                        : static_cast<QWidget*>(Form1);
  // The search goes through nested containers too, so finding a control says nothing about its
  // place in the tree; the parent is checked separately.
  auto* control = window->findChild<QWidget*>(QString::fromLatin1(row.name));
  ASSERT_NE(control, nullptr);
  // Compares the exact class name, so a control of a base class or a derived class fails.
  EXPECT_STREQ(control->metaObject()->className(), row.cls);
  ASSERT_NE(control->parentWidget(), nullptr);
  // For controls directly on a window the parent is the window itself, which must therefore carry
  // its class name, such as TForm1, as its object name.
  EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(row.parent));
  EXPECT_EQ(control->geometry(), row.place);
  if (row.text) EXPECT_EQ(TextOf(control), QString::fromUtf8(row.text));
  // A row without a hint demands an empty tool tip, so a hint added by mistake fails as well.
  EXPECT_EQ(control->toolTip(), row.hint ? QString::fromUtf8(row.hint) : QString());
  // Every hint stays up as long as the hint manager says.
  if (row.hint) EXPECT_EQ(control->toolTipDuration(), 7000);
  // isHidden() is used because isVisible() would be false for every control until its window is
  // shown. ComboBox1 and its container Panel5 are both hidden in their own right.
  EXPECT_EQ(!control->isHidden(), row.shown);
  // In Qt a control is also disabled when a container of it is, so a disabled panel would fail the
  // rows of the controls inside it.
  EXPECT_EQ(control->isEnabled(), row.enabled);
}

INSTANTIATE_TEST_SUITE_P(StoredLayout, ControlTest, ::testing::ValuesIn(kControls),
                         [](const auto& info) {
                           const std::string parent = info.param.parent;
                           // The suffix keeps test names unique, which the test framework
                           // requires: SpeedButton1 in Panel4 stays as it is, and the one in the
                           // about box becomes SpeedButton1_AboutBox.
                           return std::string(info.param.name) + (parent == "TForm2" || parent == "iGradient1" ? "_AboutBox" : "");
                         });

// Settings the handlers and the look depend on, read back from the widgets:
// a name or value that did not take would leave the default.
struct SettingRow {
  const char* object;
  const char* property;
  // The type matters as well as the value. A string is compared with an enumeration's key, a
  // double with a small tolerance, and anything else must equal the property as a QVariant.
  QVariant value;
};
void PrintTo(const SettingRow& r, std::ostream* os) { *os << r.object << "." << r.property; }


// Wraps the colour in a QVariant so that it can stand in a row and be compared with a colour
// property directly.
QVariant Colour(int r, int g, int b) { return QColor(r, g, b); }

// Write a double as 0.0 and not 0, so that the tolerant comparison is chosen. Enumerations are
// given by key, such as bsNone, and not by number. Timer1 and sHintManager1 have rows here but not
// in kControls, whose test looks for widgets only. Of the radio buttons listed, exactly one in
// each group is checked: RadioButton1, RadioButton7 and RadioButton8.
const SettingRow kSettings[] = {
    {"TForm1", "BorderStyle", QStringLiteral("bsNone")},
    {"TForm1", "Position", QStringLiteral("poDesktopCenter")},
    {"TForm1", "windowTitle", QStringLiteral("Мелодан")},
    {"Panel1", "BevelInner", QStringLiteral("bvRaised")},
    {"Panel1", "Color", Colour(0xC4, 0xD5, 0xD9)},
    {"Panel1", "Align", QStringLiteral("alClient")},
    {"Panel2", "BorderStyle", QStringLiteral("bsSingle")},
    {"Panel2", "Color", Colour(0xD9, 0xDF, 0xD9)},
    {"Panel3", "BevelInner", QStringLiteral("bvLowered")},
    {"Panel3", "Color", Colour(0xDA, 0xE3, 0xE4)},
    {"Panel4", "Color", Colour(217, 223, 217)},
    {"Panel6", "BevelInner", QStringLiteral("bvRaised")},
    {"Panel7", "BevelInner", QStringLiteral("bvLowered")},
    {"Panel7", "ParentColor", true},
    {"Bevel1", "Shape", QStringLiteral("bsLeftLine")},
    {"Bevel1", "Style", QStringLiteral("bsRaised")},
    {"Bevel2", "Shape", QStringLiteral("bsTopLine")},
    {"iKnob1", "PositionMin", 0.0},
    {"iKnob1", "PositionMax", 20000.0},
    {"iKnob1", "Position", 0.0},
    {"iKnob1", "KeyArrowStepSize", 0.1},
    {"iKnob1", "KeyPageStepSize", 1.0},
    {"iKnob1", "MouseWheelStepSize", 1.0},
    {"iKnob1", "IndicatorInactiveColor", Colour(0, 128, 0)},
    {"iKnob1", "TickMinorCount", 10},
    {"iKnob2", "PositionMax", 100.0},
    {"iKnob2", "IndicatorStyle", QStringLiteral("iisTriangle")},
    {"iKnob2", "IndicatorInactiveColor", Colour(0, 0, 128)},
    {"iLedBar1", "PositionMin", 10.0},
    {"iLedBar1", "PositionMax", 20000.0},
    {"iLedBar1", "Position", 10.0},
    {"iLedBar1", "SectionEnd1", 12000.0},
    {"iLedBar1", "SectionColor1", Colour(0x42, 0xFF, 0x4B)},
    {"iLedBar1", "BorderStyle", QStringLiteral("ibsRaised")},
    {"iLedBar2", "SectionColor3", Colour(0xF4, 0, 0)},
    {"iLedBar3", "SegmentDirection", QStringLiteral("idRight")},
    {"iLedBar3", "SegmentSize", 1},
    {"iLedBar3", "BackGroundColor", Colour(0x5C, 0x69, 0x94)},
    {"iSevenSegmentAnalog1", "DigitCount", 5},
    {"iSevenSegmentAnalog1", "SegmentColor", Colour(0x32, 0xF8, 0x46)},
    {"iSevenSegmentAnalog2", "DigitSpacing", 9},
    {"LbButton1", "Layout", QStringLiteral("blGlyphRight")},
    {"LbButton1", "Color", Colour(0xDD, 0xFF, 0xDF)},
    {"LbButton1", "ColorWhenDown", Colour(0xFF, 0x9D, 0x8C)},
    {"LbButton1", "HotTrackColor", Colour(0xEA, 0xCF, 0x80)},
    {"LbButton1", "Style", QStringLiteral("bsModern")},
    {"LbButton1", "SlowDecease", true},
    {"LbButton2", "Color", Colour(255, 255, 255)},
    {"LbButton2", "ColorWhenDown", Colour(0xFF, 0x8A, 0x8A)},
    {"ComboBox1", "Style", QStringLiteral("csDropDownList")},
    {"ComboBox1", "editable", false},
    {"ComboBox1", "currentIndex", -1},
    {"ComboBox1", "maxVisibleItems", 15},
    {"ComboBox1", "Color", Colour(149, 149, 255)},
    {"Edit1", "Color", Colour(192, 220, 192)},
    {"Edit3", "BevelKind", QStringLiteral("bkFlat")},
    {"RadioButton1", "checked", true},
    {"RadioButton2", "checked", false},
    {"RadioButton5", "checked", false},
    {"RadioButton7", "checked", true},
    {"RadioButton6", "checked", false},
    {"RadioButton8", "checked", true},
    {"RadioButton9", "checked", false},
    {"CheckBox1", "checked", true},
    {"Image3", "Stretch", true},
    {"Image3", "Align", QStringLiteral("alTop")},
    {"Image2", "Align", QStringLiteral("alClient")},
    {"sHintManager1", "PauseHide", 7000},
    {"sHintManager1", "ColorStart", Colour(0x8D, 0x84, 0x2C)},
    {"sHintManager1", "BorderColor", Colour(0x80, 0x80, 0xFF)},
    {"sHintManager1", "MarginH", 8},
    {"sHintManager1", "ShadowOffset", 11},
    {"Timer1", "Enabled", false},
    {"Timer1", "Interval", 10},
    {"TForm2", "windowTitle", QStringLiteral("О программе !")},
    {"TForm2", "BorderStyle", QStringLiteral("bsSingle")},
    {"TForm2", "Color", Colour(176, 192, 223)},
    {"iGradient1", "ColorStart", Colour(128, 128, 192)},
    {"iGradient1", "ColorStop", Colour(0, 0, 64)},
    {"RichEdit1", "readOnly", true},
    {"RichEdit1", "verticalScrollBarPolicy", QStringLiteral("ScrollBarAlwaysOff")},
    {"RichEdit1", "Color", Colour(197, 199, 222)},
};

class SettingTest : public PanelFixture, public ::testing::WithParamInterface<SettingRow> {};

// Reads the property by name through Qt's meta-object system, brings it to the form the row uses,
// and compares.
TEST_P(SettingTest, TookItsStoredValue) {
  const SettingRow& row = GetParam();
  const QString name = QString::fromLatin1(row.object);
  // The two windows are taken from their globals and everything else is looked up by name. The
  // lookup is for QObject rather than QWidget, so that objects such as Timer1 can be read too.
  QObject* object = name == "TForm1" ? Form1 : name == "TForm2" ? Form2 : Find<QObject>(row.object);
  ASSERT_NE(object, nullptr);
  QVariant actual = object->property(row.property);
  // A property name the object does not know gives an invalid value and stops here, instead of
  // failing later as a puzzling mismatch.
  ASSERT_TRUE(actual.isValid());
  // Enumerations are compared by the key they hold.
  if (row.value.metaType() == QMetaType::fromType<QString>() && actual.metaType().flags() & QMetaType::IsEnumeration) {
    // The QVariant holds only the number; the key names belong to the property's enumerator, so
    // the property is looked up again in the meta-object.
    const QMetaProperty property = object->metaObject()->property(object->metaObject()->indexOfProperty(row.property));
    // For TForm1's BorderStyle this yields the text bsNone, which then equals the row's string. A
    // number without a key becomes an empty string and fails. Plain strings such as windowTitle
    // never get here, as their type is no enumeration.
    actual = QString::fromLatin1(property.enumerator().valueToKey(actual.toInt()));
  }
  // Values such as the step size 0.1 have no exact binary form, so doubles are compared with the
  // framework's tolerance of a few units in the last place.
  if (row.value.metaType() == QMetaType::fromType<double>())
    EXPECT_DOUBLE_EQ(actual.toDouble(), row.value.toDouble());
  else
    EXPECT_EQ(actual, row.value) << actual.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(StoredLayout, SettingTest, ::testing::ValuesIn(kSettings),
                         [](const auto& info) {
                           // The row's index keeps the names unique even if an object and property
                           // are listed twice; the first row becomes TForm1_BorderStyle_0.
                           return std::string(info.param.object) + "_" + info.param.property + "_" +
                                  std::to_string(info.index);
                         });

// Fonts: family (substituted where missing), pixel height, weight, colour.
struct FontRow {
  const char* object;
  // The name asked for. It need not be installed, because Qt then draws with a substitute while
  // QFont keeps the requested name.
  const char* family;
  // Height in pixels, not points, so the expected number does not change with the screen's
  // resolution.
  int pixels;
  bool bold;
  QColor colour;
};
void PrintTo(const FontRow& r, std::ostream* os) { *os << r.object; }


// A sample over both windows and several kinds of control: buttons, group boxes, edit boxes,
// labels and the about box's text.
const FontRow kFonts[] = {
    {"Panel2", "MS Sans Serif", 14, false, QColor(0, 0, 0)},
    {"SpeedButton4", "MS Sans Serif", 15, true, QColor(0, 0, 0)},
    {"GroupBox1", "MS Sans Serif", 17, true, QColor(0, 0, 128)},
    {"GroupBox4", "MS Sans Serif", 17, true, QColor(0, 0, 128)},
    {"RadioButton3", "MS Sans Serif", 17, true, QColor(0, 0, 0)},
    {"CheckBox1", "MS Sans Serif", 17, true, QColor(0, 0, 0)},
    {"Label1", "MS Sans Serif", 15, true, QColor(0, 0, 0)},
    {"Edit1", "MS Sans Serif", 17, true, QColor(0, 0, 0)},
    {"Edit2", "MS Sans Serif", 15, true, QColor(0, 0, 0)},
    {"ComboBox1", "Tahoma", 17, true, QColor(0, 0, 0)},
    {"iLabel2", "MS Sans Serif", 11, true, QColor(0, 0, 128)},
    {"iLabel3", "MS Sans Serif", 16, true, QColor(128, 0, 0)},
    {"LbButton1", "MS Sans Serif", 15, true, QColor(0, 0, 0)},
    {"RichEdit1", "MS Sans Serif", 11, false, QColor(0, 0, 0)},
};

class FontTest : public PanelFixture, public ::testing::WithParamInterface<FontRow> {};

// Read on the shown window: polishing under the application's style sheet
// must not take them back.
TEST_P(FontTest, HasItsStoredFont) {
  const FontRow& row = GetParam();
  // Panel6 reaches from x 274 to 572, so a width of 580 brings GroupBox1, Label1 and the others in
  // it into the window before it is shown.
  Controls::SetWidth(Form1, 580);
  ShowMainWindow();
  // RichEdit1 is in the about box, so that window has to be shown and polished as well.
  Form2->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form2));
  auto* widget = Find<QWidget>(row.object);
  ASSERT_NE(widget, nullptr);
  const QFont font = widget->font();
  // family() gives back the requested name even where a substitute is drawn; the family in use
  // comes from QFontInfo in the last check.
  EXPECT_EQ(font.family(), QString::fromLatin1(row.family));
  EXPECT_EQ(font.pixelSize(), row.pixels);
  EXPECT_EQ(font.bold(), row.bold);
  // Controls of their own paint the caption in FontColor, the others take
  // the palette's text colours.
  const int own = widget->metaObject()->indexOfProperty("FontColor");
  // Gives -1 when the class declares no FontColor, and that decides which of the two colour checks
  // applies.
  if (own >= 0) {
    EXPECT_EQ(widget->metaObject()->property(own).read(widget).value<QColor>(), row.colour);
  } else {
    // Both roles are checked because Qt paints labels and captions with WindowText but the
    // contents of edit boxes with Text; setting just one would leave some controls in the default
    // colour.
    EXPECT_EQ(widget->palette().color(QPalette::WindowText), row.colour);
    EXPECT_EQ(widget->palette().color(QPalette::Text), row.colour);
  }
  // The family the screen uses is an installed one.
  EXPECT_TRUE(QFontDatabase::families().contains(QFontInfo(font).family())) << QFontInfo(font).family().toStdString();
}

INSTANTIATE_TEST_SUITE_P(StoredLayout, FontTest, ::testing::ValuesIn(kFonts),
                         [](const auto& info) { return std::string(info.param.object); });

// Grounds of their own, as painted on the shown window.
TEST_F(PanelFixture, EditBoxesAndListKeepTheirColoursWhenShown) {
  // Edit3 begins at x 306 of the window, outside the starting width of 275, so the window is
  // widened first.
  Controls::SetWidth(Form1, 580);
  ShowMainWindow();
  // The same colour is expected in the Active and Disabled groups, because Edit3 starts disabled
  // and Qt may otherwise use a different ground for it.
  const QColor moneyGreen(192, 220, 192);
  for (QWidget* edit : {static_cast<QWidget*>(Form1->Edit1), static_cast<QWidget*>(Form1->Edit3)})
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled})
      EXPECT_EQ(edit->palette().color(group, QPalette::Base), moneyGreen) << edit->objectName().toStdString();
  // The disabled flat box Edit3 is painted in its colour, too.
  const QImage edit3 = Form1->Edit3->grab().toImage();
  // Samples the painted result, as a style sheet can override the palette. The point is 5 pixels
  // from the right edge at half height, (114, 14) in an unscaled 119 by 28 box, clear of the frame
  // and of the 0 at the left.
  EXPECT_EQ(QColor(edit3.pixel(edit3.width() - 5, edit3.height() / 2)), moneyGreen);
  // The list cannot be edited, and its closed box is checked in the Button role rather than in
  // Base.
  EXPECT_EQ(Form1->ComboBox1->palette().color(QPalette::Button), QColor(149, 149, 255));
}

// The hot-track font is separate from the button's normal one, which kFonts expects at 15 pixels.
TEST_F(PanelFixture, HotTrackFontOfTheStartButtonIsBoldElevenPixels) {
  const QFont font = Form1->LbButton1->HotTrackFont();
  EXPECT_EQ(font.pixelSize(), 11);
  EXPECT_TRUE(font.bold());
}

// The order matters as much as the texts, since each row is compared by its index: 0 is the whole
// range and 1 to 11 are the parts from 0 up to 20000.
TEST_F(PanelFixture, SubRangeListHoldsTheTwelveRowsWithNoneSelected) {
  const char* rows[] = {"весь диапазон", "0 - 10 гц", "10 - 100 гц", "100 - 1000 гц", "1000 - 3000 гц",
                        "3000 - 5000 гц", "5000 - 7000 гц", "7000 - 10000 гц", "10000 - 12000 гц",
                        "12000 - 15000 гц", "15000 - 17000 гц", "17000 - 20000 гц"};
  // Stops the test on a wrong count, so that the loop below reads only rows that exist.
  ASSERT_EQ(Form1->ComboBox1->count(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Form1->ComboBox1->itemText(i), QString::fromUtf8(rows[i])) << i;
  // No row is selected at first, not even the whole range, which matches the currentIndex of -1 in
  // kSettings.
  EXPECT_EQ(Form1->ComboBox1->Text(), QString());
}

// The state right after creation, with the window not yet shown and no control used. Drag anchor,
// level and frequency must all start at zero.
TEST_F(PanelFixture, MainWindowIsBorderless275By650WithZeroFields) {
  EXPECT_TRUE(Form1->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(Form1->size(), QSize(275, 650));
  EXPECT_FALSE(Form1->FDragActive);
  EXPECT_EQ(Form1->FDragStartX, 0);
  EXPECT_EQ(Form1->FDragStartY, 0);
  EXPECT_EQ(Form1->FSignalLevel, 0);
  EXPECT_EQ(Form1->FSignalFrequency, 0);
  EXPECT_FALSE(Form1->windowIcon().isNull());
}

TEST_F(PanelFixture, MainWindowIsCentredOnTheDesktopWhenShown) {
  ShowMainWindow();
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  // Centred over the whole virtual desktop, which spans all screens, with integer division. On a
  // single 1920 by 1080 screen the expected position is (822, 215).
  EXPECT_EQ(Form1->pos(), QPoint(desktop.left() + (desktop.width() - 275) / 2, desktop.top() + (desktop.height() - 650) / 2));
}

// Checks the window flags and not the frame on screen, so the box need not be shown; it must in
// fact still be hidden.
TEST_F(PanelFixture, AboutBoxHasAFixedFrameWithOnlyTheCloseBox) {
  const Qt::WindowFlags flags = Form2->windowFlags();
  EXPECT_FALSE(flags & Qt::FramelessWindowHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(Form2->size(), QSize(271, 151));
  // Equal minimum and maximum sizes are what stop the user from resizing the box.
  EXPECT_EQ(Form2->minimumSize(), Form2->maximumSize());
  EXPECT_TRUE(Form2->isHidden());
}

// Every binding of the layouts names a signal and a handler that exist:
// Qt reports a name it cannot bind while the window is created.
TEST(StoredBindings, EveryHandlerNameBinds) {
  // Static because the message handler is a plain function pointer, so its lambda cannot capture a
  // local variable.
  static QStringList warnings;
  // The list survives from one run to the next when tests are repeated in the same process, so it
  // is emptied first.
  warnings.clear();
  // Collects messages of every kind, not just those about bindings. Anything Qt reports while the
  // two windows are created or destroyed makes this test fail.
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    warnings << text;
  });
  {
    // The inner block ends before the old handler is put back, so messages from the windows'
    // destruction are collected too. The windows are destroyed before the sound object, in reverse
    // order of declaration.
    platform::testing::ScopedRecordingSound sound;
    TForm1 main;
    TForm2 about;
  }
  // Put back before the failures are reported, so that later tests do not write into this list.
  qInstallMessageHandler(previous);
  // One failure for each message, so a single run shows every name that did not bind.
  for (const QString& w : warnings) ADD_FAILURE() << w.toStdString();
}

}  // namespace

// The property names that the stored forms set by name (QObject::setProperty,
// as uic does for properties of promoted widgets), each written and read back.
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPixmap>
#include <functional>
#include <memory>

#include "LbButton.h"
#include "WidgetTestSupport.h"
#include "iGradient.h"
#include "iKnob.h"
#include "iLabel.h"
#include "iLedBar.h"
#include "iSevenSegmentAnalog.h"
#include "sHintManager.h"

namespace {

// One row stands for one property of one class. Each row becomes a test of its own with a new
// object, so no row can rely on a value set by another.
struct Stored {
  const char* Class;
  const char* Property;
  QVariant Value;  // an enumeration by its key, as a string; "<glyph>" and "<font>" stand for a picture and a font
};

// GoogleTest finds this overload through the namespace of Stored and uses it to name the row in
// failure messages, where it would otherwise dump raw bytes.
void PrintTo(const Stored& Row, std::ostream* Out) { *Out << Row.Class << "." << Row.Property; }

// The objects get no parent, so the returned pointer is their sole owner. A name that matches none
// of the comparisons falls through to TsHintManager; the class name check in the test turns a
// mistyped row into a failure.
std::unique_ptr<QObject> Make(const QString& Class) {
  if (Class == "TiKnob") return std::make_unique<TiKnob>();
  if (Class == "TiLedBar") return std::make_unique<TiLedBar>();
  if (Class == "TiSevenSegmentAnalog") return std::make_unique<TiSevenSegmentAnalog>();
  if (Class == "TiLabel") return std::make_unique<TiLabel>();
  if (Class == "TiGradient") return std::make_unique<TiGradient>();
  if (Class == "TLbButton") return std::make_unique<TLbButton>();
  return std::make_unique<TsHintManager>();
}

QFont BoldFont(int Pixels) {
  QFont font("Liberation Sans");
  font.setPixelSize(Pixels);
  font.setBold(true);
  return font;
}

QPixmap Glyph() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  return pixmap;
}

// Pictures and fonts need the application, which the table's rows precede.
QVariant Resolved(const QVariant& Value) {
  // The markers are compared as string variants. Numbers, colours and ordinary strings match
  // neither and pass through unchanged.
  if (Value == QVariant(QString("<glyph>"))) return Glyph();
  if (Value == QVariant(QString("<font>"))) return BoldFont(11);
  return Value;
}

// Three different channel values, so a setter that swapped channels would not read back equal. It
// is defined above the table because the rows copy it during static initialisation, which runs
// from top to bottom.
const QColor kColor(0x12, 0x34, 0x56);

// A value has to be acceptable to an object with default settings. The TiLedBar position of 10.5,
// for instance, is written without the 20000 maximum of the row above it, so it must fit the
// default range or it would be clamped and read back differently.
const Stored kStored[] = {
    {"TiKnob", "PositionMax", 20000.0},
    {"TiKnob", "PositionMin", -5.0},
    {"TiKnob", "Position", 42.5},
    {"TiKnob", "MinMaxFixed", false},
    {"TiKnob", "KeyArrowStepSize", 0.1},
    {"TiKnob", "KeyPageStepSize", 1.0},
    {"TiKnob", "MouseWheelStepSize", 2.0},
    {"TiKnob", "IndicatorStyle", QString("iisTriangle")},
    {"TiKnob", "IndicatorSize", 5},
    {"TiKnob", "IndicatorActiveColor", kColor},
    {"TiKnob", "IndicatorInactiveColor", kColor},
    {"TiKnob", "TickMajorCount", 6},
    {"TiKnob", "TickMajorColor", kColor},
    {"TiKnob", "TickMinorCount", 10},
    {"TiKnob", "TickMinorColor", kColor},
    {"TiLedBar", "PositionMax", 20000.0},
    {"TiLedBar", "PositionMin", 10.0},
    {"TiLedBar", "Position", 10.5},
    {"TiLedBar", "SectionCount", 2},
    {"TiLedBar", "SectionEnd1", 12000.0},
    {"TiLedBar", "SectionEnd2", 16000.0},
    {"TiLedBar", "SectionColor1", kColor},
    {"TiLedBar", "SectionColor2", kColor},
    {"TiLedBar", "SectionColor3", kColor},
    {"TiLedBar", "BackGroundColor", kColor},
    {"TiLedBar", "BorderStyle", QString("ibsRaised")},
    {"TiLedBar", "SegmentDirection", QString("idRight")},
    {"TiLedBar", "SegmentSize", 1},
    {"TiLedBar", "SegmentMargin", 2},
    {"TiSevenSegmentAnalog", "Value", 12345.0},
    {"TiSevenSegmentAnalog", "DigitCount", 5},
    {"TiSevenSegmentAnalog", "Precision", 2},
    {"TiSevenSegmentAnalog", "ShowSign", true},
    {"TiSevenSegmentAnalog", "SegmentColor", kColor},
    {"TiSevenSegmentAnalog", "BackGroundColor", kColor},
    {"TiSevenSegmentAnalog", "DigitSpacing", 9},
    {"TiSevenSegmentAnalog", "SegmentSize", 4},
    {"TiSevenSegmentAnalog", "BorderStyle", QString("ibsLowered")},
    {"TiLabel", "Caption", QString("Частота сигнала Гц ")},
    {"TiLabel", "FontColor", kColor},
    {"TiLabel", "BackGroundColor", kColor},
    {"TiLabel", "BorderStyle", QString("ibsNone")},
    {"TiGradient", "ColorStart", kColor},
    {"TiGradient", "ColorStop", kColor},
    {"TiGradient", "Direction", QString("ifdLeftRight")},
    {"TLbButton", "Caption", QString("Включить сигнал ")},
    {"TLbButton", "Color", kColor},
    {"TLbButton", "ColorWhenDown", kColor},
    {"TLbButton", "HotTrackColor", kColor},
    {"TLbButton", "LightColor", kColor},
    {"TLbButton", "ShadowColor", kColor},
    {"TLbButton", "FontColor", kColor},
    {"TLbButton", "Flat", true},
    {"TLbButton", "Style", QString("bsModern")},
    {"TLbButton", "SlowDecease", true},
    {"TLbButton", "Layout", QString("blGlyphRight")},
    {"TLbButton", "Glyph", QString("<glyph>")},
    {"TLbButton", "HotTrackFont", QString("<font>")},
    {"TsHintManager", "ColorStart", kColor},
    {"TsHintManager", "ColorStop", kColor},
    {"TsHintManager", "BorderColor", kColor},
    {"TsHintManager", "MarginH", 8},
    {"TsHintManager", "MarginV", 5},
    {"TsHintManager", "Font", QString("<font>")},
    {"TsHintManager", "FontColor", kColor},
    {"TsHintManager", "PauseHide", 7000},
    {"TsHintManager", "ShadowOffset", 11},
    {"TsHintManager", "ShadowBlur", 3},
    {"TsHintManager", "ShadowTransparency", 51},
};

class StoredPropertyTest : public ::testing::TestWithParam<Stored> {};

TEST_P(StoredPropertyTest, WrittenByNameReadsBack) {
  // A copy, because the parameter itself is const and the markers still have to be replaced. By
  // now the application exists, so the picture and the font can be made.
  Stored row = GetParam();
  row.Value = Resolved(row.Value);
  const auto object = Make(row.Class);
  ASSERT_STREQ(object->metaObject()->className(), row.Class);
  // The property must be looked up before it is written. For an undeclared name setProperty()
  // would add a dynamic property, which reads back perfectly well and would hide a misspelt or
  // missing one.
  const int index = object->metaObject()->indexOfProperty(row.Property);
  ASSERT_GE(index, 0) << "no property " << row.Property;
  const QMetaProperty property = object->metaObject()->property(index);
  EXPECT_TRUE(property.isWritable());
  ASSERT_TRUE(object->setProperty(row.Property, row.Value));
  const QVariant read = object->property(row.Property);
  if (property.isEnumType()) {
    bool known = false;
    // The table holds the key, such as "iisTriangle", while the property reads back as a number.
    // The metaobject translates between them, and known becomes false if the enumeration has no
    // such key.
    const int expected = property.enumerator().keyToValue(row.Value.toString().toLatin1(), &known);
    ASSERT_TRUE(known);
    EXPECT_EQ(read.toInt(), expected);
    // uic may write the number instead of the key.
    ASSERT_TRUE(object->setProperty(row.Property, 0));
    EXPECT_EQ(object->property(row.Property).toInt(), 0);
    ASSERT_TRUE(object->setProperty(row.Property, expected));
    EXPECT_EQ(object->property(row.Property).toInt(), expected);
    // ... or the enumeration's own value (QVariant::fromValue(TiKnob::iisTriangle)).
    ASSERT_EQ(property.metaType().sizeOf(), 1);
    ASSERT_TRUE(object->setProperty(row.Property, 0));
    const uint8_t byte = static_cast<uint8_t>(expected);
    ASSERT_TRUE(object->setProperty(row.Property, QVariant(property.metaType(), &byte)));
    EXPECT_EQ(object->property(row.Property).toInt(), expected);
  } else if (row.Value.metaType() == QMetaType::fromType<QPixmap>()) {
    // QPixmap has no equality operator, so the pictures are compared pixel by pixel as images.
    EXPECT_EQ(read.value<QPixmap>().toImage(), row.Value.value<QPixmap>().toImage());
  } else {
    EXPECT_EQ(read, row.Value);
  }
}

// Builds test names such as TiKnob_PositionMax. GoogleTest requires these to be unique, so a class
// and property pair may appear only once in the table.
INSTANTIATE_TEST_SUITE_P(Forms, StoredPropertyTest, ::testing::ValuesIn(kStored), [](const auto& info) {
  return std::string(info.param.Class) + "_" + info.param.Property;
});

TEST(StoredProperties, EnumerationsTakeOneByte) {
  // Checked while compiling. The one-byte write in the test above depends on this size; an
  // enumeration declared without a one-byte underlying type would stop the build here.
  static_assert(sizeof(TiKnob::TIndicatorStyle) == 1);
  static_assert(sizeof(TiLedBar::TBorderStyle) == 1 && sizeof(TiLedBar::TSegmentDirection) == 1);
  static_assert(sizeof(TiSevenSegmentAnalog::TBorderStyle) == 1 && sizeof(TiLabel::TBorderStyle) == 1);
  static_assert(sizeof(TiGradient::TDirection) == 1);
  static_assert(sizeof(TLbButton::TLbButtonStyle) == 1 && sizeof(TLbButton::TLbButtonLayout) == 1);
  // Defaults the forms leave alone: the running bar sets idRight, the others keep idUp.
  EXPECT_EQ(TiLedBar().SegmentDirection(), TiLedBar::idUp);
  EXPECT_EQ(TiGradient().Direction(), TiGradient::ifdTopBottom);
}

// No press on a control reaches the surface under it, where it would arm a
// window drag.
TEST(MousePresses, StayWithTheControl) {
  // Each lambda has its own type and returns its own control type; std::function brings them to
  // one signature, so a single loop can run them all.
  const std::function<QWidget*(QWidget*)> makers[] = {
      [](QWidget* p) { return new TiKnob(p); },
      [](QWidget* p) { return new TiLedBar(p); },
      [](QWidget* p) { return new TiSevenSegmentAnalog(p); },
      [](QWidget* p) { return new TiLabel(p); },
      [](QWidget* p) { return new TiGradient(p); },
      [](QWidget* p) { return new TLbButton(p); },
      [](QWidget* p) {
        auto* b = new TLbButton(p);
        // A disabled control is a case of its own, since it does not act on the press but must
        // still keep it from the window.
        b->setEnabled(false);
        return b;
      },
  };
  for (const auto& make : makers) {
    // A new window for each control starts with its own press count and deletes the control at the
    // end of the pass.
    widget_tests::ShownWindow window;
    // The control is made before Show(), because a child added to a window already on screen stays
    // hidden until it is shown itself.
    QWidget* control = make(window.get());
    control->setGeometry(10, 10, 100, 60);
    window.Show();
    // Through the window, as the windowing system delivers them.
    const QPoint at = control->mapTo(window.get(), QPoint(50, 30));
    for (Qt::MouseButton which : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
      // Clicking the window handle leaves Qt to find the widget under the point, unlike a click
      // sent to the control directly. The handle is there because the window has been shown.
      QTest::mouseClick(window->windowHandle(), which, {}, at);
      // Lets events still waiting in the queue arrive before the presses are counted.
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(window->Presses, 0) << control->metaObject()->className() << (control->isEnabled() ? "" : " (disabled)");
  }
}

}  // namespace

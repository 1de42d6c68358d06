/*
 * Builds the modal dialog from a table of controls laid out in dialog units and routes button
 * clicks, Esc and closing through OnCommand. The constructor sets the font first, because the base
 * units are measured from it and the layout is scaled by them; it then creates the controls, wraps
 * the status label for use from another thread and fills in the first texts. The edit boxes
 * themselves hold the current frequency and amplitude: a step or shape command parses them, writes
 * them back and rebuilds the wave table. The waveform lives in the global g_waveform instead.
 */
#include "GeneratorDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "Commands.h"
#include "MessageBox.h"
#include "Resources.h"
#include "WindowManager.h"

namespace tirvel {

const char* const kCreditLine = "Tirvel, the tone generator of the Pelorin suite";

namespace {

enum class Kind { Picture, Button, Group, Edit, Status };

// The text is UTF-8, and null gives an empty string. An id of -1 marks a control that cannot be
// looked up later.
struct ControlTemplate {
  int id;
  Kind kind;
  const char* text;
  int x, y, width, height;  // dialog units
};

// In template order, which is also the tab order.
constexpr ControlTemplate kControls[] = {
    {IDC_PICTURE, Kind::Picture, nullptr, 112, 107, 58, 35},
    {IDOK, Kind::Button, "OK", 120, 148, 49, 15},
    {IDC_FREQ_UP_1000, Kind::Button, "+1000", 15, 34, 36, 11},
    {IDC_FREQ_UP_100, Kind::Button, "+100", 15, 50, 36, 11},
    {IDC_FREQ_UP_10, Kind::Button, "+10", 15, 65, 36, 11},
    {IDC_FREQ_UP_1, Kind::Button, "+1", 15, 80, 36, 11},
    {IDC_FREQ_DOWN_1000, Kind::Button, "-1000", 61, 34, 36, 11},
    {IDC_FREQ_DOWN_100, Kind::Button, "-100", 61, 50, 36, 11},
    {IDC_FREQ_DOWN_10, Kind::Button, "-10", 61, 65, 36, 11},
    {IDC_FREQ_DOWN_1, Kind::Button, "-1", 61, 80, 36, 11},
    {IDC_AMP_UP_10, Kind::Button, "+10", 15, 134, 36, 11},
    {IDC_AMP_UP_1, Kind::Button, "+1", 15, 150, 36, 11},
    {IDC_AMP_DOWN_10, Kind::Button, "-10", 60, 134, 36, 11},
    {IDC_AMP_DOWN_1, Kind::Button, "-1", 60, 150, 36, 11},
    {IDC_SINE, Kind::Button, "Sin", 115, 18, 50, 14},
    {IDC_SQUARE, Kind::Button, "Прямоугол.", 115, 38, 50, 14},
    {IDC_RAMP, Kind::Button, "Треугол.", 115, 58, 50, 14},
    {-1, Kind::Group, "Частота", 3, 5, 102, 95},
    {-1, Kind::Group, "Амплитуда", 3, 103, 102, 62},
    {-1, Kind::Group, "Форма", 109, 5, 65, 95},
    {IDC_FREQUENCY, Kind::Edit, "", 15, 15, 80, 14},
    {IDC_AMPLITUDE, Kind::Edit, "", 15, 114, 80, 14},
    {IDC_STATUS, Kind::Status, "Wave out devices not found", 3, 169, 171, 11},
};

constexpr int kDialogWidth = 178;
constexpr int kDialogHeight = 183;

// value * numerator / denominator, rounded half away from zero.
int MulDiv(int value, int numerator, int denominator) {
  // The 64-bit product cannot overflow for int arguments. The denominator must be positive. With
  // 107 * 6 / 4, 642 + 2 = 644 gives 161 for the exact 160.5.
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

QFont DialogFont() {
  // "MS Sans Serif" 8 pt where it exists, else the closest sans of its width.
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("DejaVu Sans")});
  font.setPointSize(8);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}

// A group box as dialog templates draw one: an etched frame whose top line
// runs through the middle of its title. It only frames controls drawn in it.
class GroupFrame : public QWidget {
 public:
  GroupFrame(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    // Mouse events pass through the frame to whatever lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int top = metrics.height() / 2;
    // A one-pixel pen makes drawRect cover one pixel more than the given width and height. The
    // extra -1 below therefore keeps the light rectangle, shifted by one, inside the widget's last
    // row and column.
    const QRect frame(0, top, width() - 1, height() - top - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1).adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    const int left = metrics.averageCharWidth();
    const QRect text(left, 0, metrics.horizontalAdvance(title_) + 4, metrics.height());
    // Erases the frame line behind the title, so it has to come after both rectangles and before
    // the text.
    painter.fillRect(text, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(text, Qt::AlignCenter, title_);
  }

 private:
  QString title_;
};

}  // namespace

void DigitsEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // Ctrl, Alt and Meta combinations skip the digit check, which is how Ctrl+V still reaches the
  // line edit. Keys without text, such as the arrows, and control characters, such as Backspace,
  // pass as well.
  const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (!shortcut && !text.isEmpty() && text.at(0).isPrint() &&
      !(text.at(0) >= u'0' && text.at(0) <= u'9')) {
    QApplication::beep();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void GeneratorDialog::QueuedStatusLine::SetText(const char* text) {
  // Queued: the timer's thread never waits for the dialog's.
  QMetaObject::invokeMethod(
      label_, [label = label_, value = QString::fromUtf8(text)] { label->setText(value); },
      Qt::QueuedConnection);
}

GeneratorDialog::GeneratorDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Генератор"));
  setModal(true);
  setFont(DialogFont());
  const QFontMetrics metrics(font());
  const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The string has 52 letters, so dividing by 26 gives twice the average width, and adding 1
  // before halving rounds it. An advance of 340 pixels gives 13, then 14 / 2 = 7.
  baseX_ = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
  baseY_ = metrics.height();
  setFixedSize(DialogUnits(0, 0, kDialogWidth, kDialogHeight).size());

  QList<QWidget*> groups;
  for (const ControlTemplate& c : kControls) {
    const QRect place = DialogUnits(c.x, c.y, c.width, c.height);
    const QString text = c.text ? QString::fromUtf8(c.text) : QString();
    QWidget* control = nullptr;
    switch (c.kind) {
      case Kind::Picture: {
        auto* picture = new QLabel(this);
        const QPixmap pixmap(QStringLiteral(":/tirvel/bitmap130.bmp"));
        picture->setPixmap(pixmap);
        // A bitmap static sizes itself to its bitmap.
        picture->setGeometry(QRect(place.topLeft(), pixmap.size()));
        control = picture;
        break;
      }
      case Kind::Button: {
        auto* button = new QPushButton(text, this);
        button->setGeometry(place);
        const int id = c.id;
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        // With the focus in an edit box, Enter clicks this button, which closes the dialog without
        // applying what was typed.
        if (id == IDOK) button->setDefault(true);
        control = button;
        break;
      }
      case Kind::Group: {
        auto* group = new GroupFrame(text, this);
        group->setGeometry(place);
        groups.append(group);
        control = group;
        break;
      }
      case Kind::Edit: {
        auto* edit = new DigitsEdit(text, this);
        edit->setAlignment(Qt::AlignCenter);
        edit->setGeometry(place);
        control = edit;
        break;
      }
      case Kind::Status: {
        auto* status = new QLabel(text, this);
        status->setTextFormat(Qt::PlainText);
        status->setWordWrap(false);
        status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        status->setLineWidth(1);
        status->setGeometry(place);
        control = status;
        break;
      }
    }
    // The group frames share the id -1, so they stay out of the map, where they would overwrite
    // one another.
    if (c.id != -1) controls_[c.id] = control;
  }
  // The groups are created after the buttons and would be stacked above them; lowering puts them
  // behind every other control.
  for (QWidget* group : groups) group->lower();
  statusLine_ = std::make_unique<QueuedStatusLine>(static_cast<QLabel*>(Control(IDC_STATUS)));

  // Centred on the screen, as its owner is never shown.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // A modal frame: the caption, the system menu and the close box, no
  // minimise, and the window's place in the task list; while it is open it
  // is the program's only window.
  KeepFixedFrame(this);
  OnInitDialog();
}

QWidget* GeneratorDialog::Control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

QRect GeneratorDialog::DialogUnits(int x, int y, int width, int height) const {
  // A horizontal unit is a quarter of baseX_ and a vertical one an eighth of baseY_. With a base
  // of 6 by 13, the OK button at 120, 148 sized 49 by 15 lands at 180, 241 sized 74 by 24. Both
  // base values must be set before the first call, or everything collapses to zero.
  return QRect(MulDiv(x, baseX_, 4), MulDiv(y, baseY_, 8), MulDiv(width, baseX_, 4),
               MulDiv(height, baseY_, 8));
}

// OnCommand ends in QDialog::done, not in reject, so this does not recurse.
void GeneratorDialog::reject() { OnCommand(IDCANCEL); }

void GeneratorDialog::OnInitDialog() {
  SetText(IDC_AMPLITUDE, "50 %");
  SetText(IDC_FREQUENCY, "1000 Гц");
  // An update posted from another thread from here on waits for the event loop, so it replaces the
  // credit line written next and is not overwritten by it.
  g_statusLine = statusLine_.get();
  SetText(IDC_STATUS, kCreditLine);
  Control(IDOK)->setFocus();
}

void GeneratorDialog::OnCommand(int id) {
  int32_t amplitude = DecimalValue(Text(IDC_AMPLITUDE));
  int32_t frequency = DecimalValue(Text(IDC_FREQUENCY));
  if (id == IDOK || id == IDCANCEL) {
    // The identifier becomes the dialog's result code.
    QDialog::done(id);
    return;
  }
  // When ApplyButton returns false, the boxes and the wave table stay as they are.
  if (!ApplyButton(id, amplitude, frequency, g_waveform)) return;
  amplitude = WrapAmplitude(amplitude);
  SetText(IDC_AMPLITUDE, AmplitudeText(amplitude));
  frequency = ClampFrequency(frequency);
  SetText(IDC_FREQUENCY, FrequencyText(frequency));
  // Uses the same adjusted values that were just written to the boxes, so the display and the
  // table agree.
  BuildWaveTable(frequency, amplitude);
}

std::string GeneratorDialog::Text(int id) const {
  // Read as into a 100-character buffer.
  QString text;
  if (auto* edit = qobject_cast<QLineEdit*>(Control(id))) text = edit->text();
  // The limit counts UTF-16 units, so the UTF-8 result can exceed 99 bytes when the text has
  // Cyrillic letters. An unknown id or a control that is no line edit gives an empty string.
  return text.left(99).toStdString();
}

void GeneratorDialog::SetText(int id, const std::string& text) {
  QWidget* control = Control(id);
  const QString value = QString::fromStdString(text);
  // Setting text from code bypasses the key filter, so units such as "Гц" can stand in a
  // digits-only box. An unknown id gives null, both casts fail and nothing happens.
  if (auto* edit = qobject_cast<QLineEdit*>(control))
    edit->setText(value);
  else if (auto* label = qobject_cast<QLabel*>(control))
    label->setText(value);
}

}  // namespace tirvel

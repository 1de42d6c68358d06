// The main window shown and active, so that keys and focus changes reach
// it as a user's do, with helpers that read what the sound double heard.
#pragma once
#include <QClipboard>
#include <QGuiApplication>
#include <optional>
#include <string>
#include <vector>

#include "PanelFixture.h"
#include "WaveImage.h"

// What one image handed to the sound player holds.
struct HeardImage {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  int durationMs = 0;
  int risingCrossings = 0;  // of the left channel: the periods in the image
  int peak = 0;             // largest magnitude, in 16-bit steps
};

inline std::optional<HeardImage> Analyse(const std::vector<uint8_t>& image) {
  const auto info = platform::ParseWaveImage(image.data(), image.size());
  if (!info) return std::nullopt;
  HeardImage heard;
  heard.channels = info->channels;
  heard.rate = static_cast<int>(info->sampleRate);
  heard.bits = info->bitsPerSample;
  const int bytes = info->bitsPerSample / 8;
  const uint64_t per10ms = uint64_t(info->sampleRate / 100) * bytes * info->channels;
  heard.durationMs = static_cast<int>(uint64_t(info->dataSize) * 10 / per10ms);
  const size_t frames = info->dataSize / info->blockAlign;
  int previous = 0;
  for (size_t i = 0; i < frames; ++i) {
    const uint8_t* p = info->data + i * info->blockAlign;
    const int v = bytes == 2 ? int(int16_t(uint16_t(p[0] | p[1] << 8))) : (int(p[0]) - 128) * 256;
    if (i > 0 && previous < 0 && v >= 0) ++heard.risingCrossings;
    heard.peak = std::max(heard.peak, std::abs(v));
    previous = v;
  }
  return heard;
}

class ControllerFixture : public PanelFixture {
 protected:
  using Kind = platform::testing::RecordingSound::Kind;

  void SetUp() override {
    PanelFixture::SetUp();
    ShowMainWindow();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    sound->Clear();
  }

  // Keys go to whichever control has the focus, through the window.
  static void Key(Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (int i = 0; i < times; ++i) QTest::keyClick(Form1->windowHandle(), key, modifiers);
  }
  static void Type(const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(Form1->windowHandle(), *c);
  }
  // Clicks an edit box (the focus goes there), empties it with Backspace
  // and types the text.
  static void Retype(QLineEdit* box, const char* text) {
    Click(box);
    box->end(false);
    Key(Qt::Key_Backspace, int(box->text().size()));
    Type(text);
  }
  // A paste that no key press carries: Shift+Insert.
  static void Paste(QLineEdit* box, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    Click(box);
    box->selectAll();
    Key(Qt::Key_Insert, 1, Qt::ShiftModifier);
  }
  // A left press on the knob gives it the focus without moving it.
  static void FocusKnob(TiKnob* knob) { Click(knob, knob->rect().center()); }
  static void Widen() { Click(Form1->SpeedButton5); }
  // The endless choice is on the extra panel.
  static void ClickCheckBox1() { Click(Form1->CheckBox1, QPoint(8, 10)); }

  std::vector<platform::testing::RecordingSound::Call> Plays() const { return sound->Calls(Kind::Play); }
  // Images started (not the stops).
  std::vector<platform::testing::RecordingSound::Call> Starts() const {
    std::vector<platform::testing::RecordingSound::Call> out;
    for (auto& c : Plays())
      if (c.sound) out.push_back(c);
    return out;
  }
  std::optional<HeardImage> LastStarted() const {
    const auto starts = Starts();
    if (starts.empty()) return std::nullopt;
    return Analyse(starts.back().image);
  }
};

/*
 * Carries a box's text to a number, through a button's step, into its range and back to text. The
 * dialog calls DecimalValue, then ApplyButton, then the wrap or clamp, then the text functions.
 * Sums are made in 64 bits and saturated to 32, so a value out of range keeps its sign until the
 * wrap or clamp judges it. The functions keep no state between calls.
 */
#include "Commands.h"

#include <cstdio>
#include <limits>

#include "Resources.h"

namespace tirvel {
namespace {

constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(value < kMin ? kMin : value > kMax ? kMax : value);
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

struct Step {
  int id;
  bool frequency;  // else amplitude
  int32_t delta;
};

constexpr Step kSteps[] = {
    {IDC_FREQ_UP_1000, true, 1000},    {IDC_FREQ_UP_100, true, 100},
    {IDC_FREQ_UP_10, true, 10},        {IDC_FREQ_UP_1, true, 1},
    {IDC_FREQ_DOWN_1000, true, -1000}, {IDC_FREQ_DOWN_100, true, -100},
    {IDC_FREQ_DOWN_10, true, -10},     {IDC_FREQ_DOWN_1, true, -1},
    {IDC_AMP_UP_10, false, 10},        {IDC_AMP_UP_1, false, 1},
    {IDC_AMP_DOWN_10, false, -10},     {IDC_AMP_DOWN_1, false, -1},
};

}  // namespace

int32_t DecimalValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The cap is one past the upper limit so that -2147483648 can still be reached. "3000000000"
    // stops at 2147483648 and is returned as 2147483647.
    if (value > kMax + 1) value = kMax + 1;  // past either limit: stop growing
  }
  return Saturate(negative ? -value : value);
}

bool ApplyButton(int id, int32_t& amplitude, int32_t& frequency, int32_t& waveform) {
  for (const Step& step : kSteps) {
    if (step.id != id) continue;
    int32_t& value = step.frequency ? frequency : amplitude;
    value = Saturate(static_cast<int64_t>(value) + step.delta);
    return true;
  }
  // The shape identifiers must be consecutive and in the order of the waveform numbers, sine
  // first.
  if (id < IDC_SINE || id > IDC_RAMP) return false;
  waveform = id - IDC_SINE;
  return true;
}

// Jumps to the other limit and drops the excess: 95 + 10 gives 0, not 5.
int32_t WrapAmplitude(int32_t amplitude) {
  if (amplitude > 100) return 0;
  if (amplitude < 0) return 100;
  return amplitude;
}

int32_t ClampFrequency(int32_t frequency) {
  if (frequency < 1) return 1;
  if (frequency > 22050) return 22050;
  return frequency;
}

std::string AmplitudeText(int32_t amplitude) {
  char text[32];
  std::snprintf(text, sizeof text, "%u %%", static_cast<unsigned>(amplitude));
  return text;
}

std::string FrequencyText(int32_t frequency) {
  char text[32];
  std::snprintf(text, sizeof text, "%u Гц", static_cast<unsigned>(frequency));
  return text;
}

}  // namespace tirvel

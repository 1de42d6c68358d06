// What the generator dialog's buttons do to its two values, apart from the
// widgets: reading a box's text, the steps, the wrap of the amplitude, the
// clamp of the frequency and the texts written back.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tirvel {

// Leading white space, an optional sign, then digits up to the first other
// character; 0 without digits. A number past the 32-bit range saturates.
int32_t DecimalValue(std::string_view text);

// Applies the step of button `id` to `amplitude` or `frequency` (saturating
// at the 32-bit limits), or its shape to `waveform`. False for an identifier
// that is neither a step nor a shape button.
bool ApplyButton(int id, int32_t& amplitude, int32_t& frequency, int32_t& waveform);

// Above 100 gives 0, below 0 gives 100.
int32_t WrapAmplitude(int32_t amplitude);
// Into 1 to 22050.
int32_t ClampFrequency(int32_t frequency);

std::string AmplitudeText(int32_t amplitude);  // "50 %"
std::string FrequencyText(int32_t frequency);  // "1000 Гц"

}  // namespace tirvel

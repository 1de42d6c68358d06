// Note names: "A", "C#", "D-", "O5E", ">>G", "N48" and the like.
#pragma once
#include <cstdint>
#include <string>

// Turns a note text into a whole frequency in hertz, 20..20000, or 0 when the
// text is not a usable note. `octave` holds the current octave on entry; every
// well-formed text writes the note's octave back into it (also when the
// frequency then falls outside 20..20000), a malformed one leaves it alone.
// Octaves run from A up to the G sharp above it; note number 48 is A4, 440 Hz.
int32_t ParseNote(std::string text, int32_t& octave);

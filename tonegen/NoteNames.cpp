/*
 * Turns a short note text into a whole frequency in equal temperament. ParseNote trims the text
 * and raises it to upper case, then follows one of two paths: an N with a number, read by
 * ParseNoteNumber, or octave marks, a letter looked up by Semitone and an accidental. Both lead to
 * a note number that counts semitones from the A of octave 0, and the frequency is computed from
 * that. The work is done on a copy of the octave, which reaches the caller after the whole text
 * has parsed.
 */
#include "NoteNames.h"

#include <cmath>

namespace {

constexpr int kNoNote = -1;

// Semitones above A, where the octave begins here. B to C and E to F are one step apart, the
// others two.
int Semitone(char letter) {
  switch (letter) {
    case 'A': return 0;
    case 'B': return 2;
    case 'C': return 3;
    case 'D': return 5;
    case 'E': return 7;
    case 'F': return 8;
    case 'G': return 10;
    default: return kNoNote;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The rest of an "N" text as a signed 32-bit integer: blanks, an optional sign,
// then decimal digits, or hexadecimal ones after "$", "X" or "0X". The text is
// upper case already. False for anything else or a value out of range.
bool ParseNoteNumber(const std::string& s, size_t pos, int64_t& value) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
  int base = 10;
  // "N$30" is 3 * 16 + 0 = 48, the same note as "N48".
  if (pos < s.size() && (s[pos] == '$' || s[pos] == 'X')) {
    base = 16;
    ++pos;
  } else if (pos + 1 < s.size() && s[pos] == '0' && s[pos + 1] == 'X') {
    base = 16;
    pos += 2;
  }
  // Rejects a text that ends before its first digit, such as "N", "N-" or "N$".
  if (pos >= s.size()) return false;
  int64_t magnitude = 0;
  for (; pos < s.size(); ++pos) {
    const int digit = base == 16 ? HexDigit(s[pos]) : (s[pos] >= '0' && s[pos] <= '9' ? s[pos] - '0' : -1);
    if (digit < 0) return false;
    magnitude = magnitude * base + digit;
    // Checking inside the loop stops a long row of digits before it can overflow 64 bits. The
    // extra 1 admits the magnitude of INT32_MIN; the final test refuses it when positive.
    if (magnitude > int64_t(INT32_MAX) + 1) return false;
  }
  value = negative ? -magnitude : magnitude;
  return value >= INT32_MIN && value <= INT32_MAX;
}

}  // namespace

int32_t ParseNote(std::string text, int32_t& octave) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  std::string s = text.substr(begin, end - begin);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

  int32_t workOctave = octave;
  int64_t note = 0;
  size_t pos = 0;

  if (!s.empty() && s[0] == 'N') {
    if (!ParseNoteNumber(s, 1, note) || note < 0 || note > 121) return 0;
  } else {
    if (!s.empty() && s[0] == 'O') {
      // Takes exactly one digit, and arrows cannot follow: in "O5>A" the arrow is read as the
      // letter and fails.
      if (s.size() < 2 || s[1] < '0' || s[1] > '9') return 0;
      workOctave = s[1] - '0';
      pos = 2;
    } else {
      // Arrows step from the current octave and stop at 0 and 9. ">>G" from octave 4 is note 10 +
      // 12 * 6 = 82, or 3136 Hz.
      while (pos < s.size() && (s[pos] == '<' || s[pos] == '>')) {
        if (s[pos] == '<' && workOctave > 0) --workOctave;
        if (s[pos] == '>' && workOctave < 9) ++workOctave;
        ++pos;
      }
    }
    if (pos >= s.size()) return 0;
    const char letter = s[pos++];
    int semitone = Semitone(letter);
    if (semitone == kNoNote) return 0;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '#')) {
      // No black key follows B or E, so their sharps are refused, as are the flats of C and F
      // below.
      if (letter == 'B' || letter == 'E') return 0;
      ++semitone;
      ++pos;
    } else if (pos < s.size() && s[pos] == '-') {
      if (letter == 'C' || letter == 'F') return 0;
      // The note under A is the G sharp of the octave before: "A-" in octave 4 is 11 + 12 * 3 =
      // 47, or 415 Hz.
      if (letter == 'A') {
        if (workOctave == 0) return 0;
        semitone = 11;
        // Wraps rather than overflows for a caller's octave of INT32_MIN.
        workOctave = static_cast<int32_t>(static_cast<uint32_t>(workOctave) - 1u);
      } else {
        --semitone;
      }
      ++pos;
    }
    if (pos != s.size()) return 0;
    // Computed in 64 bits because the octave passed in is not checked for range.
    note = semitone + 12 * int64_t(workOctave);
  }

  octave = workOctave;
  if (note < 0 || note > 121) return 0;
  // Twelve semitones double the frequency, and the added 0.5 makes the cast round to nearest: note
  // 0 is 27.5 Hz and gives 28.
  const double frequency = 440.0 * std::pow(2.0, (static_cast<double>(note) - 48.0) / 12.0) + 0.5;
  const auto hertz = static_cast<int32_t>(frequency);
  return hertz >= 20 && hertz <= 20000 ? hertz : 0;
}

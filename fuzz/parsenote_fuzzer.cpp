// Any text: no crash, no read outside it, a result of 0 or 20..20000, and the
// octave written only when the text is a well-formed note (checked against an
// independent grammar).
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include "NoteNames.h"

namespace {

std::string Trimmed(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  std::string s = text.substr(b, e - b);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Whether the text may change the octave: a letter note of the grammar, without
// a refused accidental. Numbers never change it.
bool LetterNoteWellFormed(const std::string& s, int32_t octave) {
  static const std::regex grammar("(O[0-9]|[<>]*)([A-G])([-+#]?)");
  std::smatch m;
  if (!std::regex_match(s, m, grammar)) return false;
  const char letter = m[2].str()[0];
  const std::string accidental = m[3].str();
  if ((accidental == "+" || accidental == "#") && (letter == 'B' || letter == 'E')) return false;
  if (accidental == "-" && (letter == 'C' || letter == 'F')) return false;
  if (accidental == "-" && letter == 'A') {
    int o = octave;
    if (m[1].str().size() == 2 && m[1].str()[0] == 'O') {
      o = m[1].str()[1] - '0';
    } else {
      for (char c : m[1].str()) {
        if (c == '<' && o > 0) --o;
        if (c == '>' && o < 9) ++o;
      }
    }
    if (o == 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t start = data[0] % 10;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  int32_t octave = start;
  const int32_t hertz = ParseNote(text, octave);
  if (hertz != 0 && (hertz < 20 || hertz > 20000)) std::abort();
  if (octave < 0 || octave > 9) std::abort();
  const std::string s = Trimmed(text);
  if (octave != start && (s.empty() || s[0] == 'N' || !LetterNoteWellFormed(s, start))) std::abort();
  if (hertz != 0 && s[0] != 'N' && !LetterNoteWellFormed(s, start)) std::abort();
  return 0;
}

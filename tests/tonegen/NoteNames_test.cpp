/*
 * Checks ParseNote, which turns a note text into whole hertz and updates the caller's octave
 * through a reference. Letters are placed by the current octave, which a run of < and > or an O
 * with a digit changes first, while an N with a number names the note directly. A result of 0
 * means no usable note. The octave then tells two cases apart: a malformed text leaves it alone,
 * but a well-formed note outside the audible limits may still have moved it.
 */
#include "NoteNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// An octave starts at A, so C lies above A: in octave 4, A is 440 and C, three semitones up, is
// 523. Numbered notes count semitones from A in octave 0, so N48 is octave 4's A, and D# in octave
// 9 is 9 * 12 + 6 = 114, or 19912 Hz. The next semitone passes 20000 and gives 0.
struct NoteRow {
  const char* name;
  std::string text;
  // The octave is both input and output. Rows start from 4 unless they show that the text
  // overrides it or that an extreme value is handled.
  int32_t octaveBefore;
  int32_t hertz;
  // May differ from the start without any < or O: A- falls below A, into the octave beneath, so
  // octave 4 becomes 3 at 415 Hz. Steps stop at 0 and 9, and N leaves the octave alone.
  int32_t octaveAfter;
};

class ParseNoteTable : public ::testing::TestWithParam<NoteRow> {};

TEST_P(ParseNoteTable, FrequencyAndOctave) {
  const NoteRow& row = GetParam();
  // A copy, because the table row is constant and ParseNote writes to its argument.
  int32_t octave = row.octaveBefore;
  EXPECT_EQ(ParseNote(row.text, octave), row.hertz) << '"' << row.text << '"';
  EXPECT_EQ(octave, row.octaveAfter) << '"' << row.text << '"';
}

// Well-formed notes. A zero frequency with a changed octave is a note that
// parses but lies outside 20..20000 Hz.
INSTANTIATE_TEST_SUITE_P(
    Notes, ParseNoteTable,
    ::testing::Values(
        NoteRow{"A", "A", 4, 440, 4}, NoteRow{"LowerA", "a", 4, 440, 4},
        NoteRow{"BlanksAroundA", "  A \t\r\n", 4, 440, 4}, NoteRow{"C", "C", 4, 523, 4},
        NoteRow{"LowerC", "c", 4, 523, 4}, NoteRow{"DSharp", "D#", 4, 622, 4},
        NoteRow{"DPlus", "D+", 4, 622, 4}, NoteRow{"AFlatDropsOctave", "A-", 4, 415, 3},
        NoteRow{"BFlatSameOctave", "B-", 4, 466, 4}, NoteRow{"GSharpNoWrap", "G#", 4, 831, 4},
        NoteRow{"OneUp", ">A", 4, 880, 5}, NoteRow{"FiveDownStopsAtZero", "<<<<<A", 4, 28, 0},
        NoteRow{"MixedRun", "<><>>A", 4, 880, 5},
        NoteRow{"TwelveUpStopsAtNine", ">>>>>>>>>>>>A", 4, 14080, 9},
        NoteRow{"OctaveZero", "O0A", 4, 28, 0}, NoteRow{"OctaveNineDSharp", "O9D#", 4, 19912, 9},
        NoteRow{"OctaveNineEOverRange", "O9E", 4, 0, 9}, NoteRow{"OctaveFourA", "o4a", 7, 440, 4},
        NoteRow{"Number48", "N48", 4, 440, 4}, NoteRow{"NumberWithBlank", "N 48", 4, 440, 4},
        NoteRow{"NumberPlus", "N+48", 4, 440, 4}, NoteRow{"NumberZero", "N0", 4, 28, 4},
        NoteRow{"NumberMinusZero", "N-0", 4, 28, 4}, NoteRow{"NumberHexDollar", "N$30", 4, 440, 4},
        NoteRow{"NumberHexX", "nx30", 4, 440, 4}, NoteRow{"NumberHex0X", "N0X30", 4, 440, 4},
        NoteRow{"NumberLeadingZero", "N048", 4, 440, 4},
        NoteRow{"Number114", "N114", 4, 19912, 4}, NoteRow{"Number115OverRange", "N115", 4, 0, 4},
        NoteRow{"Number121OverRange", "N121", 4, 0, 4},
        // A caller's octave far outside 0..9 gives no note, and A- wraps it.
        NoteRow{"AFlatBelowTheLowestOctave", "A-", INT32_MIN, 0, INT32_MAX}),
    [](const auto& info) { return info.param.name; });

// Malformed texts: 0 and the octave untouched.
INSTANTIATE_TEST_SUITE_P(
    Malformed, ParseNoteTable,
    ::testing::Values(
        NoteRow{"Empty", "", 4, 0, 4}, NoteRow{"Blank", " \t ", 4, 0, 4},
        NoteRow{"InnerBlank", "D #", 4, 0, 4}, NoteRow{"BSharp", "B#", 4, 0, 4},
        NoteRow{"EPlus", "E+", 4, 0, 4}, NoteRow{"CFlat", "C-", 4, 0, 4},
        NoteRow{"FFlat", "F-", 4, 0, 4}, NoteRow{"FlatAsB", "Db", 4, 0, 4},
        NoteRow{"DoubleSharp", "D##", 4, 0, 4}, NoteRow{"OctaveAfterLetter", "A4", 4, 0, 4},
        NoteRow{"AFlatInOctaveZero", "O0A-", 4, 0, 4}, NoteRow{"OAlone", "O", 4, 0, 4},
        NoteRow{"ONoDigit", "OA", 4, 0, 4}, NoteRow{"OMinus", "O-A", 4, 0, 4},
        NoteRow{"OBlank", "O 4A", 4, 0, 4}, NoteRow{"OTwoDigits", "O10A", 4, 0, 4},
        NoteRow{"ORunAfterDigit", "O4>A", 4, 0, 4}, NoteRow{"RunThenO", "<O5C", 4, 0, 4},
        NoteRow{"LetterH", "H", 4, 0, 4}, NoteRow{"RunAlone", "<<", 4, 0, 4},
        NoteRow{"NAlone", "N", 4, 0, 4}, NoteRow{"NLetter", "NA", 4, 0, 4},
        NoteRow{"NNegative", "N-1", 4, 0, 4}, NoteRow{"N122", "N122", 4, 0, 4},
        NoteRow{"NSignNoDigits", "N+", 4, 0, 4}, NoteRow{"NDollarNoDigits", "N$", 4, 0, 4},
        NoteRow{"NInnerBlank", "N4 8", 4, 0, 4}, NoteRow{"NTabAfterN", "N\t48", 4, 0, 4},
        NoteRow{"NBlankAfterSign", "N- 1", 4, 0, 4},
        NoteRow{"NPast32Bits", "N99999999999999999999", 4, 0, 4},
        NoteRow{"NHexPast32Bits", "N$1FFFFFFFF", 4, 0, 4}),
    [](const auto& info) { return info.param.name; });

// Blanks are skipped and lower case is accepted, but neither may be done by altering the caller's
// string.
TEST(ParseNote, TextIsTakenByValue) {
  std::string text = " a ";
  int32_t octave = 4;
  ParseNote(text, octave);
  EXPECT_EQ(text, " a ");
}

}  // namespace

/*
 * Checks the setters that take a note text: SetNote for the tone's own frequency and SetAMNote for
 * one of the eight voices. Both parse the text against a remembered octave, store the resulting
 * frequency and octave and mark the tone as changed. The tone and the voices hold separate
 * octaves. A text that yields no usable frequency returns 0 and changes nothing, even where the
 * parser itself would have moved the octave.
 */
#include <bit>
#include <cstdint>
#include <string>

#include "ToneGenFixture.h"

namespace {

using A = ToneGenTestAccess;
using NoteSetters = ToneGenTest;

struct SetNoteRow {
  const char* name;
  std::string text;
  // Also the expected frequency. When it is 0, the frequency set beforehand must survive.
  int32_t result;  // 0: nothing changes
  int32_t octaveAfter;
};

class SetNoteTable : public ToneGenTest, public ::testing::WithParamInterface<SetNoteRow> {};

// From octave 4 and a frequency no note gives.
TEST_P(SetNoteTable, SetsTheFrequencyAndTheOctave) {
  const SetNoteRow& row = GetParam();
  TToneGen t;
  t.SetFrequency(1000);
  // Setting the frequency marks the tone dirty, so the flags are cleared to let the later check
  // see what SetNote alone does.
  A::SetFlags(t, false, false, false);
  EXPECT_EQ(t.SetNote(row.text), row.result);
  EXPECT_EQ(t.Frequency(), row.result ? row.result : 1000);
  EXPECT_EQ(A::Octave(t), row.octaveAfter);
  EXPECT_EQ(A::ToneDirty(t), row.result != 0);
  EXPECT_FALSE(A::EnvelopeDirty(t));
}

// O9E is a well-formed note above 20000 Hz. The octave stays 4 here and does not become 9, because
// a frequency of 0 discards the parsed octave too.
INSTANTIATE_TEST_SUITE_P(
    WorkedValues, SetNoteTable,
    ::testing::Values(SetNoteRow{"A", "A", 440, 4}, SetNoteRow{"LowerA", "a", 440, 4},
                      SetNoteRow{"ABlanksAround", " \tA\r\n ", 440, 4}, SetNoteRow{"C", "C", 523, 4},
                      SetNoteRow{"DSharp", "D#", 622, 4}, SetNoteRow{"DPlus", "D+", 622, 4},
                      SetNoteRow{"AFlat", "A-", 415, 3}, SetNoteRow{"UpA", ">A", 880, 5},
                      SetNoteRow{"FiveDownA", "<<<<<A", 28, 0}, SetNoteRow{"O0A", "O0A", 28, 0},
                      SetNoteRow{"O9DSharp", "O9D#", 19912, 9}, SetNoteRow{"O9EOverRange", "O9E", 0, 4},
                      SetNoteRow{"N48", "N48", 440, 4}, SetNoteRow{"NBlank48", "N 48", 440, 4},
                      SetNoteRow{"N121OverRange", "N121", 0, 4}, SetNoteRow{"InnerBlank", "D #", 0, 4},
                      SetNoteRow{"Empty", "", 0, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// A- leaves octave 3, where A is 220. Two steps up reach octave 5 with A at 880, N60 names that
// same note without touching the octave, and C in octave 5 is 1047.
TEST_F(NoteSetters, TheOctaveCarriesOverToTheNextNote) {
  TToneGen t;
  EXPECT_EQ(t.SetNote("A-"), 415);
  EXPECT_EQ(A::Octave(t), 3);
  EXPECT_EQ(t.SetNote("A"), 220);
  EXPECT_EQ(t.SetNote(">>A"), 880);
  EXPECT_EQ(t.SetNote("N60"), 880);  // a number leaves the octave
  EXPECT_EQ(A::Octave(t), 5);
  EXPECT_EQ(t.SetNote("C"), 1047);
}

TEST_F(NoteSetters, AVoiceGetsAMultipleOfFrequencyOrHertz) {
  TToneGen t;
  // Values unlike the defaults, to show that the note replaces the frequency and leaves amplitude
  // and waveform alone.
  t.SetAMParameter(tgAMLevel1, 33, 0.5f, tgTriangle);
  A::SetFlags(t, false, false, false);
  // With the multiplier in use the stored value is a ratio: 880 Hz over the tone's 440 is 2.
  // Without it, below, the 880 is stored as it is.
  EXPECT_EQ(t.SetAMNote(tgAMLevel1, ">A"), 2.0f);
  EXPECT_EQ(A::Frequencies(t)[0], 2.0f);
  EXPECT_EQ(A::Octaves(t)[0], 5);
  EXPECT_EQ(A::Octaves(t)[1], 4);
  EXPECT_EQ(A::Amplitudes(t)[0], 33);
  EXPECT_EQ(A::Waveforms(t)[0], tgTriangle);
  EXPECT_TRUE(A::ToneDirty(t));
  EXPECT_EQ(t.AMFrequency(), 0.5f) << "the copy waits for the next AMLevel";
  t.SetAMLevel(tgAMLevel1);
  EXPECT_EQ(t.AMFrequency(), 2.0f);

  TToneGen hertz;
  hertz.SetAMUseMultiplier(false);
  EXPECT_EQ(hertz.SetAMNote(tgAMLevel1, ">A"), 880.0f);
  EXPECT_EQ(A::Frequencies(hertz)[0], 880.0f);
}

TEST_F(NoteSetters, TheMultipleIsA32BitQuotient) {
  TToneGen t;
  t.SetFrequency(441);
  const float stored = t.SetAMNote(tgAMLevel4, "A");
  // Compared by bits, so a quotient that differs in its last place fails.
  EXPECT_EQ(std::bit_cast<uint32_t>(stored), std::bit_cast<uint32_t>(440.0f / 441.0f));
  EXPECT_EQ(std::bit_cast<uint32_t>(A::Frequencies(t)[3]), std::bit_cast<uint32_t>(stored));
}

TEST_F(NoteSetters, EachVoiceKeepsItsOwnOctave) {
  TToneGen t;
  EXPECT_EQ(t.SetAMNote(tgAMLevel2, "<A"), 0.5f);
  // Still half, because the < of the call before was remembered for this voice.
  EXPECT_EQ(t.SetAMNote(tgAMLevel2, "A"), 0.5f);
  EXPECT_EQ(t.SetAMNote(tgAMLevel3, "A"), 1.0f);
  EXPECT_EQ(t.SetNote("A"), 440);
  EXPECT_EQ(A::Octaves(t)[1], 3);
  EXPECT_EQ(A::Octaves(t)[2], 4);
  EXPECT_EQ(A::Octave(t), 4);
}

TEST_F(NoteSetters, AnUnusableNoteChangesNoVoice) {
  // One text that parses but is out of range, and four that are malformed. A new component is used
  // for each, so no octave carries over.
  for (const char* text : {"O9E", "H", "", "A4", "N122"}) {
    TToneGen t;
    A::SetFlags(t, false, false, false);
    EXPECT_EQ(t.SetAMNote(tgAMLevel8, text), 0.0f) << text;
    EXPECT_EQ(A::Frequencies(t)[7], 4.0f);
    EXPECT_EQ(A::Octaves(t)[7], 4) << text;
    EXPECT_FALSE(A::ToneDirty(t));
  }
}

}  // namespace

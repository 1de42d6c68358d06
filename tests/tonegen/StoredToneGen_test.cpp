/*
 * Tests how a tone component is written as stored text and read back. Most expectations rest on
 * the order of that text: the published properties in turn, then the AMArrayData block with all
 * eight voices. The AM properties are copies of the one selected voice, so copies and block can
 * disagree, and the tests check both. Reading is also watched from outside, through the volume
 * writes that reach the fixture's sound device. The last tests cover two kinds of failure: a block
 * that ends early keeps what was read before it, while a text with a faulty item changes nothing.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ClassRegistry.h"
#include "DefinedItems.h"
#include "StoredForm.h"
#include "ToneGenFixture.h"

namespace {

using A = ToneGenTestAccess;
using StoredToneGen = ToneGenTest;
using platform::testing::WriteBinaryItem;

// Comparing bits lets a NaN equal itself and tells -0.0 from 0.0, which comparing floats does not.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
float FloatOf(uint32_t b) { return std::bit_cast<float>(b); }

std::vector<uint8_t> BlockOf(TToneGen& t) { return WriteBinaryItem(t, "AMArrayData"); }

// The stored values of the front panel's tone component.
std::string PanelText() {
  // Opened as binary so that line ends stay as they are, since the text is compared whole. A file
  // that cannot be opened records a failure and yields an empty text.
  std::ifstream file(PELORIN_SOURCE_DIR "/panel/Unit1.tonegen", std::ios::binary);
  EXPECT_TRUE(file) << "panel/Unit1.tonegen";
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Read without an owner, so the returned pointer must free the component. One of another class is
// deleted here and null comes back, which callers have to check before use.
std::unique_ptr<TToneGen> Read(const std::string& text) {
  TComponent* c = ReadStoredForm(text, nullptr);
  auto* t = dynamic_cast<TToneGen*>(c);
  EXPECT_NE(t, nullptr);
  if (!t) delete c;
  return std::unique_ptr<TToneGen>(t);
}

// The block of an untouched component, 32 bytes to a line and 100 in all: a 4-byte index and eight
// records of 12 bytes.
const char* const kDefaultBlockLines =
    "  AMArrayData = {\n"
    "    0700000000000000000000000000003F00000000000000000000803F00000000\n"
    "    000000000000C03F000000000000000000000040000000000000000000002040\n"
    "    0000000000000000000040400000000000000000000060400000000000000000\n"
    "    00008040}\n";

// The twenty are those from Frequency on, after Name and Tag. Order counts because reading applies
// the items as they come: AMLevel has to precede the AM copies, as selecting a voice loads them
// afresh.
TEST_F(StoredToneGen, TheClassPublishesItsTwentyPropertiesInOrder) {
  TToneGen t;
  const TClassInfo* info = ClassInfoOf(t);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(FindClass("TToneGen"), info);
  std::vector<std::string> names;
  for (const TPropInfo& p : info->Properties()) names.push_back(p.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Tag", "Frequency", "Duration", "Waveform", "Attack", "Hold",
                                             "Decay", "Sustain", "Release", "Async", "Loop", "Resolution", "Quality",
                                             "LeftVolume", "RightVolume", "Stereo", "AMLevel", "AMAmplitude",
                                             "AMWaveform", "AMFrequency", "AMUseMultiplier"}));
}

// The three copies have no default to be compared with, so they are written even when untouched,
// and so is the block.
TEST_F(StoredToneGen, ANewComponentStoresWhatHasNoDefault) {
  TToneGen t;
  EXPECT_EQ(WriteStoredForm(t), std::string("object TToneGen\n"
                                            "  AMAmplitude = 0\n"
                                            "  AMWaveform = tgSine\n"
                                            "  AMFrequency = 0.5\n") +
                                    kDefaultBlockLines + "end\n");
}

struct StoringRow {
  const char* name;
  std::function<void(TToneGen&)> write;
  // Looked up only when line is null, to show that no such item was written.
  std::string property;
  const char* line;  // null: the property is not stored
};

class StoringRule : public ToneGenTest, public ::testing::WithParamInterface<StoringRow> {};

TEST_P(StoringRule, StoresAValueThatLeavesItsDefault) {
  const StoringRow& row = GetParam();
  TToneGen t;
  row.write(t);
  const std::string text = WriteStoredForm(t);
  // The line break and indent tie the match to the start of an item. Without them, a search for
  // Frequency would also hit AMFrequency, which a new component stores.
  if (row.line)
    EXPECT_NE(text.find(std::string("\n  ") + row.line + "\n"), std::string::npos) << text;
  else
    EXPECT_EQ(text.find("\n  " + row.property + " ="), std::string::npos) << text;
}

// The first field becomes part of the test's name, so it must be unique and made of letters and
// digits. Rows that set the default value expect no line at all. A waveform without a name is
// stored as its number, and a NaN with its bits, so that both can be read back exactly.
INSTANTIATE_TEST_SUITE_P(
    Properties, StoringRule,
    ::testing::Values(
        StoringRow{"Frequency", [](TToneGen& t) { t.SetFrequency(441); }, "Frequency", "Frequency = 441"},
        StoringRow{"FrequencyDefault", [](TToneGen& t) { t.SetFrequency(440); }, "Frequency", nullptr},
        StoringRow{"Duration", [](TToneGen& t) { t.SetDuration(32767); }, "Duration", "Duration = 32767"},
        StoringRow{"Waveform", [](TToneGen& t) { t.SetWaveform(tgNoise); }, "Waveform", "Waveform = tgNoise"},
        StoringRow{"WaveformWithoutName", [](TToneGen& t) { t.SetWaveform(static_cast<TTGWave>(9)); }, "Waveform",
                   "Waveform = 9"},
        StoringRow{"Attack", [](TToneGen& t) { t.SetAttack(0); }, "Attack", "Attack = 0"},
        StoringRow{"Release", [](TToneGen& t) { t.SetRelease(100); }, "Release", "Release = 100"},
        StoringRow{"Async", [](TToneGen& t) { t.SetAsync(false); }, "Async", "Async = False"},
        StoringRow{"Loop", [](TToneGen& t) { t.SetLoop(true); }, "Loop", "Loop = True"},
        StoringRow{"Resolution", [](TToneGen& t) { t.SetResolution(tg8Bit); }, "Resolution",
                   "Resolution = tg8Bit"},
        StoringRow{"Quality", [](TToneGen& t) { t.SetQuality(tgLoQ); }, "Quality", "Quality = tgLoQ"},
        StoringRow{"RightVolume", [](TToneGen& t) { t.SetRightVolume(0); }, "RightVolume", "RightVolume = 0"},
        StoringRow{"Stereo", [](TToneGen& t) { t.SetStereo(true); }, "Stereo", "Stereo = True"},
        StoringRow{"AMLevel", [](TToneGen& t) { t.SetAMLevel(tgAMLevel8); }, "AMLevel", "AMLevel = tgAMLevel8"},
        StoringRow{"AMLevelDefault", [](TToneGen& t) { t.SetAMLevel(tgAMLevel1); }, "AMLevel", nullptr},
        StoringRow{"AMWaveform", [](TToneGen& t) { t.SetAMWaveform(tgSawtooth); }, "AMWaveform",
                   "AMWaveform = tgSawtooth"},
        StoringRow{"AMFrequencyZero", [](TToneGen& t) { t.SetAMFrequency(0.0f); }, "AMFrequency", nullptr},
        StoringRow{"AMFrequencyNaN", [](TToneGen& t) { t.SetAMFrequency(FloatOf(0x7FC00001)); }, "AMFrequency",
                   "AMFrequency = NaN($7FC00001)"},
        StoringRow{"AMUseMultiplier", [](TToneGen& t) { t.SetAMUseMultiplier(false); }, "AMUseMultiplier",
                   "AMUseMultiplier = False"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sets just the values in which the panel's component differs from a new one. A change to the
// file, to a default or to the written format breaks the match.
TEST_F(StoredToneGen, ThePanelTextIsWhatToneGen1Writes) {
  TToneGen t;
  t.SetName("ToneGen1");
  t.SetFrequency(20);
  t.SetDuration(1000);
  t.SetLoop(true);
  t.SetLeftVolume(0);
  t.SetRightVolume(0);
  t.SetDesignPosition(64, 0);
  EXPECT_EQ(WriteStoredForm(t), PanelText());
}

TEST_F(StoredToneGen, ReadingThePanelTextSilencesTheDeviceInStoredOrder) {
  // Cleared before the component exists, so that the write made by its construction is counted
  // too.
  sound->Clear();
  std::unique_ptr<TToneGen> t = Read(PanelText());
  ASSERT_TRUE(t);
  // Full from construction; left 0 with right 65535; then both 0.
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0xFFFFFFFF, 0xFFFF0000, 0x00000000}));
  // The zeros written during loading must not replace the saved volume.
  EXPECT_EQ(TToneGen::GetSavedVolume(), 0xFFFFFFFFu);

  EXPECT_EQ(t->Name(), "ToneGen1");
  EXPECT_EQ(t->ComponentState() & (csLoading | csReading), 0u);
  EXPECT_EQ(t->Frequency(), 20);
  EXPECT_EQ(t->Duration(), 1000);
  EXPECT_TRUE(t->Loop());
  EXPECT_EQ(t->LeftVolume(), 0);
  EXPECT_EQ(t->RightVolume(), 0);
  EXPECT_EQ(t->DesignLeft(), 64);
  EXPECT_EQ(t->DesignTop(), 0);
  EXPECT_EQ(t->Waveform(), tgSine);
  EXPECT_EQ(t->Resolution(), tg16Bit);
  EXPECT_EQ(t->Quality(), tgHiQ);
  EXPECT_FALSE(t->Stereo());
  EXPECT_TRUE(t->Async());
  EXPECT_EQ(t->Attack(), 10);
  EXPECT_EQ(t->Release(), 30);
  EXPECT_EQ(t->AMLevel(), tgAMLevel1);
  EXPECT_EQ(t->AMAmplitude(), 0);
  EXPECT_EQ(t->AMWaveform(), tgSine);
  EXPECT_EQ(t->AMFrequency(), 0.5f);
  EXPECT_TRUE(t->AMUseMultiplier());
  // The panel text changes no voice, so its block has to equal that of a new component.
  TToneGen fresh;
  EXPECT_EQ(BlockOf(*t), BlockOf(fresh));
  // Reading only marks the tone and envelope as due; no buffer exists until Play builds one.
  EXPECT_TRUE(A::ToneDirty(*t));
  EXPECT_TRUE(A::EnvelopeDirty(*t));
  EXPECT_TRUE(A::EnvelopeApplied(*t));
  EXPECT_EQ(t->GetDataBuffer(), nullptr);

  sound->Clear();
  t->Play();
  EXPECT_EQ(memory.allocations, 1) << "the first Play builds";
  EXPECT_EQ(sound->VolumeWrites(), std::vector<DWORD>{0});
}

// Once a loop has been started, a volume setter normally waits for the next Play. Loading is the
// exception, and both stored volumes go straight to the device.
TEST_F(StoredToneGen, WhileLoadingVolumeWritesReachTheDeviceEvenWhenASoundLoops) {
  TToneGen t;
  t.SetLoop(true);
  t.Play();
  sound->Clear();
  ReadStoredFormInto(PanelText(), t);
  // The component already existed, so the full-volume write of construction is missing here. Left
  // comes first, while right is still 65535, and then both are 0.
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0xFFFF0000, 0x00000000}));
  sound->Clear();
  t.SetLeftVolume(50);  // loaded, and a loop was started: the next Play applies it
  EXPECT_TRUE(sound->VolumeWrites().empty());
}

// Every published value compared, floats by their bits.
void ExpectSameProperties(const TToneGen& a, const TToneGen& b) {
  for (const TPropInfo& p : ClassInfoOf(a)->Properties()) {
    const TPropValue va = p.Get(a), vb = p.Get(b);
    // Floats are taken out of the value and compared by bits, as a plain comparison would fail for
    // a NaN and miss the sign of a zero. The block is not among the properties and needs its own
    // check.
    if (p.Kind == TPropKind::Single)
      EXPECT_EQ(Bits(std::get<float>(va)), Bits(std::get<float>(vb))) << p.Name;
    else
      EXPECT_EQ(va, vb) << p.Name;
  }
}

TEST_F(StoredToneGen, AComponentWrittenAndReadBackIsTheSame) {
  TToneGen a;
  a.SetName("Tone");
  a.SetTag(-3);
  a.SetFrequency(20000);
  a.SetDuration(10);
  a.SetWaveform(static_cast<TTGWave>(77));
  a.SetAttack(0);
  a.SetHold(100);
  a.SetDecay(1);
  a.SetSustain(99);
  a.SetRelease(0);
  a.SetAsync(false);
  a.SetLoop(true);
  a.SetResolution(tg8Bit);
  a.SetQuality(tgLoQ);
  a.SetLeftVolume(12);
  a.SetRightVolume(0);
  a.SetStereo(true);
  a.SetAMUseMultiplier(false);
  // The voice is selected before its copies are set, since selecting it later would load them
  // again from the voice.
  a.SetAMLevel(tgAMLevel5);
  a.SetAMAmplitude(42);
  a.SetAMWaveform(tgTriangle);
  a.SetAMFrequency(FloatOf(0xFF800001));  // a signalling NaN
  // Voices unlike the copies, the selected one too.
  a.SetAMParameter(tgAMLevel5, -32768, -0.0f, static_cast<TTGWave>(255));
  a.SetAMParameter(tgAMLevel1, 32767, FloatOf(0x7F800000), tgNoise);
  a.SetAMParameter(tgAMLevel8, 150, FloatOf(0x00000001), tgSquare);
  const std::string text = WriteStoredForm(a);

  std::unique_ptr<TToneGen> b = Read(text);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Name(), "Tone");
  ExpectSameProperties(a, *b);
  EXPECT_EQ(BlockOf(*b), BlockOf(a));
  // Writing again catches a stored value that the checks above do not look at.
  EXPECT_EQ(WriteStoredForm(*b), text);
}

// The storing rule drops a copy of 0: reading then leaves the value that
// selecting the voice gave, while the voice itself comes back from the block.
TEST_F(StoredToneGen, AFrequencyCopyOfZeroIsNotStored) {
  TToneGen a;
  a.SetAMLevel(tgAMLevel3);
  a.SetAMFrequency(0.0f);
  std::unique_ptr<TToneGen> b = Read(WriteStoredForm(a));
  ASSERT_TRUE(b);
  // The stored AMLevel selects the third voice while it still has its default of 1.5, and no
  // AMFrequency item follows to change the copy. The block then sets the voice itself to 0 and
  // leaves the copy alone.
  EXPECT_EQ(b->AMFrequency(), 1.5f);
  EXPECT_EQ(A::Frequencies(*b)[2], 0.0f);
}

// The panel text with its block cut to the index and five records.
std::string CutShortText(int& blockLine) {
  const std::string full = PanelText();
  const size_t at = full.find("  AMArrayData = {");
  // Lines count from 1, so this is one more than the number of line breaks before the block's
  // opening line. The error is expected to name that line, not the one with the digits.
  blockLine = 1 + static_cast<int>(std::count(full.begin(), full.begin() + static_cast<long>(at), '\n'));
  std::string block = "0700000000000000000000000000003F";  // index, voice 0
  // Records for voices 1 to 4. The index is the one a full block has, so the reader goes on to
  // voice 5 and runs out of bytes.
  for (const char* r : {"5000000001000000000010C1", "9CFFFFFF0300000000000000", "00000000FF00000000004040",
                        "00800000020000000000C07F"})
    block += r;
  return full.substr(0, at) + "  AMArrayData = {\n    " + block + "}\nend\n";
}

TEST_F(StoredToneGen, ABlockCutShortIsAnErrorOfTheStoredFormWithTheVoicesReadSoFarKept) {
  int line = 0;
  const std::string text = CutShortText(line);
  TToneGen t;
  // Sevens differ from both the defaults and the records, so a voice that the block did not reach
  // can be recognised.
  for (int v = 0; v < 8; ++v) t.SetAMParameter(static_cast<TTGAMLevel>(v), 7, 7.0f, tgSawtooth);
  try {
    ReadStoredFormInto(text, t);
    ADD_FAILURE() << "no error";
  } catch (const EStoredFormError& e) {
    EXPECT_EQ(e.Line(), line);
    EXPECT_EQ(e.Message(), "Line " + std::to_string(line) + ": Error reading ToneGen1.AMArrayData: Stream read error");
  }
  EXPECT_EQ(t.ComponentState() & (csLoading | csReading), 0u);
  EXPECT_EQ(t.Frequency(), 20) << "what came before the block stays applied";
  // Voices 0 to 4 come from the block and 5 to 7 keep their sevens. Values such as -100, or a
  // waveform of 255, are taken as they stand, without being limited.
  const std::array<int16_t, 8> amplitudes{0, 80, -100, 0, -32768, 7, 7, 7};
  const std::array<TTGWave, 8> waveforms{tgSine, tgSquare, tgSawtooth, static_cast<TTGWave>(255), tgTriangle,
                                         tgSawtooth, tgSawtooth, tgSawtooth};
  const std::array<float, 8> frequencies{0.5f, -9.0f, 0.0f, 3.0f, FloatOf(0x7FC00000), 7.0f, 7.0f, 7.0f};
  EXPECT_EQ(A::Amplitudes(t), amplitudes);
  EXPECT_EQ(A::Waveforms(t), waveforms);
  // By bits, because voice 4 holds a NaN.
  for (int v = 0; v < 8; ++v) EXPECT_EQ(Bits(A::Frequencies(t)[v]), Bits(frequencies[v])) << v;

  // Read as a new component, the failed one is destroyed.
  TComponent owner;
  // The owner must not be left with a half-read component, and the one instance still counted is
  // t.
  EXPECT_THROW(ReadStoredForm(text, &owner), EStoredFormError);
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_EQ(TToneGen::GetInstanceCount(), 1);
}

struct RefusedRow {
  const char* name;
  const char* item;  // on line 3, after a valid line 2
};

class RefusedTexts : public ToneGenTest, public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(RefusedTexts, NameTheLineAndApplyNothing) {
  const std::string text = std::string("object ToneGen1: TToneGen\n  Frequency = 20\n  ") + GetParam().item + "\nend\n";
  TToneGen t;
  sound->Clear();
  try {
    ReadStoredFormInto(text, t);
    ADD_FAILURE() << "accepted";
  } catch (const EStoredFormError& e) {
    EXPECT_EQ(e.Line(), 3) << e.Message();
  }
  EXPECT_EQ(t.Frequency(), 440);
  EXPECT_EQ(t.Name(), "");
  EXPECT_EQ(A::Frequencies(t)[0], 0.5f);
  EXPECT_EQ(t.ComponentState() & (csLoading | csReading), 0u);
  EXPECT_TRUE(sound->VolumeWrites().empty());
}

// One fault to a row, in an otherwise valid text. 40000 is above the 32767 that a signed 16-bit
// property can hold, and three hex digits do not make whole bytes.
INSTANTIATE_TEST_SUITE_P(Faults, RefusedTexts,
                         ::testing::Values(RefusedRow{"UnknownVoice", "AMLevel = tgAMLevel9"},
                                           RefusedRow{"FloatForAnInteger", "AMAmplitude = 1.5"},
                                           RefusedRow{"BeyondSigned16Bits", "Frequency = 40000"},
                                           RefusedRow{"TextForAFloat", "AMFrequency = 'half'"},
                                           RefusedRow{"BlockAsANumber", "AMArrayData = 7"},
                                           RefusedRow{"NumberAsABlock", "LeftVolume = {00}"},
                                           RefusedRow{"UnknownProperty", "AMOctave = 4"},
                                           RefusedRow{"OddHexDigits", "AMArrayData = {070}"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

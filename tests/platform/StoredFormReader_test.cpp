/*
 * Checks that text in the stored form turns back into a tree of components, and that faulty text
 * is refused with the right line and message. The tests give written or hand-made text to
 * ReadStoredForm, which creates the root under an owner, or to ReadStoredFormInto, which fills a
 * component that is already there. TRecordingThing notes its setters and callbacks as they run, so
 * the order can be compared as well as the final values. One table holds accepted spellings,
 * another holds faults, and each fault in it is tried through both entry points. The fixture
 * registers the class first, since reading finds classes by name.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ClassRegistry.h"
#include "RecordingComponents.h"
#include "StoredForm.h"

namespace {

using platform::testing::shSquare;
using platform::testing::shStar;
using platform::testing::TRecordingThing;
using platform::testing::TShape;
using Thing = TRecordingThing;
using Call = Thing::Call;

// Floats are compared as bit patterns because == is not enough: a NaN differs from itself, and
// -0.0 equals 0.0 although the sign bits differ.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
uint64_t Bits(double d) { return std::bit_cast<uint64_t>(d); }
float FloatOf(uint32_t b) { return std::bit_cast<float>(b); }
double DoubleOf(uint64_t b) { return std::bit_cast<double>(b); }

std::string Form(const std::string& body) {
  return "object Thing1: TRecordingThing\n" + body + "end\n";
}

// Uses EXPECT_NE because the ASSERT macros return without a value and do not compile in a function
// that returns one. The component belongs to owner, not to the caller.
Thing* Read(const std::string& text, TComponent& owner) {
  auto* thing = dynamic_cast<Thing*>(ReadStoredForm(text, &owner));
  EXPECT_NE(thing, nullptr);
  return thing;
}

bool Loading(const TComponent& c) { return (c.ComponentState() & csLoading) != 0; }

// GoogleTest builds a new fixture for each test, so owner starts without components, which the
// counts of 0 after a refused form rely on. Register runs before each test and so has to bear
// being repeated.
class StoredFormReader : public ::testing::Test {
 protected:
  void SetUp() override { Thing::Register(); }
  TComponent owner{nullptr};
};

// The values sit at the edges of their types or need a special spelling, and they differ from
// those of a new component, so a property that is skipped cannot pass by luck.
TEST_F(StoredFormReader, RoundTripGivesTheSameProperties) {
  Thing a(nullptr);
  a.SetName("Thing1");
  a.SetTag(-12);
  a.SetCount(-32768);
  a.SetSmall(-128);
  a.SetOctet(255);
  a.SetWide(2147483647);
  a.SetUnsigned(4294967295u);
  // 200 has no enumerator, so the text holds the number and the reader must take it by ordinal.
  a.SetShape(static_cast<TShape>(200));
  a.SetPen(shSquare);
  a.SetEnabled(false);
  a.SetVisible(true);
  // A NaN with its own payload. A plain NaN in the text would read back as 0x7FC00000 and lose it.
  a.SetLevel(FloatOf(0x7FC0ABCD));
  // Gain has the default 1, so -0.0 is stored. Level and Ratio have no default and leave out a
  // zero of either sign.
  a.SetGain(-0.0f);
  a.SetRatio(1.0 / 3.0);
  // The length is given because the string holds a NUL, at which the constructor from a plain
  // literal would stop.
  a.SetCaption(std::string("it's\r\n\0'x'\x7F Мелодан", 22));
  a.SetHint("''");
  a.SetDesignPosition(64, -1);
  a.blob = {0x00, 0xFF, 0x10};
  a.records[0] = -1;
  a.records[3] = 0x7FFFFFFF;
  // Two further levels check that reading rebuilds ownership below the root and not just its
  // direct children.
  auto* inner = new Thing(&a);
  inner->SetName("Inner");
  inner->SetCount(1);
  (new TComponent(inner))->SetTag(5);
  const std::string text = WriteStoredForm(a);

  Thing* b = Read(text, owner);
  EXPECT_EQ(b->Owner(), &owner);
  EXPECT_EQ(b->Name(), "Thing1");
  EXPECT_EQ(b->Tag(), -12);
  EXPECT_EQ(b->Count(), -32768);
  EXPECT_EQ(b->Small(), -128);
  EXPECT_EQ(b->Octet(), 255);
  EXPECT_EQ(b->Wide(), 2147483647);
  EXPECT_EQ(b->Unsigned(), 4294967295u);
  EXPECT_EQ(b->Shape(), 200);
  EXPECT_EQ(b->Pen(), shSquare);
  EXPECT_FALSE(b->Enabled());
  EXPECT_TRUE(b->Visible());
  EXPECT_EQ(Bits(b->Level()), 0x7FC0ABCDu);
  EXPECT_EQ(Bits(b->Gain()), 0x80000000u);
  EXPECT_EQ(Bits(b->Ratio()), Bits(1.0 / 3.0));
  EXPECT_EQ(b->Caption(), a.Caption());
  EXPECT_EQ(b->Hint(), "''");
  EXPECT_EQ(b->DesignLeft(), 64);
  EXPECT_EQ(b->DesignTop(), -1);
  EXPECT_EQ(b->blob, a.blob);
  EXPECT_EQ(std::vector<int32_t>(b->records, b->records + 4),
            (std::vector<int32_t>{-1, 0, 0, 0x7FFFFFFF}));
  ASSERT_EQ(b->ComponentCount(), 1);
  auto* readInner = dynamic_cast<Thing*>(b->FindComponent("Inner"));
  ASSERT_NE(readInner, nullptr);
  EXPECT_EQ(readInner->Count(), 1);
  ASSERT_EQ(readInner->ComponentCount(), 1);
  // The innermost component has no name, so it is reached by index instead of by FindComponent.
  EXPECT_EQ(readInner->Components(0)->Tag(), 5);
  // Writing the copy again also catches differences that the comparisons above do not look at,
  // such as the order of the items.
  EXPECT_EQ(WriteStoredForm(*b), text);
}

// Every float pattern but zero (which a float without default leaves out)
// comes back with the same bits.
TEST_F(StoredFormReader, FloatsRoundTripBitForBit) {
  // Edges of the single format: smallest and largest subnormal, smallest normal, largest finite
  // values, the neighbour of 1, infinities, and quiet and signalling NaNs.
  std::vector<uint32_t> singles = {0x00000001, 0x80000001, 0x007FFFFF, 0x00800000, 0x7F7FFFFF,
                                   0xFF7FFFFF, 0x3F800001, 0x3EAAAAAB, 0x7F800000, 0xFF800000,
                                   0x7FC00000, 0xFFC00000, 0x7F800001, 0x7FBFFFFF, 0xFFFFFFFF};
  // The same kind of edges for 64 bits; 0x3FB999999999999A is the double nearest to 0.1.
  std::vector<uint64_t> doubles = {1,
                                   0x000FFFFFFFFFFFFF,
                                   0x7FEFFFFFFFFFFFFF,
                                   0x3FB999999999999A,
                                   0x7FF0000000000000,
                                   0xFFF0000000000000,
                                   0x7FF0000000000001,
                                   0xFFFFFFFFFFFFFFFF};
  // A fixed seed makes a failure repeat with the same patterns.
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 3000; ++i) {
    singles.push_back(static_cast<uint32_t>(random()));
    doubles.push_back(random());
  }
  // There are 3015 singles and 3008 doubles, so the index into doubles wraps: singles 3008 to 3014
  // are paired with doubles 0 to 6 again.
  for (size_t i = 0; i < singles.size(); ++i) {
    Thing a(nullptr);
    a.SetLevel(FloatOf(singles[i]));
    // Flipping the sign bit tries the same magnitude with the other sign, on a property that has a
    // default. Should the result be the default 1, it is left out of the text and still matches,
    // because a new component starts at 1.
    a.SetGain(FloatOf(singles[i] ^ 0x80000000));
    a.SetRatio(DoubleOf(doubles[i % doubles.size()]));
    // A zero is left out of the text, so -0.0 would come back as 0.0 and fail on the sign bit. A
    // NaN equals nothing, so it gets past this line and is checked.
    if (a.Level() == 0 || a.Ratio() == 0) continue;
    TComponent o(nullptr);
    Thing* b = Read(WriteStoredForm(a), o);
    // The text goes into the message because the pattern comes from a generator and the test's
    // name does not show it.
    ASSERT_EQ(Bits(b->Level()), singles[i]) << WriteStoredForm(a);
    ASSERT_EQ(Bits(b->Gain()), singles[i] ^ 0x80000000) << WriteStoredForm(a);
    ASSERT_EQ(Bits(b->Ratio()), doubles[i % doubles.size()]) << WriteStoredForm(a);
  }
}

TEST_F(StoredFormReader, AppliesInStoredOrderWhileLoadingThenCallsLoaded) {
  Thing* t = Read(Form("  Wide = 3\n"
                       "  Left = 64\n"
                       "  Count = 7\n"
                       "  Records = {00000000 2A000000}\n"
                       "  Shape = shStar\n"
                       "  Blob = {ABCD}\n"
                       "  Count = 8\n"
                       "  Small = -1\n"),
                  owner);
  // Left is second in the text but has no entry, and Count has two: a repeated item is applied
  // again, so the later 8 wins.
  EXPECT_EQ(t->calls, (std::vector<Call>{{"Wide", true},
                                         {"Count", true},
                                         {"Records", true},
                                         {"Shape", true},
                                         {"Blob", true},
                                         {"Count", true},
                                         {"Small", true},
                                         {"Loaded", true}}));
  EXPECT_FALSE(Loading(*t));
  EXPECT_FALSE(t->ComponentState() & csReading);
  EXPECT_EQ(t->Count(), 8);
  EXPECT_EQ(t->Shape(), shStar);
  // The block holds little-endian 32-bit integers. The first, 0, is the index of the last record,
  // and 2A000000 is 0x2A, so records[0] becomes 42.
  EXPECT_EQ(t->records[0], 42);
  EXPECT_EQ(t->blob, (std::vector<uint8_t>{0xAB, 0xCD}));
  // The design position is kept and does nothing else.
  EXPECT_EQ(t->DesignLeft(), 64);
  EXPECT_EQ(t->DesignTop(), 0);
}

// Loaded comes once every component of the form has its values.
TEST_F(StoredFormReader, ReadsIntoARootAndLoadsAllAtTheEnd) {
  std::vector<std::string> journal;
  // The journal is static and shared by the things in the form, which gives one order across
  // components, where calls belongs to a single one.
  Thing::journal = &journal;
  Thing root(nullptr);
  ReadStoredFormInto(
      "object Main: TRecordingThing\n"
      "  Count = 1\n"
      "  object Child1: TRecordingThing\n"
      "    Count = 2\n"
      "    object Grandchild: TRecordingThing\n"
      "      Count = 3\n"
      "    end\n"
      "  end\n"
      "  object Child2: TComponent\n"
      "    Tag = 4\n"
      "    Top = 8\n"
      "  end\n"
      "end\n",
      root);
  // Cleared before the local vector goes out of scope, or a Thing in a later test would write
  // through a dangling pointer.
  Thing::journal = nullptr;
  // Child2 is a plain TComponent and leaves no entry. Loaded runs from the root inwards, in the
  // order in which the objects stand in the text.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"Main.Count", "Child1.Count", "Grandchild.Count",
                                      "Main.Loaded", "Child1.Loaded", "Grandchild.Loaded"}));
  // The root was made without a name and takes the one in the header.
  EXPECT_EQ(root.Name(), "Main");
  EXPECT_FALSE(Loading(root));
  ASSERT_EQ(root.ComponentCount(), 2);
  auto* child1 = dynamic_cast<Thing*>(root.FindComponent("Child1"));
  ASSERT_NE(child1, nullptr);
  EXPECT_EQ(child1->Owner(), &root);
  ASSERT_EQ(child1->ComponentCount(), 1);
  EXPECT_EQ(child1->Components(0)->Name(), "Grandchild");
  TComponent* child2 = root.FindComponent("Child2");
  ASSERT_NE(child2, nullptr);
  EXPECT_EQ(child2->Tag(), 4);
  EXPECT_EQ(child2->DesignTop(), 8);
  EXPECT_FALSE(Loading(*child2));
}

// One accepted way to write an item. The item comes without indentation or final line break, which
// the test adds.
struct SpellingRow {
  const char* name;
  const char* item;
  std::function<void(const Thing&)> check;
};

class AcceptedSpelling : public StoredFormReader,
                         public ::testing::WithParamInterface<SpellingRow> {};

TEST_P(AcceptedSpelling, ReadsTheValue) {
  Thing* t = Read(Form(std::string("  ") + GetParam().item + "\n"), owner);
  GetParam().check(*t);
}

// FloatRoundedOnceToSingle lies just above 1 + 2^-24, halfway between 1 and the next single,
// 0x3F800001. Going through a double first would drop the tail, leave an exact tie and round to 1.
// A # code is a Unicode code point that becomes UTF-8: 1052 is U+041C and 128512 is U+1F600, which
// takes four bytes. NegativeIndexReadsNothing has -1 as the last index, so no record is read, and
// the four bytes left over are no error.
const SpellingRow kSpellings[] = {
    {"HexInteger", "count = $7FFF", [](const Thing& t) { EXPECT_EQ(t.Count(), 32767); }},
    {"PlusSign", "Count = +12", [](const Thing& t) { EXPECT_EQ(t.Count(), 12); }},
    {"NameCaseIgnored", "SHAPE = SHSTAR", [](const Thing& t) { EXPECT_EQ(t.Shape(), shStar); }},
    {"EnumByOrdinal", "Shape = 255", [](const Thing& t) { EXPECT_EQ(t.Shape(), 255); }},
    {"BooleanCaseIgnored", "enabled = false", [](const Thing& t) { EXPECT_FALSE(t.Enabled()); }},
    {"IntegerForFloat", "Level = 3", [](const Thing& t) { EXPECT_EQ(t.Level(), 3.0f); }},
    {"FloatRoundedOnceToSingle", "Level = 1.00000005960464477539062500001",
     [](const Thing& t) { EXPECT_EQ(Bits(t.Level()), 0x3F800001u); }},
    {"FloatExponent", "Level = -2.5E-3", [](const Thing& t) { EXPECT_EQ(t.Level(), -0.0025f); }},
    {"DefaultNaN", "Level = NaN", [](const Thing& t) { EXPECT_EQ(Bits(t.Level()), 0x7FC00000u); }},
    {"NaNPatternAnyCase", "Level = nan($7fc00001)",
     [](const Thing& t) { EXPECT_EQ(Bits(t.Level()), 0x7FC00001u); }},
    {"MinusInfinity", "Ratio = -inf",
     [](const Thing& t) { EXPECT_EQ(t.Ratio(), -std::numeric_limits<double>::infinity()); }},
    {"StringParts", "Caption = 'Ab'#1052'c'''",
     [](const Thing& t) { EXPECT_EQ(t.Caption(), "AbМc'"); }},
    {"StringAstralCode", "Caption = #128512",
     [](const Thing& t) { EXPECT_EQ(t.Caption(), "\xF0\x9F\x98\x80"); }},
    {"ValueOnTheNextLine", "Caption =\n    'x'",
     [](const Thing& t) { EXPECT_EQ(t.Caption(), "x"); }},
    {"HexOverLinesAnyCase", "Blob = {\n    0a0B\n    0C }",
     [](const Thing& t) {
       // White space and line breaks may stand between pairs of digits and before the closing
       // brace, so the two lines give three bytes.
       EXPECT_EQ(t.blob, (std::vector<uint8_t>{0x0A, 0x0B, 0x0C}));
     }},
    {"EmptyBlock", "Blob = {}", [](const Thing& t) { EXPECT_TRUE(t.blob.empty()); }},
    {"NegativeIndexReadsNothing", "Records = {FFFFFFFF01000000}",
     [](const Thing& t) { EXPECT_EQ(t.records[0], 0); }},
};

// GoogleTest wants unique test names made of letters, digits and underscores, so new rows must
// keep to that.
INSTANTIATE_TEST_SUITE_P(Values, AcceptedSpelling, ::testing::ValuesIn(kSpellings),
                         [](const auto& test) { return std::string(test.param.name); });

// Tells how far reading got. Check stands for faults found before a component is changed, Apply
// for those that show up while items are being applied. The choice decides what is expected of a
// root that was passed in.
enum class Stage { Check, Apply };

// The line is kept apart from the message because the exception gives it in both ways, through
// Line() and within its text.
struct ErrorRow {
  const char* name;
  std::string text;
  int line;
  const char* message;
  Stage stage = Stage::Check;  // Apply: found while applying, after what came before it
};

// GoogleTest finds these overloads by argument-dependent lookup. Without them a failing row would
// be printed as raw bytes.
void PrintTo(const ErrorRow& row, std::ostream* os) { *os << row.name; }
void PrintTo(const SpellingRow& row, std::ostream* os) { *os << row.name; }

std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "object TComponent\n";
  for (int i = 0; i < depth; ++i) text += "end\n";
  return text;
}

const ErrorRow kErrors[] = {
    {"MissingEquals", Form("  Count 5\n"), 2, "Line 2: '=' expected"},
    {"JunkValue", Form("  Count = 5\n  Wide = @\n"), 3, "Line 3: Invalid property value"},
    {"LettersAfterNumber", Form("  Count = 20abc\n"), 2, "Line 2: Invalid property value"},
    {"NotAnObject", "thing Thing1: TRecordingThing\nend\n", 1, "Line 1: 'object' expected"},
    {"EmptyText", "", 1, "Line 1: 'object' expected"},
    {"MissingEnd", "object Thing1: TRecordingThing\n  Count = 5\n", 3, "Line 3: 'end' expected"},
    {"TextAfterEnd", Form("") + "object X: TComponent\nend\n", 3,
     "Line 3: Text after the end of the stored form"},
    {"ItemAfterInnerObject", Form("  object A: TComponent\n  end\n  Count = 5\n"), 4,
     "Line 4: 'object' or 'end' expected"},
    {"UnterminatedString", Form("  Caption = 'abc\n"), 2, "Line 2: Unterminated string"},
    {"SurrogateCode", Form("  Caption = #55296\n"), 2, "Line 2: Invalid character code"},
    {"TooDeep", Nested(65), 65, "Line 65: Objects nested more than 64 deep"},
    {"UnknownProperty", Form("  Count = 5\n  Colour = 3\n"), 3,
     "Line 3: Error reading Thing1.Colour: Property Colour does not exist"},
    {"NameAsItem", Form("  Name = 'Other'\n"), 2,
     "Line 2: Error reading Thing1.Name: Property Name is not stored as an item"},
    {"UnknownClass", "object Thing1: TNoSuchThing\nend\n", 1,
     "Line 1: Class TNoSuchThing not found"},
    {"UnknownInnerClass", Form("  Count = 5\n  object A: TNoSuchThing\n  end\n"), 3,
     "Line 3: Class TNoSuchThing not found"},
    {"DuplicateName", Form("  object A: TComponent\n  end\n  object a: TComponent\n  end\n"), 4,
     "Line 4: A component named a already exists"},
    {"StringForInteger", Form("  Count = 'five'\n"), 2,
     "Line 2: Error reading Thing1.Count: Integer value expected"},
    {"FloatForInteger", Form("  Count = 1.5\n"), 2,
     "Line 2: Error reading Thing1.Count: Integer value expected"},
    {"IntegerForBoolean", Form("  Enabled = 1\n"), 2,
     "Line 2: Error reading Thing1.Enabled: Boolean value expected (True or False)"},
    {"StringForEnum", Form("  Shape = 'shStar'\n"), 2,
     "Line 2: Error reading Thing1.Shape: Enumeration value expected"},
    {"UnknownEnumName", Form("  Shape = shOval\n"), 2,
     "Line 2: Error reading Thing1.Shape: Invalid enumeration value shOval"},
    {"BooleanForFloat", Form("  Level = True\n"), 2,
     "Line 2: Error reading Thing1.Level: Float value expected"},
    {"IntegerForString", Form("  Caption = 5\n"), 2,
     "Line 2: Error reading Thing1.Caption: String value expected"},
    {"BinaryForPublished", Form("  Count = {00}\n"), 2,
     "Line 2: Error reading Thing1.Count: Binary data is not a value of this property"},
    {"ValueForBinary", Form("  Blob = 5\n"), 2,
     "Line 2: Error reading Thing1.Blob: Binary data expected"},
    {"BinaryForDesignPosition", Form("  Left = {00}\n"), 2,
     "Line 2: Error reading Thing1.Left: Binary data is not a value of this property"},
    {"AboveSigned16", Form("  Count = 32768\n"), 2,
     "Line 2: Error reading Thing1.Count: Value 32768 out of range (-32768..32767)"},
    {"BelowSigned16", Form("  Count = -32769\n"), 2,
     "Line 2: Error reading Thing1.Count: Value -32769 out of range (-32768..32767)"},
    {"BelowUnsigned8", Form("  Octet = -1\n"), 2,
     "Line 2: Error reading Thing1.Octet: Value -1 out of range (0..255)"},
    {"AboveUnsigned32", Form("  Unsigned = $100000000\n"), 2,
     "Line 2: Error reading Thing1.Unsigned: Value 4294967296 out of range (0..4294967295)"},
    {"EnumAboveItsByte", Form("  Pen = 256\n"), 2,
     "Line 2: Error reading Thing1.Pen: Value 256 out of range (0..255)"},
    {"AboveSingle", Form("  Level = 1e39\n"), 2,
     "Line 2: Error reading Thing1.Level: Value 1e39 out of range of a 32-bit float"},
    {"Above64Bits", Form("  Wide = 99999999999999999999\n"), 2,
     "Line 2: Integer value out of range"},
    {"InfinityAsNaNPattern", Form("  Level = NaN($7F800000)\n"), 2,
     "Line 2: Error reading Thing1.Level: Not a NaN pattern"},
    {"DoubleNaNPatternForSingle", Form("  Level = NaN($7FF8000000000000)\n"), 2,
     "Line 2: Error reading Thing1.Level: NaN pattern out of range of a 32-bit float"},
    {"OddHexDigits", Form("  Blob = {\n    ABC}\n"), 2,
     "Line 2: Odd number of hexadecimal digits in binary data"},
    {"NotAHexDigit", Form("  Blob = {\n    0G}\n"), 3,
     "Line 3: Invalid hexadecimal digit in binary data"},
    {"UnterminatedBinary", "object Thing1: TRecordingThing\n  Blob = {00\n", 2,
     "Line 2: Unterminated binary data"},
    // Found only while applying: the items before stay applied.
    {"BlockCutShort", Form("  Count = 7\n  Records = {\n    07000000 2A000000}\n  Wide = 9\n"), 3,
     "Line 3: Error reading Thing1.Records: Stream read error", Stage::Apply},
    {"BlockCutShortInInnerObject",
     Form("  Count = 7\n  object Inner: TRecordingThing\n    Records = {FFFFFF}\n  end\n"), 4,
     "Line 4: Error reading Inner.Records: Stream read error", Stage::Apply},
    {"DesignPositionNotANumber", Form("  Count = 7\n  Left = 'x'\n"), 3,
     "Line 3: Error reading Thing1.Left: Integer value expected", Stage::Apply},
    {"DesignPositionAbove32Bits", Form("  Count = 7\n  Left = 4294967296\n"), 3,
     "Line 3: Error reading Thing1.Left: Value 4294967296 out of range of a 32-bit integer",
     Stage::Apply},
};

class RefusedForm : public StoredFormReader, public ::testing::WithParamInterface<ErrorRow> {};

// A root that was created and partly filled is removed again, so the owner stays empty for Apply
// rows too. ReadStoredFormInto differs here: its root keeps what was applied.
TEST_P(RefusedForm, NamesTheLineAndLeavesNothingCreated) {
  const ErrorRow& row = GetParam();
  try {
    ReadStoredForm(row.text, &owner);
    // Without this, a form read without an exception would skip the checks in the handler.
    FAIL() << "read as a success";
  } catch (const EStoredFormError& e) {
    EXPECT_EQ(e.Line(), row.line);
    EXPECT_EQ(e.Message(), row.message);
  }
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST_P(RefusedForm, IntoARootAppliesNothingBeforeTheFault) {
  const ErrorRow& row = GetParam();
  Thing root(nullptr);
  root.SetName("Root");
  // Drops what the setup may have recorded, so the entries checked below come from reading.
  root.calls.clear();
  try {
    // The outermost object of TooDeep is a TComponent, which does not match root, yet the nesting
    // is what gets reported: syntax is checked before classes are compared.
    ReadStoredFormInto(row.text, root);
    FAIL() << "read as a success";
  } catch (const EStoredFormError& e) {
    EXPECT_EQ(e.Message(), row.message);
  }
  EXPECT_FALSE(Loading(root));
  // Inner objects created before an Apply fault are removed, although values set on the root
  // itself remain.
  EXPECT_EQ(root.ComponentCount(), 0);
  if (row.stage == Stage::Check) {
    // Even Loaded does not run, and the name in the header is not taken over, since the checks
    // come before the first change.
    EXPECT_TRUE(root.calls.empty());
    EXPECT_EQ(root.Name(), "Root");
  } else {
    // Stops here on an empty list, for which front and back are undefined. The Apply rows start
    // with Count = 7 so that a kept value can be seen, and Loaded still comes last although the
    // read failed.
    ASSERT_FALSE(root.calls.empty());
    EXPECT_EQ(root.calls.front(), (Call{"Count", true}));
    EXPECT_EQ(root.calls.back(), (Call{"Loaded", true}));
    EXPECT_EQ(root.Count(), 7);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedForm, ::testing::ValuesIn(kErrors),
                         [](const auto& test) { return std::string(test.param.name); });

// A block cut short: what the callback read before the fault stays, the rest
// of the form is not applied, every component is loaded, the caller is told.
TEST_F(StoredFormReader, CutShortBlockKeepsWhatWasReadAndStops) {
  Thing root(nullptr);
  // The block does not hold -5, so an untouched record can be told from one that was read.
  for (int32_t& r : root.records) r = -5;
  root.calls.clear();
  // The leading 7 asks for eight records but two follow: 2A is 42, 2B is 43, and the third read
  // fails.
  EXPECT_THROW(ReadStoredFormInto(Form("  Count = 7\n"
                                       "  Records = {07000000 2A000000 2B000000}\n"
                                       "  Wide = 9\n"),
                                  root),
               EStoredFormError);
  EXPECT_EQ(std::vector<int32_t>(root.records, root.records + 4),
            (std::vector<int32_t>{42, 43, -5, -5}));
  // Wide stands after the block, so its 9 is not applied and the starting 0 remains.
  EXPECT_EQ(root.Wide(), 0);
  EXPECT_EQ(root.calls, (std::vector<Call>{{"Count", true}, {"Records", true}, {"Loaded", true}}));
  EXPECT_FALSE(Loading(root));
}

// Names are checked against components that were there before the read, both beside a new root and
// inside a root that was passed in.
TEST_F(StoredFormReader, RefusesANameTheOwnerAlreadyHas) {
  (new TComponent(&owner))->SetName("Thing1");
  try {
    ReadStoredForm(Form("  Count = 1\n"), &owner);
    FAIL() << "read as a success";
  } catch (const EStoredFormError& e) {
    EXPECT_EQ(e.Message(), "Line 1: A component named Thing1 already exists");
  }
  Thing root(nullptr);
  (new TComponent(&root))->SetName("A");
  try {
    ReadStoredFormInto(Form("  Count = 1\n  object A: TComponent\n  end\n"), root);
    FAIL() << "read as a success";
  } catch (const EStoredFormError& e) {
    EXPECT_EQ(e.Message(), "Line 3: A component named A already exists");
  }
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(root.ComponentCount(), 1);
  EXPECT_EQ(root.Count(), 5);
}

// Throws when the TComponent base is already built and has joined its owner, so the failed
// creation must also undo that link.
struct TThrowing : TComponent {
  explicit TThrowing(TComponent* AOwner) : TComponent(AOwner) { throw Exception("boom"); }
};
// The pure virtual method means that no instance can be made, yet the class can be registered. The
// refusal comes when a form asks for one.
struct TAbstract : TComponent {
  using TComponent::TComponent;
  virtual void Draw() = 0;
};

TEST_F(StoredFormReader, ConstructorFaultsLeaveNothingCreated) {
  RegisterClass<TThrowing>("TThrowing", {});
  RegisterClass<TAbstract>("TAbstract", {});
  // In the first case A is sound and stands before Bad, so a component that could be created must
  // go as well when a later one fails.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {Form("  object A: TComponent\n  end\n  object Bad: TThrowing\n  end\n"),
       "Line 4: Error creating Bad: boom"},
      {Form("  object A: TAbstract\n  end\n"), "Line 2: Class TAbstract cannot be created"},
  };
  for (const auto& c : cases) {
    try {
      ReadStoredForm(c.text, &owner);
      // Unlike FAIL, this does not return, so the next case still runs.
      ADD_FAILURE() << "read as a success";
    } catch (const EStoredFormError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(owner.ComponentCount(), 0);
  }
}

// Being a base class is not enough: TRecordingThing derives from TComponent, and the text is still
// refused.
TEST_F(StoredFormReader, RefusesARootOfAnotherClass) {
  Thing root(nullptr);
  try {
    ReadStoredFormInto("object X: TComponent\n  Tag = 1\nend\n", root);
    FAIL() << "read as a success";
  } catch (const EStoredFormError& e) {
    EXPECT_EQ(e.Message(), "Line 1: Class TComponent does not match the class of TRecordingThing");
  }
  // Tag exists on the root too and could have been set, so 0 shows that the class is compared
  // before items are applied.
  EXPECT_EQ(root.Tag(), 0);
}

}  // namespace

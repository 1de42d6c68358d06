/*
 * Checks the text that WriteStoredForm makes from a component: which properties it stores, how it
 * spells their values and in what order the parts follow. Each row of a table sets up a new
 * component and compares the one line that LineOf finds, while separate tests compare whole texts
 * with extra data and owned components. The class registry is tested here as well, since the
 * writer depends on it for the name and properties of a class. A class must be registered before
 * it is written, and the last test checks the refusal when it is not.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "ClassRegistry.h"
#include "RecordingComponents.h"
#include "StoredForm.h"

namespace {

using platform::testing::TRecordingThing;
using platform::testing::TShape;
using Thing = TRecordingThing;

// Reaches values that are awkward to write as literals, such as the smallest subnormal or a NaN
// with a payload.
float FloatBits(uint32_t bits) { return std::bit_cast<float>(bits); }

// The line a written new component holds for the property, or "" if none.
std::string LineOf(Thing& t, const std::string& property) {
  const std::string text = WriteStoredForm(t);
  // The line break and exactly two spaces tie the match to the outer component, since items of an
  // inner object are indented by four or more. They also keep a longer name with the same ending
  // from matching.
  const std::string key = "\n  " + property + " = ";
  const size_t at = text.find(key);
  if (at == std::string::npos) return "";
  EXPECT_EQ(text.find(key, at + 1), std::string::npos) << "stored twice";
  // Skips the line break and the indentation, and looks for the next break from at + 1 so as not
  // to find the key's own. With at = 0 and the line "Count = 6", that break is at 12 and the
  // length is 12 - 0 - 3 = 9.
  return text.substr(at + 3, text.find('\n', at + 1) - at - 3);
}

// The setter runs on a new component, so one with an empty body tests the starting value.
struct StoringRow {
  const char* name;
  std::function<void(Thing&)> set;
  const char* property;
  const char* line;  // "" when the rule leaves the property out
};

void PrintTo(const StoringRow& row, std::ostream* os) { *os << row.name; }

class StoringRule : public ::testing::TestWithParam<StoringRow> {
 protected:
  void SetUp() override { Thing::Register(); }
};

TEST_P(StoringRule, StoresExactlyWhatTheRuleSays) {
  Thing t(nullptr);
  GetParam().set(t);
  EXPECT_EQ(LineOf(t, GetParam().property), GetParam().line);
}

// Count has the default 5, Gain has 1 and Level has none, which is why -0.0 is stored for Gain and
// left out for Level. FloatShortestDecimal expects the fewest digits that give the same single
// again: 0.1, not the 0.10000000149011612 that this value would need as a double. A NaN carries
// its full pattern, eight digits for a single and sixteen for a double, so the sign and payload
// survive.
const StoringRow kStoringRows[] = {
    // With a default: stored only when the value differs from it.
    {"IntegerAtDefault", [](Thing& t) { t.SetCount(5); }, "Count", ""},
    {"IntegerOffDefault", [](Thing& t) { t.SetCount(6); }, "Count", "Count = 6"},
    {"IntegerLowest", [](Thing& t) { t.SetCount(-32768); }, "Count", "Count = -32768"},
    {"UnsignedByteAtDefault", [](Thing&) {}, "Octet", ""},
    {"UnsignedByteHighest", [](Thing& t) { t.SetOctet(255); }, "Octet", "Octet = 255"},
    {"UnsignedWordHighest", [](Thing& t) { t.SetUnsigned(4294967295u); }, "Unsigned",
     "Unsigned = 4294967295"},
    {"TagAtDefault", [](Thing&) {}, "Tag", ""},
    {"TagOffDefault", [](Thing& t) { t.SetTag(-7); }, "Tag", "Tag = -7"},
    {"EnumAtDefault", [](Thing&) {}, "Shape", ""},
    {"EnumOffDefault", [](Thing& t) { t.SetShape(platform::testing::shStar); }, "Shape",
     "Shape = shStar"},
    {"EnumOrdinalWithoutName", [](Thing& t) { t.SetShape(static_cast<TShape>(200)); }, "Shape",
     "Shape = 200"},
    {"BooleanAtDefault", [](Thing& t) { t.SetEnabled(true); }, "Enabled", ""},
    {"BooleanOffDefault", [](Thing& t) { t.SetEnabled(false); }, "Enabled", "Enabled = False"},
    {"FloatAtDefault", [](Thing& t) { t.SetGain(1.0f); }, "Gain", ""},
    {"FloatOffDefault", [](Thing& t) { t.SetGain(0.0f); }, "Gain", "Gain = 0.0"},
    {"FloatNegativeZeroOffDefault", [](Thing& t) { t.SetGain(-0.0f); }, "Gain", "Gain = -0.0"},
    {"StringAtDefault", [](Thing& t) { t.SetHint(""); }, "Hint", ""},
    {"StringOffDefault", [](Thing& t) { t.SetHint("x"); }, "Hint", "Hint = 'x'"},
    // Without default: always, except a float that is 0.
    {"IntegerWithoutDefaultAtZero", [](Thing&) {}, "Wide", "Wide = 0"},
    {"IntegerWithoutDefaultLowest", [](Thing& t) { t.SetWide(-2147483647 - 1); }, "Wide",
     "Wide = -2147483648"},
    {"SignedByteWithoutDefault", [](Thing& t) { t.SetSmall(-128); }, "Small", "Small = -128"},
    {"EnumWithoutDefault", [](Thing&) {}, "Pen", "Pen = shRound"},
    {"EnumWithoutDefaultUnnamed", [](Thing& t) { t.SetPen(static_cast<TShape>(3)); }, "Pen",
     "Pen = 3"},
    {"BooleanWithoutDefault", [](Thing&) {}, "Visible", "Visible = False"},
    {"StringWithoutDefault", [](Thing&) {}, "Caption", "Caption = ''"},
    {"FloatZero", [](Thing& t) { t.SetLevel(0.0f); }, "Level", ""},
    {"FloatNegativeZero", [](Thing& t) { t.SetLevel(-0.0f); }, "Level", ""},
    {"DoubleZero", [](Thing& t) { t.SetRatio(-0.0); }, "Ratio", ""},
    {"FloatHalf", [](Thing& t) { t.SetLevel(0.5f); }, "Level", "Level = 0.5"},
    {"FloatWholeNumber", [](Thing& t) { t.SetLevel(4.0f); }, "Level", "Level = 4.0"},
    {"FloatShortestDecimal", [](Thing& t) { t.SetLevel(0.1f); }, "Level", "Level = 0.1"},
    {"DoubleShortestDecimal", [](Thing& t) { t.SetRatio(0.1); }, "Ratio", "Ratio = 0.1"},
    {"FloatSmallestSubnormal", [](Thing& t) { t.SetLevel(FloatBits(1)); }, "Level",
     "Level = 1e-45"},
    {"FloatLargest", [](Thing& t) { t.SetLevel(std::numeric_limits<float>::max()); }, "Level",
     "Level = 3.4028235e+38"},
    {"FloatMinusInfinity", [](Thing& t) { t.SetLevel(-INFINITY); }, "Level", "Level = -Inf"},
    {"FloatInfinityOffDefault", [](Thing& t) { t.SetGain(INFINITY); }, "Gain", "Gain = Inf"},
    {"FloatNaNWithPayload", [](Thing& t) { t.SetLevel(FloatBits(0xFFC00123)); }, "Level",
     "Level = NaN($FFC00123)"},
    {"DoubleNaN", [](Thing& t) { t.SetRatio(std::numeric_limits<double>::quiet_NaN()); }, "Ratio",
     "Ratio = NaN($7FF8000000000000)"},
    // Strings: quoted, quotes doubled, control characters as codes, UTF-8 as it is.
    {"StringQuote", [](Thing& t) { t.SetCaption("it's"); }, "Caption", "Caption = 'it''s'"},
    {"StringControls", [](Thing& t) { t.SetCaption("a\r\nb\t"); }, "Caption",
     "Caption = 'a'#13#10'b'#9"},
    {"StringOnlyNul", [](Thing& t) { t.SetCaption(std::string(1, '\0')); }, "Caption",
     "Caption = #0"},
    {"StringUtf8", [](Thing& t) { t.SetCaption("Мелодан"); }, "Caption", "Caption = 'Мелодан'"},
    // The design position: each half only when not 0.
    {"DesignPositionLeft", [](Thing& t) { t.SetDesignPosition(64, 0); }, "Left", "Left = 64"},
    {"DesignPositionTopAtZero", [](Thing& t) { t.SetDesignPosition(64, 0); }, "Top", ""},
    {"DesignPositionTop", [](Thing& t) { t.SetDesignPosition(0, -3); }, "Top", "Top = -3"},
    // Extra data that has none to store is left out.
    {"EmptyBlob", [](Thing&) {}, "Blob", ""},
    // Name is the header's.
    {"Name", [](Thing& t) { t.SetName("Thing1"); }, "Name", ""},
};

INSTANTIATE_TEST_SUITE_P(Kinds, StoringRule, ::testing::ValuesIn(kStoringRows),
                         [](const auto& test) { return std::string(test.param.name); });

// Properties come first in the order of their registration, then the design position, then the
// extra data, and owned components last. Moving one of these parts changes the stored text even
// when the values stay the same.
TEST(StoredFormWriter, WholeTextInOrderWithExtraDataAndOwnedComponents) {
  Thing::Register();
  Thing outer(nullptr);
  outer.SetName("Thing1");
  outer.SetCount(20);
  outer.SetLevel(0.5f);
  outer.SetDesignPosition(64, 0);
  // The values end at 69 * 3 = 207, or CF, so none wraps round a byte. At 32 bytes a line, 70
  // bytes give two full lines and one of 6, with the brace right after the last digit.
  for (int i = 0; i < 70; ++i) outer.blob.push_back(static_cast<uint8_t>(i * 3));
  // The block starts with the index of the last record, 3, followed by the four records as
  // little-endian integers: 1 is 01000000 and -1 is FFFFFFFF.
  outer.records[0] = 1;
  outer.records[3] = -1;
  // Inner keeps most starting values: Count at its default and the empty blob leave no item, but
  // Records is written even when its values are zero.
  auto* inner = new Thing(&outer);
  inner->SetName("Inner");
  inner->SetDesignPosition(0, -3);
  // Without a name, the header holds the class alone and no colon.
  auto* plain = new TComponent(inner);
  plain->SetTag(9);

  EXPECT_EQ(WriteStoredForm(outer),
            "object Thing1: TRecordingThing\n"
            "  Count = 20\n"
            "  Small = 0\n"
            "  Wide = 0\n"
            "  Pen = shRound\n"
            "  Visible = False\n"
            "  Level = 0.5\n"
            "  Caption = ''\n"
            "  Left = 64\n"
            "  Blob = {\n"
            "    000306090C0F1215181B1E2124272A2D303336393C3F4245484B4E5154575A5D\n"
            "    606366696C6F7275787B7E8184878A8D909396999C9FA2A5A8ABAEB1B4B7BABD\n"
            "    C0C3C6C9CCCF}\n"
            "  Records = {\n"
            "    03000000010000000000000000000000FFFFFFFF}\n"
            "  object Inner: TRecordingThing\n"
            "    Small = 0\n"
            "    Wide = 0\n"
            "    Pen = shRound\n"
            "    Visible = False\n"
            "    Caption = ''\n"
            "    Top = -3\n"
            "    Records = {\n"
            "      0300000000000000000000000000000000000000}\n"
            "    object TComponent\n"
            "      Tag = 9\n"
            "    end\n"
            "  end\n"
            "end\n");
}

// Adds one property to a class that has a list of its own, to show where the inherited part and
// the new part join.
struct TBigThing : Thing {
  using Thing::Thing;
  int32_t Extra() const { return FExtra; }
  void SetExtra(int32_t v) { FExtra = v; }
  int32_t FExtra = 0;
};

TEST(ClassRegistry, DerivedClassListsItsBasesPropertiesFirst) {
  Thing::Register();
  const TClassInfo& info = RegisterClass<TBigThing, Thing>(
      "TBigThing", {Property("Extra", &TBigThing::Extra, &TBigThing::SetExtra)});
  // The empty list has no effect: the first registration stands, so Extra must still appear in the
  // names checked below.
  const TClassInfo& again = RegisterClass<TBigThing, Thing>("TBigThing", {});
  EXPECT_EQ(&again, &info);  // registered once only
  // Class names are found whatever their case.
  EXPECT_EQ(FindClass("tbigthing"), &info);
  EXPECT_EQ(info.Parent(), FindClass("TRecordingThing"));
  std::vector<std::string> names;
  for (const TPropInfo& p : info.Properties()) names.push_back(p.Name);
  // Name and Tag come from TComponent and lead the list, and Extra ends it. Left, Top, Blob and
  // Records are not in it, although the writer can store them.
  EXPECT_EQ(names,
            (std::vector<std::string>{"Name", "Tag", "Count", "Small", "Octet", "Wide", "Unsigned",
                                      "Shape", "Pen", "Enabled", "Visible", "Level", "Gain",
                                      "Ratio", "Caption", "Hint", "Extra"}));
  TBigThing big(nullptr);
  EXPECT_EQ(ClassInfoOf(big), &info);
  big.SetExtra(-4);
  const std::string text = WriteStoredForm(big);
  // Extra follows the inherited properties but comes before the inherited extra data. Blob is
  // empty here and so does not stand between them.
  EXPECT_NE(text.find("  Caption = ''\n  Extra = -4\n  Records = {"), std::string::npos) << text;
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument. A registered class may not get a second name.
  EXPECT_THROW((RegisterClass<TBigThing, Thing>("TOtherName", {})), Exception);
  // TBigThing is already the name of another class, and Thing already has its own.
  EXPECT_THROW((RegisterClass<Thing>("TBigThing", {})), Exception);
}

// The final true says that there is data, and the callback then writes no bytes. That is stored as
// {}, unlike the empty blob of Thing, which leaves no item.
TEST(StoredFormWriter, EmptyBlockIsWrittenAsEmptyBraces) {
  struct Empty : TComponent {
    using TComponent::TComponent;
    void DefineProperties(TFiler* Filer) override {
      Filer->DefineBinaryProperty(
          "Data", nullptr, [](TStream&) {}, true);
    }
  };
  // The text uses the name given here, not the C++ name of the local struct.
  RegisterClass<Empty>("TEmptyData", {});
  Empty e(nullptr);
  EXPECT_EQ(WriteStoredForm(e), "object TEmptyData\n  Data = {}\nend\n");
}

TEST(StoredFormWriter, RefusesWhatCouldNotBeReadBack) {
  Thing::Register();
  struct Unregistered : TComponent {
    using TComponent::TComponent;
  };
  // Its base TComponent is registered, but the writer does not fall back on it: the object would
  // come back as a different class.
  Unregistered u(nullptr);
  EXPECT_THROW(WriteStoredForm(u), Exception);

  Thing t(nullptr);
  // SetName accepts this name, and the writer is what refuses it, because the space would break
  // the header.
  t.SetName("two words");
  EXPECT_THROW(WriteStoredForm(t), Exception);

  struct Silent : TComponent {
    using TComponent::TComponent;
    void DefineProperties(TFiler* Filer) override {
      Filer->DefineProperty(
          "Mark", nullptr, [](TWriter&) {}, true);
    }
  };
  RegisterClass<Silent>("TSilent", {});
  Silent s(nullptr);
  EXPECT_THROW(WriteStoredForm(s), Exception);  // "Mark = " would not read back
}

}  // namespace

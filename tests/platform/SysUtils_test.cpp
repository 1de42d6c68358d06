// Text to whole number as the typed values use it.
#include <gtest/gtest.h>

#include <string>

#include "SysUtils.h"

namespace {

// Runs TryStrToInt over a table of texts, one named test per row, and checks both the returned
// flag and the output argument. The texts that convert hold nothing but digits 0-9 and stay within
// 2147483647; leading zeros do not count against them. In rows that must fail, the value column is
// a filler that is not compared.
struct ConversionRow {
  const char* name;
  std::string text;
  bool converts;
  int32_t value;
};
void PrintTo(const ConversionRow& r, std::ostream* os) { *os << r.name; }

const ConversionRow kConversions[] = {
    {"Zero", "0", true, 0},
    {"LeadingZerosStay", "0050", true, 50},
    {"LargestSigned32", "2147483647", true, 2147483647},
    {"LongRunOfZerosBeforeADigit", "000000000000000000000007", true, 7},
    {"OnePastSigned32", "2147483648", false, 0},
    {"ElevenNines", "99999999999", false, 0},
    {"Empty", "", false, 0},
    {"MinusSign", "-5", false, 0},
    {"PlusSign", "+5", false, 0},
    {"LeadingBlank", " 5", false, 0},
    {"TrailingBlank", "5 ", false, 0},
    {"Letter", "12a", false, 0},
    {"HexadecimalPrefix", "$10", false, 0},
    {"DecimalSeparator", "1.5", false, 0},
    {"NulInside", std::string("1\0" "2", 3), false, 0},
    {"FullwidthDigit", "\xEF\xBC\x95", false, 0},  // U+FF15, a digit outside 0-9
};

class ConversionTest : public ::testing::TestWithParam<ConversionRow> {};

TEST_P(ConversionTest, GivesTheValueOrFailsLeavingItAlone) {
  const ConversionRow& row = GetParam();
  // No row expects -1, so a failed conversion that wrote 0 or a partial result would show.
  int32_t value = -1;
  EXPECT_EQ(TryStrToInt(row.text, value), row.converts);
  EXPECT_EQ(value, row.converts ? row.value : -1);
}

INSTANTIATE_TEST_SUITE_P(TryStrToInt, ConversionTest, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

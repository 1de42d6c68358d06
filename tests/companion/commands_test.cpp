// Reading a box's text as a number: the standard decimal conversion, with
// runs of digits past the 32-bit range saturating.
#include <gtest/gtest.h>

#include "Commands.h"
#include "EngineFixture.h"

namespace tirvel::testing {
namespace {

struct DecimalRow {
  const char* name;
  std::string text;
  int32_t value;
};

class DecimalTest : public ::testing::TestWithParam<DecimalRow> {};

TEST_P(DecimalTest, Value) { EXPECT_EQ(DecimalValue(GetParam().text), GetParam().value); }

// Saturation is checked on both sides of each limit: 2147483647 passes unchanged and 2147483648
// gives the same value. The smallest value is written as -2147483647 - 1 because 2147483648 does
// not fit a 32-bit int. A long text need not saturate: 90 zeros before 12 still give 12.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalTest,
    ::testing::Values(DecimalRow{"Empty", "", 0}, DecimalRow{"NoDigits", "Гц", 0},
                      DecimalRow{"SignOnly", "-", 0}, DecimalRow{"LeadingNumberOfAFormattedText", "1000 Гц", 1000},
                      DecimalRow{"WhiteSpaceThenSign", " \t\n+42x", 42}, DecimalRow{"Negative", "-17", -17},
                      DecimalRow{"SpaceAfterSignEnds", "- 5", 0}, DecimalRow{"LargestValue", "2147483647", 2147483647},
                      DecimalRow{"OnePastSaturates", "2147483648", 2147483647},
                      DecimalRow{"SmallestValue", "-2147483648", -2147483647 - 1},
                      DecimalRow{"OneBelowSaturates", "-2147483649", -2147483647 - 1},
                      DecimalRow{"LongRunSaturates", std::string(99, '9'), 2147483647},
                      DecimalRow{"LeadingZeros", std::string(90, '0') + "12", 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApplyButtonTest, StepsStopAtTheLimitsAndOtherIdentifiersDoNothing) {
  // The amplitude is 5 below the top, so +10 would give 2147483652 and must stop at 2147483647;
  // the frequency already stands at the bottom and must stay there.
  int32_t a = 2147483647 - 5, f = -2147483647 - 1, shape = 0;
  EXPECT_TRUE(ApplyButton(1009, a, f, shape));  // amplitude +10
  EXPECT_EQ(a, 2147483647);
  EXPECT_TRUE(ApplyButton(1005, a, f, shape));  // frequency -1000
  EXPECT_EQ(f, -2147483647 - 1);
  EXPECT_TRUE(ApplyButton(1015, a, f, shape));
  EXPECT_EQ(shape, 2);
  // 1016 is just past the shape identifier 1015; a false return goes with an untouched shape.
  EXPECT_FALSE(ApplyButton(1016, a, f, shape));
  EXPECT_FALSE(ApplyButton(1000, a, f, shape));
  EXPECT_EQ(shape, 2);
}

}  // namespace
}  // namespace tirvel::testing

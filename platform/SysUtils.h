// The class library's conversions between whole numbers and text.
#pragma once
#include <cstdint>
#include <string_view>

// Text of decimal digits ('0' to '9', at least one, leading zeros allowed)
// whose value fits a signed 32-bit integer. Anything else, a sign or a blank
// included, fails and leaves Value as it was.
bool TryStrToInt(std::string_view Text, int32_t& Value);

/*
 * Converts decimal text to a 32-bit number, storing it only after the last digit passes.
 */
#include "SysUtils.h"

#include <limits>

bool TryStrToInt(std::string_view Text, int32_t& Value) {
  if (Text.empty()) return false;
  int64_t n = 0;
  for (const char c : Text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    // Checking after each digit keeps n below 21474836480, so the 64-bit sum cannot overflow
    // however long the text.
    if (n > std::numeric_limits<int32_t>::max()) return false;
  }
  Value = static_cast<int32_t>(n);
  return true;
}

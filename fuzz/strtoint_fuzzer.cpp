// Any text: no crash, no read outside it, and the typed-value conversion
// agrees with an independent reading: only decimal digits that from_chars
// takes within the signed 32-bit range give a number, and a refused text
// leaves the value alone.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bool digits = !text.empty();
  for (const char c : text) digits = digits && c >= '0' && c <= '9';
  int32_t expected = 0;
  bool fits = false;
  if (digits) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
    fits = error == std::errc() && end == text.data() + text.size();
  }
  constexpr int32_t kUntouched = -7;
  int32_t value = kUntouched;
  const bool converted = TryStrToInt(text, value);
  if (converted != fits) std::abort();
  if (converted ? value != expected : value != kUntouched) std::abort();
  return 0;
}

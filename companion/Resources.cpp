/*
 * Looks strings up by identifier in a small constant table and copies them into the caller's
 * buffer, cut to fit.
 */
#include "Resources.h"

#include <algorithm>
#include <cstring>

namespace tirvel {
namespace {

struct StringEntry {
  int id;
  const char* text;
};

constexpr StringEntry kStrings[] = {
    {IDS_APP_TITLE, "TIRVEL"},
    {IDS_HELLO, "Hello World!"},
    {IDC_TIRVEL, "TIRVEL"},
};

}  // namespace

int LoadStringA(int id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  for (const StringEntry& entry : kStrings) {
    if (entry.id != id) continue;
    // One byte stays free for the NUL: "TIRVEL" with size 4 gives "TIR" and returns 3.
    const size_t length = std::min(std::strlen(entry.text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, entry.text, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
  }
  return 0;
}

}  // namespace tirvel

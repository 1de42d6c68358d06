/*
 * Builds the all-or-error transfers on the virtual Read and Write, and implements streams over
 * memory as a pointer, a size and a position. TMemoryStream passes its vector's address and size
 * to the base after each change, because resizing can move the bytes Read copies from.
 */
#include "Classes.h"

#include <algorithm>
#include <cstring>
#include <limits>

int64_t TStream::Size() {
  const int64_t here = Seek(0, soCurrent);
  const int64_t size = Seek(0, soEnd);
  Seek(here, soBeginning);
  return size;
}

void TStream::ReadBuffer(void* Buffer, size_t Count) {
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError();
}

void TStream::WriteBuffer(const void* Buffer, size_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError();
}

size_t TCustomMemoryStream::Read(void* Buffer, size_t Count) {
  if (FPosition < 0 || static_cast<uint64_t>(FPosition) >= FSize) return 0;
  const size_t here = static_cast<size_t>(FPosition);
  // With 10 bytes and the position at 8, a request for 5 moves 2.
  const size_t n = std::min(Count, FSize - here);
  if (n != 0) std::memcpy(Buffer, FMemory + here, n);
  FPosition += static_cast<int64_t>(n);
  return n;
}

int64_t TCustomMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = 0;
  if (Origin == soCurrent) base = FPosition;
  if (Origin == soEnd) base = static_cast<int64_t>(FSize);
  int64_t target;
  // The base is not negative, so only a positive Offset can overflow, and the position then stops
  // at the maximum.
  if (__builtin_add_overflow(base, Offset, &target))
    target = Offset > 0 ? std::numeric_limits<int64_t>::max() : 0;
  FPosition = std::max<int64_t>(target, 0);
  return FPosition;
}

size_t TMemoryStream::Write(const void* Buffer, size_t Count) {
  if (Count == 0) return 0;
  const uint64_t here = static_cast<uint64_t>(FPosition);
  // Compared by subtraction, so that the sum below cannot wrap.
  if (here > FBuffer.max_size() || Count > FBuffer.max_size() - here) return 0;
  const size_t end = static_cast<size_t>(here) + Count;
  // Writing 2 bytes at position 6 of a 4-byte stream makes it 8 long, with bytes 4 and 5 zero.
  if (end > FBuffer.size()) FBuffer.resize(end);
  std::memcpy(FBuffer.data() + here, Buffer, Count);
  SetPointer(FBuffer.data(), FBuffer.size());
  FPosition = static_cast<int64_t>(end);
  return Count;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  FBuffer.resize(static_cast<size_t>(std::max<int64_t>(NewSize, 0)));
  SetPointer(FBuffer.data(), FBuffer.size());
}

void TMemoryStream::Clear() {
  FBuffer.clear();
  SetPointer(nullptr, 0);
  FPosition = 0;
}

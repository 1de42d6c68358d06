/*
 * Checks how reads, writes and seeks move the position and change the size of the memory streams.
 * Read reports how many bytes it got, while ReadBuffer and WriteBuffer raise an error when they
 * cannot move the whole amount. The last test puts a minimal stream under TStream to check what
 * the base class builds on Seek, Read and Write.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Classes.h"

namespace {

// Copies straight from memory, so the position stays where the test left it.
std::vector<uint8_t> Contents(TCustomMemoryStream& s) {
  return {s.Memory(), s.Memory() + s.Size()};
}

TEST(MemoryStream, WritesGrowTheBufferAndReadBack) {
  TMemoryStream s;
  // Written as raw memory, so the expected order 11 22 33 44 is that of a little-endian machine.
  const uint32_t a = 0x44332211;
  s.WriteBuffer(&a, 4);
  s.WriteBuffer("xyz", 3);
  EXPECT_EQ(s.Size(), 7);
  EXPECT_EQ(s.Position(), 7);
  EXPECT_EQ(Contents(s), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 'x', 'y', 'z'}));

  s.SetPosition(2);
  uint8_t two[2];
  s.ReadBuffer(two, 2);
  EXPECT_EQ(two[0], 0x33);
  EXPECT_EQ(two[1], 0x44);
  EXPECT_EQ(s.Position(), 4);

  // Writing beyond the end fills the gap with zero bytes.
  s.Seek(2, soEnd);
  // The position is 7 + 2 = 9, so bytes 7 and 8 form the gap and the size becomes 10.
  s.WriteBuffer("!", 1);
  EXPECT_EQ(Contents(s), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 'x', 'y', 'z', 0, 0, '!'}));
  // Overwriting in the middle keeps the size.
  s.SetPosition(4);
  s.WriteBuffer("XY", 2);
  EXPECT_EQ(s.Size(), 10);
  EXPECT_EQ(s.Memory()[4], 'X');
  EXPECT_EQ(s.Memory()[6], 'z');
}

TEST(MemoryStream, SeekOrigins) {
  TMemoryStream s;
  s.WriteBuffer("0123456789", 10);
  EXPECT_EQ(s.Seek(3, soBeginning), 3);
  EXPECT_EQ(s.Seek(2, soCurrent), 5);
  EXPECT_EQ(s.Seek(-1, soEnd), 9);
  EXPECT_EQ(s.Seek(-20, soCurrent), 0);  // stops at the beginning
  char c;
  // Reading the first digit shows that the position itself is 0, not just the value Seek returned.
  s.ReadBuffer(&c, 1);
  EXPECT_EQ(c, '0');
}

TEST(MemoryStream, ShortReadRaisesTheReadErrorAfterTakingWhatWasThere) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  s.SetPosition(0);
  // The dashes show which bytes a failed read leaves alone.
  char buffer[4] = {'-', '-', '-', '-'};
  try {
    s.ReadBuffer(buffer, 4);
    FAIL() << "no read error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  EXPECT_EQ(std::string(buffer, 4), "abc-");
  EXPECT_EQ(s.Position(), 3);
  // At the end: nothing more, and asking for nothing is no error.
  EXPECT_THROW(s.ReadBuffer(buffer, 1), EReadError);
  EXPECT_NO_THROW(s.ReadBuffer(buffer, 0));
  EXPECT_EQ(s.Read(buffer, 4), 0u);
}

TEST(MemoryStream, ReadBeyondTheEndGivesNothing) {
  TMemoryStream s;
  s.WriteBuffer("ab", 2);
  s.Seek(5, soBeginning);
  char c = '-';
  EXPECT_EQ(s.Read(&c, 1), 0u);
  EXPECT_THROW(s.ReadBuffer(&c, 1), EReadError);
  EXPECT_EQ(c, '-');
}

TEST(MemoryStream, SetSizeAndClear) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  s.SetSize(3);
  EXPECT_EQ(Contents(s), (std::vector<uint8_t>{'a', 'b', 'c'}));
  // The letters d and e were cut off before, so growing again must bring zeros and not the old
  // bytes.
  s.SetSize(5);
  EXPECT_EQ(Contents(s), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0}));
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

TEST(ReadOnlyMemoryStream, ReadsTheViewAndRefusesWrites) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  TReadOnlyMemoryStream s(bytes, sizeof bytes);
  EXPECT_EQ(s.Size(), 5);
  uint8_t got[3];
  s.ReadBuffer(got, 3);
  EXPECT_EQ(got[2], 3);
  try {
    s.WriteBuffer("x", 1);
    FAIL() << "no write error";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Stream write error");
  }
  EXPECT_EQ(bytes[3], 4);
  EXPECT_THROW(s.ReadBuffer(got, 3), EReadError);  // two left
  // The refused write did not move the position: reading goes on with 4, the fourth byte.
  EXPECT_EQ(got[0], 4);
  EXPECT_EQ(got[1], 5);
}

// The base class's Size works through Seek alone and keeps the position.
TEST(Stream, SizeThroughSeeksKeepsThePosition) {
  struct Counting : TStream {
    int64_t pos = 0;
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void*, size_t) override { return 0; }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
      // 42 plays the part of the end of the stream, so Size must come to that value whatever the
      // position is.
      pos = (Origin == soBeginning ? 0 : Origin == soCurrent ? pos : 42) + Offset;
      return pos;
    }
  } s;
  s.SetPosition(7);
  EXPECT_EQ(s.Size(), 42);
  EXPECT_EQ(s.Position(), 7);
  char c;
  // Read and Write return 0 here, less than the 1 byte asked for, so both calls must raise.
  EXPECT_THROW(s.ReadBuffer(&c, 1), EReadError);
  EXPECT_THROW(s.WriteBuffer(&c, 1), EWriteError);
}

}  // namespace

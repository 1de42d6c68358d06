// A recording sound player and message boxes, and image memory that counts
// builds, hands out garbage-filled blocks and can refuse one, for every test
// of the component.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>

#include "RecordingMessageBoxes.h"
#include "RecordingSound.h"
#include "ToneGen.h"
#include "ToneGenTestAccess.h"

class CountingImageMemory {
 public:
  CountingImageMemory() {
    allocations = 0;
    refuse = false;
    previous_ = SetImageMemory({&Allocate, [](void* block) { std::free(block); }});
  }
  ~CountingImageMemory() { SetImageMemory(previous_); }
  CountingImageMemory(const CountingImageMemory&) = delete;
  CountingImageMemory& operator=(const CountingImageMemory&) = delete;

  static inline int allocations = 0;  // every request, refused ones included
  static inline size_t lastSize = 0;
  static inline bool refuse = false;

 private:
  static void* Allocate(size_t size) {
    ++allocations;
    lastSize = size;
    if (refuse) return nullptr;
    // Garbage, so that a byte the build leaves unwritten shows.
    void* block = std::malloc(size);
    if (block) std::memset(block, 0xA5, size);
    return block;
  }
  TImageMemory previous_;
};

class ToneGenTest : public ::testing::Test {
 protected:
  void TearDown() override { ASSERT_EQ(TToneGen::GetInstanceCount(), 0) << "a test left a component alive"; }

  platform::testing::ScopedRecordingSound sound;
  platform::testing::ScopedRecordingMessageBoxes boxes;
  CountingImageMemory memory;
};

// Table rows print as their names in test listings. (Unnamed namespace: the
// rows live in each test file's own.)
namespace {
template <typename Row>
  requires requires(const Row& r, std::ostream& os) { os << r.name; }
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}
}  // namespace

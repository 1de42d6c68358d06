// Test double of the message box service: records every box and answers
// with a preset button, without showing anything.
#pragma once
#include <string>
#include <vector>

#include "MessageBox.h"

namespace platform::testing {

class RecordingMessageBoxes final : public MessageBoxService {
 public:
  struct Box {
    void* owner;
    std::string text;
    std::string caption;  // "<default>" for a null caption
    UINT style;
  };
  int answer = IDOK;
  std::vector<Box> boxes;

  int Show(void* owner, const std::string& text, const char* caption, UINT style) override {
    boxes.push_back(Box{owner, text, caption ? caption : "<default>", style});
    return answer;
  }
};

class ScopedRecordingMessageBoxes {
 public:
  ScopedRecordingMessageBoxes() {
    auto owned = std::make_unique<RecordingMessageBoxes>();
    boxes_ = owned.get();
    InstallMessageBoxes(std::move(owned));
  }
  ~ScopedRecordingMessageBoxes() { InstallMessageBoxes(nullptr); }
  RecordingMessageBoxes* operator->() const { return boxes_; }
  RecordingMessageBoxes& operator*() const { return *boxes_; }

 private:
  RecordingMessageBoxes* boxes_;
};

}  // namespace platform::testing

// Message boxes shown as Qt dialogs.
#pragma once
#include "MessageBox.h"

namespace platform {

class QtMessageBoxes final : public MessageBoxService {
 public:
  int Show(void* owner, const std::string& text, const char* caption, UINT style) override;
};

}  // namespace platform

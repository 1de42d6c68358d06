// The stored-form reader on any text: it either refuses the text with
// EStoredFormError, leaving nothing created and nothing loading, or reads
// components whose written form reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "RecordingComponents.h"
#include "StoredForm.h"

namespace {

using platform::testing::TRecordingThing;

void CheckLoaded(const TComponent& c) {
  if (c.ComponentState() & (csLoading | csReading)) __builtin_trap();
  for (int i = 0; i < c.ComponentCount(); ++i) CheckLoaded(*c.Components(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (TRecordingThing::Register(), true);
  (void)registered;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  TRecordingThing root(nullptr);
  try {
    ReadStoredFormInto(text, root);
  } catch (const EStoredFormError& e) {
    if (e.Line() < 1 || root.ComponentCount() != 0) __builtin_trap();
  }
  CheckLoaded(root);

  TComponent owner(nullptr);
  TComponent* read = nullptr;
  try {
    read = ReadStoredForm(text, &owner);
  } catch (const EStoredFormError& e) {
    if (e.Line() < 1 || owner.ComponentCount() != 0) __builtin_trap();
    return 0;
  }
  CheckLoaded(owner);
  const std::string written = WriteStoredForm(*read);
  TComponent again(nullptr);
  if (WriteStoredForm(*ReadStoredForm(written, &again)) != written) __builtin_trap();
  return 0;
}

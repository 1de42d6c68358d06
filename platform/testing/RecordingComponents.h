// Test component for the stored forms: one published property of every
// kind, two blocks of extra stored data, and a record of every write
// operation and Loaded with whether csLoading was set at the time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ClassRegistry.h"
#include "Classes.h"
#include "Component.h"

namespace platform::testing {

// Stands in for a real component when properties and binary blocks are loaded or stored. Register
// describes the properties by getter and setter; each setter goes through Put, which logs the
// write and then assigns, while DefineProperties offers the two blocks, whose readers log
// themselves as well. Record feeds both the component's own list and the shared journal, so tests
// can check the order of writes within one component and across several. Register has to run
// before the class can be found by name.
enum TShape : uint8_t { shRound, shSquare, shStar };

class TRecordingThing : public TComponent {
 public:
  explicit TRecordingThing(TComponent* AOwner) : TComponent(AOwner) {}

  // Equality is memberwise, so a test can compare the whole calls list with an expected one, such
  // as {"Count", true} followed by {"Loaded", true}.
  struct Call {
    std::string what;
    bool loading;
    bool operator==(const Call&) const = default;
  };
  // Holds property writes, block reads and Loaded in one sequence. Getters, block writes and
  // direct changes to blob or records are not logged.
  std::vector<Call> calls;
  // When set, every component also adds "Name.what" here, to show the order
  // across components.
  static inline std::vector<std::string>* journal = nullptr;

  int16_t Count() const { return FCount; }
  // Like the other setters, this logs even when the value stays the same, so repeated writes can
  // be counted.
  void SetCount(int16_t v) { Put("Count", FCount, v); }
  int8_t Small() const { return FSmall; }
  void SetSmall(int8_t v) { Put("Small", FSmall, v); }
  uint8_t Octet() const { return FOctet; }
  void SetOctet(uint8_t v) { Put("Octet", FOctet, v); }
  int32_t Wide() const { return FWide; }
  void SetWide(int32_t v) { Put("Wide", FWide, v); }
  uint32_t Unsigned() const { return FUnsigned; }
  void SetUnsigned(uint32_t v) { Put("Unsigned", FUnsigned, v); }
  TShape Shape() const { return FShape; }
  void SetShape(TShape v) { Put("Shape", FShape, v); }
  TShape Pen() const { return FPen; }
  void SetPen(TShape v) { Put("Pen", FPen, v); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { Put("Enabled", FEnabled, v); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { Put("Visible", FVisible, v); }
  float Level() const { return FLevel; }
  void SetLevel(float v) { Put("Level", FLevel, v); }
  float Gain() const { return FGain; }
  void SetGain(float v) { Put("Gain", FGain, v); }
  double Ratio() const { return FRatio; }
  void SetRatio(double v) { Put("Ratio", FRatio, v); }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v) { Put("Caption", FCaption, v); }
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& v) { Put("Hint", FHint, v); }

  // "Blob": any bytes, stored when there are some.
  std::vector<uint8_t> blob;
  // "Records": always stored, in the manner of a record stream: the signed
  // 32-bit index of the last record, then one 32-bit value per record; an
  // index above 3 acts as 3, a negative one reads nothing.
  int32_t records[4] = {0, 0, 0, 0};

  void DefineProperties(TFiler* Filer) override {
    // The base class goes first, so any items it declares come before Blob and Records.
    TComponent::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        "Blob",
        [this](TStream& s) {
          Record("Blob");
          // The block has no length of its own: the stream's full size is taken as the blob's, so
          // the stream must hold just this block and stand at its start. An empty stream clears
          // the blob.
          blob.resize(static_cast<size_t>(s.Size()));
          s.ReadBuffer(blob.data(), blob.size());
        },
        [this](TStream& s) { s.WriteBuffer(blob.data(), blob.size()); }, !blob.empty());
    Filer->DefineBinaryProperty(
        "Records",
        [this](TStream& s) {
          // Logged before any byte is read, so a read that raises still leaves its entry.
          Record("Records");
          int32_t last;
          s.ReadBuffer(&last, 4);
          // An index of 1 reads two values and leaves records[2] and records[3] as they were; an
          // index of 9 reads four and leaves the rest of the stream unread.
          for (int32_t i = 0; i <= last && i < 4; ++i) s.ReadBuffer(&records[i], 4);
        },
        [this](TStream& s) {
          // The index of the last record, not the count: four records give 3, and the block is 4 +
          // 16 = 20 bytes.
          const int32_t last = 3;
          s.WriteBuffer(&last, 4);
          for (const int32_t& r : records) s.WriteBuffer(&r, 4);
        },
        true);
  }

  void Loaded() override {
    // Logged ahead of the base call, so the entry shows csLoading as it was before
    // TComponent::Loaded could change it.
    Record("Loaded");
    TComponent::Loaded();
  }

  static void Register() {
    // The names stand in the order of TShape's values, so a new shape must be added at the same
    // place in both.
    static const std::vector<std::string> shapes{"shRound", "shSquare", "shStar"};
    using T = TRecordingThing;
    // Where Count, Octet, Unsigned, Shape, Enabled and Gain give a last value, it equals the
    // field's initial value below; change the two together.
    RegisterClass<T>("TRecordingThing",
                     {
                         Property("Count", &T::Count, &T::SetCount, 5),
                         Property("Small", &T::Small, &T::SetSmall),
                         Property("Octet", &T::Octet, &T::SetOctet, 0),
                         Property("Wide", &T::Wide, &T::SetWide),
                         Property("Unsigned", &T::Unsigned, &T::SetUnsigned, 0),
                         EnumProperty("Shape", &T::Shape, &T::SetShape, shapes, shRound),
                         EnumProperty("Pen", &T::Pen, &T::SetPen, shapes),
                         Property("Enabled", &T::Enabled, &T::SetEnabled, true),
                         Property("Visible", &T::Visible, &T::SetVisible),
                         Property("Level", &T::Level, &T::SetLevel),
                         Property("Gain", &T::Gain, &T::SetGain, 1.0f),
                         Property("Ratio", &T::Ratio, &T::SetRatio),
                         Property("Caption", &T::Caption, &T::SetCaption),
                         Property("Hint", &T::Hint, &T::SetHint, std::string()),
                     });
  }

 private:
  void Record(const char* what) {
    // The loading state is captured now, because it can differ by the time a test looks at the
    // list.
    calls.push_back({what, (ComponentState() & csLoading) != 0});
    // The name is read at this moment, so writes made before the component is named carry no name.
    // The journal is not owned: a test must set it back to null before its vector goes away.
    if (journal) journal->push_back(Name() + "." + what);
  }
  // Logs before assigning, so the entry is there before the field changes. Field and value must
  // have the same type, which rules out a silent narrowing here.
  template <class V>
  void Put(const char* what, V& field, const V& value) {
    Record(what);
    field = value;
  }

  int16_t FCount = 5;
  int8_t FSmall = 0;
  uint8_t FOctet = 0;
  int32_t FWide = 0;
  uint32_t FUnsigned = 0;
  TShape FShape = shRound;
  TShape FPen = shRound;
  bool FEnabled = true;
  bool FVisible = false;
  float FLevel = 0;
  float FGain = 1;
  double FRatio = 0;
  std::string FCaption;
  std::string FHint;
};

}  // namespace platform::testing

// Reaches the extra stored items an object declares in DefineProperties the
// way the stored-form reader and writer do, without a stored text around
// them: what it declares, in order, and a binary item's block written or read.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Classes.h"
#include "Component.h"

namespace platform::testing {

struct DefinedItem {
  std::string name;
  bool binary = false;
  bool hasData = false;
  std::function<void(TStream&)> readBinary;  // binary items only
  std::function<void(TStream&)> writeBinary;
};

// Every item the object declares, in the order it declares them. The
// callbacks are good while the object lives.
inline std::vector<DefinedItem> DefinedItems(TPersistent& Object) {
  class Collector final : public TFiler {
   public:
    std::vector<DefinedItem> items;
    void DefineProperty(const std::string& Name, std::function<void(TReader&)>,
                        std::function<void(TWriter&)>, bool HasData) override {
      items.push_back({Name, false, HasData, {}, {}});
    }
    void DefineBinaryProperty(const std::string& Name, std::function<void(TStream&)> ReadData,
                              std::function<void(TStream&)> WriteData, bool HasData) override {
      items.push_back({Name, true, HasData, std::move(ReadData), std::move(WriteData)});
    }
  } collector;
  Object.DefineProperties(&collector);
  return std::move(collector.items);
}

// The binary item of that name; an Exception when there is none.
inline DefinedItem BinaryItem(TPersistent& Object, const std::string& Name) {
  for (DefinedItem& item : DefinedItems(Object))
    if (item.binary && item.name == Name) return std::move(item);
  throw Exception("No binary item " + Name);
}

// What the item's writer puts into an empty stream.
inline std::vector<uint8_t> WriteBinaryItem(TPersistent& Object, const std::string& Name) {
  TMemoryStream stream;
  BinaryItem(Object, Name).writeBinary(stream);
  return stream.Bytes();
}

// Hands the item's reader a stream holding exactly these bytes (a block of
// its own, so that a read past the end shows under AddressSanitizer).
// Whatever the reader raises passes on.
inline void ReadBinaryItem(TPersistent& Object, const std::string& Name, const std::vector<uint8_t>& Bytes) {
  const DefinedItem item = BinaryItem(Object, Name);
  const std::vector<uint8_t> exact(Bytes);
  TReadOnlyMemoryStream stream(exact.data(), exact.size());
  item.readBinary(stream);
}

}  // namespace platform::testing

// The class library's exceptions, streams and filers: what a component's
// DefineProperties talks to when its extra stored data is written or read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

// Base of every error the class library raises.
class Exception : public std::exception {
 public:
  explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
  const std::string& Message() const { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};

// A stream gave fewer bytes than ReadBuffer asked for.
class EReadError : public EStreamError {
 public:
  EReadError() : EStreamError("Stream read error") {}
  using EStreamError::EStreamError;
};

// A stream took fewer bytes than WriteBuffer gave it.
class EWriteError : public EStreamError {
 public:
  EWriteError() : EStreamError("Stream write error") {}
  using EStreamError::EStreamError;
};

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // Move up to Count bytes and return how many were moved.
  virtual size_t Read(void* Buffer, size_t Count) = 0;
  virtual size_t Write(const void* Buffer, size_t Count) = 0;
  // Returns the new position.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  virtual int64_t Position() { return Seek(0, soCurrent); }
  virtual void SetPosition(int64_t Value) { Seek(Value, soBeginning); }
  virtual int64_t Size();

  // All Count bytes or EReadError; the bytes that were there are consumed.
  void ReadBuffer(void* Buffer, size_t Count);
  // All Count bytes or EWriteError.
  void WriteBuffer(const void* Buffer, size_t Count);
};

// Reads from a block of memory. The position may lie beyond the end, where
// reads give nothing; a seek before the beginning stops at 0.
class TCustomMemoryStream : public TStream {
 public:
  size_t Read(void* Buffer, size_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Position() override { return FPosition; }
  int64_t Size() override { return static_cast<int64_t>(FSize); }
  const uint8_t* Memory() const { return FMemory; }

 protected:
  void SetPointer(const uint8_t* Memory, size_t Size) {
    FMemory = Memory;
    FSize = Size;
  }

  const uint8_t* FMemory = nullptr;
  size_t FSize = 0;
  int64_t FPosition = 0;
};

// Owns a buffer that grows as it is written.
class TMemoryStream : public TCustomMemoryStream {
 public:
  TMemoryStream() = default;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  size_t Write(const void* Buffer, size_t Count) override;
  // Grows with zero bytes or cuts; the position stays where it was.
  void SetSize(int64_t NewSize);
  void Clear();
  std::vector<uint8_t> Bytes() const { return FBuffer; }

 private:
  std::vector<uint8_t> FBuffer;
};

// A view over bytes someone else owns; they must outlive the stream.
// Writing moves nothing, so WriteBuffer raises EWriteError.
class TReadOnlyMemoryStream : public TCustomMemoryStream {
 public:
  TReadOnlyMemoryStream(const void* Data, size_t Size) {
    SetPointer(static_cast<const uint8_t*>(Data), Size);
  }
  size_t Write(const void*, size_t) override { return 0; }
};

class TReader;
class TWriter;

// Handed to DefineProperties by the stored-form writer and reader. A
// component declares each extra stored item with the callback that reads
// it, the one that writes it, and whether it has anything to write now.
class TFiler {
 public:
  virtual ~TFiler() = default;

  // An item stored as one plain value.
  virtual void DefineProperty(const std::string& Name, std::function<void(TReader&)> ReadData,
                              std::function<void(TWriter&)> WriteData, bool HasData) = 0;
  // An item stored as a block of bytes; ReadData gets a stream holding
  // exactly that block, WriteData an empty stream to fill.
  virtual void DefineBinaryProperty(const std::string& Name, std::function<void(TStream&)> ReadData,
                                    std::function<void(TStream&)> WriteData, bool HasData) = 0;
};

// The filer of the stored-form reader; a DefineProperty callback reads the
// item's value through it. A value of another type raises an Exception.
class TReader : public TFiler {
 public:
  virtual int32_t ReadInteger() = 0;
};

// The filer of the stored-form writer; a DefineProperty callback writes
// exactly one value through it.
class TWriter : public TFiler {
 public:
  virtual void WriteInteger(int32_t Value) = 0;
};

// Stored forms: a component with its published properties, its extra
// stored data and the components it owns, as text a person can read and
// edit in a diff.
//
//   object ToneGen1: TToneGen
//     Frequency = 20
//     Loop = True
//     AMWaveform = tgSine
//     AMFrequency = 0.5
//     Left = 64
//     AMArrayData = {
//       0700000000000000000000000000003F...
//       ...00008040}
//   end
//
// Grammar (names, keywords and value names ignore ASCII case; blanks and
// line breaks separate tokens; objects nest at most 64 deep):
//   object  := "object" [Name ":"] ClassName item* object* "end"
//   item    := Name "=" value
//   value   := integer | float | string | identifier | "{" hex digits "}"
// An item names a published property of the class (not one marked not
// stored, such as Name, which the header holds) or an item that the
// component's DefineProperties declares ("Left" and "Top", the design
// position every component declares, or binary data such as "AMArrayData").
// - integer: [+-] decimal digits, or [+-] "$" hexadecimal digits.
// - float: [+-] digits "." digits [e [+-] digits] or digits e [+-] digits;
//   also "Inf", "-Inf", "NaN" (the default quiet NaN) and "NaN($7FC00001)",
//   a NaN with its exact bit pattern (8 hex digits for a 32-bit float, 16 for
//   a 64-bit one). Written as the shortest decimal that reads back to the
//   same bits, with ".0" added to a whole number, so every pattern round-trips
//   bit for bit. An integer is accepted for a float property.
// - string: quoted parts 'it''s' and character codes #13 (a Unicode code
//   point, stored as UTF-8) next to each other: 'one'#10'two'. Bytes above
//   127 stand for themselves, so a UTF-8 string is written as it is.
// - identifier: True or False for a Boolean, a value name for an
//   enumeration (an ordinal without a name is written as its number).
// - binary data: hexadecimal digit pairs, any case, 32 bytes a line when
//   written.
//
// Items are written in the class's declaration order, each when the storing
// rule says (differs from its default; without default always, a float only
// when not 0), then the extra data DefineProperties declares, then the owned
// components. They are read in stored order, whatever that is.
#pragma once
#include <string>
#include <string_view>

#include "Classes.h"
#include "Component.h"

// A stored form that was refused or failed while it was applied. Message()
// starts with "Line N: ", N being Line(), the line of the offending item.
class EStoredFormError : public Exception {
 public:
  EStoredFormError(int Line, const std::string& Reason)
      : Exception("Line " + std::to_string(Line) + ": " + Reason), FLine(Line) {}
  int Line() const { return FLine; }

 private:
  int FLine;
};

// The stored form of Component and all it owns. Every class involved must
// be registered (ClassRegistry.h); an unregistered one raises an Exception.
std::string WriteStoredForm(TComponent& Component);

// Reading happens in two stages, so that a bad text changes nothing:
// 1. The whole text is parsed and checked: syntax, class names, property
//    names, value types and ranges, duplicate component names. Then the
//    components are created (owned by the enclosing object, the outer one by
//    AOwner) and their extra item names checked against DefineProperties. A
//    fault here destroys what was created and raises EStoredFormError before
//    any stored value is applied.
// 2. csLoading is put into every component read, the values are applied
//    through the write operations in stored order, and Loaded is called on
//    every component read, in the order read. An exception from a write
//    operation or a ReadData callback (an EReadError from a block cut short)
//    stops the applying; Loaded is still called on all, then EStoredFormError
//    names the item's line and carries the exception's message. What the
//    callback applied before it failed stays applied.
// On any failure the components this call created are destroyed.

// Creates the outer object through the class registry and returns it.
TComponent* ReadStoredForm(std::string_view Text, TComponent* AOwner);

// Reads the outer object into Root, whose class must be the one named, and
// sets Root's name from it; the inner objects are created owned by Root.
// On failure Root keeps what was applied to it.
void ReadStoredFormInto(std::string_view Text, TComponent& Root);

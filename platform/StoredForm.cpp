/*
 * Turns text that describes a tree of components into live objects, and live objects back into
 * such text. Reading works on one Node tree in stages: Parser builds it from the text alone,
 * Resolve attaches classes and converts published values, and Complete creates the inner
 * components, checks the extra items and loads. Syntax errors and unsuitable published values
 * therefore surface before anything is created. Writing walks the components in WriteObject, with
 * TextWriter taking what DefineProperties declares. Both directions must stay in step: what Quote,
 * FormatFloat and FormatValue produce has to suit Parser and Convert.
 */
#include "StoredForm.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <typeinfo>

#include "ClassRegistry.h"
#include "TextCase.h"

using platform::SameText;

namespace {

// Shared by the parser and WriteObject, so the writer does not produce a nesting that the reader
// refuses. It also bounds the recursion over the node tree.
constexpr int kMaxDepth = 64;

// What the text says, before it is matched with a property.
struct Value {
  enum class Kind { Integer, Float, String, Ident, Binary };
  Kind kind = Kind::Integer;
  int64_t integer = 0;
  // A float stays text until its property is known, so that it can be parsed straight to the width
  // needed.
  std::string text;          // Float: the literal; Ident: the name; String: its bytes
  bool signedIdent = false;  // "+Inf" or "-Inf"
  bool negative = false;
  std::optional<uint64_t> nanBits;  // NaN($...)
  std::vector<uint8_t> bytes;

  // Keeps signed infinities and NaN patterns from passing as enumeration or Boolean names.
  bool PlainIdent() const { return kind == Kind::Ident && !signedIdent && !nanBits; }
};

struct Item {
  std::string name;
  int line = 0;
  Value value;
  const TPropInfo* prop = nullptr;  // null: an item that DefineProperties declares
  // Set by Resolve, and meaningful only when prop is not null.
  TPropValue converted;
};

// Filled in stages: the parser sets the names, line, items and children, Resolve sets cls, and
// creation (or ReadStoredFormInto, for the root) sets component. The node does not own the
// component.
struct Node {
  std::string name;
  std::string className;
  int line = 0;
  std::vector<Item> items;
  std::vector<Node> children;
  const TClassInfo* cls = nullptr;
  TComponent* component = nullptr;

  std::string Display() const { return name.empty() ? className : name; }
};

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Returns -1 for anything that is not a hexadecimal digit, including the NUL that Peek gives at
// the end, which is how digit loops stop.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The caller has already ruled out surrogates and values above 0x10FFFF. For example, 8364
// (0x20AC) takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  Node ParseForm() {
    SkipBlanks();
    if (!SameText(ReadIdent("'object' expected"), "object")) Fail("'object' expected");
    Node node = ParseObject(1);
    SkipBlanks();
    // Blanks may follow the outermost "end", but a second object may not.
    if (pos_ < s_.size()) Fail("Text after the end of the stored form");
    return node;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const { throw EStoredFormError(line_, why); }

  // Gives NUL at the end, so tests for a particular character need no bounds check. A NUL in the
  // text looks the same, so code that must tell the two apart compares pos_ with the size.
  char Peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

  // The one place that counts lines. No other routine may step over a newline, or the line numbers
  // in later errors would be wrong.
  void SkipBlanks() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == '\n')
        ++line_;
      else if (c != ' ' && c != '\t' && c != '\r')
        return;
      ++pos_;
    }
  }

  std::string ReadIdent(const char* expected = "Identifier expected") {
    if (!IsIdentStart(Peek())) Fail(expected);
    const size_t start = pos_;
    while (IsIdentChar(Peek())) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  // After the keyword "object".
  Node ParseObject(int depth) {
    if (depth > kMaxDepth) Fail("Objects nested more than " + std::to_string(kMaxDepth) + " deep");
    Node node;
    // Taken before blanks are skipped, so it is the line of the keyword even when the name stands
    // on a later one.
    node.line = line_;
    SkipBlanks();
    std::string first = ReadIdent();
    SkipBlanks();
    // The first word is a name only if a colon follows; otherwise it was the class name of an
    // unnamed object.
    if (Peek() == ':') {
      ++pos_;
      SkipBlanks();
      node.name = std::move(first);
      node.className = ReadIdent("Class name expected");
    } else {
      node.className = std::move(first);
    }
    for (;;) {
      SkipBlanks();
      if (pos_ >= s_.size()) Fail("'end' expected");
      // Remembered because the value may start, or binary data may end, on a later line, while
      // errors about the item should point to its name.
      const int line = line_;
      std::string word = ReadIdent();
      if (SameText(word, "end")) return node;
      if (SameText(word, "object")) {
        node.children.push_back(ParseObject(depth + 1));
        continue;
      }
      // Items have to precede the child objects, which is also the order WriteObject keeps.
      if (!node.children.empty()) throw EStoredFormError(line, "'object' or 'end' expected");
      Item item;
      item.name = std::move(word);
      item.line = line;
      SkipBlanks();
      if (Peek() != '=') Fail("'=' expected");
      ++pos_;
      SkipBlanks();
      item.value = ParseValue();
      node.items.push_back(std::move(item));
    }
  }

  Value ParseValue() {
    const char c = Peek();
    Value v;
    if (c == '\'' || c == '#') {
      v.kind = Value::Kind::String;
      v.text = ParseString();
    } else if (c == '{') {
      v.kind = Value::Kind::Binary;
      v.bytes = ParseBinary();
    } else if (c == '+' || c == '-' || c == '$' || IsDigit(c)) {
      v = ParseNumber();
    } else if (IsIdentStart(c)) {
      v.kind = Value::Kind::Ident;
      v.text = ReadIdent();
      // The parenthesis must follow directly. A bare NaN stays a plain identifier without a
      // pattern.
      if (SameText(v.text, "NaN") && Peek() == '(') v.nanBits = ParseNaNBits();
    } else {
      Fail("Invalid property value");
    }
    // Rejects a value that runs into a letter, digit or underscore: "12abc" stops after 12 and
    // fails here instead of leaving "abc" to be read as the next item.
    if (IsIdentChar(Peek())) Fail("Invalid property value");
    return v;
  }

  uint64_t ParseHexDigits() {
    if (HexDigit(Peek()) < 0) Fail("Invalid property value");
    uint64_t value = 0;
    for (int d; (d = HexDigit(Peek())) >= 0; ++pos_) {
      // Another digit shifts the value by four bits, so the top four must still be clear. Sixteen
      // significant digits fit, and leading zeros cost nothing.
      if (value >> 60) Fail("Integer value out of range");
      value = value << 4 | static_cast<uint64_t>(d);
    }
    return value;
  }

  uint64_t ParseNaNBits() {
    ++pos_;  // '('
    if (Peek() != '$') Fail("'$' expected");
    ++pos_;
    const uint64_t bits = ParseHexDigits();
    if (Peek() != ')') Fail("')' expected");
    ++pos_;
    return bits;
  }

  // Reads an integer, a hexadecimal integer after '$', a float or a signed infinity. Whether
  // decimal digits form an integer is known only after looking for a fraction and an exponent.
  Value ParseNumber() {
    Value v;
    bool negative = false;
    if (Peek() == '+' || Peek() == '-') negative = s_[pos_++] == '-';
    if (IsIdentStart(Peek())) {  // only a signed infinity
      v.kind = Value::Kind::Ident;
      v.text = ReadIdent();
      if (!SameText(v.text, "Inf")) Fail("Invalid property value");
      v.signedIdent = true;
      v.negative = negative;
      return v;
    }
    uint64_t magnitude = 0;
    if (Peek() == '$') {
      ++pos_;
      magnitude = ParseHexDigits();
    } else {
      const size_t start = pos_;
      if (!IsDigit(Peek())) Fail("Invalid property value");
      // Recorded rather than reported at once, because the digits may turn out to belong to a
      // float, for which a long integer part is no error.
      bool overflow = false;
      for (; IsDigit(Peek()); ++pos_)
        overflow |=
            __builtin_mul_overflow(magnitude, 10u, &magnitude) ||
            __builtin_add_overflow(magnitude, static_cast<unsigned>(s_[pos_] - '0'), &magnitude);
      bool isFloat = false;
      if (Peek() == '.') {
        ++pos_;
        if (!IsDigit(Peek())) Fail("Invalid property value");
        while (IsDigit(Peek())) ++pos_;
        isFloat = true;
      }
      if (Peek() == 'e' || Peek() == 'E') {
        ++pos_;
        if (Peek() == '+' || Peek() == '-') ++pos_;
        if (!IsDigit(Peek())) Fail("Invalid property value");
        while (IsDigit(Peek())) ++pos_;
        isFloat = true;
      }
      if (isFloat) {
        v.kind = Value::Kind::Float;
        // A leading plus is dropped, since std::from_chars accepts a minus only.
        v.text = (negative ? "-" : "") + std::string(s_.substr(start, pos_ - start));
        return v;
      }
      if (overflow) Fail("Integer value out of range");
    }
    // The negative side reaches one further than the positive: -9223372036854775808 is accepted,
    // 9223372036854775808 is not.
    constexpr uint64_t kLimit = uint64_t{1} << 63;
    if (magnitude > (negative ? kLimit : kLimit - 1)) Fail("Integer value out of range");
    v.kind = Value::Kind::Integer;
    // The negation is done unsigned, where it wraps; negating the smallest value as a signed
    // number would overflow.
    v.integer = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return v;
  }

  // Joins quoted pieces and character codes that touch each other, so 'a'#10'b' yields three
  // bytes. A blank outside the quotes ends the string.
  std::string ParseString() {
    std::string out;
    for (;;) {
      if (Peek() == '\'') {
        ++pos_;
        for (;;) {
          // A quoted piece may not cross a line; a line break has to be written as a character
          // code.
          if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r')
            Fail("Unterminated string");
          const char ch = s_[pos_++];
          if (ch != '\'') {
            // A quote followed by another stands for one quote, so 'it''s' yields it's. A single
            // one closes the piece.
            out += ch;
          } else if (Peek() == '\'') {
            out += '\'';
            ++pos_;
          } else {
            break;
          }
        }
      } else if (Peek() == '#') {
        ++pos_;
        if (!IsDigit(Peek())) Fail("Invalid character code");
        uint32_t cp = 0;
        for (; IsDigit(Peek()); ++pos_) {
          cp = cp * 10 + static_cast<uint32_t>(s_[pos_] - '0');
          // Tested after each digit, which keeps cp small enough that the next multiplication by
          // 10 cannot overflow.
          if (cp > 0x10FFFF) Fail("Invalid character code");
        }
        // Surrogates are not characters and have no valid UTF-8 form.
        if (cp >= 0xD800 && cp <= 0xDFFF) Fail("Invalid character code");
        AppendUtf8(out, cp);
      } else {
        return out;
      }
    }
  }

  std::vector<uint8_t> ParseBinary() {
    // Unfinished data is noticed far from where it began, so those errors name the line of the
    // opening brace.
    const int line = line_;
    ++pos_;  // '{'
    std::vector<uint8_t> bytes;
    // The first digit of a pair, or -1 between pairs. Blanks and line breaks are skipped even
    // inside a pair.
    int high = -1;
    for (;;) {
      SkipBlanks();
      if (pos_ >= s_.size()) throw EStoredFormError(line, "Unterminated binary data");
      const char c = s_[pos_++];
      if (c == '}') break;
      const int d = HexDigit(c);
      if (d < 0) Fail("Invalid hexadecimal digit in binary data");
      if (high < 0) {
        high = d;
      } else {
        bytes.push_back(static_cast<uint8_t>(high << 4 | d));
        high = -1;
      }
    }
    if (high >= 0) throw EStoredFormError(line, "Odd number of hexadecimal digits in binary data");
    return bytes;
  }

  std::string_view s_;
  size_t pos_ = 0;
  int line_ = 1;
};

// A value that does not suit its property.
struct Refusal {
  std::string why;
};

// Returns the value itself so that Convert can check and convert in one expression.
int64_t CheckRange(const TPropInfo& p, int64_t v) {
  if (v < p.MinValue() || v > p.MaxValue())
    throw Refusal{"Value " + std::to_string(v) + " out of range (" + std::to_string(p.MinValue()) +
                  ".." + std::to_string(p.MaxValue()) + ")"};
  return v;
}

// Accepts integers, float literals, Inf and NaN. Parsing goes directly to T, so a 32-bit property
// is rounded once and not a second time by way of double.
template <class T>
T FloatValue(const Value& v) {
  using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
  constexpr const char* kWidth = sizeof(T) == 4 ? "a 32-bit float" : "a 64-bit float";
  switch (v.kind) {
    case Value::Kind::Integer:
      return static_cast<T>(v.integer);
    case Value::Kind::Float: {
      T x{};
      const auto r = std::from_chars(v.text.data(), v.text.data() + v.text.size(), x);
      if (r.ec == std::errc::result_out_of_range)
        throw Refusal{"Value " + v.text + " out of range of " + kWidth};
      // The whole literal must be consumed; a partly read one is refused.
      if (r.ec != std::errc() || r.ptr != v.text.data() + v.text.size())
        throw Refusal{"Float value expected"};
      return x;
    }
    case Value::Kind::Ident:
      if (SameText(v.text, "Inf"))
        return v.negative ? -std::numeric_limits<T>::infinity()
                          : std::numeric_limits<T>::infinity();
      if (SameText(v.text, "NaN")) {
        if (!v.nanBits) return std::numeric_limits<T>::quiet_NaN();
        // Must come before the narrowing below, which would silently cut off the upper half of a
        // 64-bit pattern.
        if (*v.nanBits > std::numeric_limits<Bits>::max())
          throw Refusal{"NaN pattern out of range of " + std::string(kWidth)};
        T x;
        const Bits bits = static_cast<Bits>(*v.nanBits);
        std::memcpy(&x, &bits, sizeof x);
        // A pattern may denote something else: for 32 bits, 7F800000 is infinity and is refused.
        if (!std::isnan(x)) throw Refusal{"Not a NaN pattern"};
        return x;
      }
      break;
    default:
      break;
  }
  throw Refusal{"Float value expected"};
}

// The alternative stored in the result has to match the property kind, because FormatValue and
// IsStored fetch it by type. Integers and enumerations both use int64_t.
TPropValue Convert(const TPropInfo& p, const Value& v) {
  if (v.kind == Value::Kind::Binary) throw Refusal{"Binary data is not a value of this property"};
  switch (p.Kind) {
    case TPropKind::Integer:
      if (v.kind != Value::Kind::Integer) throw Refusal{"Integer value expected"};
      return CheckRange(p, v.integer);
    case TPropKind::Enumeration:
      // Ordinals are accepted as well as names, since FormatValue writes a number when an ordinal
      // has no name.
      if (v.kind == Value::Kind::Integer) return CheckRange(p, v.integer);
      if (!v.PlainIdent()) throw Refusal{"Enumeration value expected"};
      for (size_t i = 0; i < p.EnumNames.size(); ++i)
        if (SameText(p.EnumNames[i], v.text)) return static_cast<int64_t>(i);
      throw Refusal{"Invalid enumeration value " + v.text};
    case TPropKind::Boolean:
      if (v.PlainIdent() && SameText(v.text, "True")) return true;
      if (v.PlainIdent() && SameText(v.text, "False")) return false;
      throw Refusal{"Boolean value expected (True or False)"};
    case TPropKind::Single:
      return FloatValue<float>(v);
    case TPropKind::Double:
      return FloatValue<double>(v);
    case TPropKind::String:
      if (v.kind != Value::Kind::String) throw Refusal{"String value expected"};
      return v.text;
  }
  throw Refusal{"Unknown property kind"};
}

std::string Qualified(const Node& node, const Item& item) {
  return node.Display() + "." + item.name;
}

// Stage 1, before anything exists: classes, published values, names.
// `existing` is the component the node is read into, if it exists already.
void Resolve(Node& node, const TComponent* existing) {
  node.cls = FindClass(node.className);
  if (!node.cls) throw EStoredFormError(node.line, "Class " + node.className + " not found");
  // A component that exists already need not be creatable; that applies to the root of
  // ReadStoredFormInto. Children are resolved with null and must be.
  if (!existing && !node.cls->CanCreate())
    throw EStoredFormError(node.line, "Class " + node.className + " cannot be created");
  for (Item& item : node.items) {
    item.prop = node.cls->FindProperty(item.name);
    if (!item.prop) continue;  // perhaps an extra item; checked once the component exists
    try {
      if (!item.prop->Stored) throw Refusal{"Property " + item.name + " is not stored as an item"};
      item.converted = Convert(*item.prop, item.value);
    } catch (const Refusal& r) {
      // Adds the line and the qualified item name, which the conversion code does not know.
      throw EStoredFormError(item.line, "Error reading " + Qualified(node, item) + ": " + r.why);
    }
  }
  for (size_t i = 0; i < node.children.size(); ++i) {
    Node& child = node.children[i];
    if (!child.name.empty()) {
      // A name must differ, ignoring case, from what the existing component already owns and from
      // the earlier siblings in the text. Comparing with earlier ones is enough, as each later
      // sibling makes its own check.
      bool taken = existing && existing->FindComponent(child.name);
      for (size_t j = 0; j < i && !taken; ++j) taken = SameText(node.children[j].name, child.name);
      if (taken)
        throw EStoredFormError(child.line, "A component named " + child.name + " already exists");
    }
    Resolve(child, nullptr);
  }
}

// Learns which extra items a component declares; reads nothing.
class DeclarationCollector final : public TReader {
 public:
  struct Declared {
    std::string name;
    bool binary;
  };
  // Kept in order of declaration, because CheckExtraItems takes the first entry with a matching
  // name.
  std::vector<Declared> declared;

  void DefineProperty(const std::string& Name, std::function<void(TReader&)>,
                      std::function<void(TWriter&)>, bool) override {
    declared.push_back({Name, false});
  }
  void DefineBinaryProperty(const std::string& Name, std::function<void(TStream&)>,
                            std::function<void(TStream&)>, bool) override {
    declared.push_back({Name, true});
  }
  // The read functions are dropped above, so a call can only come from a component that reads
  // while it declares.
  int32_t ReadInteger() override { throw Exception("Nothing to read"); }
};

// Hands one stored extra item to the component's declaration of it.
class ItemReader final : public TReader {
 public:
  // Keeps a reference, so the item must outlive the reader.
  explicit ItemReader(const Item& item) : item_(item) {}
  bool handled = false;

  void DefineProperty(const std::string& Name, std::function<void(TReader&)> ReadData,
                      std::function<void(TWriter&)>, bool) override {
    // The first declaration that fits takes the item; later ones of the same name are ignored.
    if (handled || item_.value.kind == Value::Kind::Binary || !SameText(Name, item_.name)) return;
    // Set before the call, so an item declared without a read function also counts as handled and
    // its value is dropped.
    handled = true;
    if (ReadData) ReadData(*this);
  }
  void DefineBinaryProperty(const std::string& Name, std::function<void(TStream&)> ReadData,
                            std::function<void(TStream&)>, bool) override {
    if (handled || item_.value.kind != Value::Kind::Binary || !SameText(Name, item_.name)) return;
    handled = true;
    TReadOnlyMemoryStream block(item_.value.bytes.data(), item_.value.bytes.size());
    if (ReadData) ReadData(block);
  }
  // Does not advance: a declaration that reads twice gets the same number twice.
  int32_t ReadInteger() override {
    const Value& v = item_.value;
    if (v.kind != Value::Kind::Integer) throw Exception("Integer value expected");
    if (v.integer < std::numeric_limits<int32_t>::min() ||
        v.integer > std::numeric_limits<int32_t>::max())
      throw Exception("Value " + std::to_string(v.integer) + " out of range of a 32-bit integer");
    return static_cast<int32_t>(v.integer);
  }

 private:
  const Item& item_;
};

// Needs the created component, since only its DefineProperties tells which extra items it knows.
// It runs before loading, so an unknown item is reported before any stored value is applied.
void CheckExtraItems(const Node& node) {
  DeclarationCollector collector;
  bool collected = false;
  for (const Item& item : node.items) {
    if (item.prop) continue;
    // Collected on the first extra item, so components without such items are not asked.
    if (!collected) {
      node.component->DefineProperties(&collector);
      collected = true;
    }
    const DeclarationCollector::Declared* found = nullptr;
    for (const auto& d : collector.declared)
      if (SameText(d.name, item.name)) {
        found = &d;
        break;
      }
    const std::string where = "Error reading " + Qualified(node, item) + ": ";
    if (!found)
      throw EStoredFormError(item.line, where + "Property " + item.name + " does not exist");
    const bool binary = item.value.kind == Value::Kind::Binary;
    if (found->binary && !binary) throw EStoredFormError(item.line, where + "Binary data expected");
    if (!found->binary && binary)
      throw EStoredFormError(item.line, where + "Binary data is not a value of this property");
  }
}

// Puts an owner before what it owns. The pointers lead into the children vectors, which must not
// change while the list is in use.
void CollectPreOrder(Node& node, std::vector<Node*>& out) {
  out.push_back(&node);
  for (Node& child : node.children) CollectPreOrder(child, out);
}

// Creates the components of node's children (and deeper). The ones created
// straight under an existing owner go into `outer`: destroying those
// destroys all that was created.
void Create(Node& node, TComponent* owner) {
  try {
    node.component = node.cls->Create(owner);
  } catch (const std::exception& e) {
    throw EStoredFormError(node.line, "Error creating " + node.Display() + ": " + e.what());
  }
  if (!node.component)
    throw EStoredFormError(node.line, "Class " + node.className + " cannot be created");
}

void CreateChildren(Node& node, std::vector<TComponent*>* outer) {
  for (Node& child : node.children) {
    Create(child, node.component);
    // Recorded before going deeper, so a failure further down still finds this child in the
    // clean-up list. Deeper components are left out because their owner deletes them.
    if (outer) outer->push_back(child.component);
    CreateChildren(child, nullptr);
  }
}

void ApplyItem(Node& node, const Item& item) {
  if (item.prop) {
    // Published values were converted by Resolve, so what can still fail here is the setter
    // itself.
    item.prop->Set(*node.component, item.converted);
    return;
  }
  ItemReader reader(item);
  node.component->DefineProperties(&reader);
  if (!reader.handled) throw Exception("Property " + item.name + " does not exist");
}

// Stage 2: csLoading, the values in stored order, Loaded on all.
void Load(Node& outer) {
  std::vector<Node*> nodes;
  CollectPreOrder(outer, nodes);
  // Done for the whole tree first, so a setter that looks at another component of the form finds
  // it marked as loading too.
  for (Node* n : nodes) n->component->BeginLoading();
  // The first failure is held back instead of thrown, so that the loop over Loaded below still
  // runs for all nodes.
  std::optional<EStoredFormError> failure;
  for (Node* n : nodes) {
    if (failure) break;
    // The name is set before the items, and an unnamed node leaves the component's own name alone.
    if (!n->name.empty()) n->component->SetName(n->name);
    for (const Item& item : n->items) {
      try {
        ApplyItem(*n, item);
      } catch (const std::exception& e) {
        failure.emplace(item.line, "Error reading " + Qualified(*n, item) + ": " + e.what());
      } catch (...) {
        failure.emplace(item.line, "Error reading " + Qualified(*n, item) + ": unknown exception");
      }
      if (failure) break;
    }
  }
  // Runs after a failed item too, so an override of Loaded may meet a component that has received
  // only part of its values.
  for (Node* n : nodes) {
    std::string why;
    try {
      n->component->Loaded();
      continue;
    } catch (const std::exception& e) {
      why = e.what();
    } catch (...) {
      why = "unknown exception";
    }
    // The qualified call bypasses the override that has just thrown and clears the loading bits
    // directly.
    n->component->TComponent::Loaded();  // never left loading
    if (!failure) failure.emplace(n->line, "Error in Loaded of " + n->Display() + ": " + why);
  }
  if (failure) throw *failure;
}

void Destroy(std::vector<TComponent*>& created) {
  // The reverse order is essential. For ReadStoredForm the list starts with the outer component,
  // followed by its children: each child deletes cleanly and leaves its owner's list, whereas
  // deleting the outer one first would destroy the children and leave dangling pointers here.
  for (auto it = created.rbegin(); it != created.rend(); ++it) delete *it;
  created.clear();
}

// The work both entry points share once node.component is set: create the
// inner components, check the extra items, load. Cleans up on failure.
void Complete(Node& outer, std::vector<TComponent*>& created) {
  try {
    CreateChildren(outer, &created);
    std::vector<Node*> nodes;
    CollectPreOrder(outer, nodes);
    // Checks the whole tree before Load applies the first value.
    for (Node* n : nodes) CheckExtraItems(*n);
    Load(outer);
  } catch (...) {
    Destroy(created);
    throw;
  }
}

}  // namespace

TComponent* ReadStoredForm(std::string_view Text, TComponent* AOwner) {
  Node outer = Parser(Text).ParseForm();
  Resolve(outer, nullptr);
  // Resolve got no existing component, so a clash with the names under AOwner is tested here,
  // before creation.
  if (AOwner && !outer.name.empty() && AOwner->FindComponent(outer.name))
    throw EStoredFormError(outer.line, "A component named " + outer.name + " already exists");
  Create(outer, AOwner);
  // Starts with the outer component itself, so a failure removes that as well.
  std::vector<TComponent*> created{outer.component};
  Complete(outer, created);
  // Without an owner, the caller has to delete the result.
  return outer.component;
}

void ReadStoredFormInto(std::string_view Text, TComponent& Root) {
  Node outer = Parser(Text).ParseForm();
  Resolve(outer, &Root);
  const TClassInfo* own = ClassInfoOf(Root);
  // The classes must be identical; a descendant of the class named in the text is refused too.
  if (own != outer.cls)
    throw EStoredFormError(outer.line, "Class " + outer.className +
                                           " does not match the class of " +
                                           (own ? own->ClassName() : "the component read into"));
  outer.component = &Root;
  // Starts empty because Root belongs to the caller. After a failure the new children are deleted,
  // but Root stays and keeps the values already applied to it.
  std::vector<TComponent*> created;
  Complete(outer, created);
}

namespace {

// The inverse of ParseString: a, newline, b becomes 'a'#10'b'. Control bytes leave the quotes
// because a quoted piece may not hold a line break; bytes from 0x80 up pass unchanged, so UTF-8
// text stays as it is.
std::string Quote(const std::string& s) {
  std::string out;
  bool open = false;
  for (const char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7F) {
      if (open) out += '\'';
      open = false;
      out += '#' + std::to_string(b);
    } else {
      if (!open) out += '\'';
      open = true;
      out += ch;
      if (ch == '\'') out += '\'';
    }
  }
  if (open) out += '\'';
  // An empty string still needs a pair of quotes, or the item would have no value.
  return out.empty() ? "''" : out;
}

// Writes text that FloatValue turns back into the same bits, including those of a NaN, which is
// written as its pattern.
template <class T>
std::string FormatFloat(T x) {
  using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
  if (std::isnan(x)) {
    Bits bits;
    std::memcpy(&bits, &x, sizeof bits);
    char hex[17];
    const auto r = std::to_chars(hex, hex + sizeof hex, bits, 16);
    std::string digits(hex, r.ptr);
    for (char& c : digits) c = platform::UpperChar(c);
    return "NaN($" + std::string(sizeof(T) * 2 - digits.size(), '0') + digits + ")";
  }
  if (std::isinf(x)) return x < 0 ? "-Inf" : "Inf";
  char buffer[64];
  // Without a precision, std::to_chars gives the shortest text that reads back as exactly this
  // value.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x);
  std::string out(buffer, r.ptr);
  // Keeps whole numbers floats: 3 becomes 3.0. For negative zero it matters, since "-0" would be
  // read as an integer and lose its sign, while "-0.0" keeps it.
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

// Unlike ==, this treats a NaN as equal to itself and 0.0 as different from -0.0.
template <class T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool IsStored(const TPropInfo& p, const TPropValue& v) {
  if (p.Default) {
    if (p.Kind == TPropKind::Single)
      return !SameBits(std::get<float>(v), std::get<float>(*p.Default));
    if (p.Kind == TPropKind::Double)
      return !SameBits(std::get<double>(v), std::get<double>(*p.Default));
    return v != *p.Default;
  }
  // Without a default, a float of zero (of either sign) is left out, while a NaN compares unequal
  // to 0 and is stored. The other kinds are then stored whatever their value.
  if (p.Kind == TPropKind::Single) return std::get<float>(v) != 0;
  if (p.Kind == TPropKind::Double) return std::get<double>(v) != 0;
  return true;
}

std::string FormatValue(const TPropInfo& p, const TPropValue& v) {
  switch (p.Kind) {
    case TPropKind::Integer:
      return std::to_string(std::get<int64_t>(v));
    case TPropKind::Enumeration: {
      const int64_t ordinal = std::get<int64_t>(v);
      // The lower bound is tested first, since a negative ordinal would become a huge number in
      // the cast.
      if (ordinal >= 0 && static_cast<uint64_t>(ordinal) < p.EnumNames.size())
        return p.EnumNames[static_cast<size_t>(ordinal)];
      return std::to_string(ordinal);
    }
    case TPropKind::Boolean:
      return std::get<bool>(v) ? "True" : "False";
    case TPropKind::Single:
      return FormatFloat(std::get<float>(v));
    case TPropKind::Double:
      return FormatFloat(std::get<double>(v));
    case TPropKind::String:
      return Quote(std::get<std::string>(v));
  }
  return {};
}

// Uses the same character rules as Parser::ReadIdent, so a name that passes can be read back.
bool IsIdentifier(const std::string& s) {
  if (s.empty() || !IsIdentStart(s[0])) return false;
  for (const char c : s)
    if (!IsIdentChar(c)) return false;
  return true;
}

class TextWriter final : public TWriter {
 public:
  TextWriter(std::string& out, std::string indent) : out_(out), indent_(std::move(indent)) {}

  void DefineProperty(const std::string& Name, std::function<void(TReader&)>,
                      std::function<void(TWriter&)> WriteData, bool HasData) override {
    if (!HasData || !WriteData) return;
    // WriteData calls back into WriteInteger, which gathers values here. An item has room for one
    // value, so none or several is an error.
    values_.clear();
    WriteData(*this);
    if (values_.size() != 1)
      throw Exception("The stored item " + Name + " must be written as exactly one value");
    out_ += indent_ + Name + " = " + values_[0] + "\n";
  }

  void DefineBinaryProperty(const std::string& Name, std::function<void(TStream&)>,
                            std::function<void(TStream&)> WriteData, bool HasData) override {
    if (!HasData || !WriteData) return;
    TMemoryStream block;
    WriteData(block);
    static const char kHex[] = "0123456789ABCDEF";
    out_ += indent_ + Name + " = {";
    const uint8_t* bytes = block.Memory();
    const size_t size = static_cast<size_t>(block.Size());
    for (size_t i = 0; i < size; ++i) {
      // Breaks the line before each group of 32 bytes (64 digits). An empty block gets no break
      // and is written as {}, which ParseBinary accepts.
      if (i % 32 == 0) out_ += "\n" + indent_ + "  ";
      out_ += kHex[bytes[i] >> 4];
      out_ += kHex[bytes[i] & 15];
    }
    out_ += "}\n";
  }

  void WriteInteger(int32_t Value) override { values_.push_back(std::to_string(Value)); }

 private:
  std::string& out_;
  std::string indent_;
  std::vector<std::string> values_;
};

void WriteObject(TComponent& c, int depth, std::string& out) {
  if (depth > kMaxDepth)
    throw Exception("Components nested more than " + std::to_string(kMaxDepth) + " deep");
  // Two spaces a level, with none for the outermost object at depth 1.
  const std::string indent(static_cast<size_t>(depth - 1) * 2, ' ');
  const TClassInfo* info = ClassInfoOf(c);
  if (!info)
    throw Exception("The class of component " + c.Name() + " (" + typeid(c).name() +
                    ") is not registered");
  if (!c.Name().empty() && !IsIdentifier(c.Name()))
    throw Exception("The component name " + c.Name() + " cannot be stored");
  out += indent + "object " + (c.Name().empty() ? "" : c.Name() + ": ") + info->ClassName() + "\n";
  const std::string inner = indent + "  ";
  for (const TPropInfo& p : info->Properties()) {
    // Resolve refuses such a property when it appears as an item, so it must not be written
    // either.
    if (!p.Stored) continue;
    const TPropValue v = p.Get(c);
    if (IsStored(p, v)) out += inner + p.Name + " = " + FormatValue(p, v) + "\n";
  }
  TextWriter filer(out, inner);
  // Extra items go between the published ones and the child objects, because the parser accepts no
  // item after a child.
  c.DefineProperties(&filer);
  for (int i = 0; i < c.ComponentCount(); ++i) WriteObject(*c.Components(i), depth + 1, out);
  out += indent + "end\n";
}

}  // namespace

std::string WriteStoredForm(TComponent& Component) {
  std::string out;
  // The text is built in a local string, so an exception on the way leaves the caller with no
  // partial form.
  WriteObject(Component, 1, out);
  return out;
}

// Run-time type information of component classes: the published properties
// a class declares (what the stored-form writer and reader see of it) and
// the registry of classes by name, through which the reader creates
// components with their virtual constructor.
//
// A class registers itself once, before it is stored or read, naming its
// base when that is not TComponent and listing its own published
// properties in declaration order, e.g. at namespace scope in its .cpp:
//
//   [[maybe_unused]] const TClassInfo& kThingClass = RegisterClass<TThing>("TThing", {
//       Property("Count", &TThing::Count, &TThing::SetCount, 5),     // default 5
//       EnumProperty("Shape", &TThing::Shape, &TThing::SetShape,
//                    {"shRound", "shSquare"}, shRound),               // default shRound
//       Property("Level", &TThing::Level, &TThing::SetLevel)});       // no default
//   RegisterClass<TBigThing, TThing>("TBigThing", {...});  // after TThing's
//
// The kind of a property follows from the getter's type: integers of 8 to
// 64 bits (unsigned up to 32), bool, float, double, std::string; an enum
// needs EnumProperty and its value names (ordinal i is named Names[i]).
// The getter is `V X() const` (or `const V& X() const`), the setter
// `void SetX(V)` (or `const V&`).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "Classes.h"
#include "Component.h"

enum class TPropKind { Integer, Enumeration, Boolean, Single, Double, String };

// A property value: int64_t for integers and enumeration ordinals, then
// bool, float, double, std::string.
using TPropValue = std::variant<int64_t, bool, float, double, std::string>;

struct TPropInfo {
  std::string Name;
  TPropKind Kind = TPropKind::Integer;
  int Size = 0;                        // bytes of an integer or of an enumeration's ordinal
  bool Signed = false;                 // of an integer or an enumeration's ordinal
  std::vector<std::string> EnumNames;  // ordinal i is named EnumNames[i]
  // Stored when the value differs from it. Without one, a float is stored
  // when not 0 and anything else always.
  std::optional<TPropValue> Default;
  // False for a property the stored form carries elsewhere (Name).
  bool Stored = true;
  std::function<TPropValue(const TPersistent&)> Get;
  // The class's write operation, with all its effects.
  std::function<void(TPersistent&, const TPropValue&)> Set;

  // Range of an integer or an enumeration's ordinal.
  int64_t MinValue() const;
  int64_t MaxValue() const;
};

using TComponentFactory = std::function<TComponent*(TComponent* AOwner)>;

class TClassInfo {
 public:
  TClassInfo(std::string Name, const TClassInfo* Parent, TComponentFactory Factory,
             std::vector<TPropInfo> Published);

  const std::string& ClassName() const { return FName; }
  const TClassInfo* Parent() const { return FParent; }
  // The base's properties first, then the class's own.
  const std::vector<TPropInfo>& Properties() const { return FProperties; }
  // By name, ignoring ASCII case; null when the class publishes none such.
  const TPropInfo* FindProperty(std::string_view Name) const;
  bool CanCreate() const { return static_cast<bool>(FFactory); }
  // The virtual constructor: a new component owned by AOwner.
  TComponent* Create(TComponent* AOwner) const { return FFactory(AOwner); }

 private:
  std::string FName;
  const TClassInfo* FParent;
  TComponentFactory FFactory;
  std::vector<TPropInfo> FProperties;
};

// Registers a class under Name with its base and factory. Registering the
// same name again for the same type returns the first registration; for
// another type, or a base that is not registered, it raises an Exception.
// TComponent is registered from the start (Name, not stored as an item;
// Tag, default 0).
const TClassInfo& RegisterClass(const std::string& Name, std::type_index Type, std::type_index Base,
                                TComponentFactory Factory, std::vector<TPropInfo> Published);
// The class registered under Name (ASCII case ignored), or null.
const TClassInfo* FindClass(std::string_view Name);
// The registration of the object's own class, or null.
const TClassInfo* ClassInfoOf(const TPersistent& Object);

template <class C, class Base = TComponent>
const TClassInfo& RegisterClass(const std::string& Name, std::vector<TPropInfo> Published) {
  static_assert(std::is_base_of_v<Base, C> && std::is_base_of_v<TComponent, Base>);
  TComponentFactory factory;
  if constexpr (std::is_constructible_v<C, TComponent*> && !std::is_abstract_v<C>)
    factory = [](TComponent* AOwner) -> TComponent* { return new C(AOwner); };
  return RegisterClass(Name, typeid(C), typeid(Base), std::move(factory), std::move(Published));
}

namespace registry_detail {

template <class V>
constexpr bool kFloat = std::is_same_v<V, float> || std::is_same_v<V, double>;

template <class V>
TPropValue ToValue(const V& v) {
  if constexpr (std::is_enum_v<V>)
    return static_cast<int64_t>(static_cast<std::underlying_type_t<V>>(v));
  else if constexpr (std::is_same_v<V, bool> || kFloat<V> || std::is_same_v<V, std::string>)
    return v;
  else
    return static_cast<int64_t>(v);
}

template <class V>
V FromValue(const TPropValue& p) {
  if constexpr (std::is_enum_v<V>)
    return static_cast<V>(static_cast<std::underlying_type_t<V>>(std::get<int64_t>(p)));
  else if constexpr (std::is_same_v<V, bool> || kFloat<V> || std::is_same_v<V, std::string>)
    return std::get<V>(p);
  else
    return static_cast<V>(std::get<int64_t>(p));
}

template <class V>
void Describe(TPropInfo& info) {
  using Ordinal = typename std::conditional_t<std::is_enum_v<V>, std::underlying_type<V>,
                                              std::type_identity<V>>::type;
  if constexpr (std::is_enum_v<V>) {
    info.Kind = TPropKind::Enumeration;
  } else if constexpr (std::is_same_v<V, bool>) {
    info.Kind = TPropKind::Boolean;
  } else if constexpr (std::is_same_v<V, float>) {
    info.Kind = TPropKind::Single;
  } else if constexpr (std::is_same_v<V, double>) {
    info.Kind = TPropKind::Double;
  } else if constexpr (std::is_same_v<V, std::string>) {
    info.Kind = TPropKind::String;
  } else {
    static_assert(std::is_integral_v<V>, "unsupported property type");
    info.Kind = TPropKind::Integer;
  }
  if constexpr (std::is_integral_v<Ordinal> && !std::is_same_v<Ordinal, bool>) {
    static_assert(std::is_signed_v<Ordinal> || sizeof(Ordinal) <= 4,
                  "unsigned 64-bit properties are not supported");
    info.Size = static_cast<int>(sizeof(Ordinal));
    info.Signed = std::is_signed_v<Ordinal>;
  }
}

template <class C, class R, class A>
TPropInfo Make(std::string Name, R (C::*Get)() const, void (C::*Set)(A)) {
  using V = std::remove_cvref_t<R>;
  static_assert(std::is_same_v<V, std::remove_cvref_t<A>>,
                "getter and setter must take the same type");
  static_assert(std::is_base_of_v<TPersistent, C>);
  TPropInfo info;
  info.Name = std::move(Name);
  Describe<V>(info);
  info.Get = [Get](const TPersistent& o) { return ToValue<V>((static_cast<const C&>(o).*Get)()); };
  info.Set = [Set](TPersistent& o, const TPropValue& v) {
    (static_cast<C&>(o).*Set)(FromValue<V>(v));
  };
  return info;
}

}  // namespace registry_detail

// A published property without default.
template <class C, class R, class A>
TPropInfo Property(std::string Name, R (C::*Get)() const, void (C::*Set)(A)) {
  static_assert(!std::is_enum_v<std::remove_cvref_t<R>>, "use EnumProperty");
  return registry_detail::Make(std::move(Name), Get, Set);
}

// A published property with a default.
template <class C, class R, class A, class D>
TPropInfo Property(std::string Name, R (C::*Get)() const, void (C::*Set)(A), D Default) {
  static_assert(!std::is_enum_v<std::remove_cvref_t<R>>, "use EnumProperty");
  TPropInfo info = registry_detail::Make(std::move(Name), Get, Set);
  info.Default = registry_detail::ToValue(std::remove_cvref_t<R>(Default));
  return info;
}

// A published enumeration without default; Names[i] names ordinal i. An
// ordinal without a name is stored as its number.
template <class C, class R, class A>
TPropInfo EnumProperty(std::string Name, R (C::*Get)() const, void (C::*Set)(A),
                       std::vector<std::string> Names) {
  static_assert(std::is_enum_v<std::remove_cvref_t<R>>);
  TPropInfo info = registry_detail::Make(std::move(Name), Get, Set);
  info.EnumNames = std::move(Names);
  return info;
}

// A published enumeration with a default.
template <class C, class R, class A>
TPropInfo EnumProperty(std::string Name, R (C::*Get)() const, void (C::*Set)(A),
                       std::vector<std::string> Names, std::remove_cvref_t<R> Default) {
  TPropInfo info = EnumProperty(std::move(Name), Get, Set, std::move(Names));
  info.Default = registry_detail::ToValue(Default);
  return info;
}

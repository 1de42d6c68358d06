/*
 * Keeps one process-wide table of component classes, found by C++ type or by upper-cased name. A
 * TClassInfo starts from a copy of its base's property list, so a base has to be registered before
 * the classes derived from it. Both maps point into one deque that is only appended to, and the
 * lookups and registrations share one mutex.
 */
#include "ClassRegistry.h"

#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include "TextCase.h"

int64_t TPropInfo::MinValue() const {
  if (!Signed) return 0;
  // One signed byte gives -(1 << 7) = -128. Eight bytes are handled apart because negating 1 << 63
  // would overflow.
  return Size >= 8 ? std::numeric_limits<int64_t>::min() : -(int64_t{1} << (Size * 8 - 1));
}

int64_t TPropInfo::MaxValue() const {
  if (Size >= 8) return std::numeric_limits<int64_t>::max();
  // Two bytes give 32767 when signed and 65535 when unsigned.
  return Signed ? (int64_t{1} << (Size * 8 - 1)) - 1 : (int64_t{1} << (Size * 8)) - 1;
}

TClassInfo::TClassInfo(std::string Name, const TClassInfo* Parent, TComponentFactory Factory,
                       std::vector<TPropInfo> Published)
    : FName(std::move(Name)), FParent(Parent), FFactory(std::move(Factory)) {
  if (Parent) FProperties = Parent->Properties();
  for (TPropInfo& p : Published) FProperties.push_back(std::move(p));
}

const TPropInfo* TClassInfo::FindProperty(std::string_view Name) const {
  for (const TPropInfo& p : FProperties)
    if (platform::SameText(p.Name, Name)) return &p;
  return nullptr;
}

namespace {

struct Registry {
  std::mutex mutex;
  std::deque<TClassInfo> classes;  // a deque keeps the references handed out
  std::map<std::type_index, const TClassInfo*> byType;
  std::map<std::string, const TClassInfo*> byName;  // keyed by the upper-cased name

  // TComponent is entered here so that the first derived class already finds its base.
  Registry() {
    TPropInfo name = Property("Name", &TComponent::Name, &TComponent::SetName);
    name.Stored = false;  // the object's header holds it
    const TClassInfo& component = classes.emplace_back(
        "TComponent", nullptr, [](TComponent* AOwner) { return new TComponent(AOwner); },
        std::vector<TPropInfo>{name, Property("Tag", &TComponent::Tag, &TComponent::SetTag, 0)});
    byType.emplace(typeid(TComponent), &component);
    byName.emplace("TCOMPONENT", &component);
  }
};

Registry& TheRegistry() {
  // Built on first use, so registrations at namespace scope work whatever order the source files
  // are initialised in.
  static Registry registry;
  return registry;
}

}  // namespace

const TClassInfo& RegisterClass(const std::string& Name, std::type_index Type, std::type_index Base,
                                TComponentFactory Factory, std::vector<TPropInfo> Published) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const std::string key = platform::UpperCase(Name);
  if (auto it = r.byName.find(key); it != r.byName.end()) {
    auto same = r.byType.find(Type);
    // A repeat for the same type keeps the first entry; the Factory and Published passed this time
    // are dropped.
    if (same != r.byType.end() && same->second == it->second) return *it->second;
    throw Exception("Class " + Name + " is already registered");
  }
  // One type cannot have two names. All checks come before the first insertion, so a refused class
  // leaves the table unchanged.
  if (r.byType.count(Type)) throw Exception("Class " + Name + " is already registered");
  auto base = r.byType.find(Base);
  if (base == r.byType.end()) throw Exception("The base class of " + Name + " is not registered");
  const TClassInfo& info =
      r.classes.emplace_back(Name, base->second, std::move(Factory), std::move(Published));
  r.byType.emplace(Type, &info);
  r.byName.emplace(key, &info);
  return info;
}

const TClassInfo* FindClass(std::string_view Name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.byName.find(platform::UpperCase(Name));
  return it == r.byName.end() ? nullptr : it->second;
}

const TClassInfo* ClassInfoOf(const TPersistent& Object) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The match is exact: an unregistered class derived from a registered one gives null, not its
  // base's entry.
  auto it = r.byType.find(typeid(Object));
  return it == r.byType.end() ? nullptr : it->second;
}

// The component model that the programs are written in: a component has an
// optional owner that destroys it, a name, a tag and a component state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TFiler;

// Component state members, as a bit set.
using TComponentState = uint32_t;
constexpr TComponentState csLoading = 1u << 0;
constexpr TComponentState csReading = 1u << 1;
constexpr TComponentState csWriting = 1u << 2;
constexpr TComponentState csDestroying = 1u << 3;
constexpr TComponentState csDesigning = 1u << 4;

class TPersistent {
 public:
  virtual ~TPersistent() = default;

  // Declares data beyond the published properties that a stored form
  // carries for this object. The stored-form reader and writer call it.
  virtual void DefineProperties(TFiler* Filer);
};

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner = nullptr);
  // Destroys every owned component (the last one taken first), then leaves
  // the owner's list.
  ~TComponent() override;

  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const { return FComponents.at(static_cast<size_t>(Index)); }
  // The owned component of that name, or null.
  TComponent* FindComponent(const std::string& AName) const;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t Value) { FTag = Value; }

  // Where a form designer shows a non-visual component. Stored as the extra
  // items "Left" and "Top" (each only when not 0); nothing uses it at run time.
  int32_t DesignLeft() const { return FDesignLeft; }
  int32_t DesignTop() const { return FDesignTop; }
  void SetDesignPosition(int32_t Left, int32_t Top) {
    FDesignLeft = Left;
    FDesignTop = Top;
  }

  // Declares the design position; an override calls this first.
  void DefineProperties(TFiler* Filer) override;

  TComponentState ComponentState() const { return FComponentState; }
  // Marks the component (and what it owns) as being edited in a designer.
  void SetDesigning(bool Value);

  // The stored-form reader puts csLoading and csReading into the state while
  // it writes stored values, then calls Loaded once the whole form is read.
  void BeginLoading();
  virtual void Loaded();

 private:
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::string FName;
  int32_t FTag = 0;
  int32_t FDesignLeft = 0;
  int32_t FDesignTop = 0;
  TComponentState FComponentState = 0;
};

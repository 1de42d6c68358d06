/*
 * Keeps the ownership tree of components and the state bits that go with it. The constructor
 * enters a component in its owner's list and the destructor takes it out again, so FOwner and
 * FComponents stay in step, and a dying owner can delete until its list is empty. The designing
 * bit spreads down the tree, while the loading bits are set and cleared one component at a time.
 */
#include "Component.h"

#include <algorithm>

#include "Classes.h"

void TPersistent::DefineProperties(TFiler*) {}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  FComponentState |= csDestroying;
  while (!FComponents.empty()) {
    TComponent* last = FComponents.back();
    delete last;  // its destructor removes it from FComponents
  }
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (c->FName.size() == AName.size() &&
        std::equal(c->FName.begin(), c->FName.end(), AName.begin(),
                   [](char a, char b) { return (a | 0x20) == (b | 0x20); }))
      return c;
  return nullptr;
}

void TComponent::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  // The last argument tells a writer whether there is anything to store, so a coordinate of 0
  // leaves no item in the text.
  Filer->DefineProperty(
      "Left", [this](TReader& Reader) { FDesignLeft = Reader.ReadInteger(); },
      [this](TWriter& Writer) { Writer.WriteInteger(FDesignLeft); }, FDesignLeft != 0);
  Filer->DefineProperty(
      "Top", [this](TReader& Reader) { FDesignTop = Reader.ReadInteger(); },
      [this](TWriter& Writer) { Writer.WriteInteger(FDesignTop); }, FDesignTop != 0);
}

void TComponent::SetDesigning(bool Value) {
  if (Value)
    FComponentState |= csDesigning;
  else
    FComponentState &= ~csDesigning;
  for (TComponent* c : FComponents) c->SetDesigning(Value);
}

void TComponent::BeginLoading() { FComponentState |= csLoading | csReading; }

void TComponent::Loaded() { FComponentState &= ~(csLoading | csReading); }

// Runs from the constructor of AComponent, when its derived part does not exist yet, so nothing
// here may rely on an override.
void TComponent::InsertComponent(TComponent* AComponent) {
  AComponent->FOwner = this;
  FComponents.push_back(AComponent);
  // What a designer's form creates is itself being designed, from construction on.
  if (FComponentState & csDesigning) AComponent->SetDesigning(true);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it != FComponents.end()) FComponents.erase(it);
  AComponent->FOwner = nullptr;
}

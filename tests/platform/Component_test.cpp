/*
 * Checks how TComponent handles ownership, name lookup and state flags. Probe bumps a counter in
 * the test's own frame from its destructor, so deletions stay visible after the objects are gone.
 * Children created with an owner are freed through it unless a test deletes them first.
 */
#include "Component.h"

#include <gtest/gtest.h>

namespace {

struct Probe : TComponent {
  explicit Probe(TComponent* owner, int* destroyed) : TComponent(owner), destroyed_(destroyed) {}
  ~Probe() override { ++*destroyed_; }
  int* destroyed_;
};

TEST(Component, OwnerDestroysWhatItOwns) {
  int destroyed = 0;
  auto* owner = new TComponent(nullptr);
  auto* a = new Probe(owner, &destroyed);
  new Probe(a, &destroyed);  // owned by a, so destroyed with it
  new Probe(owner, &destroyed);
  // Counts direct children, so three probes give 2 here: the middle one belongs to a.
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(a->Owner(), owner);
  delete owner;
  EXPECT_EQ(destroyed, 3);
}

TEST(Component, DestroyedChildLeavesItsOwnersList) {
  int destroyed = 0;
  TComponent owner(nullptr);
  auto* a = new Probe(&owner, &destroyed);
  a->SetName("ToneGen1");
  // Lookup ignores case.
  EXPECT_EQ(owner.FindComponent("tonegen1"), a);
  // The child must leave the list now, or the stack owner would delete it again at scope end.
  delete a;
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_EQ(owner.FindComponent("ToneGen1"), nullptr);
}

TEST(Component, LoadingAndDesigningState) {
  TComponent owner(nullptr);
  auto* child = new TComponent(&owner);
  owner.SetDesigning(true);
  EXPECT_TRUE(child->ComponentState() & csDesigning);
  child->BeginLoading();
  EXPECT_TRUE(child->ComponentState() & csLoading);
  child->Loaded();
  EXPECT_FALSE(child->ComponentState() & csLoading);
  EXPECT_TRUE(child->ComponentState() & csDesigning);
}

TEST(Component, CreatedInADesignedOwnerIsDesignedFromConstruction) {
  struct Seen : TComponent {
    // Sampled straight after the base constructor, so a flag passed on later would be missed.
    explicit Seen(TComponent* owner) : TComponent(owner), designing(ComponentState() & csDesigning) {}
    bool designing;
  };
  TComponent owner(nullptr);
  owner.SetDesigning(true);
  auto* child = new Seen(&owner);
  EXPECT_TRUE(child->designing);
  auto* plain = new Seen(nullptr);
  EXPECT_FALSE(plain->designing);
  delete plain;
}

}  // namespace

// A copy of a live object through the published fields: Prefab::clone.
#include <gtest/gtest.h>

#include "probes.h"
#include "support/harness.h"

using namespace fh;
using namespace fh::test;

namespace {

class Clones : public ::testing::Test {
protected:
  // GoogleTest constructs the fixture, and with it the world, before SetUp runs, so whatever the
  // new world wrote to the journal is cleared too and the test starts from an empty one.
  void SetUp() override { journal().clear(); }
  TestWorld world;
};

TEST_F(Clones, CopyTheTreeItsLayoutAndEveryPublishedField) {
  auto original = world.create("orb");
  original->setTag("Enemy");
  original->setLayer(5);
  original->transform().setLocalPosition({1, 2, 3});
  original->transform().setLocalEulerAngles({0, 90, 0});
  original->transform().setLocalScale(2.0f);
  auto* p = original->addComponent<LoudProbe>();
  p->hp = 9;
  p->speed = 1.5f;
  p->label = "glow";
  p->flag = true;
  p->offset = {4, 5, 6};
  p->numbers = {1, 2, 3};
  p->volume = 7;  // a field of the derived class
  p->updates = 40;  // not published: a copy starts fresh
  auto glow = world.create("glow", original.get());
  glow->setActive(false);
  glow->addComponent<Echo>()->setEnabled(false);
  auto outside = world.create("outside");
  // Made without a parent, this object is not part of the tree being copied, so the reference to
  // it has no counterpart in the copy.
  p->target = outside;

  auto parent = world.create("parent");
  // The new parent sits away from the origin to tell two ways of attaching apart: keeping the
  // local pose leaves x at 1, keeping the world pose would give 1 - 10 = -9.
  parent->transform().setPosition({10, 0, 0});
  Ref<GameObject> copy = Prefab::clone(*original, parent.get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name(), "orb");
  EXPECT_EQ(copy->parent(), parent.get());
  EXPECT_EQ(copy->tag(), "Enemy");
  EXPECT_EQ(copy->layer(), 5);
  EXPECT_EQ(copy->transform().localPosition(), (Vec3{1, 2, 3}));
  EXPECT_NEAR(copy->transform().localEulerAngles().y, 90, 1e-3);
  EXPECT_EQ(copy->transform().localScale(), (Vec3{2, 2, 2}));
  auto* q = copy->getComponent<LoudProbe>();
  ASSERT_NE(q, nullptr);
  // Guards the checks below: if q were the original's own component, they would compare it with
  // itself and pass.
  ASSERT_NE(q, p);
  EXPECT_EQ(q->hp, 9);
  EXPECT_FLOAT_EQ(q->speed, 1.5f);
  EXPECT_EQ(q->label, "glow");
  EXPECT_TRUE(q->flag);
  EXPECT_EQ(q->offset, (Vec3{4, 5, 6}));
  EXPECT_EQ(q->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(q->volume, 7);
  EXPECT_EQ(q->updates, 0);
  EXPECT_EQ(q->target.get(), outside.get()) << "a reference outside the copied tree stays";
  GameObject* glowCopy = copy->findChild("glow");
  ASSERT_NE(glowCopy, nullptr);
  EXPECT_FALSE(glowCopy->activeSelf()) << "active flags are kept";
  ASSERT_NE(glowCopy->getComponent<Echo>(), nullptr);
  EXPECT_FALSE(glowCopy->getComponent<Echo>()->enabled()) << "and so are enabled flags";
  EXPECT_EQ(original->findChild("glow"), glow.get()) << "the original is untouched";
  EXPECT_EQ(p->hp, 9);
}

TEST_F(Clones, ReferencesInsideTheOriginalPointIntoTheCopy) {
  auto original = world.create("pair");
  auto* head = original->addComponent<Probe>();
  auto tail = world.create("tail", original.get());
  auto* tailProbe = tail->addComponent<Probe>();
  head->target = tail;
  head->buddy = tailProbe->ref<Probe>();
  tailProbe->target = original;  // up to the root
  // The two probes now name each other, so whichever is copied first refers to something whose
  // copy does not exist yet. The references can be redirected only once both copies are there.
  tailProbe->buddy = head->ref<Probe>();

  Ref<GameObject> copy = Prefab::clone(*original, nullptr);
  ASSERT_TRUE(copy);
  GameObject* tailCopy = copy->findChild("tail");
  ASSERT_NE(tailCopy, nullptr);
  auto* headCopy = copy->getComponent<Probe>();
  auto* tailProbeCopy = tailCopy->getComponent<Probe>();
  EXPECT_EQ(headCopy->target.get(), tailCopy);
  EXPECT_EQ(headCopy->buddy.get(), tailProbeCopy);
  EXPECT_EQ(tailProbeCopy->target.get(), copy.get());
  EXPECT_EQ(tailProbeCopy->buddy.get(), headCopy);
  EXPECT_EQ(head->buddy.get(), tailProbe) << "the original keeps its own";
}

TEST_F(Clones, TheCopyLivesAsATemplateCopyWould) {
  auto original = world.create("orb");
  original->addComponent<Probe>();
  world.step();
  journal().clear();
  Ref<GameObject> copy = Prefab::clone(*original, nullptr);
  // The copy keeps the name "orb", so clearing the journal just before is what makes these entries
  // the copy's own. There is no start entry yet, as that waits for the next frame.
  EXPECT_EQ(journal(), (std::vector<std::string>{"orb.created", "orb.enabled"}))
      << "created once the whole copy exists, not while its fields are set";
  world.step();
  // The original had counted one update before it was cloned, so a copied counter would read 1 + 1
  // = 2 here.
  EXPECT_EQ(copy->getComponent<Probe>()->updates, 1);
  GameObject::destroy(copy);
  // Destruction is carried out at the end of a frame, so the handle is tested after a step.
  world.step();
  EXPECT_FALSE(copy);
  EXPECT_TRUE(original->getComponent<Probe>()) << "destroying the copy leaves the original";
}

}  // namespace

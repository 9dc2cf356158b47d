// Object and component lifecycle: creation, enabling, first start, updates, destruction, handles.
#include <gtest/gtest.h>

#include "probes.h"
#include "support/harness.h"

using namespace fh;
using namespace fh::test;

namespace {

class Lifecycle : public ::testing::Test {
protected:
  // The journal outlives a single test, so it is emptied here, after the world has been
  // constructed and before the test body runs.
  void SetUp() override { journal().clear(); }
  TestWorld world;
};

// Picks the entries that end in the given text, in journal order: ".start" matches any object's
// start, "child.destroyed" names one object. Sizes are compared first because the subtraction is
// unsigned and would wrap for an entry shorter than the text.
std::vector<std::string> only(const std::string& what) {
  std::vector<std::string> out;
  for (auto& e : journal())
    if (e.size() >= what.size() && e.compare(e.size() - what.size(), what.size(), what) == 0) out.push_back(e);
  return out;
}

// A class deriving from a registered one without declaring itself, and one with an interface
// besides its component base: both found the way C++ would cast them.
class QuietProbe : public Probe {};
// Deliberately not derived from Component, so a lookup by this type has to go by what the found
// object implements.
class Greeter {
public:
  virtual ~Greeter() = default;
  virtual std::string greeting() const = 0;
};
// Greeter is a second base and generally lies at another address than the Component part, so a
// lookup must convert the pointer and not merely reinterpret it.
class Doorman : public Component, public Greeter {
  FH_COMPONENT(Doorman, Component)
public:
  std::string greeting() const override { return "hello"; }
};
FH_REGISTER_COMPONENT(Doorman)

// Independent of the transform's cache: the local placements multiplied from the root down.
Vec3 worldByHand(const Transform& t) {
  // Collects the transforms from t up to the root, where parent() is null. Walking the list
  // backwards multiplies the root's matrix first, so a point passes through the innermost
  // placement first. The image of the local origin is the world position.
  std::vector<const Transform*> chain;
  for (const Transform* a = &t; a; a = a->parent()) chain.push_back(a);
  Mat4 m;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) m = m * (*it)->localMatrix();
  return m.transformPoint({0, 0, 0});
}

}  // namespace

TEST_F(Lifecycle, AddToActiveObjectCreatesAndEnablesAtOnceAndStartsBeforeFirstUpdate) {
  auto obj = world.create("a");
  auto* p = obj->addComponent<Probe>();
  // Both callbacks have run inside addComponent, before any frame. Start and the first update wait
  // for the next step.
  EXPECT_EQ(journal(), (std::vector<std::string>{"a.created", "a.enabled"}));
  EXPECT_EQ(p->updates, 0);
  world.step();
  EXPECT_EQ(journal(), (std::vector<std::string>{"a.created", "a.enabled", "a.start", "a.update"}));
  world.step(2);
  EXPECT_EQ(p->updates, 3);
  EXPECT_EQ(only(".start").size(), 1u);
}

TEST_F(Lifecycle, InactiveObjectDefersCreationUntilFirstActive) {
  auto parent = world.create("parent");
  // Switched off before the child exists, so the child is never active in the hierarchy until the
  // parent is switched on, although its own flag is true.
  parent->setActive(false);
  auto child = world.create("child", parent.get());
  auto* p = child->addComponent<Probe>();
  world.step();
  EXPECT_TRUE(journal().empty());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  parent->setActive(true);
  // No step lies between the switch and this check: activation runs the two callbacks itself.
  EXPECT_EQ(journal(), (std::vector<std::string>{"child.created", "child.enabled"}));
  world.step();
  EXPECT_EQ(p->updates, 1);
  parent->setActive(false);
  EXPECT_EQ(journal().back(), "child.disabled");
  world.step();
  EXPECT_EQ(p->updates, 1) << "no updates while inactive";
  parent->setActive(true);
  world.step();
  // The second activation repeats neither created nor start; both belong to the component's
  // lifetime and not to a period of being active.
  EXPECT_EQ(only(".created").size(), 1u);
  EXPECT_EQ(only(".start").size(), 1u);
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButNotStartedOrUpdated) {
  auto obj = world.create("a");
  auto* p = obj->addComponent<Probe>();
  // Created and enabled have already run in addComponent. Disabling before the first frame holds
  // back start, which then comes with the first frame after enabling.
  p->setEnabled(false);
  world.step(2);
  EXPECT_EQ(p->updates, 0);
  EXPECT_EQ(only(".start").size(), 0u);
  p->setEnabled(true);
  world.step();
  EXPECT_EQ(only(".start").size(), 1u);
  EXPECT_EQ(p->updates, 1);
}

TEST_F(Lifecycle, DestructionIsDeferredToTheEndOfTheFrame) {
  auto parent = world.create("parent");
  auto child = world.create("child", parent.get());
  child->addComponent<Probe>();
  Ref<GameObject> seen;
  size_t countDuringFrame = 0;
  auto driver = world.create("driver")->addComponent<Probe>();
  driver->onUpdate = [&](Probe&) {
    // A handle to a destroyed object tests false, so a later update would do nothing here.
    if (!child) return;
    GameObject::destroy(child);
    // Read straight after the destroy call and within the same frame, while the child is still
    // attached; once the step has ended the count is 0.
    countDuringFrame = parent->childCount();
    seen = child;
  };
  world.step();
  EXPECT_EQ(countDuringFrame, 1u) << "the destroyed child still counts until the end of the frame";
  EXPECT_EQ(parent->childCount(), 0u);
  EXPECT_FALSE(seen) << "handles read none after the end of the frame";
  EXPECT_EQ(only("child.destroyed").size(), 1u);
  EXPECT_EQ(parent->findChild("child"), nullptr);
}

TEST_F(Lifecycle, DestroyingAParentTearsDownChildrenAndTheirComponentHandles) {
  auto parent = world.create("parent");
  auto child = world.create("child", parent.get());
  // A raw component pointer would dangle after the teardown. The handle can still be asked and
  // then reads none.
  Ref<Probe> probe = child->addComponent<Probe>()->ref<Probe>();
  world.step();
  GameObject::destroy(parent);
  EXPECT_TRUE(probe) << "still alive during the frame";
  // The mark reaches the whole subtree as soon as destroy is called, but the teardown and its
  // callbacks wait for the end of the frame.
  EXPECT_TRUE(child->isDestroying()) << "a child is destroyed with its parent";
  world.step();
  EXPECT_FALSE(probe);
  EXPECT_FALSE(child);
  EXPECT_EQ(journal().back(), "child.destroyed");
  EXPECT_EQ(only("child.disabled").size(), 1u) << "disabled before destroyed";
}

TEST_F(Lifecycle, RemovingOneComponentKeepsTheObject) {
  auto obj = world.create("a");
  auto* p = obj->addComponent<Probe>();
  auto* e = obj->addComponent<Echo>();
  Ref<Probe> handle = p->ref<Probe>();
  Component::destroy(p);
  EXPECT_EQ(obj->getComponent<Probe>(), p) << "still there until the end of the frame";
  world.step();
  EXPECT_FALSE(handle);
  // After the step p points to a component that is gone, so it is no longer used; the lookup is
  // compared with null, and the Echo beside it must have survived.
  EXPECT_EQ(obj->getComponent<Probe>(), nullptr);
  EXPECT_EQ(obj->getComponent<Echo>(), e);
  EXPECT_TRUE(obj);
}

TEST_F(Lifecycle, DelayedDestroyWaitsForItsTime) {
  auto obj = world.create("a");
  GameObject::destroy(obj, 0.5f);
  // 0.45 s lies before the delay of 0.5 s and 0.45 + 0.1 = 0.55 s after it. The margin on both
  // sides keeps rounding of the summed frame times from deciding the result.
  world.runFor(0.45f);
  EXPECT_TRUE(obj);
  world.runFor(0.1f);
  EXPECT_FALSE(obj);
}

TEST_F(Lifecycle, ObjectsMadeDuringUpdatesStartOnTheNextFrame) {
  auto obj = world.create("maker");
  auto* maker = obj->addComponent<Probe>();
  Probe* made = nullptr;
  maker->onUpdate = [&](Probe&) {
    // The test on made keeps this to one new object, though the maker's callback runs again in the
    // second step.
    if (!made) made = world.create("made")->addComponent<Probe>();
  };
  world.step();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->updates, 0) << "made during updates: starts next frame";
  world.step();
  EXPECT_EQ(made->updates, 1);
}

TEST_F(Lifecycle, AnExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
  auto bad = world.create("bad")->addComponent<Probe>();
  bad->onUpdate = [](Probe&) { throw std::runtime_error("kaput"); };
  auto good = world.create("good")->addComponent<Probe>();
  world.step(3);
  // The good probe is made after the bad one, and its three updates show that a throw does not end
  // the frame's round of updates.
  EXPECT_EQ(good->updates, 3);
  // The thrower is not switched off either: it is called again on each of the three frames.
  EXPECT_EQ(bad->updates, 3);
  EXPECT_TRUE(world.log().contains("exception in Probe.update on 'bad': kaput"));
}

TEST_F(Lifecycle, ClearKeepsPersistentObjects) {
  auto keep = world.create("TimerLike");
  GameObject::dontDestroyOnLoad(keep.get());
  auto gone = world.create("level");
  world.scene().clearNonPersistent();
  // Clearing destroys in the usual deferred way, so the handles are tested after a full frame.
  world.step();
  EXPECT_TRUE(keep);
  EXPECT_FALSE(gone);
}

TEST(Transforms, EulerConventionAndAxes) {
  TestWorld world;
  auto o = world.create("o");
  Transform& t = o->transform();
  t.setEulerAngles({0, 90, 0});
  // Unturned, forward is +z; a turn of 90 degrees about y carries it to +x.
  EXPECT_NEAR(t.forward().x, 1, 1e-5);
  EXPECT_NEAR(t.forward().z, 0, 1e-5);
  t.setEulerAngles({45, 0, 0});
  EXPECT_NEAR(t.forward().y, -std::sqrt(0.5f), 1e-5) << "a positive x turn tips forward down";
  // A camera at (0, 18, -15) turned (45, 0, 0) looks down towards the origin.
  t.setPosition({0, 18, -15});
  Vec3 f = t.forward();
  // Finds how far along the view direction the ray reaches y = 0. With f.y = -0.7071 this is 18 /
  // 0.7071 = 25.46, and the ray moves 25.46 * 0.7071 = 18 along z, from -15 to 3.
  float s = -18 / f.y;
  EXPECT_NEAR((t.position() + f * s).z, 3, 1e-3);

  for (Vec3 e : {Vec3{10, 20, 30}, Vec3{350, 10, 5}, Vec3{0, 270, 0}, Vec3{80, 190, 300}}) {
    t.setEulerAngles(e);
    Vec3 back = t.eulerAngles();
    // Different angle triples can describe the same rotation, so the rotations are compared and
    // not the numbers read back.
    EXPECT_LT(angleBetween(Quat::euler(back), Quat::euler(e)), 0.01f) << toString(e) << " read back " << toString(back);
    EXPECT_GE(back.x, 0);
    EXPECT_LT(back.y, 360);
  }
  t.setEulerAngles({0, -90, 0});
  EXPECT_NEAR(t.eulerAngles().y, 270, 1e-3) << "angles read back lie in 0 to 360";
}

TEST(Transforms, WorldAndLocalUnderARotatedScaledParent) {
  TestWorld world;
  auto parent = world.create("p");
  parent->transform().setPosition({10, 0, 0});
  parent->transform().setEulerAngles({0, 90, 0});
  parent->transform().setLocalScale(2);
  auto child = world.create("c", parent.get());
  child->transform().setLocalPosition({0, 0, 1});
  Vec3 w = child->transform().position();
  // The local point (0, 0, 1) is scaled to (0, 0, 2), turned by 90 degrees to (2, 0, 0) and moved
  // by 10, which gives x = 12.
  EXPECT_NEAR(w.x, 12, 1e-4);
  EXPECT_NEAR(w.z, 0, 1e-4);
  child->transform().setPosition({10, 4, 0});
  // Setting a world position solves for the local one: the offset from the parent is (0, 4, 0),
  // and dividing by its scale of 2 gives y = 2.
  EXPECT_NEAR(child->transform().localPosition().y, 2, 1e-4);
  // Reparenting keeps the world pose by default.
  child->setParent(nullptr);
  // Keeping the local pose instead would leave y at the local value of 2.
  EXPECT_NEAR(child->transform().position().y, 4, 1e-4);
  EXPECT_EQ(parent->childCount(), 0u);
  // lookAt includes pitch.
  child->transform().setPosition({0, 0, 0});
  child->transform().lookAt(Vec3{0, 10, 10});
  // The target lies 45 degrees above the horizon. Since a positive x turn tips forward down,
  // looking up is -45, read back as 315.
  EXPECT_NEAR(child->transform().eulerAngles().x, 315, 1e-3);
  // Moving along own axes and turning about own up axis.
  child->transform().setRotation(Quat::euler(0, 90, 0));
  child->transform().translate({0, 0, 2});
  // Turned by 90 degrees, the object's own z axis points along world x, so two units forward end
  // at x = 2.
  EXPECT_NEAR(child->transform().position().x, 2, 1e-4);
  child->transform().rotate({0, 90, 0});
  EXPECT_NEAR(child->transform().eulerAngles().y, 180, 1e-3);
}

TEST(Transforms, CachedWorldPlacementFollowsEveryChangeAbove) {
  TestWorld world;
  auto a = world.create("a");
  auto b = world.create("b", a.get());
  auto c = world.create("c", b.get());
  auto other = world.create("other");
  // The second parent is both moved and turned, so going under it changes what the local values
  // must be for the same world pose.
  other->transform().setPosition({0, 5, 0});
  other->transform().setEulerAngles({0, 0, 90});
  b->transform().setLocalPosition({1, 0, 0});
  c->transform().setLocalPosition({0, 0, 2});
  Transform& t = c->transform();
  // Compares the transform's own answer with one multiplied out afresh from the local matrices, so
  // a stale cached placement shows as a difference.
  auto expectFollows = [&](const char* after) {
    const Vec3 want = worldByHand(t), got = t.position();
    EXPECT_NEAR(got.x, want.x, 1e-4) << after;
    EXPECT_NEAR(got.y, want.y, 1e-4) << after;
    EXPECT_NEAR(got.z, want.z, 1e-4) << after;
  };
  expectFollows("first read");
  const unsigned v0 = t.version();
  EXPECT_EQ(t.version(), v0) << "nothing changed: the same version";
  other->transform().setPosition({3, 3, 3});
  EXPECT_EQ(t.version(), v0) << "a change elsewhere leaves it alone";
  // An animation holding a pose writes the same values every frame: nothing follows them.
  b->transform().setLocalPosition(b->transform().localPosition());
  b->transform().setLocalRotation(b->transform().localRotation());
  b->transform().setLocalScale(b->transform().localScale());
  // This writes c's literal starting value again, where the three lines above write back what they
  // have just read; both must count as no change.
  c->transform().setLocalPosition({0, 0, 2});
  EXPECT_EQ(t.version(), v0) << "values set to what they were change nothing";

  // Each change above the read transform, after it was read (and so cached).
  unsigned last = v0;
  // Reading the position through expectFollows is part of the test: it refreshes the cache, so the
  // next change meets an up-to-date transform and must mark it stale again. The version is then
  // kept as the base for the next comparison.
  auto expectNewVersion = [&](const char* after) {
    expectFollows(after);
    EXPECT_NE(t.version(), last) << after;
    last = t.version();
  };
  a->transform().setPosition({10, 0, 0});
  expectNewVersion("grandparent moved");
  a->transform().setEulerAngles({0, 90, 0});
  expectNewVersion("grandparent turned");
  b->transform().setLocalScale(3);
  expectNewVersion("parent scaled");
  // Two changes before the next read: the second one finds the subtree already stale.
  a->transform().setPosition({-4, 0, 0});
  b->transform().setLocalPosition({0, 1, 0});
  expectNewVersion("two changes in a row");
  // With the world pose kept, the position reads the same as before, yet the version must still
  // change, because the chain above it is a different one.
  b->setParent(other.get());
  expectNewVersion("parent moved under another object (world pose kept)");
  EXPECT_NEAR(t.position().x, worldByHand(t).x, 1e-4);
  // With false the local pose is kept, so the world position is computed anew under the first
  // parent.
  b->setParent(a.get(), false);
  expectNewVersion("parent moved back keeping its local pose");
  // Rotation and the matrix follow too.
  const Quat want = a->transform().localRotation() * b->transform().localRotation() * c->transform().localRotation();
  EXPECT_LT(angleBetween(t.rotation(), want), 0.01f);
  const Vec3 viaMatrix = t.localToWorldMatrix().transformPoint({0, 0, 0});
  EXPECT_NEAR(viaMatrix.x, t.position().x, 1e-4);
  EXPECT_NEAR(viaMatrix.z, t.position().z, 1e-4);
}

TEST(Lookup, ComponentsByClassBaseInterfaceAndUnregisteredSubclass) {
  TestWorld world;
  auto obj = world.create("o");
  // The order of adding matters below, because a lookup returns the first match: Echo, QuietProbe,
  // LoudProbe, Doorman.
  auto* echo = obj->addComponent<Echo>();
  auto* quiet = obj->addComponent<QuietProbe>();
  auto* loud = obj->addComponent<LoudProbe>();
  auto* doorman = obj->addComponent<Doorman>();
  EXPECT_EQ(obj->getComponent<Component>(), echo);
  EXPECT_EQ(obj->getComponent<Echo>(), echo);
  EXPECT_EQ(obj->getComponent<Probe>(), quiet) << "the first one of the class or a class derived from it";
  EXPECT_EQ(obj->getComponent<LoudProbe>(), loud) << "not the base-class instance before it";
  // QuietProbe does not declare itself to the component system, so it can be told from a plain
  // Probe only by its C++ type.
  EXPECT_EQ(obj->getComponent<QuietProbe>(), quiet);
  EXPECT_EQ(obj->getComponents<Probe>(), (std::vector<Probe*>{quiet, loud}));
  EXPECT_EQ(obj->getComponent<Doorman>(), doorman);
  Greeter* g = obj->getComponent<Greeter>();
  ASSERT_NE(g, nullptr) << "an interface is found by what the component implements";
  EXPECT_EQ(g->greeting(), "hello");
  auto lone = world.create("lone");
  lone->addComponent<LoudProbe>();
  // LoudProbe and QuietProbe share the base Probe, but neither is the other, so a common base is
  // not enough for a match.
  EXPECT_EQ(lone->getComponent<QuietProbe>(), nullptr);
  EXPECT_EQ(lone->getComponent<Greeter>(), nullptr);
  EXPECT_EQ(lone->getComponent<Echo>(), nullptr);
  std::vector<Probe*> all;
  world.scene().root().getComponentsInChildren<Probe>(all);
  // The search from the scene's root spans both objects: quiet and loud on the first, one
  // LoudProbe on the second.
  EXPECT_EQ(all.size(), 3u);
  Component::destroy(quiet);
  // Removal happens at the end of the frame, so the lookup moves on to the next match after this
  // step.
  world.step();
  EXPECT_EQ(obj->getComponent<Probe>(), loud) << "a removed component is not found";
}

TEST(Lookup, ASubtreeSearchIsRedoneExactlyWhenItsAnswerMayHaveChanged) {
  TestWorld world;
  auto root = world.create("map");
  auto room = world.create("room", root.get());
  auto* first = world.create("a", room.get())->addComponent<Probe>();
  auto elsewhere = world.create("elsewhere");
  SubtreeComponents<Probe> probes;
  // Checks the kept search and a fresh one against the same list, so a wrong expectation is not
  // mistaken for a stale result.
  auto expectFound = [&](std::vector<Probe*> want, const char* after) {
    EXPECT_EQ(probes.of(root.get()), want) << after;
    std::vector<Probe*> fresh;
    root->getComponentsInChildren<Probe>(fresh);
    EXPECT_EQ(fresh, want) << after << " (a search from scratch)";
  };
  expectFound({first}, "start");

  // What leaves the answer alone keeps the version.
  unsigned long long v = root->subtreeVersion();
  // Position and enabled flags do not decide what the search returns, and the object elsewhere is
  // outside this subtree. Even a whole frame with updates must leave the version alone.
  first->transform().setPosition({1, 2, 3});
  first->setEnabled(false);
  first->setEnabled(true);
  elsewhere->addComponent<Probe>();
  world.create("unrelated", elsewhere.get());
  world.step();
  EXPECT_EQ(root->subtreeVersion(), v);

  // Each change below gives a new version, and the search sees it.
  auto changed = [&](const char* after) {
    EXPECT_NE(root->subtreeVersion(), v) << after;
    v = root->subtreeVersion();
  };
  auto* second = world.create("b", room.get())->addComponent<Probe>();
  changed("an object added");
  expectFound({first, second}, "an object added");
  auto* third = first->gameObject().addComponent<LoudProbe>();
  changed("a component added");
  // Components come out object by object: both on "a" in order of adding, then the one on "b",
  // although second was made before third.
  expectFound({first, third, second}, "a component added");
  room->setActive(false);
  changed("deactivated");
  // The search skips inactive objects, and the room holds all the probes, so nothing is left.
  expectFound({}, "deactivated");
  room->setActive(true);
  changed("activated");
  expectFound({first, third, second}, "activated");
  Component::destroy(third);
  // The version changes when the component is really removed, so the frame has to end before the
  // check.
  world.step();
  changed("a component torn down");
  expectFound({first, second}, "a component torn down");
  GameObject::destroy(&second->gameObject());
  world.step();
  changed("an object torn down");
  expectFound({first}, "an object torn down");
  first->gameObject().setParent(elsewhere.get());
  changed("moved elsewhere");
  expectFound({}, "moved elsewhere");
  // Taken after the object has arrived, so the difference checked below can only come from its
  // leaving again.
  const unsigned long long away = elsewhere->subtreeVersion();
  first->gameObject().setParent(room.get());
  EXPECT_NE(elsewhere->subtreeVersion(), away) << "the old parent's subtree changed too";
  changed("moved back");
  expectFound({first}, "moved back");
  // A null root is allowed and gives an empty list.
  EXPECT_TRUE(probes.of(nullptr).empty());
}

TEST(Lookup, ChildPathsGlobalNamesAndTags) {
  TestWorld world;
  auto canvas = world.create("Canvas_High");
  auto layer = world.create("MainLayer", canvas.get());
  auto btn = world.create("btn_start", layer.get());
  btn->setTag("Button");
  auto hidden = world.create("hidden", layer.get());
  // Its own flag is off while both its parents stay active, so the two kinds of lookup below give
  // different answers for it.
  hidden->setActive(false);

  EXPECT_EQ(canvas->findChild("MainLayer/btn_start"), btn.get());
  EXPECT_EQ(canvas->findChild("MainLayer/btn_start/"), btn.get()) << "trailing slash ignored";
  EXPECT_EQ(canvas->findChild("MainLayer/hidden"), hidden.get()) << "child lookup finds inactive children";
  EXPECT_EQ(canvas->findChild("MainLayer/nope"), nullptr);
  // A bare name is found at any depth, here two levels down. With slashes, as in the next line,
  // the name is a path from the top.
  EXPECT_EQ(GameObject::find("btn_start"), btn.get());
  EXPECT_EQ(GameObject::find("Canvas_High/MainLayer"), layer.get());
  EXPECT_EQ(GameObject::find("hidden"), nullptr) << "global lookup sees active objects only";
  EXPECT_EQ(GameObject::findWithTag("Button"), btn.get());
  // The scene has a root object of its own, but an object at the top level still reports no
  // parent.
  EXPECT_EQ(canvas->parent(), nullptr);
  EXPECT_EQ(btn->parent(), layer.get());
}

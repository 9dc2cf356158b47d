// Object templates: fields, references, nesting, overrides, the copy's name, bad input.
#include <gtest/gtest.h>

#include "engine/core/resources.h"
#include "probes.h"
#include "support/harness.h"

using namespace fh;
using namespace fh::test;

// Each test gets a fresh fixture and so a world of its own, while the journal is one static list
// shared by the whole test program.
class Templates : public ::testing::Test {
protected:
  // Without this, entries from an earlier test would still be in the list and the exact journal
  // comparison below would fail.
  void SetUp() override { journal().clear(); }
  TestWorld world;
};

// The parent stands at x = 100 and the template's root has local position (0, 1, 0), so the copy
// ends up at world x = 100 while its local numbers stay as written. Setting the world position
// from the template instead would leave x at 0.
TEST_F(Templates, CopyKeepsRootNameLocalLayoutAndFields) {
  auto parent = world.create("Canvas_High");
  parent->transform().setPosition({100, 0, 0});
  auto orb = world.instantiate("Prefabs/Test/Orb", parent.get());
  ASSERT_TRUE(orb);
  EXPECT_EQ(orb->name(), "Orb") << "no suffix on the copy's name";
  EXPECT_EQ(world.find("Canvas_High/Orb"), orb.get());
  EXPECT_EQ(orb->tag(), "Pickup");
  EXPECT_EQ(orb->transform().localPosition(), (Vec3{0, 1, 0})) << "local layout kept under the parent";
  EXPECT_NEAR(orb->transform().position().x, 100, 1e-4);
  EXPECT_EQ(orb->transform().localScale(), (Vec3{0.5f, 0.5f, 0.5f}));
  auto* p = orb->getComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->hp, 5);
  EXPECT_EQ(p->label, "orb");
  // Compares addresses, so the reference has to lead to the child of this very copy, not just to
  // some object named glow.
  EXPECT_EQ(p->target.get(), orb->findChild("glow")) << "reference by path inside the template";
  EXPECT_FALSE(orb->findChild("glow")->activeSelf());
  EXPECT_TRUE(world.log().lines().empty());
}

// The journal is compared as a whole, so an early start or update, or a callback sent twice, fails
// the test too.
TEST_F(Templates, CreatedCallbacksRunDuringTheCopyWithReferencesResolved) {
  auto orb = world.instantiate("Prefabs/Test/Orb");
  ASSERT_TRUE(orb);
  // The root is active: its Probe was created and enabled during instantiate, before any frame.
  EXPECT_EQ(journal(), (std::vector<std::string>{"Orb.created", "Orb.enabled"}));
  // The inactive child's Echo was not created yet; it is when the child first becomes active.
  orb->findChild("glow")->setActive(true);
  // Waking the child adds nothing to the journal, because Echo writes no entries. Probe notes only
  // its first update, and that comes after its start, so it is the last entry after one frame.
  world.step();
  EXPECT_EQ(journal().back(), "Orb.update");
}

// Holder contains two copies of Orb, whose own hp is 5. One is overridden to 9 and the renamed one
// stays at 5, which shows that an override reaches a single copy and does not change the template
// for the next one.
TEST_F(Templates, NestedTemplatesWithOverridesAndComponentReferences) {
  auto holder = world.instantiate("Prefabs/Test/Holder");
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->layer(), 5);
  GameObject* nested = holder->findChild("slot/Orb");
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->getComponent<Probe>()->hp, 9) << "override of a nested component field";
  EXPECT_TRUE(nested->findChild("glow")->activeSelf()) << "override of a nested child's active flag";
  EXPECT_EQ(nested->getComponent<Probe>()->target.get(), nested->findChild("glow"))
      << "the nested template's own references resolve inside the nested copy";
  GameObject* spare = holder->findChild("spare");
  ASSERT_NE(spare, nullptr) << "a nested copy can be renamed";
  EXPECT_EQ(spare->transform().localPosition(), (Vec3{0, 0, 3}));
  EXPECT_EQ(spare->getComponent<Probe>()->hp, 5) << "the other copy keeps the template's value";
  auto* hp = holder->getComponent<Probe>();
  EXPECT_EQ(hp->buddy.get(), nested->getComponent<Probe>());
  EXPECT_EQ(hp->offset, (Vec3{1, 2, 3}));
  EXPECT_EQ(hp->numbers, (std::vector<int>{4, 5, 6}));
  EXPECT_NEAR(nested->transform().position().x, 2, 1e-4);
  EXPECT_NEAR(nested->transform().position().z, 0, 1e-4);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(world.log().lines().empty()) << world.log().lines().front();
}

// An error costs only the part it is in. The unknown component is skipped and the next one is
// still built: its bad hp keeps the default 0 while speed is read as 2.5. The missing nested
// template adds no child, so "fine" is the only one.
TEST_F(Templates, BrokenPartsAreLoggedWithFileAndPlaceAndTheCopyGoesOn) {
  auto b = world.instantiate("Prefabs/Test/Broken");
  ASSERT_TRUE(b);
  auto& log = world.log();
  EXPECT_TRUE(log.contains("Prefabs/Test/Broken: /components/0: unknown component type 'NoSuchComponent'"));
  EXPECT_TRUE(log.contains("Prefabs/Test/Broken: /components/1/hp: Probe.hp: expected an integer"));
  EXPECT_TRUE(log.contains("Prefabs/Test/Broken: /components/1/nosuchfield: unknown field 'nosuchfield' of Probe"));
  EXPECT_TRUE(log.contains("reference to missing object 'missing/child'"));
  EXPECT_TRUE(log.contains("missing resource: Prefabs/Test/DoesNotExist"));
  auto* p = b->getComponent<Probe>();
  ASSERT_NE(p, nullptr) << "the good parts are kept";
  EXPECT_EQ(p->speed, 2.5f);
  EXPECT_EQ(p->hp, 0);
  EXPECT_NE(b->findChild("fine"), nullptr);
  EXPECT_EQ(b->childCount(), 1u);
}

// Here the root itself cannot be built, so the result is empty rather than partial. The log is
// cleared between the cases so that each check sees only its own messages.
TEST_F(Templates, InvalidJsonAndMissingFilesGiveNoneWithOneError) {
  EXPECT_FALSE(world.instantiate("Prefabs/Test/NotJson"));
  EXPECT_EQ(world.log().count("Prefabs/Test/NotJson: line 3"), 1u) << world.log().lines().back();
  world.log().clear();
  EXPECT_FALSE(world.instantiate("Prefabs/Test/Nothing"));
  EXPECT_EQ(world.log().lines(), (std::vector<std::string>{"missing resource: Prefabs/Test/Nothing"}));
  world.log().clear();
  EXPECT_FALSE(world.instantiate("Prefabs/Test/Loop"));
  EXPECT_TRUE(world.log().contains("nested too deep"));
}

// Values are read by their published names. "updates" comes from a getter and counts the three
// frames stepped, the object reference reads as the text "glow", and a bool as "false".
TEST_F(Templates, ReadableFieldsForScripts) {
  auto orb = world.instantiate("Prefabs/Test/Orb");
  auto* p = orb->getComponent<Probe>();
  world.step(3);
  EXPECT_EQ(p->readField("updates").asInt(), 3);
  EXPECT_EQ(p->readField("label").asString(), "orb");
  EXPECT_EQ(p->readField("target").asString(), "glow");
  EXPECT_EQ(p->readField("flag").asString(), "false");
}

// Paths are given without their extension, which find takes as a list to try. A path that climbs
// out with ".." or starts at the file system's root gives no result.
TEST(ResourcePaths, RootsSearchedInOrderAndEscapesRefused) {
  TestWorld world;
  EXPECT_TRUE(resources().find("Prefabs/Test/Orb", {".json"}).has_value());
  EXPECT_FALSE(resources().find("../CMakeLists", {".txt"}).has_value());
  EXPECT_FALSE(resources().find("/etc/passwd", {""}).has_value());
  EXPECT_TRUE(resources().readText("Prefabs/Demo/DemoScene").has_value()) << "shipped resources are found after the test ones";
}

TEST(TemplateFields, IntegersThatDoNotFitTheFieldAreErrors) {
  struct Case {
    const char* json;
    bool ok;
    // Compared only when ok is true; the 0 in the rejected rows is a filler.
    int value;
  };
  // The JSON library stores 7 as unsigned, -7 as signed and 3.9 as floating point, so the rows
  // cover each kind of number. Fractions are cut toward zero and true counts as 1. The range must
  // be checked before narrowing: 18446744073709551615 cut down to an int would come out as -1.
  const std::vector<Case> cases = {
      {"7", true, 7},
      {"-7", true, -7},
      {"3.9", true, 3},
      {"true", true, 1},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"18446744073709551615", false, 0},
      {"3.55556e+43", false, 0},
      {"-1e300", false, 0},
      {"\"7\"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    int out = 0;
    FieldContext ctx;
    std::string err;
    EXPECT_EQ(FieldCodec<int>::fromJson(nlohmann::json::parse(c.json), out, ctx, err), c.ok) << err;
    if (c.ok) EXPECT_EQ(out, c.value);
    else EXPECT_NE(err.find("expected an integer"), std::string::npos) << err;
  }
  // A plain cast would turn 256 into 0 and -1 into 255, both valid looking bytes. For this narrow
  // type the message also names the range.
  uint8_t small = 0;
  FieldContext ctx;
  std::string err;
  EXPECT_FALSE(FieldCodec<uint8_t>::fromJson(nlohmann::json(256), small, ctx, err));
  EXPECT_FALSE(FieldCodec<uint8_t>::fromJson(nlohmann::json(-1), small, ctx, err));
  EXPECT_EQ(err, "expected an integer from 0 to 255");
}

/*
 * Checks how a Button runs what is attached to it: listeners added in code, which are known by id,
 * and handlers named in a template, which are looked up by name on components. ClickProbe plays
 * the receiving component and records the calls that reach it. Most clicks go through the
 * fixture's simulated pointer at a canvas position, so the button also needs an Image and a size
 * there; others call click() directly.
 */
#include "engine/ui/Button.h"
#include "ui_fixture.h"

namespace fh::test {
namespace {

// Publishes handlers for template bindings.
class ClickProbe : public Component {
  FH_COMPONENT(ClickProbe, Component)
public:
  int plain = 0;
  int lastArg = 0;
  void onClickPlain() { ++plain; }
  void onClickItem(int id) { lastArg = id; }
  // The strings are what a template's onClick refers to, so they have to match the JSON below. The
  // handler with an int parameter receives the binding's "arg".
  static void reflect(Reflect<ClickProbe>& r) {
    r.handler("onClickPlain", &ClickProbe::onClickPlain).handler("onClickItem", &ClickProbe::onClickItem);
  }
};
FH_REGISTER_COMPONENT(ClickProbe)

using ButtonListeners = UiTest;

TEST_F(ButtonListeners, ListenersCanBeAddedAndRemovedById) {
  auto* o = make(R"({"name": "b", "rect": {"size": [100, 100]}, "components": [{"type": "Image"}, {"type": "Button"}]})", canvas);
  auto* b = o->getComponent<Button>();
  std::string order;
  int a = b->addListener([&] { order += "a"; });
  int c = b->addListener([&] { order += "c"; });
  EXPECT_NE(a, c);
  tap({0, 0});
  EXPECT_EQ(order, "ac");
  EXPECT_TRUE(b->removeListener(a));
  EXPECT_FALSE(b->removeListener(a));
  tap({0, 0});
  // The first tap gave "ac" and the second adds only "c", so listeners run in the order they were
  // added and removing one leaves the other in place.
  EXPECT_EQ(order, "acc");
  b->removeAllListeners();
  tap({0, 0});
  EXPECT_EQ(order, "acc");
  // Clicks are counted even when no listener is left: the third tap ran nothing and still counts.
  EXPECT_EQ(b->clickCount(), 3);
}

TEST_F(ButtonListeners, AListenerThatRemovesAnotherStopsItInTheSameClick) {
  auto* o = make(R"({"name": "b", "rect": {"size": [100, 100]}, "components": [{"type": "Image"}, {"type": "Button"}]})", canvas);
  auto* b = o->getComponent<Button>();
  int second = 0, ran = 0;
  // Captures the id by reference, because it is only assigned on the next line. By the time of the
  // click it holds the id of the listener to remove.
  b->addListener([&] { b->removeListener(second); });
  second = b->addListener([&] { ++ran; });
  b->addListener([&] { throw std::runtime_error("boom"); });
  int last = 0;
  b->addListener([&] { ++last; });
  b->click();
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(last, 1) << "an exception in one listener does not stop the others";
  EXPECT_TRUE(world->log().contains("boom"));
}

TEST_F(ButtonListeners, TemplateBindingsCallHandlersByName) {
  auto* layer = make(R"({"name": "Layer", "rect": {"size": [720, 1560]}, "components": [{"type": "ClickProbe"}],
    "children": [
      {"name": "target", "components": [{"type": "ClickProbe"}]},
      {"name": "bg", "children": [
        {"name": "btn_plain", "rect": {"size": [100, 100], "position": [-200, 0]},
         "components": [{"type": "Image"}, {"type": "Button", "onClick": "onClickPlain"}]},
        {"name": "btn_item", "rect": {"size": [100, 100], "position": [200, 0]},
         "components": [{"type": "Image"}, {"type": "Button",
           "onClick": [{"ref": "target", "handler": "onClickItem", "arg": 7}, {"ref": "target", "handler": "onClickPlain"}]}]}
      ]}
    ]})", canvas);
  auto* rootProbe = layer->getComponent<ClickProbe>();
  auto* target = layer->findChild("target")->getComponent<ClickProbe>();
  tap({-200, 0});
  // The target object also publishes this handler, but it is a sibling of bg and not an ancestor
  // of the button, so the search upwards passes it by and ends at the layer.
  EXPECT_EQ(rootProbe->plain, 1) << "the nearest ancestor that publishes the handler";
  tap({200, 0});
  EXPECT_EQ(target->lastArg, 7);
  EXPECT_EQ(target->plain, 1);
  // Still 1 from the first tap: a binding with a "ref" goes to that object alone.
  EXPECT_EQ(rootProbe->plain, 1);
}

TEST_F(ButtonListeners, ABindingToAnUnknownHandlerIsLoggedOnClick) {
  auto* o = make(R"({"name": "b", "rect": {"size": [100, 100]},
    "components": [{"type": "Image"}, {"type": "Button", "onClick": "onClickNobody"}]})", canvas);
  o->getComponent<Button>()->click();
  EXPECT_TRUE(world->log().contains("onClickNobody"));
  // Here nobody clicks: a reference to a missing object is already reported while the template is
  // being built, whereas an unknown handler name shows up only on the click.
  make(R"({"name": "c", "components": [{"type": "Button", "onClick": {"ref": "missing", "handler": "x"}}]})", canvas);
  EXPECT_TRUE(world->log().contains("reference to missing object 'missing'"));
}

TEST_F(ButtonListeners, PressedFeedbackIsDrawnNotWrittenToTheTransform) {
  auto* o = make(R"({"name": "b", "rect": {"size": [100, 100]}, "components": [{"type": "Image"}, {"type": "Button"}]})", canvas);
  auto* b = o->getComponent<Button>();
  press({0, 0});
  EXPECT_TRUE(b->pressed());
  EXPECT_LT(b->visualScale(), 1.0f);
  // The shrinking exists only in visualScale. Code that reads or animates the transform's scale
  // during a press therefore sees its own value.
  EXPECT_EQ(o->transform().localScale(), Vec3::one());
  release();
  EXPECT_EQ(b->visualScale(), 1.0f);
}

}  // namespace
}  // namespace fh::test

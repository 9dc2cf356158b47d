// The shipped battle screens on a phone-sized portrait canvas: each copies without an error,
// every sprite it names (and every frame and icon the code puts on it) exists, and nothing shown
// sticks out of the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/resources.h"
#include "engine/render/Screen.h"
#include "engine/ui/Atlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/GameBuffLayer.h"
#include "game/battle/GameExitLayer.h"
#include "game/battle/GameUIScript.h"
#include "game/battle/RockerScript.h"
#include "game/data/Tables.h"
#include "game/shell/Global.h"
#include "support/GameState.h"
#include "support/harness.h"

namespace {

// Template names under Prefabs/Layers/. A screen added here is covered by both the sprite test and
// the bounds test.
const char* const kScreens[] = {"GameUILayer",     "GameBuffLayer", "GameResultLayer", "GamePauseLayer",
                                "GameExitLayer",   "ReliveLayer",   "GuideTalkLayer",  "GuideFingerLayer"};

// Collects the sprite of the object and then of all its descendants, inactive ones too, so a part
// that starts hidden is checked as well. The path only serves the failure messages.
void sprites(fh::GameObject* o, std::vector<std::pair<std::string, fh::SpriteRef>>& out, const std::string& path) {
  if (auto* img = o->getComponent<fh::Image>())
    if (!img->spriteRef().empty()) out.emplace_back(path, img->spriteRef());
  for (const auto& c : o->children()) sprites(c.get(), out, path + "/" + c->name());
}

// Shown rectangles (active, not scaled away) that leave the canvas box.
void outside(fh::GameObject* o, const fh::UiRect& box, std::vector<std::string>& out, const std::string& path) {
  // Leaves out the whole subtree, since a hidden parent hides its children. That is also why
  // activeSelf is enough: the walk never gets below an inactive object. A zero x scale is how
  // RockerScript::setIsShow(false) hides the joystick.
  if (!o->activeSelf() || o->transform().localScale().x == 0) return;
  if (auto* rt = o->getComponent<fh::RectTransform>()) {
    fh::UiRect r = rt->canvasBounds();
    // Half a canvas unit of tolerance, so that rounding in the layout does not count as sticking
    // out.
    const float slack = 0.5f;
    if (r.x < box.x - slack || r.y < box.y - slack || r.xMax() > box.xMax() + slack || r.yMax() > box.yMax() + slack)
      out.push_back(path);
  }
  // Children are checked even when their parent fits, because they can reach beyond its rectangle.
  for (const auto& c : o->children()) outside(c.get(), box, out, path + "/" + c->name());
}

class ScreenTemplatesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Both sides give the same scale, 540 / 720 = 1170 / 1560 = 0.75 pixels per unit.
    fh::Screen::setSize(540, 1170);  // the canvas is 720 x 1560 units
    world_ = std::make_unique<fh::test::TestWorld>();
    // Only the shipped and the generated resources, without the test folder, so no fixture can
    // stand in for a shipped file.
    fh::resources().setRoots({FH_RESOURCES_DIR, FH_GENERATED_DIR});
    fh::test::resetGameState();
    fh::Canvas::createStandard(&canvas_, nullptr);
  }
  void TearDown() override {
    world_.reset();
    fh::test::resetGameState();
  }
  std::unique_ptr<fh::test::TestWorld> world_;
  fh::GameObject* canvas_ = nullptr;
};

TEST_F(ScreenTemplatesTest, EveryScreenCopiesCleanlyAndItsSpritesExist) {
  ASSERT_TRUE(fh::FontLibrary::instance().available()) << "no CJK font installed (fonts-wqy-microhei)";
  for (const char* name : kScreens) {
    // Made anew for each screen and before the copy, so the lines it holds belong to this screen.
    fh::LogCapture log;
    fh::Ref<fh::GameObject> layer = world_->instantiate(std::string("Prefabs/Layers/") + name, canvas_);
    ASSERT_TRUE(layer) << name;
    // The message is built only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << name << ": " << log.lines().front();
    std::vector<std::pair<std::string, fh::SpriteRef>> used;
    sprites(layer.get(), used, name);
    for (const auto& [path, ref] : used) {
      auto atlas = fh::Atlas::load(ref.atlas, false);
      ASSERT_TRUE(atlas) << path << ": " << ref.text();
      EXPECT_TRUE(atlas->has(ref.name)) << path << ": no sprite " << ref.text();
    }
    // Removed before the next copy, so the screens do not pile up on the canvas.
    fh::GameObject::destroy(layer);
    world_->step();
  }
}

TEST_F(ScreenTemplatesTest, TheFramesAndIconsTheCodeSetsExist) {
  ASSERT_TRUE(fh::FontLibrary::instance().available()) << "no CJK font installed (fonts-wqy-microhei)";
  auto game = fh::Atlas::load("Atlas/game");
  auto icons = fh::Atlas::load("Atlas/icon");
  ASSERT_TRUE(game && icons);
  // Both sizes of each frame must exist, for example buffbg_1 and buffbg_small_1.
  for (int q = 1; q <= 3; ++q) {
    EXPECT_TRUE(game->has("buffbg_" + std::to_string(q))) << q;
    EXPECT_TRUE(game->has("buffbg_small_" + std::to_string(q))) << q;
  }
  // Every icon the buff table names.
  std::ifstream in(std::filesystem::path(FH_RESOURCES_DIR) / "datas/gameBuff.json");
  std::stringstream text;
  text << in.rdbuf();
  // Kept in a named string because the regex iterators below point into it and need it to stay
  // alive.
  const std::string table = text.str();
  // A set, so an icon shared by several rows is checked once.
  std::set<std::string> named;
  // Group 1 is the name: "icon" : "abc" yields abc. Blanks around the colon are allowed, and an
  // empty name does not match.
  const std::regex icon(R"re("icon"\s*:\s*"([^"]+)")re");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), icon); it != std::sregex_iterator(); ++it)
    named.insert((*it)[1].str());
  // A missing or unreadable table gives empty text and no names; without this check the loop below
  // would pass having tested nothing.
  ASSERT_FALSE(named.empty());
  for (const std::string& n : named) EXPECT_TRUE(icons->has(n)) << "the buff table names icon " << n;
}

TEST_F(ScreenTemplatesTest, NothingShownSticksOutOfAPortraitPhoneScreen) {
  // The canvas origin is its centre, so the box runs from -360 to 360 across and from -780 to 780
  // up.
  const fh::UiRect box{-360, -780, 720, 1560};
  for (const char* name : kScreens) {
    fh::Ref<fh::GameObject> layer = world_->instantiate(std::string("Prefabs/Layers/") + name, canvas_);
    ASSERT_TRUE(layer) << name;
    std::vector<std::string> out;
    outside(layer.get(), box, out, name);
    EXPECT_TRUE(out.empty()) << name << ": " << out.size() << " parts outside, first " << (out.empty() ? "" : out[0]);
    fh::GameObject::destroy(layer);
    world_->step();
  }
}

}  // namespace

/*
 * Builds the page's sample ranking and slides it into view. start fills dataList, then clones the
 * template row under the list for each entry and writes its texts through setChildText, which
 * skips a missing child or text. The slide comes after the rows and runs even when none could be
 * made.
 */
#include "game/shell/RankLayer.h"

#include "engine/core/prefab.h"

#include "engine/core/log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/common/AtlasUtil.h"
#include "game/common/CommonUtil.h"

FH_REGISTER_COMPONENT(RankLayer)

namespace {

void setChildText(fh::GameObject* row, const char* child, const std::string& text) {
  fh::GameObject* label = row->findChild(child);
  if (auto* t = label ? label->getComponent<fh::Text>() : nullptr) t->setText(text);
}

}  // namespace

void RankLayer::reflect(fh::Reflect<RankLayer>& r) {
  r.field("listContent", &RankLayer::listContent)
      .field("demo_item", &RankLayer::demo_item)
      .readable("rowCount", [](const RankLayer& l) { return static_cast<int>(l.dataList.size()); });
}

void RankLayer::onCreated() { s_instance = ref<RankLayer>(); }

void RankLayer::start() {
  // The stage falls as the rank number grows: k = 1 gives stage 100, k = 10 gives 91.
  for (int k = 1; k <= 10; ++k) dataList.emplace_back(k, "Name" + std::to_string(k), 101 - k);

  fh::GameObject* content = listContent.get();
  fh::GameObject* item = demo_item.get();
  if (!content || !item) {
    fh::log().error("RankLayer: listContent or demo_item is not set; no rows shown");
  } else {
    for (const RankData& d : dataList) {
      // Named by rank ("item1".."item10"), so that each row can be found by its path.
      fh::Ref<fh::GameObject> row = fh::Prefab::clone(*item, content);
      row->setName("item" + std::to_string(d.mingci));
      // Makes the row visible even if the template it was cloned from is inactive.
      row->setActive(true);
      setChildText(row.get(), "mingci", std::to_string(d.mingci));
      setChildText(row.get(), "name", d.name);
      setChildText(row.get(), "guanqia", "关卡" + std::to_string(d.guanqia));
      // The first three wear a medal behind their rank.
      fh::GameObject* badge = row->findChild("badge");
      auto* image = badge ? badge->getComponent<fh::Image>() : nullptr;
      // Rank 2 takes sprite "rank_2"; from rank 4 on the badge stays as the template has it.
      if (image && d.mingci <= 3) image->setSprite(AtlasUtil::getAtlas_main(), "rank_" + std::to_string(d.mingci));
    }
  }

  // Set before the tween, which then has 1560 units to cover up to y 0.
  gameObject().transform().setLocalPosition({0, -1560, 0});
  fh::Tween::moveLocalY(&gameObject(), 0.0f, 0.5f).setEase(fh::Ease::OutCubic);
}

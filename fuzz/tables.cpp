// The table loader and the start-up check of the tables' content. The input is up to seventeen
// table texts separated by the byte 0x1e, in the order of Tables.h (achievement, enemy, gameBuff,
// giftKey, hero, heroLevel, heroPoint, language, languageList, map, mapLevel, material, shop,
// skill, skin, userLevel, weapon); a missing one is an empty table.
#include <string>
#include <string_view>
#include <vector>

#include "game/data/TableContent.h"
#include "game/data/Tables.h"
#include "support/FuzzSupport.h"

namespace {

template <class Entity>
void fill(const std::vector<std::string_view>& parts, size_t& i) {
  const std::string_view part = i < parts.size() ? parts[i] : std::string_view("[]");
  ++i;
  Entity::getInstance()->dataList = JsonUtils::rowsFromText<typename Entity::RowType>(Entity::tableName, part);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fh::fuzz::engine();
  std::vector<std::string_view> parts;
  std::string_view input = fh::fuzz::text(data, size);
  for (size_t start = 0;;) {
    const size_t end = input.find('\x1e', start);
    parts.push_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  size_t i = 0;
  fill<AchievementEntity>(parts, i);
  fill<EnemyConfigEntity>(parts, i);
  fill<GameBuffEntity>(parts, i);
  fill<GiftKeyEntity>(parts, i);
  fill<HeroConfigEntity>(parts, i);
  fill<HeroLevelEntity>(parts, i);
  fill<HeroPointEntity>(parts, i);
  fill<LanguageEntity>(parts, i);
  fill<LanguageListEntity>(parts, i);
  fill<MapEntity>(parts, i);
  fill<MapLevelEntity>(parts, i);
  fill<MaterialEntity>(parts, i);
  fill<ShopEntity>(parts, i);
  fill<SkillEntity>(parts, i);
  fill<SkinEntity>(parts, i);
  fill<UserLevelEntity>(parts, i);
  fill<WeaponEntity>(parts, i);
  (void)checkTableContent();
  JsonUtils::clearErrors();
  return 0;
}

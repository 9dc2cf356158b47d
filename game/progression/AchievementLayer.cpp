/*
 * Lists the achievements by state and pays out the ones that are claimed. start() goes through the
 * table once per state and builds an item for each match; the item is named after the row's id,
 * and refreshTexts and onClickItemGet find the row or the item again by that name. State is not
 * stored here: stateOf works it out from the profile in UserData. A claim switches the item's
 * marks in place, so the item keeps its position until the page is built again.
 */
#include "game/progression/AchievementLayer.h"

#include <cstdlib>
#include <vector>

#include "engine/core/log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "game/common/AtlasUtil.h"
#include "game/common/AudioScript.h"
#include "game/common/CommonUtil.h"
#include "game/data/LanguageManager.h"
#include "game/data/AchievementEntity.h"
#include "game/data/MapEntity.h"
#include "game/data/UserData.h"
#include "game/progression/ProgressionUi.h"
#include "game/progression/RewardLayer.h"

FH_REGISTER_COMPONENT(AchievementLayer)

using progression::setShownAt;

namespace {

constexpr const char* kGoalColour = "#D22B2B";
// The order matters to buildItem: a single reward uses the last slot, two rewards use the first
// two.
const char* const kRewardIcons[] = {"reward_icon1", "reward_icon2", "reward_icon3"};

// Goes on searching behind the inserted text, so a replacement that contains the token is not
// replaced again. The token must not be empty.
void replaceAll(std::string& text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// One entry for each part between semicolons; the parts are parsed later by
// progression::rowAmount.
std::vector<std::string> rewardEntries(const std::string& reward) {
  std::vector<std::string> entries;
  CommonUtil::splitStr(reward, entries, ';');
  return entries;
}

}  // namespace

void AchievementLayer::reflect(fh::Reflect<AchievementLayer>& r) {
  r.field("listContent", &AchievementLayer::listContent)
      .field("demo_item", &AchievementLayer::demo_item)
      .handler("onClickItemGet", &AchievementLayer::onClickItemGet);
}

// ---- conditions ---------------------------------------------------------------------------------

bool AchievementLayer::isReached(const AchievementData& row) {
  UserData* user = UserData::getInstance();
  switch (row.type) {
    case 1: return user->getUserLevel() >= row.param1;
    case 2: return user->getKillEnemy() >= row.param1;
    // For a map goal param1 is a map id, not an amount. With allLevel 10, a pass level of 10
    // reaches it and 9 does not; a map without a row is never reached.
    case 3: {
      const MapData* map = MapEntity::getInstance()->getDataById(row.param1);
      return map && user->getPassMapLevel(map->id) >= map->allLevel;
    }
    default: return false;
  }
}

// The claimed record is looked at only for a row whose goal is met, so Claimed implies reached.
// The type range has to match the cases of isReached.
AchievementLayer::State AchievementLayer::stateOf(const AchievementData& row) {
  if (row.type < 1 || row.type > 3) return State::NotListed;
  if (!isReached(row)) return State::Unreached;
  return UserData::getInstance()->checkAchievementIsGet(row.id) ? State::Claimed : State::Ready;
}

std::string AchievementLayer::descriptionOf(const AchievementData& row) {
  std::string text = progression::localized(row.desc);
  // A parameter of 0 means that the row has no such value, and its token is left alone. For a kill
  // goal of 500 with 120 kills the text gets "120/500", for a map goal the map's name, for a level
  // goal the plain number.
  if (row.param1 != 0) {
    std::string goal;
    if (row.type == 2) {
      goal = std::to_string(UserData::getInstance()->getKillEnemy()) + "/" + std::to_string(row.param1);
    } else if (row.type == 3) {
      const MapData* map = MapEntity::getInstance()->getDataById(row.param1);
      if (map) goal = progression::localized(map->name);
      else fh::log().error("{}: map {} has no row in datas/map", progression::rowLabel("achievement", row.id), row.param1);
    } else {
      goal = std::to_string(row.param1);
    }
    replaceAll(text, "{0}", std::string("<color=") + kGoalColour + "> " + goal + " </color>");
  }
  if (row.param2 != 0) replaceAll(text, "{1}", std::to_string(row.param2));
  return text;
}

// ---- life cycle ---------------------------------------------------------------------------------

void AchievementLayer::onCreated() {
  s_instance = ref<AchievementLayer>();
  LanguageManager::addListener(*this, [this] { refreshTexts(); });
}

void AchievementLayer::start() {
  if (!listContent || !demo_item) {
    fh::log().error("AchievementLayer: listContent or demo_item is not set; nothing listed");
  } else {
    const auto& rows = AchievementEntity::getInstance()->dataList;
    // Three passes over the same rows keep the file order inside each group without sorting.
    // NotListed is not among the groups, which is what leaves those rows out.
    for (State group : {State::Ready, State::Unreached, State::Claimed})
      for (const AchievementData& row : rows)
        if (stateOf(row) == group) buildItem(row, group);
  }
  // The page slides up from below, also when nothing could be listed.
  gameObject().transform().setLocalPosition({0, -1560, 0});
  fh::Tween::moveLocalY(&gameObject(), 0.0f, 0.5f).setEase(fh::Ease::OutCubic);
}

void AchievementLayer::buildItem(const AchievementData& row, State state) {
  fh::GameObject* item = progression::copyListItem(*demo_item, listContent.get(), std::to_string(row.id));
  if (!item) return;
  const std::string label = progression::rowLabel("achievement", row.id);
  progression::setText(item, "desc", descriptionOf(row));
  const int id = row.id;
  if (fh::Button* get = progression::buttonAt(item, "btn_get"))
    get->addListener([this, id] { onClickItemGet(id); });

  // One entry goes to the third icon, two go to the first and second; any other number shows no
  // icon. The icon list is thus never longer than the entries, which keeps entries[i] in range.
  const std::vector<std::string> entries = rewardEntries(row.reward);
  std::vector<const char*> icons;
  if (entries.size() == 1) icons = {kRewardIcons[2]};
  else if (entries.size() == 2) icons = {kRewardIcons[0], kRewardIcons[1]};
  for (size_t i = 0; i < icons.size(); ++i) {
    std::optional<MaterialAmount> amount = progression::rowAmount(label, "reward", entries[i]);
    // A broken entry costs its own icon only; the item and its other reward are still shown.
    if (!amount || !progression::rowMaterial(label, amount->id)) continue;
    fh::GameObject* icon = item->findChild(icons[i]);
    if (!icon) continue;
    progression::setRowSprite(progression::imageAt(icon, ""), AtlasUtil::getAtlas_icon(),
                              "icon_" + std::to_string(amount->id), label);
    progression::setText(icon, "reward_num", "x" + std::to_string(amount->count));
    CommonUtil::setShown(icon, true);
  }

  // Comes after the icons were filled, because a claimed item hides them again. The default case
  // stands for Ready, as start() passes no other state.
  switch (state) {
    case State::Unreached: setShownAt(item, "btn_weidacheng", true); break;
    case State::Claimed:
      setShownAt(item, "btn_hasGet", true);
      for (const char* icon : kRewardIcons) setShownAt(item, icon, false);
      break;
    default: setShownAt(item, "btn_get", true); break;
  }
}

void AchievementLayer::refreshTexts() {
  if (!listContent) return;
  // The item's name is read back as the row id; a child whose name gives no known row is skipped.
  for (const auto& child : listContent->children())
    if (const AchievementData* row = AchievementEntity::getInstance()->getDataById(std::atoi(child->name().c_str())))
      progression::setText(child.get(), "desc", descriptionOf(*row));
}

// ---- claiming -----------------------------------------------------------------------------------

void AchievementLayer::onClickItemGet(int id) {
  const AchievementData* row = AchievementEntity::getInstance()->getDataById(id);
  if (!row) return;
  // Every entry must parse before anything is recorded or paid: a broken reward pays nothing.
  std::vector<MaterialAmount> amounts;
  for (const std::string& entry : rewardEntries(row->reward)) {
    std::optional<MaterialAmount> amount = progression::rowAmount(progression::rowLabel("achievement", id), "reward", entry);
    if (!amount) {
      fh::log().error("{}: not claimed, its reward \"{}\" does not parse", progression::rowLabel("achievement", id), row->reward);
      return;
    }
    amounts.push_back(*amount);
  }

  // Without a list or a matching item the claim still goes through; only the marks are not
  // switched.
  if (fh::GameObject* item = listContent ? listContent->findChild(std::to_string(id)) : nullptr) {
    setShownAt(item, "btn_get", false);
    setShownAt(item, "btn_hasGet", true);
    for (const char* icon : kRewardIcons) setShownAt(item, icon, false);
  }
  UserData* user = UserData::getInstance();
  // Recorded and paid before the menu refresh, which reads the new state for its red point.
  user->getAchievementReward(id);
  AudioScript::play("Audios/getReward");
  for (const MaterialAmount& amount : amounts) user->changeMaterial(amount.id, amount.count);
  progression::refreshMainMenu();  // the achievement tab's red point
  RewardLayer::showRewards(row->reward);
}

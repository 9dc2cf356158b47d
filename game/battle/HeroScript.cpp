/*
 * Runs a hero through a battle: init loads its table rows, fills its health and hooks it to the
 * stick, the camera and the battle's lists, and start then builds its HUD bar and look from what
 * init stored, so init has to come first. From then on update drives each frame: reporting, bar
 * position, target, mana, falling and automatic attacks. Stick input, the replay of reported
 * states and the idle check lead to run or checkAtk, which pass the visible part to the action
 * component. That component writes heroAction back, and the checks here read it to decide what may
 * start next. Damage and healing go through changeBlood, the place where a hero dies.
 */
#include "game/battle/HeroScript.h"

#include <algorithm>
#include <string>

#include "engine/core/scratch.h"
#include "engine/anim/Animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/physics/character_controller.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/battle/BindObj.h"
#include "game/battle/BloodBar.h"
#include "game/battle/CameraTrack.h"
#include "game/battle/GameScript.h"
#include "game/battle/GameUIScript.h"
#include "game/battle/HeroActionArcher.h"
#include "game/battle/HeroActionAssassin.h"
#include "game/battle/HeroActionMage.h"
#include "game/battle/HeroActionWarrior.h"
#include "game/battle/RockerScript.h"
#include "game/common/AudioScript.h"
#include "game/common/CommonUtil.h"
#include "game/common/EffectUtil.h"
#include "game/common/RandomUtil.h"
#include "game/data/GameBuffEntity.h"
#include "game/data/HeroConfigEntity.h"
#include "game/data/HeroLevelEntity.h"
#include "game/data/HeroPointEntity.h"
#include "game/data/SkinEntity.h"
#include "game/data/WeaponEntity.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/MiniMapScript.h"
#include "game/net/NetSettings.h"
#include "game/net/Socket_C.h"
#include "game/shell/Global.h"
#include "game/shell/ToastScript.h"

FH_REGISTER_COMPONENT(HeroScript)

void HeroScript::reflect(fh::Reflect<HeroScript>& r) {
  // The strings are names of their own, so renaming a C++ member does not change them. buffCount,
  // allHP and atk have no field behind them and are worked out by a getter at each read.
  r.field("heroActionBase", &HeroScript::heroActionBase)
      .field("blood_point", &HeroScript::blood_point)
      .field("blood_trans", &HeroScript::blood_trans)
      .field("bloodBar", &HeroScript::bloodBar)
      .field("cur_hp", &HeroScript::cur_hp)
      .field("cur_mp", &HeroScript::cur_mp)
      .field("heroAction", &HeroScript::heroAction)
      .field("userId", &HeroScript::userId)
      .field("heroId", &HeroScript::heroId)
      .field("isSelf", &HeroScript::isSelf)
      .field("isTouchTP", &HeroScript::isTouchTP)
      .field("isDie", &HeroScript::isDie)
      .field("isJianSu", &HeroScript::isJianSu)
      .field("hpShield", &HeroScript::hpShield)
      .field("killEnemyAddHP", &HeroScript::killEnemyAddHP)
      .field("resistDamage", &HeroScript::resistDamage)
      .field("baoJiLv", &HeroScript::baoJiLv)
      .field("addGameResultGold", &HeroScript::addGameResultGold)
      .field("addGameResultExp", &HeroScript::addGameResultExp)
      .field("weaponId", &HeroScript::weaponId)
      .field("isWuDi", &HeroScript::isWuDi)
      .readable("buffCount", [](const HeroScript& h) { return static_cast<int>(h.buffList.size()); })
      .readable("allHP", [](const HeroScript& h) { return h.getAllHP(); })
      .readable("atk", [](const HeroScript& h) { return h.getAtk(); })
      .handler("onFootStep", &HeroScript::onFootStep);
}

namespace {

// Without a HUD the text is simply dropped, so health changes work the same in a scene that has
// none.
void showMoveText(fh::GameObject* over, const std::string& text, MoveTextType type) {
  if (GameUIScript* hud = GameUIScript::s_instance.get()) hud->showMoveText(over, text, type);
}

// The battle has started and its result is not up (a hero without a battle, in tests, acts).
bool battleRuns() {
  const GameScript* game = GameScript::s_instance.get();
  return !game || game->isFighting();
}

// Not the opposite of battleRuns: before the start both are false. A hero can therefore walk and
// be hurt then, while releasing the stick only makes it idle. Without a battle this is false, so
// nothing is blocked.
bool battleOver() {
  const GameScript* game = GameScript::s_instance.get();
  return game && game->isGameOver;
}

// The chance is a fraction turned into whole percent: 0.25 becomes 25 and succeeds on a draw of 25
// or less. A chance of zero or below fails without drawing.
bool rollChance(float chance) {
  return chance > 0 && static_cast<int>(chance * 100.0f) >= RandomUtil::getRandom(1, 100, 0);
}

// Looked up through the profile at each call, so a change of skin there shows in the next
// getAllHP. Null when the skin has no row; callers must check.
const SkinData* skinInUse(int heroId) {
  return SkinEntity::getInstance()->getDataById(UserData::getInstance()->getHeroCurUseSkin(heroId));
}

const WeaponData* weaponInUse(int heroId) {
  return WeaponEntity::getInstance()->getDataById(UserData::getInstance()->getHeroCurUseWeapon(heroId));
}

}  // namespace

// The order matters: the level and config rows must be in place before the talent bonuses, which
// are computed from them, and the bonuses before cur_hp, which is filled from getAllHP. A missing
// row is logged and set-up goes on, with the getters falling back to neutral values.
void HeroScript::init(int userId_, int heroId_) {
  userId = userId_;
  heroId = heroId_;
  UserData* profile = UserData::getInstance();
  const int level = profile->getUserLevel();
  heroConfigData = HeroConfigEntity::getInstance()->getDataById(heroId);
  if (!heroConfigData) fh::log().error("HeroScript.init: no row for hero id {} in datas/hero", heroId);
  heroLevelData = HeroLevelEntity::getInstance()->getDataById(heroId, level);
  if (!heroLevelData)
    fh::log().error("HeroScript.init: no row for hero id {} at level {} in datas/heroLevel", heroId, level);
  if (!skinInUse(heroId))
    fh::log().error("HeroScript.init: hero {} wears skin {}, which has no row in datas/skin", heroId,
                    profile->getHeroCurUseSkin(heroId));
  if (!weaponInUse(heroId))
    fh::log().error("HeroScript.init: hero {} holds weapon {}, which has no row in datas/weapon", heroId,
                    profile->getHeroCurUseWeapon(heroId));

  // Starts from zero, so a second init does not stack talents on top of old ones. Health and
  // attack are cut to whole points: a talent value of 0.25 on a level health of 210 gives 52.5,
  // kept as 52.
  heroAddData = HeroAddData{};
  heroAddData.hp = static_cast<int>(getHeroAddPoint(HeroBaseDataType::HP));
  heroAddData.atk = static_cast<int>(getHeroAddPoint(HeroBaseDataType::Atk));
  heroAddData.atkSpeed = getHeroAddPoint(HeroBaseDataType::AtkSpeed);
  heroAddData.speed = getHeroAddPoint(HeroBaseDataType::Speed);
  heroAddData.suckBlood = getHeroAddPoint(HeroBaseDataType::SuckBlood);
  fh::log().info("基础属性加成----hp+{}", heroAddData.hp);
  fh::log().info("基础属性加成----atk+{}", heroAddData.atk);
  fh::log().info("基础属性加成----atkSpeed+{}", heroAddData.atkSpeed);
  fh::log().info("基础属性加成----speed+{}", heroAddData.speed);
  fh::log().info("基础属性加成----suckBlood+{}", heroAddData.suckBlood);

  // A hero starts at full health, talents and skin included. Buffs picked later raise the maximum
  // through heroAddData.
  cur_hp = getAllHP();

  const bool local = userId == profile->getUserId();
  // Without a battle the hero is still set up, but it joins no list and is nobody's myHeroScript.
  if (GameScript* game = GameScript::s_instance.get()) {
    game->heroList.push_back(gameObject().ref());
    game->heroScriptList.push_back(ref<HeroScript>());
    if (local) game->myHeroScript = ref<HeroScript>();
  }

  if (auto* controller = gameObject().getComponent<fh::CharacterController>())
    character = controller->ref<fh::CharacterController>();
  else
    fh::log().error("HeroScript.init: hero '{}' has no CharacterController", gameObject().name());

  if (local) {
    isSelf = true;
    if (RockerScript* rocker = RockerScript::s_instance.get()) {
      // The stick's callbacks can outlast this hero, so they hold a Ref and look it up at each
      // call instead of capturing this. Once the hero is gone they do nothing.
      fh::Ref<HeroScript> self = ref<HeroScript>();
      rocker->onMove = [self](float angle) {
        if (HeroScript* hero = self.get()) hero->onRockerMove(angle);
      };
      rocker->onMoveEnd = [self] {
        if (HeroScript* hero = self.get()) hero->onRockerMoveEnd();
      };
    }
    if (CameraTrack* camera = CameraTrack::s_instance.get()) camera->setTarget(&gameObject());
  }

  // A template may already carry its action component; a second one would fight over the animator.
  const bool hasAction = gameObject().getComponent<HeroActionBase>() != nullptr;
  // The hero id doubles as the HeroType value. An id outside the four leaves the hero without an
  // action added here, which is why each use of heroActionBase checks for null first.
  switch (static_cast<HeroType>(heroId)) {
    case HeroType::Archer:
      if (!hasAction) gameObject().addComponent<HeroActionArcher>();
      break;
    case HeroType::Warrior:
      if (!hasAction) gameObject().addComponent<HeroActionWarrior>();
      break;
    case HeroType::Assassin:
      if (!hasAction) gameObject().addComponent<HeroActionAssassin>();
      // The assassin's mana is its stealth gauge and starts full.
      if (heroConfigData) cur_mp = static_cast<float>(heroConfigData->mp);
      break;
    case HeroType::Mage:
      if (!hasAction) gameObject().addComponent<HeroActionMage>();
      break;
    default:
      fh::log().error("HeroScript.init: hero id {} has no action class", heroId);
      break;
  }
}

// Health, attack, attack speed and walking speed treat the talent value as a fraction of the table
// stat: 0.25 on a speed of 4 adds 1. Life steal is already a fraction and is returned as it is. A
// missing level or config row gives 0.
float HeroScript::getHeroAddPoint(HeroBaseDataType type) const {
  const int points = UserData::getInstance()->getHeroAddPoint(heroId, type);
  const HeroPointData* row = HeroPointEntity::getInstance()->getDataByPointId(static_cast<int>(type), points);
  if (!row) return 0;
  switch (type) {
    case HeroBaseDataType::HP:
      return heroLevelData ? row->value * static_cast<float>(heroLevelData->hp) : 0;
    case HeroBaseDataType::Atk:
      return heroLevelData ? row->value * static_cast<float>(heroLevelData->atk) : 0;
    case HeroBaseDataType::AtkSpeed:
      return heroLevelData ? heroLevelData->atkSpeed * row->value : 0;
    case HeroBaseDataType::Speed:
      return heroConfigData ? heroConfigData->speed * row->value : 0;
    case HeroBaseDataType::SuckBlood:
      return row->value;
  }
  return 0;
}

// The skin's bonus applies to the level's health alone, not to talents or buffs. With level health
// 200, a skin bonus of 0.25 and 30 extra points the maximum is 50 + 230 = 280. Without a level row
// it is 0, and the next changeBlood then clamps health to 0 and kills the hero.
int HeroScript::getAllHP() const {
  if (!heroLevelData) return 0;
  const SkinData* skin = skinInUse(heroId);
  const float addHP = skin ? skin->addHP : 0.0f;
  const int hp = heroLevelData->hp;
  return static_cast<int>(addHP * static_cast<float>(hp) + static_cast<float>(hp + heroAddData.hp));
}

// Built like getAllHP: the weapon's fraction multiplies the level's attack only, and the extra
// points are added afterwards unscaled.
int HeroScript::getAtk() const {
  if (!heroLevelData) return 0;
  const WeaponData* weapon = weaponInUse(heroId);
  const float addAtk = weapon ? weapon->addAtk : 0.0f;
  const int atk = heroLevelData->atk;
  return static_cast<int>(addAtk * static_cast<float>(atk) + static_cast<float>(atk + heroAddData.atk));
}

float HeroScript::getAtkSpeed() const { return heroLevelData ? heroLevelData->atkSpeed + heroAddData.atkSpeed : 0; }

// The slowing zone halves the whole sum, bonuses included: a base of 5 plus 1 gives 6, or 3 while
// slowed.
float HeroScript::getWalkSpeed() const {
  if (!heroConfigData) return 0;
  const float speed = heroConfigData->speed + heroAddData.speed;
  return isJianSu ? speed * 0.5f : speed;
}

// Playback rate that keeps the feet in step with the ground: base speed 5 with 1 extra gives 1.2,
// and 0.6 while slowed. A base speed of 0 returns 1 instead of dividing by zero.
float HeroScript::getRunAniSpeed() const {
  if (!heroConfigData || heroConfigData->speed == 0) return 1;
  return getWalkSpeed() / heroConfigData->speed;
}

float HeroScript::getSuckBlood() const { return heroLevelData ? heroLevelData->suckBlood + heroAddData.suckBlood : 0; }

int HeroScript::getAllMP() const { return heroConfigData ? heroConfigData->mp : 0; }

float HeroScript::getFrameAddMP() const { return heroConfigData ? heroConfigData->frameAddMP * resumeMPRate : 0; }

float HeroScript::getFrameReduceMP() const { return heroConfigData ? heroConfigData->frameReduceMP : 0; }

float HeroScript::getAtkRange() const { return heroConfigData ? heroConfigData->atkRange : 0; }

float HeroScript::getSkillRange() const { return heroConfigData ? static_cast<float>(heroConfigData->skillRange) : 0; }

// Entries in the enemy list whose object is gone are skipped. Only the nearest one is measured
// against the range, and an enemy exactly at the range counts as reachable.
fh::GameObject* HeroScript::getCanAtkEnemy() const {
  fh::ScratchVector<fh::GameObject*> enemies;  // asked every frame
  for (const auto& enemy : EnemyManager::list)
    if (fh::GameObject* obj = enemy.get()) enemies->push_back(obj);
  fh::GameObject* nearest = CommonUtil::minDistance(&gameObject(), *enemies);
  if (!nearest) return nullptr;
  const float distance = CommonUtil::TwoPointDistance3D(transform().position(), nearest->transform().position());
  return distance <= getAtkRange() ? nearest : nullptr;
}

bool HeroScript::checkIsBaoJi() const { return rollChance(baoJiLv); }

// The blow is dropped before any roll when the hero is invulnerable, dead or the battle is over. A
// resisted blow costs neither shield nor health and shows its own text instead of a number.
void HeroScript::hit(int damage) {
  if (isWuDi || isDie || battleOver()) return;
  if (rollChance(resistDamage)) {
    showMoveText(&gameObject(), "免疫", MoveTextType::ResistDamage);
    return;
  }
  changeBlood(-damage);
  // Shown even when the shield took the whole hit.
  showMoveText(&gameObject(), std::to_string(-damage), MoveTextType::Damage);
  // A red flash at the chest when a blow gets through.
  EffectUtil::spawnAt("Prefabs/Game/Fx/HeroHit", CommonUtil::hitPointOf(gameObject()), 0.8f);
}

// Every gain and loss of health ends here, so the clamp, the bar and the death check stay
// together. Zero changes no health but still refreshes the bar.
void HeroScript::changeBlood(int value) {
  BloodBar* bar = bloodBar.get();
  const int allHP = getAllHP();
  int shieldTaken = 0;
  if (value > 0) {
    cur_hp += value;
  } else if (value < 0) {
    // The shield absorbs first and only the rest reaches health. With 100 health, a shield of 30
    // and a loss of 50, the bar animates 20, health drops to 80 and the shield gives up 30. The
    // animation is started before cur_hp changes because it is given the health from before the
    // blow.
    const int loss = -value;
    if (hpShield <= 0) {
      if (bar) bar->reduceBloodAni(cur_hp, allHP, loss);
      cur_hp -= loss;
    } else if (hpShield >= loss) {
      shieldTaken = loss;
    } else {
      if (bar) bar->reduceBloodAni(cur_hp, allHP, loss - hpShield);
      cur_hp -= loss - hpShield;
      shieldTaken = hpShield;
    }
  }
  // Healing above the maximum is lost and damage stops at 0. The inner max keeps the upper bound
  // from falling below the lower one, which std::clamp does not allow.
  cur_hp = std::clamp(cur_hp, 0, std::max(allHP, 0));
  if (bar) bar->setHpProgress(cur_hp, allHP);
  // Done after health has settled, because changeHPShield hands the current cur_hp to the bar
  // along with the shield.
  if (shieldTaken > 0) changeHPShield(-shieldTaken);

  if (cur_hp <= 0 && !isDie) {
    // Set before the rest so that further damage cannot run the death steps twice. The flag holds
    // until relive clears it.
    isDie = true;
    if (bar) bar->setIsShow(false);
    if (fh::CharacterController* controller = character.get()) controller->setEnabled(false);
    heroAction = HeroAction::Die;
    if (HeroActionBase* action = heroActionBase.get()) action->die();
  }
}

// The shield can never exceed maximum health: with a maximum of 200 and a shield of 180, adding 50
// leaves 200.
void HeroScript::changeHPShield(int value) {
  const int allHP = getAllHP();
  hpShield = std::clamp(hpShield + value, 0, std::max(allHP, 0));
  if (BloodBar* bar = bloodBar.get()) bar->setShield(cur_hp, allHP, hpShield);
}

// The heal is cut to whole points and anything below 1 is skipped, text included. With a life
// steal of 0.25, 10 damage heals 2 and 3 damage heals nothing.
void HeroScript::damageEnemy(int damage) {
  const int heal = static_cast<int>(static_cast<float>(damage) * getSuckBlood());
  if (heal < 1) return;
  changeBlood(heal);
  showMoveText(&gameObject(), std::to_string(heal), MoveTextType::SuckBlood);
}

// The kill is counted in the profile before the heal is worked out, so a hero without the healing
// buff still gets its count. Kills after the result are not counted.
void HeroScript::killEnemy() {
  if (battleOver()) return;
  UserData::getInstance()->addKillEnemy(1);
  const int heal = static_cast<int>(killEnemyAddHP * static_cast<float>(getAllHP()));
  if (heal < 1) return;
  changeBlood(heal);
  showMoveText(&gameObject(), std::to_string(heal), MoveTextType::SuckBlood);
}

void HeroScript::addBuff(const GameBuffData* data) {
  if (!data) {
    fh::log().error("HeroScript.addBuff on '{}': no buff row", gameObject().name());
    return;
  }
  AudioScript::play("Audios/resume_hp");
  // Keeps the row's pointer, not a copy, so the row must live as long as the hero uses this list.
  // It is recorded before the switch, so an unknown type also lands in the list.
  buffList.push_back(data);
  const float a = data->value;
  const int levelHP = heroLevelData ? heroLevelData->hp : 0;
  const int levelAtk = heroLevelData ? heroLevelData->atk : 0;
  switch (static_cast<BuffType>(data->type)) {
    case BuffType::AddHP: {
      // A share of the full maximum, bonuses included. The text shows the whole amount even when
      // the clamp in changeBlood lets only part of it count.
      const int heal = static_cast<int>(a * static_cast<float>(getAllHP()));
      changeBlood(heal);
      showMoveText(&gameObject(), std::to_string(heal), MoveTextType::SuckBlood);
      break;
    }
    case BuffType::AddFullHP: {
      const int n = static_cast<int>(a * static_cast<float>(levelHP));
      // The maximum must go up before the heal, or the clamp would swallow it. A hero at 200 of
      // 200 with a level health of 160 and a value of 0.25 gains 40 and stands at 240 of 240;
      // healing first would leave it at 200 of 240.
      heroAddData.hp += n;
      changeBlood(n);
      break;
    }
    case BuffType::AddAtk:
      heroAddData.atk += static_cast<int>(a * static_cast<float>(levelAtk));
      break;
    case BuffType::AddHPShield:
      changeHPShield(static_cast<int>(a * static_cast<float>(getAllHP())));
      break;
    case BuffType::KillEnemyAddHP:
      killEnemyAddHP += a;
      break;
    case BuffType::ResistDamage:
      resistDamage += a;
      break;
    case BuffType::AddBaoJiLv:
      baoJiLv += a;
      break;
    case BuffType::AddSuckBlood:
      heroAddData.suckBlood += a;
      break;
    case BuffType::AddAtkSpeed:
      // Added as it stands, in the stat's own unit, unlike the talent bonus, which is a fraction
      // of the table value. AddSpeed below works the same way.
      heroAddData.atkSpeed += a;
      break;
    case BuffType::AddSpeed:
      heroAddData.speed += a;
      break;
    case BuffType::AddResumeMPSpeed:
      // Multiplies rather than adds, so repeated picks compound: two buffs of 0.5 give 1.5 × 1.5 =
      // 2.25 times the mana gain.
      resumeMPRate *= 1.0f + a;
      break;
    case BuffType::AddGameResultGold:
      addGameResultGold += a;
      break;
    case BuffType::AddGameResultExp:
      addGameResultExp += a;
      break;
    default:
      ToastScript::show("未知Buff:" + std::to_string(data->type));
      break;
  }
}

// Undoes what changeBlood did at death: controller back on, full health, bar shown. isDie is
// cleared last, so the stick and further deaths stay shut out until the action component has
// finished its own revival.
void HeroScript::relive() {
  if (fh::CharacterController* controller = character.get()) controller->setEnabled(true);
  cur_hp = getAllHP();
  if (BloodBar* bar = bloodBar.get()) {
    bar->setHpProgress(cur_hp, cur_hp);
    bar->setIsShow(true);
  }
  if (HeroActionBase* action = heroActionBase.get()) action->relive();
  isDie = false;
}

void HeroScript::setBloodIsShow(bool isShow) {
  if (BloodBar* bar = bloodBar.get()) bar->setIsShow(isShow);
}

void HeroScript::onRockerMove(float angle) {
  if (isDie || !isSelf || battleOver()) return;
  // While a skill runs the stick is ignored, so walking cannot break into it.
  if (HeroActionBase* action = heroActionBase.get(); action && action->isSkilling) return;
  run(angle, true);
}

void HeroScript::onRockerMoveEnd() {
  // Also reached from animation ends and from the replay's tween, which can come after death; a
  // dead hero must not be sent back to attacking or idling.
  if (isDie) return;
  // A turn still under way would keep rotating the hero away from the target that checkAtk is
  // about to face.
  tween_moveRotate.kill();
  // Before the start (and after the result) letting go only stops the hero: no attack, no skill.
  if (!battleRuns()) {
    if (heroAction != HeroAction::Idle)
      if (HeroActionBase* action = heroActionBase.get()) action->idle();
    return;
  }
  // False because this is the moment one action gives way to the next: heroAction may still say
  // Attack here, and the state check would refuse the follow-up blow.
  checkAtk(false);
  // The assassin's mana is its stealth gauge, not a skill.
  if (heroConfigData && heroConfigData->type != static_cast<int>(HeroType::Assassin) &&
      cur_mp >= static_cast<float>(heroConfigData->mp))
    useSkill();
}

// With hasDurTime the turn is spread over 0.08 seconds, replacing the turn before it; without, the
// hero faces the angle at once. The step is walking speed times frame time, so the distance
// covered does not depend on the frame rate.
void HeroScript::run(float angle, bool hasDurTime) {
  if (hasDurTime) {
    tween_moveRotate.kill();
    tween_moveRotate = fh::Tween::rotateLocal(gameObject(), fh::Vec3{0, angle, 0}, 0.08f).setEase(fh::Ease::Linear);
  } else {
    transform().setLocalEulerAngles({0, angle, 0});
  }
  if (HeroActionBase* action = heroActionBase.get()) action->run();
  // This frame's facing: the turn catches up in the tween step.
  if (fh::CharacterController* controller = character.get())
    controller->move(transform().forward() * (getWalkSpeed() * fh::Time::deltaTime()));
}

namespace {
// Only x and z enter the angle, so a target higher or lower does not tilt the hero.
void faceTarget(fh::Transform& hero, const fh::GameObject& target) {
  const fh::Vec3 from = hero.position();
  const fh::Vec3 to = target.transform().position();
  hero.setEulerAngles({0, CommonUtil::TwoPointAngle({from.x, from.z}, {to.x, to.z}), 0});
}
}  // namespace

// With isCheckState a new attack starts only from Idle or Run, so one under way is not restarted
// each time this is asked. Without it the attack starts whatever the state. When no enemy is in
// range the flag plays no part and the hero goes idle unless it already is.
void HeroScript::checkAtk(bool isCheckState) {
  fh::GameObject* target = getCanAtkEnemy();
  HeroActionBase* action = heroActionBase.get();
  if (target) {
    if (isCheckState && heroAction != HeroAction::Idle && heroAction != HeroAction::Run) return;
    faceTarget(transform(), *target);
    if (action) action->attack();
  } else if (heroAction != HeroAction::Idle) {
    if (action) action->idle();
  }
}

// Needs an enemy within the normal attack range, not getSkillRange. Without one nothing happens
// and the action component is not told to start.
void HeroScript::useSkill() {
  HeroActionBase* action = heroActionBase.get();
  if (!action || !action->checkIsCanUseSkill()) return;
  fh::GameObject* target = getCanAtkEnemy();
  if (!target) return;
  faceTarget(transform(), *target);
  action->skill();
}

void HeroScript::broadcastState(const BroadcastStateData& entry) {
  const fh::Vec3 to{entry.pos_x, entry.pos_y, entry.pos_z};
  const float d = CommonUtil::TwoPointDistance3D(transform().position(), to);
  // The previous glide stops where it is (killed rather than paused, so none piles up).
  tween_move.kill();
  tween_rotate.kill();
  // The glide takes 0.2 seconds per unit, held between 0.05 and 0.1: a distance of 0.4 gives 0.08,
  // and anything from 0.5 up gives 0.1, so long gaps are closed faster.
  float t = std::clamp(d * 0.2f, 0.05f, 0.1f);
  const float dt = fh::Time::deltaTime();
  // Scales the time by the frame rate relative to 60 per second: at 60 it is unchanged, at 30 it
  // is halved. A frame time of 0 skips the division.
  if (dt > 0) t = t / (dt * 60.0f);
  tween_rotate = fh::Tween::rotate(gameObject(), fh::Vec3{0, entry.rotate_y, 0}, t).setEase(fh::Ease::Linear);
  fh::Ref<HeroScript> self = ref<HeroScript>();
  // Copied out because the callback runs after this call has returned, when the entry may no
  // longer exist.
  const int action = entry.action;
  tween_move = fh::Tween::move(gameObject(), to, t).setEase(fh::Ease::Linear).onComplete([self, action] {
    HeroScript* hero = self.get();
    if (!hero) return;
    // A reported Attack or Idle means the other player stopped walking, so on arrival this hero
    // acts as if its stick were released and picks its own target. For other actions it just ends
    // the glide.
    if (action == static_cast<int>(HeroAction::Attack) || action == static_cast<int>(HeroAction::Idle))
      hero->onRockerMoveEnd();
  });
  if (HeroActionBase* a = heroActionBase.get()) a->run();
}

// Sends only for the local hero, online and in a two-player battle; otherwise it returns without a
// message.
void HeroScript::submitState() {
  if (!NetSettings::isOnline || !isSelf) return;
  GameScript* game = GameScript::s_instance.get();
  if (!game || game->gameMode != GameMode::Double) return;
  C2S_SubmitState message;
  message.UserId = userId;
  message.action = static_cast<int32_t>(heroAction);
  const fh::Vec3 p = transform().position();
  message.pos_x = p.x;
  message.pos_y = p.y;
  message.pos_z = p.z;
  message.rotate_y = transform().eulerAngles().y;
  Socket_C::getInstance()->Send(message, false);
}

void HeroScript::submitStateWhenDue() {
  if (!NetSettings::isOnline || !isSelf) return;
  submitStateTime += fh::Time::deltaTime();
  // The first call sends at once, and so does a change of action; otherwise time adds up to the
  // period. With frames of 0.03 seconds the fourth one, at 0.12, sends. The timer then restarts
  // from 0 and the extra 0.02 is dropped.
  if (hasSubmittedState && heroAction == submittedAction && submitStateTime < kSubmitStatePeriod) return;
  submitState();
  submitStateTime = 0.0f;
  submittedAction = heroAction;
  hasSubmittedState = true;
}

void HeroScript::onFootStep() { AudioScript::play("Audios/footStep"); }

void HeroScript::dressSkin(fh::GameObject& hero, int heroId) {
  const SkinData* skin = skinInUse(heroId);
  if (!skin) return;
  fh::GameObject* skinObj = hero.findChild("skin");
  fh::MeshRenderer* renderer = skinObj ? skinObj->getComponent<fh::MeshRenderer>() : nullptr;
  if (renderer) renderer->setMaterial("Materials/" + skin->material);
  else fh::log().error("HeroScript.dressSkin: hero '{}' has no child \"skin\" with a MeshRenderer", hero.name());
}

void HeroScript::showWeapon(fh::GameObject& hero, int weaponId) {
  auto* bind = hero.getComponent<BindObj>();
  if (!bind) return;
  const std::string shown = "Weapons_" + std::to_string(weaponId);
  for (const auto& point : bind->weaponPointList) {
    fh::GameObject* mount = point.get();
    if (!mount) continue;
    for (const auto& weapon : mount->children()) {
      const bool inUse = weapon->name() == shown;
      // Unused weapons are hidden by scaling them to 0 and stay in place under the mount, so a
      // later call can show them again. Weapon id 3 shows the child named exactly "Weapons_3".
      weapon->transform().setLocalScale(inUse ? 1.0f : 0.0f);
      fh::GameObject* effect = weapon->findChild("effect");
      fh::ParticleSystem* particles = effect ? effect->getComponent<fh::ParticleSystem>() : nullptr;
      if (!particles) continue;
      if (inUse) particles->play();
      else particles->stop(true);
    }
  }
}

// A dead hero only has its turn stopped and keeps its death state. For a living one the skill flag
// is cleared by hand, since onRockerMove refuses the stick while it is set.
void HeroScript::standStill() {
  tween_moveRotate.kill();
  if (isDie) return;
  if (HeroActionBase* action = heroActionBase.get()) {
    action->isSkilling = false;
    action->idle();
  }
}

void HeroScript::start() {
  fh::GameObject& obj = gameObject();
  if (auto* anim = obj.getComponent<fh::Animator>()) animator = anim->ref<fh::Animator>();
  if (fh::GameObject* blood = obj.findChild("blood")) blood_point = blood->ref();
  // A copy that was never set up (no init, or an unknown hero id) has no bar, skin or weapon.
  if (!heroConfigData) return;
  if (!blood_point) {
    // A broken template: said once, then the bar falls back to a place above the feet.
    const std::string text = obj.name() + "  blood_point为空";
    fh::log().error("HeroScript: {}", text);
    ToastScript::show(text);
  }

  GameUIScript* hud = GameUIScript::s_instance.get();
  // Without a HUD no bar is made, and blood_trans and bloodBar stay empty; the code that uses them
  // checks for that.
  if (hud && hud->bloods_trans) {
    fh::Ref<fh::GameObject> bar = fh::Prefab::instantiate("Prefabs/Game/blood", hud->bloods_trans.get());
    if (bar) {
      blood_trans = bar;
      if (auto* barScript = bar->getComponent<BloodBar>()) {
        bloodBar = barScript->ref<BloodBar>();
        barScript->init(false);
        // Relies on init having filled cur_hp, just as the team look below relies on isSelf.
        barScript->setBloodNumUI(cur_hp);
        if (fh::GameObject* mp = bar->findChild("mp")) mp->transform().setLocalScale(1.0f);
        if (!isSelf) barScript->setIsTeam();
      }
    }
  }

  dressSkin(obj, heroId);
  weaponId = UserData::getInstance()->getHeroCurUseWeapon(heroId);
  showWeapon(obj, weaponId);

  if (MiniMapScript* miniMap = MiniMapScript::s_instance.get()) miniMap->addTarget(&obj);
}

void HeroScript::update() {
  GameScript* game = GameScript::s_instance.get();
  if (!game || !game->isFighting()) return;
  // Placed before the death check so that a dead hero still reports its state, and the other
  // player gets to see the Die action.
  if (game->gameMode == GameMode::Double) submitStateWhenDue();
  if (isDie) return;

  // 1. The health bar follows the hero on the HUD.
  Global* root = Global::s_instance.get();
  fh::Camera* camera = root ? root->camera_world.get() : nullptr;
  fh::GameObject* bar = blood_trans.get();
  // The local hero's bar is drawn over the enemies' bars that come near it.
  if (bar && isSelf) bar->setAsLastSibling();
  if (fh::GameObject* anchor = blood_point.get()) {
    if (bar && camera) {
      const fh::Vec2 p = CommonUtil::WorldPosToUI(camera, anchor->transform().position());
      bar->transform().setLocalPosition({p.x, p.y, 0});
    }
  } else if (bar && camera) {
    // No anchor (said once at the start): the bar sits 100 units above the hero's feet.
    const fh::Vec2 p = CommonUtil::WorldPosToUI(camera, transform().position());
    bar->transform().setLocalPosition({p.x, p.y + 100.0f, 0});
  }

  // 2. The local hero's target, and its marker on the HUD.
  if (isSelf) {
    fh::GameObject* target = getCanAtkEnemy();
    // Only an idle hero is turned here; while it runs, the stick decides where it faces.
    if (target && heroAction == HeroAction::Idle) faceTarget(transform(), *target);
    if (GameUIScript* hud = GameUIScript::s_instance.get()) hud->setAtkTarget(target);
  }

  // 3. Mana.
  if (HeroActionBase* action = heroActionBase.get()) action->base_update();

  // 4. Falling: a fixed step per frame. A hero that has fallen out of the world (through a gap in
  // a map, below -100) dies as an enemy would, so the battle goes on to its end instead of
  // waiting for ever. Above the floor there is nothing to die of: a hero up high falls back.
  if (!game->isLoadMap) {
    if (fh::CharacterController* controller = character.get(); controller && !controller->isGrounded()) {
      controller->move({0, -10, 0});
      const float y = transform().position().y;
      if (y < -100 && !isDie) {
        fh::log().warn("HeroScript: '{}' left the world at height {}; it dies", gameObject().name(), y);
        // The shield has to go first, because changeBlood would let it absorb part of the loss:
        // with 100 health and a shield of 30, taking 100 would leave the hero alive at 30.
        changeHPShield(-hpShield);
        changeBlood(-cur_hp);
        return;
      }
    }
  }

  // 5. An idle hero attacks whatever comes into range.
  if (heroAction == HeroAction::Idle) checkAtk(true);
}

void HeroScript::onControllerColliderHit(const fh::ControllerHit& contact) {
  if (!contact.collider || !contact.gameObject().compareTag("TP")) return;
  GameScript* game = GameScript::s_instance.get();
  if (!game || game->isGameOver) return;
  if (game->gameMode == GameMode::Single) {
    // Switched off before loading, so that further contacts with the same teleport cannot load yet
    // another map.
    contact.collider->setEnabled(false);
    game->loadNextMap();
  } else if (isSelf && !isTouchTP) {
    // The controller can report the same contact again on its next moves; the flag keeps those
    // from sending more requests.
    isTouchTP = true;
    // The server moves both players on; once per map. Only the local hero asks: the other
    // player's hero, replayed here, is that player's to bring in.
    C2S_EnterNextMap message;
    message.UserId = UserData::getInstance()->getUserId();
    Socket_C::getInstance()->Send(message, false);
  }
}

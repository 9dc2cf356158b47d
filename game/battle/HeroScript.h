#pragma once
// The hero model, on every hero object of a battle: stats from the tables and the profile,
// health, mana, shield and battle buffs; walking and turning from the joystick, target choice,
// damage intake, life steal, kills, death and revival; in the two-player mode the replay of the
// other player's reported movements. What the hero shows is left to its action component.
//
// Object references: where a field stands for a transform it holds the object carrying it.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/tween/Tween.h"
#include "game/battle/HeroActionBase.h"
#include "game/data/UserData.h"
#include "game/net/protocol/Messages.h"

namespace fh {
class Animator;
class CharacterController;
struct ControllerHit;
}  // namespace fh
struct HeroConfigData;
struct HeroLevelData;
struct GameBuffData;
class BloodBar;

// Talent bonuses, fixed at set-up and raised by some battle buffs.
struct HeroAddData {
  int hp = 0;              // extra maximum health
  int atk = 0;             // extra attack
  float atkSpeed = 0.0f;   // extra attack speed
  float speed = 0.0f;      // extra walking speed
  float suckBlood = 0.0f;  // extra life steal (fraction of damage dealt)
};

// The `type` of a battle buff row; what addBuff does with its value.
enum class BuffType : int32_t {
  AddHP = 1,
  AddFullHP = 2,
  AddAtk = 3,
  AddHPShield = 4,
  KillEnemyAddHP = 5,
  ResistDamage = 6,
  AddBaoJiLv = 7,
  AddSuckBlood = 8,
  AddAtkSpeed = 9,
  AddSpeed = 10,
  AddResumeMPSpeed = 11,
  AddGameResultGold = 12,
  AddGameResultExp = 13,
};

class HeroScript : public fh::Component {
  FH_COMPONENT(HeroScript, fh::Component)

public:
  fh::Ref<HeroActionBase> heroActionBase;      // registers itself at creation
  fh::Ref<fh::Animator> animator;              // taken when first started
  fh::Ref<fh::CharacterController> character;  // taken in init
  // Configuration row of the hero. Not const: the debug keys change its walking speed.
  HeroConfigData* heroConfigData = nullptr;
  const HeroLevelData* heroLevelData = nullptr;  // row for (hero id, player level)
  HeroAddData heroAddData;
  fh::Ref<fh::GameObject> blood_point;  // the child "blood", anchor of the health bar
  fh::Ref<fh::GameObject> blood_trans;  // the health bar object on the HUD
  fh::Ref<BloodBar> bloodBar;
  int cur_hp = 0;     // 0 to getAllHP()
  float cur_mp = 0;   // 0 to getAllMP()
  HeroAction heroAction = HeroAction::Idle;  // written by the action component
  int userId = 0;
  int heroId = 0;              // a HeroType value
  bool isSelf = false;         // the local player's hero
  bool isTouchTP = false;      // two players: the next-map request was sent for this map
  bool isDie = false;
  bool isJianSu = false;       // inside a slowing zone
  fh::TweenRef tween_move;        // replay of the other player's movement
  fh::TweenRef tween_rotate;
  fh::TweenRef tween_moveRotate;  // short turn towards the stick direction
  std::vector<const GameBuffData*> buffList;  // buffs picked so far, in order
  int hpShield = 0;               // 0 to getAllHP()
  float killEnemyAddHP = 0;       // fraction of maximum health healed per kill
  float resistDamage = 0;         // chance to ignore a hit
  float baoJiLv = 0;              // critical-hit chance
  float addGameResultGold = 0;    // extra fraction of the battle's gold
  float addGameResultExp = 0;     // extra fraction of the battle's experience
  int weaponId = 1;               // the weapon in use
  bool isWuDi = false;            // invulnerable
  // Product of (1 + value) over the AddResumeMPSpeed buffs picked: the mana gain factor.
  float resumeMPRate = 1.0f;
  // Online mode: the local hero's state goes out this often, and at once when its action changes.
  static constexpr float kSubmitStatePeriod = 0.1f;
  float submitStateTime = 0.0f;                  // since the last submission
  HeroAction submittedAction = HeroAction::Idle;  // the action last submitted
  bool hasSubmittedState = false;

  void init(int userId, int heroId);
  // Talent bonus of one stat for this hero (0 without a talent row).
  float getHeroAddPoint(HeroBaseDataType type) const;

  int getAllHP() const;
  int getAtk() const;
  int getSkillDamage() const { return getAtk(); }
  float getAtkSpeed() const;
  float getWalkSpeed() const;
  float getRunAniSpeed() const;
  float getSuckBlood() const;
  int getAllMP() const;
  float getFrameAddMP() const;
  float getFrameReduceMP() const;
  float getAtkRange() const;
  float getSkillRange() const;

  // The nearest living enemy within attack range; none otherwise.
  fh::GameObject* getCanAtkEnemy() const;
  // Rolls this hero's critical-hit chance.
  bool checkIsBaoJi() const;

  // Damage from an enemy blow, projectile, trap or boss skill (invulnerability, resist roll).
  void hit(int damage);
  // Heal (positive) or damage (negative) without the resist roll; the shield goes first.
  void changeBlood(int value);
  void changeHPShield(int value);
  // This much damage was dealt to an enemy: life steal.
  void damageEnemy(int damage);
  void killEnemy();
  void addBuff(const GameBuffData* data);
  void relive();
  void setIsJianSu(bool b) { isJianSu = b; }
  void setBloodIsShow(bool isShow);

  // Stick pushed towards a compass bearing (0 = +z, 90 = +x).
  void onRockerMove(float angle);
  // Stick released; also the end of every attack and skill animation.
  void onRockerMoveEnd();
  void run(float angle, bool hasDurTime);
  void idle() { checkAtk(true); }
  void checkAtk(bool isCheckState);
  void useSkill();
  // Replays the other player's reported state (two-player mode).
  void broadcastState(const BroadcastStateData& entry);
  // Nothing as shipped. In the online mode the local hero of a two-player battle sends its state
  // (C2S_SubmitState), so that the other player sees it move.
  void submitState();
  // Run clip event: footstep sound.
  void onFootStep();
  // The battle has ended: the turn and the action under way stop and the hero stands idle.
  void standStill();

  // Dress a hero object, in battle or on the menu's stage: the skin's material in use by heroId
  // on the child "skin", and of every weapon mount of its BindObj only "Weapons_" + weaponId shown
  // (with its "effect" particles playing; the others hidden and stopped).
  static void dressSkin(fh::GameObject& hero, int heroId);
  static void showWeapon(fh::GameObject& hero, int weaponId);

  void start() override;
  void update() override;
  // The teleport ("TP") touched by the character controller.
  void onControllerColliderHit(const fh::ControllerHit& contact) override;

private:
  void submitStateWhenDue();

public:

  static void reflect(fh::Reflect<HeroScript>& r);
};

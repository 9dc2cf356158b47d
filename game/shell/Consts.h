#pragma once
// Process-wide switches and the tutorial texts (shown as they are, not localized).

class Consts {
public:
  // Grow the top bars of the main menu and the battle HUD by the height of a screen notch.
  static inline bool isAdaptLiuHai = true;
  // The hidden swipe that opens the debug panel.
  static inline bool isCanDebug = false;

  static constexpr const char* guide_tip_welcome = "你好勇士，快来开始你的探险吧!";
  static constexpr const char* guide_tip_drag = "拖动圆环移动英雄。";
  static constexpr const char* guide_tip_raise = "松开手指自动攻击敌人。";
  static constexpr const char* guide_tip_switchHero = "点击图标切换当前使用的英雄。";
  static constexpr const char* guide_tip_moveForward = "继续前进，到达传送点，开始新的冒险。";
  static constexpr const char* guide_tip_hero = "以下是英雄的基本属性，可以通过添加天赋点增强。";
  static constexpr const char* guide_tip_hero_level = "等级提高后，基本属性将大大提高。";
  static constexpr const char* guide_tip_hero_weapons = "这里是英雄的武器，不同的武器有不同的加成。";
  static constexpr const char* guide_tip_hero_skills1 = "这里是英雄的技能，每个英雄都有独特的技能。";
  static constexpr const char* guide_tip_hero_skills2 = "熟练使用技能可以让你的冒险更容易。";
  static constexpr const char* guide_tip_hero_skin = "这里是英雄的服装，不同的服装有不同的加成";
};

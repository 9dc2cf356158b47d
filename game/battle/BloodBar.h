#pragma once
// The health bar over every hero and enemy ("Prefabs/Game/blood"): health strip with a white
// trail of recent loss, shield strip, mana strip (heroes, child "mp") and the health number.
//
// Object references: where a field stands for a transform it holds the object carrying it.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace fh {
class Image;
class Text;
}  // namespace fh

class BloodBar : public fh::Component {
  FH_COMPONENT(BloodBar, fh::Component)

public:
  fh::Ref<fh::Image> img_blood;               // health strip; its width shows health
  fh::Ref<fh::GameObject> img_blood_white;    // white trail behind it; optional
  fh::Ref<fh::Image> img_blood_shield;        // shield strip
  fh::Ref<fh::Image> img_mp;                  // mana strip; its x scale shows mana
  fh::Ref<fh::Text> text_blood;               // health number
  int allHP = 0;                              // last values shown
  int curHP = 0;
  float scale = 1;                            // display scale, set by init
  fh::Vec2 progressSize;                      // the health strip's full size, taken in init

  // Red enemy bar at scale 1.2, or green hero bar at 1.4.
  void init(bool isEnemy);
  // Cyan: the other player's hero.
  void setIsTeam();
  void setHpProgress(int curHP, int allHP);
  // Trail from curHP down to curHP - reduceBlood over 0.2 s (callers pass the health before the loss).
  void reduceBloodAni(int curHP, int allHP, int reduceBlood);
  void setMpProgress(float progress);
  void setBloodNumUI(int value);
  void setShield(int curHP, int allHP, int shieldValue);
  void setIsShow(bool isShow);

  static void reflect(fh::Reflect<BloodBar>& r);
};

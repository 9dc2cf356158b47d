/*
 * Shows a unit's health, shield and mana by stretching strips, and its health as a number. init
 * has to run first: it records the health strip's full size, from which setHpProgress and
 * setShield work out their widths, and the display scale that setIsShow restores. Health and
 * shield change the size of their rectangle, while the white trail and the mana strip change their
 * x scale.
 */
#include "game/battle/BloodBar.h"

#include <string>

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

FH_REGISTER_COMPONENT(BloodBar)

void BloodBar::reflect(fh::Reflect<BloodBar>& r) {
  r.field("img_blood", &BloodBar::img_blood)
      .field("img_blood_white", &BloodBar::img_blood_white)
      .field("img_blood_shield", &BloodBar::img_blood_shield)
      .field("img_mp", &BloodBar::img_mp)
      .field("text_blood", &BloodBar::text_blood)
      .field("allHP", &BloodBar::allHP)
      .field("curHP", &BloodBar::curHP)
      .field("scale", &BloodBar::scale)
      .field("progressSize", &BloodBar::progressSize);
}

namespace {

fh::Color fromRgb255(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

fh::RectTransform* rectOf(fh::Image* img) { return img ? img->gameObject().getComponent<fh::RectTransform>() : nullptr; }

}  // namespace

void BloodBar::init(bool isEnemy) {
  // Call init while the strip still has its full width, because setHpProgress later resizes this
  // same rectangle.
  if (fh::RectTransform* rt = rectOf(img_blood.get())) progressSize = rt->size();
  if (img_blood) img_blood->setColor(isEnemy ? fromRgb255(230, 40, 50) : fromRgb255(40, 230, 50));
  scale = isEnemy ? 1.2f : 1.4f;
  gameObject().transform().setLocalScale(scale);
}

void BloodBar::setIsTeam() {
  if (img_blood) img_blood->setColor(fromRgb255(0, 203, 204));
}

void BloodBar::setHpProgress(int cur, int all) {
  curHP = cur;
  allHP = all;
  // The width is a share of the recorded full width, not of the present one, so repeated calls do
  // not add up: 50 of 200 on a strip 120 wide gives 30.
  if (fh::RectTransform* rt = rectOf(img_blood.get())) {
    // A bar with no health total shows empty rather than dividing by zero.
    float w = all > 0 ? progressSize.x * static_cast<float>(cur) / static_cast<float>(all) : 0;
    rt->setSize({w, rt->size().y});
  }
  setBloodNumUI(cur);
}

// With health 80 of 100 and a loss of 30 the trail starts at x scale 0.8 and ends at 0.5; a loss
// larger than the health ends at 0.
void BloodBar::reduceBloodAni(int cur, int all, int reduceBlood) {
  if (!img_blood_white || all <= 0) return;
  int c = cur < 0 ? 0 : cur;
  img_blood_white->transform().setLocalScale(fh::Vec3{static_cast<float>(c) / static_cast<float>(all), 1, 1});
  float end = static_cast<float>(c - reduceBlood) / static_cast<float>(all);
  if (end <= 0) end = 0;
  fh::Tween::scaleX(img_blood_white, end, 0.2f).setEase(fh::Ease::Linear);
}

void BloodBar::setMpProgress(float progress) {
  if (img_mp) img_mp->gameObject().transform().setLocalScale(fh::Vec3{progress, 1, 1});
}

void BloodBar::setBloodNumUI(int value) {
  if (text_blood) text_blood->setText(std::to_string(value));
}

// Health 90 of 100 with shield 30 overflows by 20, so the strip takes 20% of the full width.
// Health 50 with shield 30 stays below the total and takes 30%, mirrored by the x scale of -1.
void BloodBar::setShield(int cur, int all, int shieldValue) {
  if (!img_blood_shield || all <= 0) return;
  fh::Transform& t = img_blood_shield->gameObject().transform();
  float fAll = static_cast<float>(all);
  float w = 0;
  if (cur >= all) {
    t.setLocalScale(fh::Vec3{1, 1, 1});
    w = static_cast<float>(shieldValue) / fAll * progressSize.x;
  } else if (cur + shieldValue > all) {
    // Only the part that overflows full health.
    t.setLocalScale(fh::Vec3{1, 1, 1});
    w = static_cast<float>(cur + shieldValue - all) / fAll * progressSize.x;
  } else {
    t.setLocalScale(fh::Vec3{-1, 1, 1});
    w = static_cast<float>(shieldValue) / fAll * progressSize.x;
  }
  if (fh::RectTransform* rt = rectOf(img_blood_shield.get())) rt->setSize({w, progressSize.y});
}

// Hiding only sets the scale to 0; the object stays active and the values can still be updated
// meanwhile.
void BloodBar::setIsShow(bool isShow) { gameObject().transform().setLocalScale(isShow ? scale : 0.0f); }

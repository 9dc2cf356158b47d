/*
 * Turns pointer drags, keys and a gamepad stick into onMove bearings and a closing onMoveEnd.
 * update first settles the holders, then serves a drag, and reads the keys only when no drag is
 * under way. m_isStartMove and m_isKeyMove record which source is steering, and starting a drag
 * clears the key flag. hold and release switch the reading off and on through setIsEnable, which
 * also ends a move in progress.
 */
#include "game/battle/RockerScript.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "game/common/CommonUtil.h"
#include "game/shell/Global.h"

FH_REGISTER_COMPONENT(RockerScript)

void RockerScript::reflect(fh::Reflect<RockerScript>& r) {
  r.field("m_bg", &RockerScript::m_bg)
      .field("m_ball", &RockerScript::m_ball)
      .field("m_triggerMoveLength", &RockerScript::m_triggerMoveLength)
      .field("m_isStartMove", &RockerScript::m_isStartMove)
      .field("isEnable", &RockerScript::isEnable)
      .readable("m_isKeyMove", [](const RockerScript& k) { return k.m_isKeyMove; })
      .readable("angle", [](const RockerScript& k) { return k.getRockerAngle(); });
}

namespace {

float distance2D(fh::Vec3 a, fh::Vec3 b) { return CommonUtil::TwoPointDistance2D(a, b); }

}  // namespace

void RockerScript::setIsEnable(bool enable) {
  isEnable = enable;
  if (enable) return;
  // Read before the key flag is cleared; otherwise a move steered by keys would end without
  // onMoveEnd.
  bool wasMoving = m_isStartMove || m_isKeyMove;
  m_isKeyMove = false;
  if (!m_isStartMove && !wasMoving) return;
  // Ends the drag exactly as a release does, so the hero stops and attacks or idles.
  if (m_bg) m_bg->transform().setLocalPosition({0, 0, 0});
  if (m_ball) m_ball->transform().setLocalPosition({0, 0, 0});
  m_isStartMove = false;
  gameObject().transform().setPosition(m_rockerInitPos);
  if (onMoveEnd) onMoveEnd();
}

void RockerScript::hold(fh::GameObject* by) {
  RockerScript* rocker = s_instance.get();
  if (!rocker || !by) return;
  auto& h = rocker->holders_;
  // Each holder is listed once, so a single release undoes repeated holds by the same object.
  if (std::find_if(h.begin(), h.end(), [by](const fh::Ref<fh::GameObject>& r) { return r.get() == by; }) == h.end())
    h.push_back(by->ref());
  rocker->setIsEnable(false);
}

void RockerScript::release(fh::GameObject* by) {
  RockerScript* rocker = s_instance.get();
  if (!rocker) return;
  auto& h = rocker->holders_;
  const bool held = !h.empty();
  // Holders that were destroyed without releasing go out together with `by`, so they can't keep
  // the stick off.
  h.erase(std::remove_if(h.begin(), h.end(), [by](const fh::Ref<fh::GameObject>& r) { return !r || r.get() == by; }),
          h.end());
  // A release with nothing held is the battle's plain "enable" (a level cleared).
  if (h.empty() && (held || by)) rocker->setIsEnable(true);
}

void RockerScript::forgetGoneHolders() {
  // With no holders this must not touch isEnable; otherwise a plain setIsEnable(false) would be
  // undone on the next frame.
  if (holders_.empty()) return;
  holders_.erase(std::remove_if(holders_.begin(), holders_.end(), [](const fh::Ref<fh::GameObject>& r) { return !r; }),
                 holders_.end());
  if (holders_.empty()) setIsEnable(true);
}

void RockerScript::setIsShow(bool isShow) {
  gameObject().transform().setLocalScale(isShow ? fh::Vec3{1, 1, 1} : fh::Vec3{0, 1, 1});
}

float RockerScript::getRockerAngle() const {
  // Key steering answers from the stored bearing, not from the knob, which is only moved along for
  // show.
  if (m_isKeyMove) return m_keyAngle;
  if (!m_ball) return 0;
  fh::Vec3 p = m_ball->transform().localPosition();
  if (distance2D({0, 0, 0}, p) <= m_triggerMoveLength) return 0;
  return CommonUtil::TwoPointAngle({0, 0}, {p.x, p.y});
}

bool RockerScript::readKeyDirection(float& angle) {
  // Opposite keys cancel out: Left with Right leaves x at 0, and if y is 0 too the gamepad stick
  // is asked. `angle` is left untouched when the result is false.
  float x = 0, y = 0;
  if (fh::Input::getKey("Left") || fh::Input::getKey("A")) x -= 1;
  if (fh::Input::getKey("Right") || fh::Input::getKey("D")) x += 1;
  if (fh::Input::getKey("Up") || fh::Input::getKey("W")) y += 1;
  if (fh::Input::getKey("Down") || fh::Input::getKey("S")) y -= 1;
  if (x == 0 && y == 0) {
    fh::Vec2 stick = fh::Input::leftStick();
    x = stick.x;
    y = stick.y;
  }
  if (x == 0 && y == 0) return false;
  // Compass bearing: 0 up, 90 right. Computed directly rather than through the knob, whose
  // bearing reads 0 on the axes, so a plain "right" steers right.
  float a = std::atan2(x, y) * 57.29578f;
  if (a < 0) a += 360;
  angle = a;
  return true;
}

void RockerScript::onCreated() { s_instance = ref<RockerScript>(); }

void RockerScript::start() {
  if (m_bg) {
    if (auto* rt = m_bg->getComponent<fh::RectTransform>()) m_bgRadius = rt->width() * 0.5f;
  }
  // A drag may move the whole joystick, so its resting place is kept here for the release to
  // return to.
  m_rockerInitPos = gameObject().transform().position();
}

void RockerScript::update() {
  // Has to come before the isEnable check, because a disabled joystick could not otherwise notice
  // that its last holder is gone.
  forgetGoneHolders();
  if (!isEnable) return;
  fh::GameObject* canvas = Global::s_instance ? Global::s_instance->canvas.get() : nullptr;
  fh::Vec2 ui = CommonUtil::getCurMousePosToUI(canvas);
  fh::Vec3 P{ui.x, ui.y, 0};
  // Screen pixels (origin bottom-left) from the window position, on the screen size the UI uses.
  fh::Vec2 m = fh::Input::mousePosition();
  fh::Vec3 W = CommonUtil::TouchPosToWorldPos({m.x, static_cast<float>(fh::Screen::height()) - m.y});
  W.z = 0;
  fh::Transform& self = gameObject().transform();

  if (fh::Input::getMouseButtonDown(0)) {
    // P is in UI units and is compared with local positions; W is the same pointer in world space
    // and places the knob.
    float d = distance2D(P, self.localPosition());
    if (d <= m_bgRadius) {
      m_isStartMove = true;
      // The drag takes over from the keys without an onMoveEnd. Left set, the flag would make
      // getRockerAngle keep returning the key bearing.
      m_isKeyMove = false;
      if (m_ball) m_ball->transform().setPosition({W.x, W.y, m_ball->transform().position().z});
    } else if (d <= 300) {
      // The base moves to the finger, so the drag that follows is measured from this new centre.
      self.setLocalPosition({P.x, P.y, self.localPosition().z});
      m_isStartMove = true;
      m_isKeyMove = false;
      if (m_ball) m_ball->transform().setLocalPosition({0, 0, 0});
    }
    // The press itself reports no bearing; onMove starts with the following frames. A press too
    // far away falls through to the keys.
    if (m_isStartMove) return;
  } else if (fh::Input::getMouseButtonUp(0) && m_isStartMove) {
    if (m_bg) m_bg->transform().setLocalPosition({0, 0, 0});
    if (m_ball) m_ball->transform().setLocalPosition({0, 0, 0});
    m_isStartMove = false;
    self.setPosition(m_rockerInitPos);
    if (onMoveEnd) onMoveEnd();
    return;
  } else if (fh::Input::getMouseButton(0) && m_isStartMove) {
    if (!m_ball) return;
    float d = distance2D(P, self.localPosition());
    if (d <= m_bgRadius) {
      m_ball->transform().setPosition({W.x, W.y, m_ball->transform().position().z});
    } else {
      fh::Vec3 B = m_bg ? m_bg->transform().position() : self.position();
      // Beyond the rim the knob is set on the circle in the finger's direction. The slope loses
      // the quarter, so lengths come first and signs after: a finger at (-3, 4) from the base with
      // radius 100 gives dx 60, dy 80 and the knob at (-60, 80). Straight above or below, the
      // slope is infinite and atan still yields a quarter turn.
      float k = (W.y - B.y) / (W.x - B.x);
      float dx = std::fabs(std::cos(std::atan(k)) * m_bgRadius);
      float dy = std::fabs(std::sin(std::atan(k)) * m_bgRadius);
      // The knob's quarter is the finger's: left of the base is -x, below it -y. (Taken as
      // four quarters with "every other case" up and right, a finger exactly below the base or
      // level to its left would steer the opposite way.)
      const float sx = W.x < B.x ? -1.0f : 1.0f;
      const float sy = W.y < B.y ? -1.0f : 1.0f;
      m_ball->transform().setLocalPosition({sx * dx, sy * dy, 0});
    }
    fh::Vec3 bgLocal = m_bg ? m_bg->transform().localPosition() : fh::Vec3{};
    if (distance2D(bgLocal, m_ball->transform().localPosition()) >= m_triggerMoveLength && onMove) {
      onMove(getRockerAngle());
    }
    return;
  }
  if (m_isStartMove) return;

  // Desktop steering, while no pointer drag is under way.
  float angle = 0;
  if (readKeyDirection(angle)) {
    m_isKeyMove = true;
    m_keyAngle = angle;
    if (m_ball) {
      float rad = CommonUtil::angleToRadian(angle);
      m_ball->transform().setLocalPosition({std::sin(rad) * m_bgRadius, std::cos(rad) * m_bgRadius, 0});
    }
    if (onMove) onMove(angle);
  } else if (m_isKeyMove) {
    m_isKeyMove = false;
    if (m_ball) m_ball->transform().setLocalPosition({0, 0, 0});
    if (onMoveEnd) onMoveEnd();
  }
}

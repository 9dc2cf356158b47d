/*
 * Formats numbers, times and countdowns as text, splits strings, and measures distances and
 * bearings; the canvas and pointer questions are handed on to UiSpace. Decimal text goes through
 * floatText, whose result baoliuxiaoshu then cuts or pads to a fixed number of decimals. Apart
 * from the stopwatch mark that jishi_start sets and jishi_end reads, the functions keep no state
 * between calls.
 */
#include "game/common/CommonUtil.h"

#include "engine/anim/Animator.h"
#include "engine/ui/UiSpace.h"
#include "engine/ui/Text.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/Screen.h"

namespace {

using SystemClock = std::chrono::system_clock;

}  // namespace

// An exponent form ("1E-05") would make the decimal cutting meaningless, so it is never used.
std::string CommonUtil::floatText(float num) {
  if (num == 0) return "0";  // no "-0"
  // "%.6e": one digit before the point and six after, i.e. 7 significant digits, rounded.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(num));
  std::string s(buf);
  // The sign comes off first so that the digit positions below are the same for negative numbers;
  // it is put back on return.
  bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  size_t e = s.find('e');
  int exponent = std::atoi(s.c_str() + e + 1);
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);  // the point removed
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  // The exponent places the point among the bare digits: 12.5 prints as 1.250000e+01, leaving
  // digits "125" and pointAt 2, so "12.5". 0.05 has exponent -2, so pointAt is -1 and one zero
  // goes between "0." and "5". 1500 leaves "15" with pointAt 4 and is filled up with two zeros.
  int pointAt = exponent + 1;  // digits before the decimal point
  if (pointAt <= 0) {
    out = "0." + std::string(static_cast<size_t>(-pointAt), '0') + digits;
  } else if (static_cast<size_t>(pointAt) >= digits.size()) {
    out = digits + std::string(static_cast<size_t>(pointAt) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<size_t>(pointAt)) + "." + digits.substr(static_cast<size_t>(pointAt));
  }
  return negative ? "-" + out : out;
}

int64_t CommonUtil::getTimeStamp_Millisecond() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SystemClock::now().time_since_epoch()).count();
}

int64_t CommonUtil::getTimeStamp_Second() {
  return std::chrono::duration_cast<std::chrono::seconds>(SystemClock::now().time_since_epoch()).count();
}

// There is one mark for the whole process, so a second start moves it for whoever is still
// measuring.
int64_t CommonUtil::jishi_start() {
  time_start = getTimeStamp_Millisecond();
  return time_start;
}

int64_t CommonUtil::jishi_end() { return getTimeStamp_Millisecond() - time_start; }

std::string CommonUtil::getCurTime() {
  // One clock reading supplies both the calendar fields and the milliseconds, so the two parts
  // belong to the same moment.
  auto now = SystemClock::now();
  std::time_t t = SystemClock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  char buf[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
  return buf;
}

// 90061 seconds is 25 h 1 min 1 s and gives "01:01:01".
std::string CommonUtil::sec_to_hms(int sec) {
  int hours = sec / 3600 % 24;  // whole days are dropped
  int minutes = sec / 60 % 60;
  int seconds = sec % 60;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hours, minutes, seconds);
  return buf;
}

// Appends without clearing list first. With ',' as separator, "a,,b," yields "a", "" and "b"; an
// empty str yields nothing.
void CommonUtil::splitStr(const std::string& str, std::vector<std::string>& list, char c) {
  // Every separator closes a piece (empty ones too); a trailing separator adds no empty piece.
  std::string piece;
  for (char ch : str) {
    if (ch == c) {
      list.push_back(std::move(piece));
      // A moved-from string has an unspecified value, so it must be cleared before it collects the
      // next piece.
      piece.clear();
    } else {
      piece += ch;
    }
  }
  if (!str.empty() && str.back() != c) list.push_back(std::move(piece));
}

bool CommonUtil::splitStrIsPerfect(const std::string& str, std::vector<std::string>& list, char c) {
  // "a,b," and "a,b" append the same two pieces; only the first returns true. An empty str returns
  // false.
  bool perfect = !str.empty() && str.back() == c;
  splitStr(str, list, c);
  return perfect;
}

std::string CommonUtil::baoliuxiaoshu(float num, int weishu) {
  // Infinity and NaN are answered here because floatText parses an exponent, which their printed
  // form lacks.
  if (!std::isfinite(num)) return std::isnan(num) ? "NaN" : (num > 0 ? "Infinity" : "-Infinity");
  if (weishu < 0) weishu = 0;
  std::string text = floatText(num);
  size_t point = text.find('.');
  // Whole numbers come back from floatText without a point, so the decimals are all zeros: 3 with
  // weishu 2 gives "3.00".
  if (point == std::string::npos) return text + "." + std::string(static_cast<size_t>(weishu), '0');
  std::string decimals = text.substr(point + 1, static_cast<size_t>(weishu));
  // Fills up short decimals: 0.5 with weishu 3 has only "5" and becomes "0.500".
  decimals.append(static_cast<size_t>(weishu) - decimals.size(), '0');
  return text.substr(0, point) + "." + decimals;
}

float CommonUtil::TwoPointDistance3D(fh::Vec3 p1, fh::Vec3 p2) { return (p1 - p2).length(); }

float CommonUtil::TwoPointDistance2D(fh::Vec3 p1, fh::Vec3 p2) {
  return fh::Vec2(p1.x - p2.x, p1.y - p2.y).length();
}

float CommonUtil::twoObjDistance_3D(const fh::GameObject* obj1, const fh::GameObject* obj2) {
  // A missing object gives 0, the same answer as two objects on one spot; only the log tells them
  // apart.
  if (!obj1 || !obj2) {
    fh::log().error("CommonUtil.twoObjDistance_3D: object is none");
    return 0;
  }
  return TwoPointDistance3D(obj1->transform().position(), obj2->transform().position());
}

float CommonUtil::TwoPointAngle(fh::Vec2 p1, fh::Vec2 p2) {
  // Points level on an axis: the bearing along that axis. (Answering 0 for all of them sent an
  // enemy straight behind a hero walking away from it, and a stick pushed exactly right up.)
  if (p1.x == p2.x) return p2.y < p1.y ? 180.0f : 0.0f;
  // Equal points have already returned 0 above, so the x values differ here.
  if (p1.y == p2.y) return p2.x > p1.x ? 90.0f : 270.0f;
  // atan gives the same angle for opposite directions, so the side p2 lies on picks the base. From
  // (0, 0), the point (1, 1) gives 90 - 45 = 45 and (-1, 1) gives 270 + 45 = 315. The checks above
  // keep the divisor from being 0.
  float a = std::atan((p2.y - p1.y) / (p2.x - p1.x)) * 57.29578f;
  return p1.x < p2.x ? 90 - a : 270 - a;
}

fh::Vec3 CommonUtil::hitPointOf(const fh::GameObject& character) {
  const fh::GameObject* p = character.findChild("hitPoint");
  return (p ? p : &character)->transform().position();
}

// Empty entries are skipped, but obj itself is not: if the list holds it, its distance of 0 counts
// like any other.
fh::GameObject* CommonUtil::minDistance(const fh::GameObject* obj, const std::vector<fh::GameObject*>& list) {
  if (!obj) return nullptr;
  float best = 10000;
  fh::GameObject* result = nullptr;
  for (fh::GameObject* entry : list) {
    if (!entry) continue;
    float d = TwoPointDistance3D(obj->transform().position(), entry->transform().position());
    if (d < best) {
      best = d;
      result = entry;
    }
  }
  return result;
}

float CommonUtil::angleToRadian(float angle) {
  constexpr float kDegToRad = static_cast<float>(3.14159265358979323846 / 180.0);
  return angle * kDegToRad;
}

std::string CommonUtil::getCurrentAnimatorName(const fh::Animator* animator) {
  return animator ? animator->currentClipName() : std::string();
}

float CommonUtil::notchHeightInCanvas() {
  const int screenHeight = fh::Screen::height();
  if (screenHeight <= 0) return 0.0f;
  const int safeHeight = screenHeight - fh::Screen::safeAreaTop();
  // With a screen 2340 high and a top inset of 90, this is 90 x 1560 / 2340 = 60 canvas units.
  return static_cast<float>(screenHeight - safeHeight) * (1560.0f / static_cast<float>(screenHeight));
}

fh::Vec2 CommonUtil::WorldPosToUI(const fh::Camera* worldCamera, fh::Vec3 worldPos) {
  if (!worldCamera) return {};
  return fh::UiSpace::worldToCanvas(*worldCamera, worldPos);
}

fh::Vec2 CommonUtil::getCurMousePosToUI(const fh::GameObject* canvas) { return fh::UiSpace::pointerToCanvas(canvas); }

bool CommonUtil::mousePosIsInContent(const fh::GameObject* canvas, const fh::GameObject* content) {
  // content is tested first because it is dereferenced for the call.
  return content && fh::UiSpace::pointerIsInContent(canvas, *content);
}

fh::Vec3 CommonUtil::TouchPosToWorldPos(fh::Vec2 screenPos) {
  fh::Vec3 p = fh::UiSpace::screenToUiWorld(screenPos);
  p.z = 0;
  return p;
}

void CommonUtil::setShown(fh::GameObject* obj, bool shown) {
  if (obj) obj->transform().setLocalScale(shown ? 1.0f : 0.0f);
}

// Reads x alone, so any nonzero x scale counts as shown, not just the 1 that setShown writes; no
// object counts as hidden.
bool CommonUtil::isShown(const fh::GameObject* obj) { return obj && obj->transform().localScale().x != 0; }

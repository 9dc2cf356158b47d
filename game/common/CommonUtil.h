#pragma once
// Process-wide helpers every subsystem uses: time stamps and a single stopwatch, countdown and
// decimal texts, splitting at a separator, distances, the compass angle between two points and
// the nearest-object search. They call nothing of the game back.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace fh {
class Animator;
class Camera;
class GameObject;
}

class CommonUtil {
public:
  // Start mark of the stopwatch, milliseconds since the epoch; 0 until jishi_start() first runs.
  static inline int64_t time_start = 0;

  // Whole milliseconds / seconds since 1970-01-01 00:00:00 UTC, fraction cut off.
  static int64_t getTimeStamp_Millisecond();
  static int64_t getTimeStamp_Second();
  // Sets the stopwatch mark to now and returns it.
  static int64_t jishi_start();
  // Milliseconds since the mark (the whole time stamp when it was never set); keeps the mark.
  static int64_t jishi_end();
  // Local date and time as text ("2024-05-01 13:05:09.042"); changes on every request.
  static std::string getCurTime();
  // Countdown text hh:mm:ss of the hours within a day; sec must be 0 or more.
  static std::string sec_to_hms(int sec);

  // Appends the pieces of str between separators c to list (see the .cpp for the exact rule).
  // c must be an ASCII character, so UTF-8 text splits cleanly.
  static void splitStr(const std::string& str, std::vector<std::string>& list, char c);
  // splitStr, returning whether str ends with c, i.e. whether every appended piece is complete.
  static bool splitStrIsPerfect(const std::string& str, std::vector<std::string>& list, char c);
  // The float text shown to players: at most 7 significant digits, shortest form, fixed point
  // (0.15f * 100 gives "15", 12.5f gives "12.5").
  static std::string floatText(float num);
  // num with exactly weishu decimals, the surplus cut off (never rounded): 2.75, 1 -> "2.7".
  static std::string baoliuxiaoshu(float num, int weishu);

  static float TwoPointDistance3D(fh::Vec3 p1, fh::Vec3 p2);
  // Over x and y only (points on the UI plane).
  static float TwoPointDistance2D(fh::Vec3 p1, fh::Vec3 p2);
  static float twoObjDistance_3D(const fh::GameObject* obj1, const fh::GameObject* obj2);
  // Bearing in degrees from p1 to p2, clockwise from +y; 0 when the points are level on either axis.
  static float TwoPointAngle(fh::Vec2 p1, fh::Vec2 p2);
  // The entry nearest to obj that is closer than 10000; the earliest of equally near ones.
  static fh::GameObject* minDistance(const fh::GameObject* obj, const std::vector<fh::GameObject*>& list);
  // Where a character is aimed at and hit: its child "hitPoint", else its origin.
  static fh::Vec3 hitPointOf(const fh::GameObject& character);
  static float angleToRadian(float angle);

  // World point seen by worldCamera, in local coordinates of the main canvas (health bars and
  // floating texts over 3D characters).
  static fh::Vec2 WorldPosToUI(const fh::Camera* worldCamera, fh::Vec3 worldPos);
  // The pointer in local coordinates of the given canvas (the main canvas when none).
  static fh::Vec2 getCurMousePosToUI(const fh::GameObject* canvas);
  // The pointer lies in content's rectangle centred on its local position; bounds inclusive.
  static bool mousePosIsInContent(const fh::GameObject* canvas, const fh::GameObject* content);
  // Height of the screen notch in canvas units: (screen height - safe-area height) x 1560 / screen
  // height, in floats; 0 without a screen. The top bars grow by it.
  static float notchHeightInCanvas();
  // The world point on the UI plane under a screen point (origin bottom-left); z is 0.
  static fh::Vec3 TouchPosToWorldPos(fh::Vec2 screenPos);

  // Screens show and hide elements by their scale: 1 shown, 0 hidden (none: nothing happens).
  static void setShown(fh::GameObject* obj, bool shown);
  static bool isShown(const fh::GameObject* obj);
  // The clip the animator plays on its base layer (while cross-fading: the clip faded into); "" for none.
  static std::string getCurrentAnimatorName(const fh::Animator* animator);
};

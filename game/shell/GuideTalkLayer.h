#pragma once
// The tutorial's talk box: types its texts one after another (speed seconds a character); a tap
// completes the text being typed, the next tap moves on, the tap after the last text runs the
// action and closes the box.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/shell/LayerBase.h"

namespace fh {
class Text;
}

class GuideTalkLayer : public LayerBase {
  FH_COMPONENT(GuideTalkLayer, LayerBase)

public:
  fh::Ref<fh::Text> text_talk;          // where the text is typed; set in the template
  std::vector<std::string> talkList;    // texts still to show, the first one next
  std::function<void()> action;         // run when the last text is dismissed
  std::string finalShowText;            // the text being typed
  int32_t curShowTextLength = 0;        // characters of it shown so far
  float speed = 0.05f;                  // seconds per typed character
  bool isFinished = false;              // the last text was dismissed and the action ran

  void init(std::vector<std::string> _talkList, std::function<void()> _action);
  // Tap handler and next step: complete the text, else show the next one, else finish.
  void showTalk();
  // One typing step (repeating call).
  void onInvoke();

  // Slides "bg" up into place, then shows the first text.
  void start() override;

  static void reflect(fh::Reflect<GuideTalkLayer>& r);
};

/*
 * Types a queue of texts character by character and hands control on when the queue runs out. init
 * fills the queue, start slides the box in and then calls showTalk, and showTalk starts the
 * repeating onInvoke. Comparing curShowTextLength with the character count of finalShowText
 * decides whether a tap completes the text or moves on.
 */
#include "game/shell/GuideTalkLayer.h"

#include <utility>

#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "game/common/AudioScript.h"

FH_REGISTER_COMPONENT(GuideTalkLayer)

namespace {

// Characters (code points) of a UTF-8 text: the talk box types characters, not bytes.
int32_t charCount(const std::string& s) {
  int32_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The first n characters of a UTF-8 text.
std::string charPrefix(const std::string& s, int32_t n) {
  // Stops at the lead byte of the character after the n-th, so no character is cut in half. With n
  // = 1 and two three-byte characters the loop breaks at i = 3 and the first three bytes are
  // returned.
  size_t i = 0;
  for (int32_t k = 0; k <= n && i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && k++ == n) break;
  return s.substr(0, i);
}

}  // namespace

void GuideTalkLayer::reflect(fh::Reflect<GuideTalkLayer>& r) {
  r.field("text_talk", &GuideTalkLayer::text_talk)
      .field("speed", &GuideTalkLayer::speed)
      .field("finalShowText", &GuideTalkLayer::finalShowText)
      .field("curShowTextLength", &GuideTalkLayer::curShowTextLength)
      .readable("talkCount", [](const GuideTalkLayer& l) { return static_cast<int>(l.talkList.size()); })
      .handler("showTalk", &GuideTalkLayer::showTalk)
      .handler("onInvoke", &GuideTalkLayer::onInvoke);
}

// Has to be called before the slide in start ends: showTalk with an empty list closes the box and
// runs the action.
void GuideTalkLayer::init(std::vector<std::string> _talkList, std::function<void()> _action) {
  talkList = std::move(_talkList);
  action = std::move(_action);
}

void GuideTalkLayer::showTalk() {
  const int32_t length = charCount(finalShowText);
  if (curShowTextLength < length) {
    curShowTextLength = length;
    if (fh::Text* t = text_talk.get()) t->setText(finalShowText);
    cancelInvoke("onInvoke");
    return;
  }
  if (talkList.empty()) {
    if (isFinished) return;
    // The box lives until the end of the frame after close(), so another tap can still get here;
    // the flag stops it.
    isFinished = true;
    AudioScript::playClick();
    std::function<void()> done = std::move(action);
    action = nullptr;
    close();
    if (done) done();
    return;
  }
  finalShowText = talkList.front();
  talkList.erase(talkList.begin());
  curShowTextLength = 0;
  if (fh::Text* t = text_talk.get()) t->setText("");
  invokeRepeating("onInvoke", speed, speed);
}

void GuideTalkLayer::onInvoke() {
  if (curShowTextLength >= charCount(finalShowText)) {
    cancelInvoke("onInvoke");
    return;
  }
  ++curShowTextLength;
  if (fh::Text* t = text_talk.get()) t->setText(charPrefix(finalShowText, curShowTextLength));
}

void GuideTalkLayer::start() {
  fh::GameObject* bg = gameObject().findChild("bg");
  if (!bg) {
    showTalk();
    return;
  }
  fh::Vec3 p = bg->transform().localPosition();
  const float y = p.y;
  p.y -= 300.0f;
  bg->transform().setLocalPosition(p);
  fh::Ref<GuideTalkLayer> self = ref<GuideTalkLayer>();
  fh::Tween::moveLocalY(bg, y, 0.4f).setEase(fh::Ease::OutCubic).onComplete([self] {
    if (GuideTalkLayer* l = self.get()) l->showTalk();
  });
}

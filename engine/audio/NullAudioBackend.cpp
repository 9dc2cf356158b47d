#include <cmath>
#include <map>

#include "engine/audio/AudioBackend.h"

namespace fh {

namespace {

class NullAudioBackend final : public AudioBackend {
public:
  const char* name() const override { return "null"; }
  bool isNull() const override { return true; }

  bool prepare(AudioClip& clip, std::string&) override {
    clip.loadAudioData();
    return true;
  }

  VoiceId start(const std::shared_ptr<AudioClip>& clip, bool loop, float, std::string& error) override {
    if (!clip) {
      error = "no clip";
      return 0;
    }
    prepare(*clip, error);
    VoiceId id = ++lastId_;
    voices_[id] = Voice{clip->length(), loop, 0.0f, false};
    return id;
  }

  void stop(VoiceId v) override { voices_.erase(v); }
  void pause(VoiceId v) override {
    if (auto it = voices_.find(v); it != voices_.end()) it->second.paused = true;
  }
  void resume(VoiceId v) override {
    if (auto it = voices_.find(v); it != voices_.end()) it->second.paused = false;
  }
  void setVolume(VoiceId, float) override {}
  bool active(VoiceId v) const override { return voices_.count(v) != 0; }
  float position(VoiceId v) const override {
    auto it = voices_.find(v);
    return it == voices_.end() ? 0.0f : it->second.position;
  }

  void advance(float dt) override {
    for (auto it = voices_.begin(); it != voices_.end();) {
      Voice& v = it->second;
      if (!v.paused) v.position += dt;
      if (v.position >= v.length) {
        if (!v.loop) {
          it = voices_.erase(it);
          continue;
        }
        v.position = v.length > 0 ? std::fmod(v.position, v.length) : 0.0f;
      }
      ++it;
    }
  }

  size_t activeVoices() const override { return voices_.size(); }

private:
  struct Voice {
    float length;
    bool loop;
    float position;
    bool paused;
  };
  std::map<VoiceId, Voice> voices_;
  VoiceId lastId_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> makeNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

}  // namespace fh

#pragma once
// The game's one audio service: the background music player and a pool of effect players on
// the scene object "Audio", which survives scene changes. Volumes live in the local store
// ("MusicVolume", "SoundVolume"); the on/off switches are copied from the player profile when
// the service is made. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

class AudioScript : public fh::Component {
  FH_COMPONENT(AudioScript, fh::Component)

public:
  static inline fh::Ref<fh::GameObject> s_audioObj;
  static inline fh::Ref<AudioScript> s_audioScript;

  fh::Ref<fh::AudioSource> m_musicPlayer;               // on the child "musicPlayer"
  std::vector<fh::Ref<fh::AudioSource>> m_soundPlayer;  // each on a child "soundPlayer", in creation order
  float m_musicVolume = 1.0f;
  float m_soundVolume = 1.0f;
  bool isOpenMusic = true;
  bool isOpenSound = true;

  // The service, made on first call (and again once its object is gone).
  static AudioScript* getAudioScript();
  static AudioScript* getInstance() { return getAudioScript(); }

  void playMusic(const std::string& audioPath, bool isLoop);
  // An MP3 on the device's file system (a downloaded file); loadCallback (may be empty) runs once
  // it plays, in a later frame.
  void playMusicByDownFile(const std::string& audioPath, bool isLoop, std::function<void()> loadCallback);
  void playMusicByAssets(const std::string& audioPath, bool isLoop);  // does nothing
  void playSound(const std::string& audioPath);
  void playSound_btn();
  // A sound effect through the service, for callers that do not hold it.
  static void play(const std::string& audioPath) {
    if (AudioScript* audio = getInstance()) audio->playSound(audioPath);
  }
  // The click of the menus' and dialogs' buttons.
  static constexpr const char* kClickSound = "Audios/click_main_tab";
  static void playClick() { play(kClickSound); }

  float getMusicVolume() const { return m_musicVolume; }
  void setMusicVolume(float volume);
  float getSoundVolume() const { return m_soundVolume; }
  void setSoundVolume(float volume);

  void pauseMusic();
  void resumeMusic();
  void stopMusic();
  void stopSound();

  // Where the switches come from when the service is made: the player profile unless bound
  // to something else here (empty functions: the profile again).
  static void setSwitchSource(std::function<bool()> sound, std::function<bool()> music);
  // Shows a player-facing message; the toast widget binds it. Unbound, the text is only logged.
  static inline std::function<void(const std::string&)> toastHook;

  static void reflect(fh::Reflect<AudioScript>& r);

private:
  static inline std::function<bool()> s_soundSwitch;
  static inline std::function<bool()> s_musicSwitch;

  // Clips that could not be loaded, by path, with the failure texts said for each (as music, as an
  // effect): each is logged and toasted once, then skipped quietly.
  std::unordered_map<std::string, std::set<std::string>> missingClips_;

  void init();
  fh::AudioSource* addPlayer(const std::string& childName, bool isLoop, float volume);
  static void toast(const std::string& text);
  // The clip at path, or none; the first failure for a path says so ("加载音乐失败:" or
  // "加载音效失败:" with the path, logged and toasted), later ones are silent.
  std::shared_ptr<fh::AudioClip> loadClip(const std::string& path, const char* failure);
};

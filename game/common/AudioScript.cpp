/*
 * Plays one music track and any number of overlapping sounds through child audio sources.
 * getAudioScript creates the service on first use and init gives it the stored volumes, the on/off
 * switches, a music player and the first sound player. Playing checks the switch, gets the clip
 * through loadClip or an asynchronous file request, and hands it to a player. Players are held by
 * reference and checked before use.
 */
#include "game/common/AudioScript.h"

#include <exception>
#include <filesystem>
#include <utility>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/log.h"
#include "game/data/LocalDataUtil.h"
#include "game/data/UserData.h"

FH_REGISTER_COMPONENT(AudioScript)

void AudioScript::reflect(fh::Reflect<AudioScript>& r) {
  r.field("m_musicVolume", &AudioScript::m_musicVolume)
      .field("m_soundVolume", &AudioScript::m_soundVolume)
      .field("isOpenMusic", &AudioScript::isOpenMusic)
      .field("isOpenSound", &AudioScript::isOpenSound)
      .readable("soundPlayerCount", [](const AudioScript& a) { return static_cast<int>(a.m_soundPlayer.size()); })
      .readable("musicPlaying",
                [](const AudioScript& a) {
                  fh::AudioSource* player = a.m_musicPlayer.get();
                  return player != nullptr && player->isPlaying();
                })
      .readable("musicClip",
                [](const AudioScript& a) {
                  fh::AudioSource* player = a.m_musicPlayer.get();
                  return player && player->clip() ? player->clip()->name() : std::string();
                })
      .handler("playSound_btn", &AudioScript::playSound_btn)
      .handler("playSound", &AudioScript::playSound)
      .handler("stopMusic", &AudioScript::stopMusic)
      .handler("stopSound", &AudioScript::stopSound);
}

AudioScript* AudioScript::getAudioScript() {
  if (AudioScript* live = s_audioScript.get()) return live;
  auto obj = fh::GameObject::create("Audio");
  // Keeps the service, and with it the music, across scene changes.
  fh::GameObject::dontDestroyOnLoad(obj.get());
  AudioScript* script = obj->addComponent<AudioScript>();
  s_audioObj = obj;
  // Stored before init runs, so a nested getAudioScript call would find this instance instead of
  // creating a second one.
  s_audioScript = script->ref<AudioScript>();
  script->init();
  return script;
}

// init reads these, so they have to be installed before the first getAudioScript; a service that
// already exists keeps the flags it has.
void AudioScript::setSwitchSource(std::function<bool()> sound, std::function<bool()> music) {
  s_soundSwitch = std::move(sound);
  s_musicSwitch = std::move(music);
}

void AudioScript::init() {
  m_musicVolume = LocalDataUtil::getLocalData<float>("MusicVolume", 1.0f);
  m_musicPlayer = addPlayer("musicPlayer", true, m_musicVolume)->ref<fh::AudioSource>();

  m_soundVolume = LocalDataUtil::getLocalData<float>("SoundVolume", 1.0f);
  m_soundPlayer.push_back(addPlayer("soundPlayer", false, m_soundVolume)->ref<fh::AudioSource>());

  // An installed switch function takes precedence over the user data, which is then not asked for
  // that flag.
  isOpenMusic = s_musicSwitch ? s_musicSwitch() : UserData::getInstance()->getIsOpenMusic();
  isOpenSound = s_soundSwitch ? s_soundSwitch() : UserData::getInstance()->getIsOpenSound();
}

fh::AudioSource* AudioScript::addPlayer(const std::string& childName, bool isLoop, float volume) {
  auto child = fh::GameObject::create(childName, &gameObject());
  auto* player = child->addComponent<fh::AudioSource>();
  player->setMute(false);
  player->setPitch(1.0f);
  // The player is created without a clip, so it must wait for an explicit play().
  player->playOnStart = false;
  player->setLoop(isLoop);
  player->setVolume(volume);
  return player;
}

void AudioScript::toast(const std::string& text) {
  if (!toastHook) return;
  // A failing toast must not break the playback call that reported the missing clip, so the
  // exception ends in the log.
  try {
    toastHook(text);
  } catch (const std::exception& e) {
    fh::log().error("AudioScript: toast failed: {}", e.what());
  }
}

std::shared_ptr<fh::AudioClip> AudioScript::loadClip(const std::string& path, const char* failure) {
  // A path that failed once is remembered and not loaded again, so a file added later is not
  // picked up by this service. Each failure text is reported once per path: a clip missing as
  // music logs and toasts the first time, stays silent the second time, and reports once more if
  // it is also asked for as a sound.
  auto missing = missingClips_.find(path);
  if (missing == missingClips_.end()) {
    if (auto clip = fh::AudioClip::load(path)) return clip;
    missing = missingClips_.emplace(path, std::set<std::string>{}).first;
  }
  if (missing->second.insert(failure).second) {
    const std::string text = failure + path;
    fh::log().error("{}", text);
    toast(text);
  }
  return nullptr;
}

void AudioScript::playMusic(const std::string& audioPath, bool isLoop) {
  // With music switched off the call ends here, before the stop below, so it doesn't touch the
  // player at all.
  if (!isOpenMusic) return;
  fh::AudioSource* player = m_musicPlayer.get();
  if (!player) return;
  // The old track stops before the new one is loaded; if that load fails, the result is silence,
  // not the previous music.
  if (player->isPlaying()) player->stop();
  auto clip = loadClip(audioPath, "加载音乐失败:");
  if (!clip) return;
  player->setClip(std::move(clip));
  player->play();
  player->setLoop(isLoop);
  player->setVolume(m_musicVolume);
}

void AudioScript::playMusicByDownFile(const std::string& audioPath, bool isLoop, std::function<void()> loadCallback) {
  if (!isOpenMusic) return;
  if (fh::AudioSource* player = m_musicPlayer.get(); player && player->isPlaying()) player->stop();
  fh::log().info("AudioScript.playMusicByDownFile:{}", audioPath);
  // The error_code overload reports a bad path as "not a file" instead of throwing. The former
  // track has already been stopped by then, and loadCallback is not called.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(audioPath, ec)) {
    fh::log().warn("File not Exists:{}", audioPath);
    return;
  }
  // The request finishes later, so the callback holds a reference it can test instead of `this`.
  fh::Ref<AudioScript> self = ref<AudioScript>();
  fh::Audio::instance().requestMusicFile(
      audioPath, fh::AudioFormat::Mp3,
      [self, isLoop, loadCallback = std::move(loadCallback)](std::shared_ptr<fh::AudioClip> clip, const std::string& error) {
        if (!clip) {
          fh::log().error("LoadAudio error:{}", error);
          return;
        }
        AudioScript* script = self.get();
        fh::AudioSource* player = script ? script->m_musicPlayer.get() : nullptr;
        if (!player) return;  // the service went away while the file loaded
        player->setClip(std::move(clip));
        player->play();
        player->setLoop(isLoop);
        player->setVolume(script->m_musicVolume);
        // Runs only once the track has been started; a failed load or a vanished player returns
        // earlier without it.
        if (loadCallback) loadCallback();
      });
}

void AudioScript::playMusicByAssets(const std::string&, bool) {}

void AudioScript::playSound(const std::string& audioPath) {
  if (!isOpenSound) return;
  fh::AudioSource* player = nullptr;
  // Takes the first idle player and adds one only when all are busy: three overlapping sounds grow
  // the list from one to three, and later sounds reuse those. A busy player is never cut off.
  for (auto& p : m_soundPlayer)
    if (fh::AudioSource* s = p.get(); s && !s->isPlaying()) {
      player = s;
      break;
    }
  if (!player) {
    player = addPlayer("soundPlayer", false, m_soundVolume);
    m_soundPlayer.push_back(player->ref<fh::AudioSource>());
  }
  auto clip = loadClip(audioPath, "加载音效失败:");
  if (!clip) return;
  player->setClip(std::move(clip));
  player->play();
}

void AudioScript::playSound_btn() { playSound("Audios/btn"); }

void AudioScript::setMusicVolume(float volume) {
  m_musicVolume = volume;
  // Takes effect on the current track at once; the stored value is the one init reads at the next
  // creation.
  if (fh::AudioSource* player = m_musicPlayer.get()) player->setVolume(volume);
  LocalDataUtil::setLocalData<float>("MusicVolume", volume);
}

void AudioScript::setSoundVolume(float volume) {
  m_soundVolume = volume;
  // Idle players are included because playSound does not set the volume again when it reuses one.
  for (auto& p : m_soundPlayer)
    if (fh::AudioSource* s = p.get()) s->setVolume(volume);
  LocalDataUtil::setLocalData<float>("SoundVolume", volume);
}

void AudioScript::pauseMusic() {
  if (fh::AudioSource* player = m_musicPlayer.get(); player && player->isPlaying()) player->pause();
}

void AudioScript::resumeMusic() {
  if (fh::AudioSource* player = m_musicPlayer.get()) player->unPause();
}

void AudioScript::stopMusic() {
  fh::AudioSource* player = m_musicPlayer.get();
  if (!player || !player->isPlaying()) return;
  player->stop();
  // Releases the decoded samples of the stopped track; the clip itself stays assigned to the
  // player.
  if (auto& clip = player->clip()) clip->unloadAudioData();
}

void AudioScript::stopSound() {
  // The players stay in the list, idle and ready for the next playSound.
  for (auto& p : m_soundPlayer)
    if (fh::AudioSource* s = p.get(); s && s->isPlaying()) s->stop();
}

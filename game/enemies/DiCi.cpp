/*
 * Runs a spike trap as a chain of delayed calls. After the start delay the spikes are lowered and
 * the level row is read; from then on the enable and disable calls schedule each other. Trigger
 * callbacks keep the list of hero colliders, and the repeating hit call works through that list
 * while the spikes are up.
 */
#include "game/enemies/DiCi.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/tween/Tween.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/data/MapLevelEntity.h"
#include "game/platform/PlatformUtil.h"

FH_REGISTER_COMPONENT(DiCi)

void DiCi::reflect(fh::Reflect<DiCi>& r) {
  r.field("trans_ci", &DiCi::trans_ci)
      .field("isEnable", &DiCi::isEnable)
      .field("startWaitTime", &DiCi::startWaitTime)
      .field("enableTime", &DiCi::enableTime)
      .field("disEnableTime", &DiCi::disEnableTime)
      .field("ciDownPosY", &DiCi::ciDownPosY)
      .readable("heroCount", [](const DiCi& d) { return static_cast<int>(d.enemys_list.size()); })
      .handler("onInvokeStart", &DiCi::onInvokeStart)
      .handler("onInvokeEnable", &DiCi::onInvokeEnable)
      .handler("onInvokeDisEnable", &DiCi::onInvokeDisEnable)
      .handler("onInvokeHit", &DiCi::onInvokeHit);
}

void DiCi::onInvokeStart() {
  if (trans_ci) trans_ci->transform().setLocalPosition({0, ciDownPosY, 0});
  if (GameScript* game = GameScript::s_instance.get()) {
    mapLevelData = MapLevelEntity::getInstance()->getDataById(game->cur_Theme, game->curMap);
    if (!mapLevelData)
      fh::log().error("DiCi on '{}': no map-level row for theme {} level {}; spikes use multiplier 1",
                      gameObject().name(), game->cur_Theme, game->curMap);
  }
  // The cycle opens with a down phase: with the defaults (wait 0, down 3) the spikes first rise
  // after 3 s.
  invoke("onInvokeEnable", disEnableTime);
}

void DiCi::onInvokeEnable() {
  isEnable = true;
  invoke("onInvokeDisEnable", enableTime);
  // The first hit comes 0.3 s after the rise begins, when the 0.2 s movement is already over.
  invokeRepeating("onInvokeHit", 0.3f, 0.3f);
  if (trans_ci) fh::Tween::moveLocalY(trans_ci, 0.0f, 0.2f);
}

void DiCi::onInvokeDisEnable() {
  isEnable = false;
  if (trans_ci) fh::Tween::moveLocalY(trans_ci, ciDownPosY, 0.2f);
  invoke("onInvokeEnable", disEnableTime);
  cancelInvoke("onInvokeHit");
}

void DiCi::onInvokeHit() {
  const float addAtk = mapLevelData ? mapLevelData->add_atk : 1.0f;
  // An add_atk of 1.5 gives 30 + 20 = 50; without a level row the result is 40.
  const int damage = static_cast<int>(addAtk * 20.0f) + 20;
  const std::vector<fh::Ref<fh::Collider>> inside = enemys_list;  // a hit may change the scene
  for (const fh::Ref<fh::Collider>& c : inside) {
    if (!c) continue;
    if (HeroScript* hero = c->gameObject().getComponent<HeroScript>()) hero->hit(damage);
    PlatformUtil::getInstance()->vibrate();
  }
}

void DiCi::start() { invoke("onInvokeStart", startWaitTime); }

void DiCi::onTriggerStay(fh::Collider& other) {
  if (!isEnable || !other.gameObject().compareTag("Hero")) return;
  // Stay callbacks repeat while a hero remains inside, so without this check one collider would be
  // listed again and again and hit several times per tick.
  const bool listed = std::any_of(enemys_list.begin(), enemys_list.end(),
                                  [&](const fh::Ref<fh::Collider>& c) { return c.get() == &other; });
  if (!listed) enemys_list.push_back(other.ref<fh::Collider>());
}

// Does not look at isEnable: a hero leaving while the spikes are down must also be dropped, or the
// next rise would still hit it.
void DiCi::onTriggerExit(fh::Collider& other) {
  auto it = std::find_if(enemys_list.begin(), enemys_list.end(),
                         [&](const fh::Ref<fh::Collider>& c) { return c.get() == &other; });
  if (it != enemys_list.end()) enemys_list.erase(it);
}

/*
 * One delayed call drives the cover: start schedules closeLayer by its handler name, and
 * closeLayer sets a Single battle going before it destroys the cover.
 */
#include "game/shell/LoadingLayer.h"

#include "engine/core/reflect.h"
#include "game/battle/GameScript.h"

FH_REGISTER_COMPONENT(LoadingLayer)

void LoadingLayer::reflect(fh::Reflect<LoadingLayer>& r) { r.handler("closeLayer", &LoadingLayer::closeLayer); }

void LoadingLayer::start() { invoke("closeLayer", 2.0f); }

void LoadingLayer::closeLayer() {
  // A two-player battle is started by the server instead.
  if (GameScript* game = GameScript::s_instance.get(); game && game->gameMode == GameMode::Single) game->setGameStart();
  close();
}

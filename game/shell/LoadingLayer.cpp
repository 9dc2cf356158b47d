#include "game/shell/LoadingLayer.h"

#include "engine/core/reflect.h"

FH_REGISTER_COMPONENT(LoadingLayer)

void LoadingLayer::reflect(fh::Reflect<LoadingLayer>& r) { r.handler("closeLayer", &LoadingLayer::closeLayer); }

void LoadingLayer::start() {}

void LoadingLayer::closeLayer() {}

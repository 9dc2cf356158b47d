#include "game/shell/QualityManager.h"

void QualityManager::init() {}

void QualityManager::setLevel(int) {}

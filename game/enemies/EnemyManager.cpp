#include "game/enemies/EnemyManager.h"

#include <algorithm>

void EnemyManager::addEnemy(fh::GameObject* obj) {
  if (obj) list.push_back(obj->ref());
}

void EnemyManager::removeEnemy(fh::GameObject* obj) {
  auto it = std::find_if(list.begin(), list.end(), [obj](const fh::Ref<fh::GameObject>& r) { return r.get() == obj; });
  if (it != list.end()) list.erase(it);
}

void EnemyManager::removeAllEnemy() { list.clear(); }

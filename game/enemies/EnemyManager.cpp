/*
 * Keeps the static list of enemy handles, which EnemyScript joins in start and leaves in die or
 * destroy; removing an enemy that is no longer listed changes nothing.
 */
#include "game/enemies/EnemyManager.h"

#include <algorithm>

#include "game/enemies/EnemyScript.h"

void EnemyManager::addEnemy(fh::GameObject* obj) {
  if (obj) list.push_back(obj->ref());
}

void EnemyManager::removeEnemy(fh::GameObject* obj) {
  auto it = std::find_if(list.begin(), list.end(), [obj](const fh::Ref<fh::GameObject>& r) { return r.get() == obj; });
  if (it != list.end()) list.erase(it);
}

// Drops the handles; the enemy objects themselves are not destroyed.
void EnemyManager::removeAllEnemy() { list.clear(); }

EnemyScript* EnemyManager::firstLivingEnemy() {
  for (const auto& r : list) {
    fh::GameObject* obj = r.get();
    if (!obj) continue;
    if (EnemyScript* e = obj->getComponent<EnemyScript>(); e && !e->isDie) return e;
  }
  return nullptr;
}

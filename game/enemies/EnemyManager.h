#pragma once
// The living enemies of the battle, in the order they started: what heroes aim at, what the
// battle's debug keys and map changes go through. An enemy leaves the list the moment it dies.
// Handles, so that an enemy removed without dying reads none instead of dangling.
#include <vector>

#include "engine/core/object.h"

class EnemyScript;

class EnemyManager {
public:
  static inline std::vector<fh::Ref<fh::GameObject>> list;

  // Appends; no duplicate check.
  static void addEnemy(fh::GameObject* obj);
  // Removes the first occurrence.
  static void removeEnemy(fh::GameObject* obj);
  static void removeAllEnemy();
  // The first enemy of the list that lives and is not already dying; none when there is none.
  static EnemyScript* firstLivingEnemy();
};

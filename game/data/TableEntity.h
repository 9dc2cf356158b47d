#pragma once
// Common shape of the seventeen table classes: one lazily created instance per class, the rows
// in file order in `dataList`, and lookups that scan from the first row every time (no index,
// so a duplicated key always resolves to its first row). Lookups hand out the loaded row itself:
// a field a caller changes stays changed for every later reader.
#include <memory>
#include <vector>

#include "game/data/JsonUtils.h"

template <class Entity, class Row>
class TableEntity {
public:
  using RowType = Row;

  // Null until the first getInstance().
  static inline std::unique_ptr<Entity> s_instance;

  std::vector<Row> dataList;

  // Never null. The first call creates the instance and loads its table (see JsonUtils.h for
  // what a broken file leaves behind).
  static Entity* getInstance() {
    if (!s_instance) {
      s_instance.reset(new Entity());
      s_instance->init();
    }
    return s_instance.get();
  }

  void init() { dataList = JsonUtils::loadJsonToList<Row>(Entity::tableName); }

  // Drops the instance so the next getInstance() reads the table again. Tests only: rows handed
  // out before are gone.
  static void resetInstance() { s_instance.reset(); }

protected:
  TableEntity() = default;

  template <class Pred>
  Row* findFirst(Pred pred) {
    for (Row& row : dataList)
      if (pred(row)) return &row;
    return nullptr;
  }
};

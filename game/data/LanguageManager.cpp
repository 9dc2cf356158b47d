/*
 * Holds the language id and the listener list in one shared State and resolves keys through the
 * language table. switchLanguage() stores the new id before refresh() calls the listeners, because
 * their redraws come back through getValueByKey() and read the current id. Once setting functions
 * are bound, the id is read and written through them instead of the local copy.
 */
#include "game/data/LanguageManager.h"

#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "game/data/LanguageEntity.h"
#include "game/data/LanguageListEntity.h"

namespace {

struct Listener {
  LanguageManager::ListenerId id;
  std::function<void()> fn;
  bool owned = false;  // ends with owner
  // Checked only when owned is true: a listener without an owner has an empty ref too and would
  // otherwise look dead.
  fh::Ref<fh::Component> owner;
};

struct State {
  // Stands in for get and set separately whenever either is empty, so both should be bound or
  // cleared together.
  int languageId = 1;
  std::function<int()> get;
  std::function<void(int)> set;
  std::vector<Listener> listeners;
  LanguageManager::ListenerId nextId = 1;
  std::uint64_t version = 0;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

std::string LanguageManager::getValueByKey(std::string_view key) {
  std::string text = LanguageEntity::getInstance()->getDataById(key, getCurLanguageId());
  // A missing key and an empty cell look the same here, and both end up showing the key.
  if (!text.empty()) return text;
  fh::log().error("获取语言表字段错误,key={}", key);
  return std::string(key);
}

int LanguageManager::getCurLanguageId() {
  State& s = state();
  return s.get ? s.get() : s.languageId;
}

void LanguageManager::setCurLanguageId(int id) {
  State& s = state();
  if (s.set) s.set(id);
  else s.languageId = id;
}

bool LanguageManager::switchLanguage(int id) {
  if (id == getCurLanguageId()) return false;
  setCurLanguageId(id);
  refresh();
  return true;
}

void LanguageManager::bindLanguageSetting(std::function<int()> get, std::function<void(int)> set) {
  State& s = state();
  s.get = std::move(get);
  s.set = std::move(set);
}

void LanguageManager::refresh() {
  State& s = state();
  std::erase_if(s.listeners, [](const Listener& l) { return l.owned && !l.owner; });
  // A listener may subscribe or unsubscribe others while we walk: walk a snapshot of ids and
  // call only those still subscribed (and whose owner still exists).
  std::vector<ListenerId> ids;
  ids.reserve(s.listeners.size());
  for (const Listener& l : s.listeners) ids.push_back(l.id);
  for (ListenerId id : ids) {
    // The callback is copied out before it runs, since a listener that subscribes or unsubscribes
    // can move the vector's elements. Listeners added during the walk are not in ids and wait for
    // the next refresh.
    std::function<void()> fn;
    for (const Listener& l : s.listeners)
      if (l.id == id && (!l.owned || l.owner)) fn = l.fn;
    // fn is still empty when an earlier listener removed this one or destroyed its owner.
    if (fn) fn();
  }
  // Raised after the calls, so a listener that reads version() during the walk still sees the old
  // number.
  ++s.version;
}

std::uint64_t LanguageManager::version() { return state().version; }

LanguageManager::ListenerId LanguageManager::addListener(std::function<void()> onRefresh) {
  State& s = state();
  // Ids count up from 1, which leaves -1 free to mean "not subscribed" in LanguageComponent.
  ListenerId id = s.nextId++;
  s.listeners.push_back({id, std::move(onRefresh)});
  return id;
}

LanguageManager::ListenerId LanguageManager::addListener(fh::Component& owner, std::function<void()> redraw) {
  State& s = state();
  // Owners that are gone leave the list here too, so screens opened and closed many times
  // between two switches do not pile up.
  std::erase_if(s.listeners, [](const Listener& l) { return l.owned && !l.owner; });
  ListenerId id = s.nextId++;
  s.listeners.push_back({id, std::move(redraw), true, owner.ref<fh::Component>()});
  return id;
}

void LanguageManager::removeListener(ListenerId id) {
  auto& list = state().listeners;
  std::erase_if(list, [id](const Listener& l) { return l.id == id; });
}

bool LanguageManager::checkHasCountry(std::string_view country) {
  for (const LanguageListData& row : LanguageListEntity::getInstance()->dataList)
    if (row.code == country) return true;
  return false;
}

void LanguageManager::reset() {
  State& s = state();
  // Numbering starts again at 1, so ids handed out earlier must not be used after this.
  s = State{};
}

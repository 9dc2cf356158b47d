/*
 * Non-template part of the key-value gateway: C string reads and writes, the full wipe, and the
 * log lines for refused values.
 */
#include "game/data/LocalDataUtil.h"

#include "engine/core/log.h"

void LocalDataUtil::setLocalData(const std::string& key, const char* value) {
  if (!value) {
    logNullText(key);
    // Returns before the store is touched, so the key keeps its earlier value.
    return;
  }
  fh::KeyValueStore::shared().setString(key, value);
}

std::string LocalDataUtil::getLocalData(const std::string& key, const char* defaultValue) {
  // A null default is accepted and counts as empty text.
  return fh::KeyValueStore::shared().getString(key, defaultValue ? defaultValue : "");
}

void LocalDataUtil::clearAllData() { fh::KeyValueStore::shared().deleteAll(); }

void LocalDataUtil::logUnknown(const char* op, const std::string& kind) {
  fh::log().error("{}{}:未知 T:{}", LogKey, op, kind);
}

void LocalDataUtil::logNullText(const std::string& key) {
  fh::log().error("{}setLocalData: null text for key \"{}\", nothing stored", LogKey, key);
}

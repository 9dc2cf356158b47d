#pragma once
// The game's typed gateway to the device's key-value store. Keys are used as given; the kinds
// int32, text, float and bool are kept as the store's int, text, real and int (1 or 0).
// Any other type is refused with a log line. Main thread only.
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/store/KeyValueStore.h"

class LocalDataUtil {
public:
  static inline const std::string LogKey = "LocalDataUtil.";

  template <typename T>
  static void setLocalData(const std::string& key, const T& value);
  // A text passed as a C string must not be null: a null one is refused with a log line.
  static void setLocalData(const std::string& key, const char* value);

  template <typename T>
  static T getLocalData(const std::string& key, const T& defaultValue);
  static std::string getLocalData(const std::string& key, const char* defaultValue);

  // Wipes the whole store, keys written by others directly included.
  static void clearAllData();

  // The name a type goes by in the log lines ("Int32", "String", "Single", "Boolean", ...).
  template <typename T>
  static std::string kindName();

private:
  static void logUnknown(const char* op, const std::string& kind);
  static void logNullText(const std::string& key);
};

template <typename T>
std::string LocalDataUtil::kindName() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, bool>) return "Boolean";
  else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, const char*>) return "String";
  else if constexpr (std::is_same_v<U, float>) return "Single";
  else if constexpr (std::is_same_v<U, double>) return "Double";
  else if constexpr (std::is_same_v<U, char>) return "Char";
  else if constexpr (std::is_integral_v<U>) {
    constexpr int bits = static_cast<int>(sizeof(U) * 8);
    if constexpr (bits == 8) return std::is_signed_v<U> ? "SByte" : "Byte";
    else return std::string(std::is_signed_v<U> ? "Int" : "UInt") + std::to_string(bits);
  } else if constexpr (std::is_floating_point_v<U>) return "Float" + std::to_string(sizeof(U) * 8);
  else return fh::typeName(typeid(U));
}

template <typename T>
void LocalDataUtil::setLocalData(const std::string& key, const T& value) {
  // Branches in the order integer, text, real, boolean; anything else never touches the store.
  if constexpr (std::is_same_v<T, int32_t>) fh::KeyValueStore::shared().setInt(key, value);
  else if constexpr (std::is_same_v<T, std::string>) fh::KeyValueStore::shared().setString(key, value);
  else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) setLocalData(key, static_cast<const char*>(value));
  else if constexpr (std::is_same_v<T, float>) fh::KeyValueStore::shared().setFloat(key, value);
  else if constexpr (std::is_same_v<T, bool>) fh::KeyValueStore::shared().setInt(key, value ? 1 : 0);
  else logUnknown("setLocalData", kindName<T>());
}

template <typename T>
T LocalDataUtil::getLocalData(const std::string& key, const T& defaultValue) {
  if constexpr (std::is_same_v<T, int32_t>) return fh::KeyValueStore::shared().getInt(key, defaultValue);
  else if constexpr (std::is_same_v<T, std::string>) return fh::KeyValueStore::shared().getString(key, defaultValue);
  else if constexpr (std::is_same_v<T, float>) return fh::KeyValueStore::shared().getFloat(key, defaultValue);
  // The default goes in as 1 or 0, so an absent key reads back as the default.
  else if constexpr (std::is_same_v<T, bool>) return fh::KeyValueStore::shared().getInt(key, defaultValue ? 1 : 0) != 0;
  else {
    logUnknown("getLocalData", kindName<T>());
    return T{};
  }
}

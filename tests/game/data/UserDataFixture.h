#pragma once
// A profile on a fresh, empty data folder over a small set of tables written for these tests:
//  heroes 1, 2, 3 (hero 3 has no free skin or weapon, so it wears id 1 by default);
//  skins 11 (hero 1, bought), 12 and 13 (hero 1, free: 12 is the first), 21 (hero 2, free),
//        22 (hero 2, special); weapons 31 (hero 1, free), 32 (hero 1, bought), 41 (hero 2, free),
//        42 (hero 2, special); achievements 1, 2, 3; maps 1, 2; player levels
//        (1, 0), (2, 100), (3, 300).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/data/LanguageManager.h"
#include "game/data/Tables.h"
#include "game/data/UserData.h"
#include "support/harness.h"

namespace userdata_test {

inline const std::map<std::string, std::string>& profileTables() {
  static const std::map<std::string, std::string> tables = {
      {"hero", R"([{"id": 1, "name": "h1"}, {"id": 2, "name": "h2"}, {"id": 3, "name": "h3"}])"},
      {"skin", R"([
        {"id": 11, "hero": 1, "getMethod": 1, "pay": "1:500"},
        {"id": 12, "hero": 1, "getMethod": 0},
        {"id": 13, "hero": 1, "getMethod": 0},
        {"id": 21, "hero": 2, "getMethod": 0},
        {"id": 22, "hero": 2, "getMethod": 2}])"},
      {"weapon", R"([
        {"id": 31, "hero": 1, "getMethod": 0},
        {"id": 32, "hero": 1, "getMethod": 1, "pay": "1:800"},
        {"id": 41, "hero": 2, "getMethod": 0},
        {"id": 42, "hero": 2, "getMethod": 2}])"},
      {"achievement", R"([{"id": 1, "reward": "1:100"}, {"id": 2, "reward": "2:5"}, {"id": 3, "reward": "10:1"}])"},
      {"map", R"([{"id": 1, "name": "m1", "allLevel": 16}, {"id": 2, "name": "m2", "allLevel": 16}])"},
      {"userLevel", R"([{"level": 1, "exp": 0}, {"level": 2, "exp": 100}, {"level": 3, "exp": 300}])"},
  };
  return tables;
}

// Writes the tables above under root/datas.
inline void writeProfileTables(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "datas");
  for (const auto& [name, json] : profileTables()) std::ofstream(root / "datas" / (name + ".json")) << json;
}

// Drops every singleton the profile stands on, so the next use starts as a new process would.
inline void resetProfileState() {
  UserData::resetInstance();
  UserData::setToastHandler({});
  UserData::setMaterialChangedHandler({});
  resetAllTables();
  LanguageManager::reset();
  fh::KeyValueStore::resetShared();
  fh::CredentialStore::resetShared(fh::CredentialStore::Backend::File);
}

class UserDataTest : public ::testing::Test {
protected:
  void SetUp() override {
    world_ = std::make_unique<fh::test::TestWorld>();  // fresh data folder, stores reset, log captured
    writeProfileTables(tables_.path());
    fh::resources().setRoots({tables_.path()});
    resetProfileState();
  }
  void TearDown() override {
    resetProfileState();
    world_.reset();
  }

  UserData& profile() { return *UserData::getInstance(); }
  UserData& initProfile() {
    UserData::getInstance()->init();
    return profile();
  }
  // What a restart does: every store closed, every singleton gone, the profile read again.
  UserData& restart() {
    resetProfileState();
    return initProfile();
  }
  fh::KeyValueStore& store() { return fh::KeyValueStore::shared(); }
  fh::LogCapture& log() { return world_->log(); }
  const std::filesystem::path& dataDir() const { return world_->dataDir(); }
  const std::filesystem::path& tablesRoot() const { return tables_.path(); }
  fh::Engine& engine() { return world_->engine(); }

private:
  fh::test::TempDir tables_;
  std::unique_ptr<fh::test::TestWorld> world_;
};

}  // namespace userdata_test

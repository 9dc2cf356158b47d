#pragma once
// Points the resources at a folder of small fixture tables and drops every loaded table
// around each test, so tests never see the shipped data or each other's loads.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/resources.h"
#include "game/data/LanguageManager.h"
#include "game/data/Tables.h"

class TableFixture : public ::testing::Test {
protected:
  // Sub-folder of tests/resources/datas_fixture holding a datas/ folder ("" = the good set).
  void useFixture(const std::string& sub) {
    std::string root = std::string(FH_TEST_RESOURCES_DIR "/datas_fixture") + (sub.empty() ? "" : "/" + sub);
    fh::resources().setRoots({root});
    resetAllTables();
  }
  void SetUp() override {
    useFixture("");
    LanguageManager::reset();
  }
  void TearDown() override {
    resetAllTables();
    LanguageManager::reset();
    fh::resources().setRoots({FH_RESOURCES_DIR, FH_GENERATED_DIR});
  }
};

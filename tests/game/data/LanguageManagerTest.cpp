/*
 * Checks keyed text lookup and what a language switch sets off. The current language id decides
 * which text a key gives, and it can come from a getter and setter bound by the caller. A real
 * switch stores the id, raises the version by one and then calls the listeners in the order they
 * were added.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "tests/game/data/TableFixture.h"

namespace {

using LanguageManagerTest = TableFixture;

TEST_F(LanguageManagerTest, TextOfTheCurrentLanguage) {
  EXPECT_EQ(LanguageManager::getCurLanguageId(), 1);  // default: Chinese
  EXPECT_EQ(LanguageManager::getValueByKey("get"), "领取");
  LanguageManager::setCurLanguageId(2);
  EXPECT_EQ(LanguageManager::getValueByKey("get"), "Get");
  LanguageManager::setCurLanguageId(3);  // code JP reads the English column
  EXPECT_EQ(LanguageManager::getValueByKey("get"), "Get");
}

TEST_F(LanguageManagerTest, MissingTextShowsTheKeyAndLogsEveryRequest) {
  fh::LogCapture log;
  EXPECT_EQ(LanguageManager::getValueByKey("noSuchKey"), "noSuchKey");
  EXPECT_EQ(LanguageManager::getValueByKey("noSuchKey"), "noSuchKey");
  // Two requests give two log entries; repeats are not suppressed.
  EXPECT_EQ(log.count("获取语言表字段错误,key=noSuchKey"), 2u);
  // A row whose text in this language is empty counts as missing too.
  LanguageManager::setCurLanguageId(2);
  EXPECT_EQ(LanguageManager::getValueByKey("onlyCN"), "onlyCN");
  EXPECT_TRUE(log.contains("获取语言表字段错误,key=onlyCN"));
  LanguageManager::setCurLanguageId(1);
  // Drops the entries logged above, which would otherwise fail the EXPECT_FALSE below.
  log.clear();
  EXPECT_EQ(LanguageManager::getValueByKey("onlyCN"), "只有中文");
  EXPECT_FALSE(log.contains("获取语言表字段错误"));
}

TEST_F(LanguageManagerTest, SwitchingStoresAndRefreshesOnlyOnAChange) {
  int profileLanguage = 1;
  std::vector<int> stored;
  // Getter and setter share profileLanguage, so an id stored by a switch is what the next lookup
  // reads.
  LanguageManager::bindLanguageSetting([&] { return profileLanguage; },
                                       [&](int id) { stored.push_back(id); profileLanguage = id; });
  std::vector<std::string> shown;
  LanguageManager::addListener([&] { shown.push_back(LanguageManager::getValueByKey("hp")); });
  auto v0 = LanguageManager::version();

  // Language 1 is already current, so nothing is stored, no listener runs and the version stays.
  EXPECT_FALSE(LanguageManager::switchLanguage(1));
  EXPECT_TRUE(stored.empty());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(LanguageManager::version(), v0);

  EXPECT_TRUE(LanguageManager::switchLanguage(2));
  EXPECT_EQ(stored, (std::vector<int>{2}));
  // The listener looks its text up while it runs, so "HP" shows that the id was stored before the
  // call.
  EXPECT_EQ(shown, (std::vector<std::string>{"HP"}));  // listeners see the new language
  EXPECT_EQ(LanguageManager::version(), v0 + 1);

  // Set behind the manager's back, without a switch; the next lookup still follows it.
  profileLanguage = 1;  // the profile is the source of truth once bound
  EXPECT_EQ(LanguageManager::getValueByKey("hp"), "生命");
}

TEST_F(LanguageManagerTest, RefreshCallsLiveListenersInOrder) {
  std::vector<int> calls;
  // Declared before the first listener, which captures it by reference and reads the id only when
  // a refresh runs.
  LanguageManager::ListenerId second = 0;
  LanguageManager::addListener([&] {
    calls.push_back(1);
    LanguageManager::removeListener(second);  // removed during a refresh: not called any more
  });
  second = LanguageManager::addListener([&] { calls.push_back(2); });
  auto third = LanguageManager::addListener([&] { calls.push_back(3); });
  auto gone = LanguageManager::addListener([&] { calls.push_back(4); });
  LanguageManager::removeListener(gone);
  LanguageManager::refresh();
  // Listener 1 removes 2 before its turn, 3 still runs, and 4 was gone before the refresh.
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
  LanguageManager::removeListener(third);
  calls.clear();
  // Listener 1 removes the same id again here, which must have no effect.
  LanguageManager::refresh();
  EXPECT_EQ(calls, (std::vector<int>{1}));
}

TEST_F(LanguageManagerTest, CheckHasCountry) {
  EXPECT_TRUE(LanguageManager::checkHasCountry("CN"));
  EXPECT_TRUE(LanguageManager::checkHasCountry("JP"));
  // The code is matched case-sensitively.
  EXPECT_FALSE(LanguageManager::checkHasCountry("cn"));
}

}  // namespace

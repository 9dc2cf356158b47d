/*
 * Checks the typed reads and writes of LocalDataUtil against the key-value store that backs them.
 * Values go in through the utility and are read back through it, through the process-wide shared
 * store, or through a second store opened on the same folder, which pins both the values and the
 * kinds they are stored as. The fixture gives each test its own data folder and drops the shared
 * store before and after, so no key carries over.
 */
#include "game/data/LocalDataUtil.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/store/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

// Points the process-wide store at a fresh folder for each test.
class LocalDataUtilTest : public ::testing::Test {
protected:
  fs::path dir;

  void SetUp() override {
    std::random_device rd;
    // Process id, random number and clock reading together keep parallel or repeated runs from
    // sharing a folder; only the path is built here.
    dir = fs::temp_directory_path() /
          ("fh-localdata-" + std::to_string(::getpid()) + "-" + std::to_string(rd()) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The folder is set before the reset, so the store opened next works in it and not in the
    // previous one.
    fh::setDataDir(dir);
    fh::KeyValueStore::resetShared();
  }
  void TearDown() override {
    // The store lets go of its files before the folder is deleted; with the error code, a failed
    // delete is ignored instead of throwing.
    fh::KeyValueStore::resetShared();
    fh::setDataDir({});
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TEST_F(LocalDataUtilTest, EachKindRoundTripsThroughTheStore) {
  LocalDataUtil::setLocalData<int>("userExp", 1234);
  LocalDataUtil::setLocalData<std::string>("heroPoint2", "0:3:0:0:10:");
  LocalDataUtil::setLocalData<float>("beforeVolume", 0.35f);
  LocalDataUtil::setLocalData("isOpenMusic", false);
  LocalDataUtil::setLocalData("name", "旅人");

  // Each default differs from the stored value, so a read that fell back to its default would fail
  // here.
  EXPECT_EQ(LocalDataUtil::getLocalData<int>("userExp", 0), 1234);
  EXPECT_EQ(LocalDataUtil::getLocalData<std::string>("heroPoint2", "0:0:0:0:0:"), "0:3:0:0:10:");
  EXPECT_EQ(LocalDataUtil::getLocalData<float>("beforeVolume", 1.0f), 0.35f);
  EXPECT_FALSE(LocalDataUtil::getLocalData("isOpenMusic", true));
  EXPECT_EQ(LocalDataUtil::getLocalData("name", ""), "旅人");

  // Written through at once: an independent store on the folder sees it, under the same keys.
  fh::KeyValueStore other(dir);
  EXPECT_EQ(other.getInt("userExp", 0), 1234);
  EXPECT_EQ(other.kindOf("isOpenMusic"), fh::KeyValueStore::Kind::Int);
  EXPECT_EQ(other.kindOf("beforeVolume"), fh::KeyValueStore::Kind::Real);
  EXPECT_EQ(other.getString("heroPoint2", ""), "0:3:0:0:10:");
}

TEST_F(LocalDataUtilTest, AbsentKeysReadTheCallersDefault) {
  EXPECT_EQ(LocalDataUtil::getLocalData<int>("curUseHeroId", 1), 1);
  EXPECT_EQ(LocalDataUtil::getLocalData<std::string>("beforeGetRewardTime3", "0"), "0");
  EXPECT_EQ(LocalDataUtil::getLocalData<float>("x", 1.0f), 1.0f);
  EXPECT_TRUE(LocalDataUtil::getLocalData("isOpenSound", true));
  // The same absent key with the opposite default: the read before it must not have stored its own
  // default.
  EXPECT_FALSE(LocalDataUtil::getLocalData("isOpenSound", false));
}

TEST_F(LocalDataUtilTest, AFalseBooleanBeatsATrueDefault) {
  LocalDataUtil::setLocalData("isOpenVibrate", false);
  EXPECT_FALSE(LocalDataUtil::getLocalData("isOpenVibrate", true));
  LocalDataUtil::setLocalData("isOpenVibrate", true);
  EXPECT_TRUE(LocalDataUtil::getLocalData("isOpenVibrate", false));
}

TEST_F(LocalDataUtilTest, BooleansAreIntegersOneAndZero) {
  LocalDataUtil::setLocalData("on", true);
  LocalDataUtil::setLocalData("off", false);
  // The default -1 is neither 1 nor 0, so a missing key cannot pass for a stored boolean.
  EXPECT_EQ(LocalDataUtil::getLocalData<int>("on", -1), 1);
  EXPECT_EQ(LocalDataUtil::getLocalData<int>("off", -1), 0);
  // Any non-zero integer reads as true.
  LocalDataUtil::setLocalData<int>("skin3", 7);
  LocalDataUtil::setLocalData<int>("weapon2", -1);
  EXPECT_TRUE(LocalDataUtil::getLocalData("skin3", false));
  EXPECT_TRUE(LocalDataUtil::getLocalData("weapon2", false));
}

TEST_F(LocalDataUtilTest, AKeyOfAnotherKindReadsTheDefaultWithALogLine) {
  LocalDataUtil::setLocalData<std::string>("language", "2");
  fh::LogCapture cap;
  // The text "2" would parse as 2, yet the read gives the default 1: text is not converted to a
  // number, and it stays stored as it was.
  EXPECT_EQ(LocalDataUtil::getLocalData<int>("language", 1), 1);
  EXPECT_TRUE(LocalDataUtil::getLocalData("language", true));
  EXPECT_TRUE(cap.contains("\"language\""));
  EXPECT_EQ(LocalDataUtil::getLocalData<std::string>("language", ""), "2");
}

TEST_F(LocalDataUtilTest, ClearAllDataWipesEveryKeyIncludingThoseWrittenDirectly) {
  LocalDataUtil::setLocalData<int>("material_1", 500);
  LocalDataUtil::setLocalData("isOpenMusic", false);
  fh::KeyValueStore::shared().setFloat("MusicVolume", 0.2f);
  fh::KeyValueStore::shared().setInt("GiftKey_ABC123", 1);

  LocalDataUtil::clearAllData();

  EXPECT_EQ(LocalDataUtil::getLocalData<int>("material_1", 0), 0);
  EXPECT_TRUE(LocalDataUtil::getLocalData("isOpenMusic", true));
  EXPECT_EQ(fh::KeyValueStore::shared().getFloat("MusicVolume", 1.0f), 1.0f);
  EXPECT_EQ(LocalDataUtil::getLocalData<int>("GiftKey_ABC123", 0), 0);
  // A second store on the folder shows that the wipe reached the files, not just the shared
  // store's view.
  EXPECT_FALSE(fh::KeyValueStore(dir).hasKey("material_1"));
}

TEST_F(LocalDataUtilTest, OtherKindsTouchNothingAndLogTheirName) {
  LocalDataUtil::setLocalData<int>("k", 5);
  fh::LogCapture cap;

  LocalDataUtil::setLocalData<double>("k", 2.5);
  LocalDataUtil::setLocalData<int64_t>("big", 1);
  EXPECT_TRUE(cap.contains("LocalDataUtil.setLocalData:未知 T:Double"));
  EXPECT_TRUE(cap.contains("LocalDataUtil.setLocalData:未知 T:Int64"));
  EXPECT_EQ(LocalDataUtil::getLocalData<int>("k", 0), 5);
  EXPECT_FALSE(fh::KeyValueStore::shared().hasKey("big"));

  // An unsupported type reads as its own zero, not the caller's default: 9.5 gives 0.0 and 9 gives
  // 0, although "k" holds 5.
  EXPECT_EQ(LocalDataUtil::getLocalData<double>("k", 9.5), 0.0);
  EXPECT_EQ(LocalDataUtil::getLocalData<uint8_t>("k", 9), 0);
  EXPECT_TRUE(cap.contains("LocalDataUtil.getLocalData:未知 T:Double"));
  EXPECT_TRUE(cap.contains("LocalDataUtil.getLocalData:未知 T:Byte"));
}

TEST_F(LocalDataUtilTest, ANullTextIsRefusedAndTheOldValueKept) {
  LocalDataUtil::setLocalData("account", "alice");
  fh::LogCapture cap;
  const char* none = nullptr;
  LocalDataUtil::setLocalData("account", none);
  EXPECT_TRUE(cap.contains("LocalDataUtil.setLocalData"));
  EXPECT_TRUE(cap.contains("\"account\""));
  EXPECT_EQ(LocalDataUtil::getLocalData("account", ""), "alice");
}

}  // namespace

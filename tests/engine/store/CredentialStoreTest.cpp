/*
 * Exercises the file backend of the credential store in temporary folders: a secret must come back
 * byte for byte, yet appear in no file and no log line. Most cases share a fixture that gives each
 * test its own folder and store. They save first, so that key and secret files exist, then
 * inspect, damage or replace those files by hand and load again. Damage has to surface as an empty
 * result plus a log line, and the next save has to work while the bad files are kept under another
 * name.
 */
#include "engine/store/CredentialStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "engine/core/log.h"
#include "support/harness.h"
#include "engine/store/KeyValueStore.h"

namespace fh {
namespace {

namespace fs = std::filesystem;

using fh::test::readFile;
using fh::test::TempDir;
using fh::test::writeFile;

// Keeps only the permission bits, so the result compares directly with an octal such as 0600. A
// failed stat is reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value.
mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

// Mixes ASCII with multi-byte characters; the scan for leaks also looks for the leading ASCII part
// alone, to catch a partial copy.
const std::string kSecret = "hunter2-\xE5\xAF\x86\xE7\xA0\x81-Zq8!";  // "密码" in the middle

class CredentialStoreTest : public ::testing::Test {
protected:
  // Declared before the store, which needs its path while being built and is destroyed before the
  // folder.
  TempDir dir;
  CredentialStore store{dir.path(), CredentialStore::Backend::File};
};

TEST_F(CredentialStoreTest, SavesLoadsAndRemovesPerAccount) {
  EXPECT_FALSE(store.load("alice").has_value());
  ASSERT_TRUE(store.save("alice", kSecret));
  ASSERT_TRUE(store.save("bob", "other"));
  EXPECT_EQ(store.load("alice"), kSecret);
  EXPECT_EQ(store.load("bob"), "other");
  EXPECT_FALSE(store.usingSecretService());

  ASSERT_TRUE(store.save("alice", "changed"));
  EXPECT_EQ(store.load("alice"), "changed");

  EXPECT_TRUE(store.remove("alice"));
  EXPECT_FALSE(store.load("alice").has_value());
  EXPECT_EQ(store.load("bob"), "other");
  // A second removal finds nothing and says so by returning false.
  EXPECT_FALSE(store.remove("alice"));
}

TEST_F(CredentialStoreTest, ASecondStoreOnTheSameFolderReadsTheSecretBack) {
  ASSERT_TRUE(store.save("alice", kSecret));
  // The first store is still alive but shares no object with this one, so the secret has to come
  // from the folder.
  CredentialStore later(dir.path(), CredentialStore::Backend::File);
  EXPECT_EQ(later.load("alice"), kSecret);
}

TEST_F(CredentialStoreTest, EmptySecretsAndOddAccountNamesRoundTrip) {
  ASSERT_TRUE(store.save("", "for the empty account"));
  ASSERT_TRUE(store.save("名字 with spaces", ""));
  EXPECT_EQ(store.load(""), "for the empty account");
  EXPECT_EQ(store.load("名字 with spaces"), "");
}

TEST_F(CredentialStoreTest, KeyAndSecretFilesAreOwnerOnlyWhateverTheUmask) {
  mode_t old = ::umask(0);  // the loosest umask must not widen them
  // The result is held and asserted later: a failing ASSERT returns at once and would leave the
  // process-wide umask at 0 for the tests that follow.
  bool saved = store.save("alice", kSecret);
  ::umask(old);
  ASSERT_TRUE(saved);
  EXPECT_EQ(modeOf(store.keyFilePath()), 0600);
  EXPECT_EQ(modeOf(store.secretFilePath()), 0600);
  EXPECT_EQ(fs::file_size(store.keyFilePath()), 32u);
}

TEST_F(CredentialStoreTest, TheSecretAppearsInNoFileAndNoLogLine) {
  LogCapture cap;
  KeyValueStore prefs(dir.path());  // the prefs file lives in the same folder
  prefs.setString("account", "alice");
  ASSERT_TRUE(store.save("alice", kSecret));
  ASSERT_EQ(store.load("alice"), kSecret);
  // A new instance loads as well, so that whatever it logs on its first read is captured too.
  CredentialStore(dir.path(), CredentialStore::Backend::File).load("alice");
  prefs.close();

  const std::string key = readFile(store.keyFilePath());
  int files = 0;
  for (auto& e : fs::recursive_directory_iterator(dir.path())) {
    if (!e.is_regular_file()) continue;
    ++files;
    const std::string bytes = readFile(e.path());
    EXPECT_EQ(bytes.find(kSecret), std::string::npos) << e.path();
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos) << e.path();
    // The key file is the one place where the key's own bytes belong.
    if (e.path() != store.keyFilePath()) {
      EXPECT_EQ(bytes.find(key), std::string::npos) << e.path();
    }
  }
  // At least key, secrets and prefs must have been scanned; a walk that found no files would
  // otherwise pass.
  EXPECT_GE(files, 3);
  for (const auto& line : cap.lines()) {
    EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    EXPECT_EQ(line.find(key), std::string::npos) << line;
  }
}

TEST_F(CredentialStoreTest, EveryWriteUsesAFreshNonce) {
  ASSERT_TRUE(store.save("alice", kSecret));
  const std::string first = readFile(store.secretFilePath());
  ASSERT_TRUE(store.save("alice", kSecret));
  const std::string second = readFile(store.secretFilePath());
  // Same account, secret and key give the same length, so the differing bytes must come from
  // something new in each write.
  EXPECT_EQ(first.size(), second.size());
  EXPECT_NE(first, second);
}

TEST_F(CredentialStoreTest, AKeyFileOthersCouldReadIsNarrowed) {
  ASSERT_TRUE(store.save("alice", kSecret));
  fs::permissions(store.keyFilePath(), fs::perms(0644));
  LogCapture cap;
  EXPECT_EQ(store.load("alice"), kSecret);
  EXPECT_EQ(modeOf(store.keyFilePath()), 0600);
  EXPECT_TRUE(cap.contains("owner-only"));
}

TEST_F(CredentialStoreTest, ATamperedFileReadsAsNoSecretAndIsReplacedOnTheNextSave) {
  ASSERT_TRUE(store.save("alice", kSecret));
  std::string bytes = readFile(store.secretFilePath());
  // Flipping one bit changes the byte whatever it was (0x40 would become 0x41) and leaves the file
  // length as it was.
  bytes[bytes.size() - 1] ^= 0x01;
  writeFile(store.secretFilePath(), bytes);

  LogCapture cap;
  EXPECT_FALSE(store.load("alice").has_value());
  EXPECT_TRUE(cap.contains(store.secretFilePath().string()));

  ASSERT_TRUE(store.save("alice", "fresh"));
  EXPECT_EQ(store.load("alice"), "fresh");
  int aside = 0;
  for (auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("credentials.bin.corrupt-", 0) == 0) {
      ++aside;
      EXPECT_EQ(readFile(e.path()), bytes) << "the damaged file is kept";
    }
  EXPECT_EQ(aside, 1);
}

TEST_F(CredentialStoreTest, AnotherKeyCannotOpenTheSecrets) {
  ASSERT_TRUE(store.save("alice", kSecret));
  // The replacement has the proper 32 bytes, so it passes as a key and the failure comes at
  // decryption.
  writeFile(store.keyFilePath(), std::string(32, 'k'));
  LogCapture cap;
  EXPECT_FALSE(store.load("alice").has_value());
  EXPECT_TRUE(cap.contains("does not decrypt"));
}

TEST_F(CredentialStoreTest, AMalformedKeyIsKeptAsideTogetherWithItsSecrets) {
  ASSERT_TRUE(store.save("alice", kSecret));
  // Five bytes instead of 32: here the key itself is rejected, and the log must name the key file.
  writeFile(store.keyFilePath(), "short");
  LogCapture cap;
  EXPECT_FALSE(store.load("alice").has_value());
  EXPECT_TRUE(cap.contains(store.keyFilePath().string()));

  ASSERT_TRUE(store.save("alice", "fresh"));
  EXPECT_EQ(store.load("alice"), "fresh");
  EXPECT_EQ(modeOf(store.keyFilePath()), 0600);
  int keysAside = 0, filesAside = 0;
  for (auto& e : fs::directory_iterator(dir.path())) {
    std::string n = e.path().filename().string();
    // The prefix test yields true or false, which adds 1 or 0 to the count.
    keysAside += n.rfind("credentials.key.corrupt-", 0) == 0;
    filesAside += n.rfind("credentials.bin.corrupt-", 0) == 0;
  }
  EXPECT_EQ(keysAside, 1);
  EXPECT_EQ(filesAside, 1);
}

TEST(CredentialStoreFolder, IsCreatedOnTheFirstSave) {
  TempDir dir;
  // Two levels of the path are missing, so both have to be created.
  CredentialStore store(dir.path() / "not" / "yet", CredentialStore::Backend::File);
  ASSERT_TRUE(store.save("alice", kSecret));
  EXPECT_EQ(store.load("alice"), kSecret);
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "not" / "yet").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the data folder is the player's alone";
}

}  // namespace
}  // namespace fh

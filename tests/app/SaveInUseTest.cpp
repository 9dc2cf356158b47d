// The real program on a save it must not or cannot write: it plays, says in one line that this
// run's progress will not be kept, and leaves the save as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/store/KeyValueStore.h"
#include "support/harness.h"
#include "support/program.h"
#include "support/saveholder.h"

namespace {

namespace fs = std::filesystem;
using fh::test::readFile;

bool anyAside(const fs::path& dir) {
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
  return false;
}

const char* kBattle = "--battle 2 --autoplay --seed 1 --fixed-dt 0.016666667 --data-dir ";

// Two copies on one data folder: the second used to write over the first one's progress.
TEST(SaveInUse, ASecondCopyPlaysWithoutWritingAndSaysSo) {
  fh::test::TempDir data;
  fh::test::SaveHolder first(data.path());
  ASSERT_TRUE(first.holding());
  auto r = fh::test::runHeadless(kBattle + data.path().string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("prefs.sqlite is in use by another copy of the game (process " + std::to_string(first.pid()) +
                          "); this run's progress will not be kept"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("autoplay: result"), std::string::npos) << "the battle was played";
  first.quit();
  EXPECT_FALSE(anyAside(data.path()));
  fh::KeyValueStore save(data.path());
  EXPECT_EQ(save.getInt("userExp", 0), 120) << "the first copy's progress";
  EXPECT_FALSE(save.hasKey("material_1")) << "the second copy paid nothing into the save";
}

// The player sees it too: as the battle starts, a toast says that this battle will not be kept.
TEST(SaveInUse, TheBattleTellsThePlayerAsItStarts) {
  fh::test::TempDir data;
  fh::test::SaveHolder first(data.path());
  ASSERT_TRUE(first.holding());
  std::ofstream(data.path() / "toast.fhs") << "wait 1.9s\nexpect Canvas_High/Toast missing\nwait 0.2s\n"
                                              "expect Canvas_High/Toast/Text text == \"存档已被占用，本局进度不会保存\"\n";
  auto r = fh::test::runHeadless("--battle 2 --fixed-dt 0.016666667 --script " + (data.path() / "toast.fhs").string() +
                                 " --data-dir " + data.path().string());
  EXPECT_EQ(r.status, 0) << r.output;
}

// -wal and -shm files left by another user (root, as after a run with sudo): a healthy save the
// program cannot write. It is read, not reported unreadable, and never moved aside.
TEST(SaveInUse, ASaveOtherUsersFilesKeepFromWritingIsReadAndLeftAlone) {
  fh::test::TempDir data;
  {
    fh::KeyValueStore save(data.path());
    save.setInt("userExp", 250);
  }
  const bool asRoot = ::geteuid() == 0;
  std::string prefix;
  for (const char* f : {"prefs.sqlite-wal", "prefs.sqlite-shm"}) {
    std::ofstream(data.path() / f, std::ios::app).close();
    ::chmod((data.path() / f).c_str(), asRoot ? 0644 : 0444);
  }
  if (asRoot) {
    // The program runs as nobody, the folder and the save are its own, the -wal and -shm root's.
    for (const fs::path& p : {data.path(), data.path() / "prefs.sqlite", data.path() / "prefs.lock"})
      ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0) << p;
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const std::string before = readFile(data.path() / "prefs.sqlite");
  auto r = fh::test::runCommand("SDL_AUDIODRIVER=dummy " + prefix + FH_BINARY_DIR + "/fourheroes --headless " + kBattle +
                                data.path().string() + " </dev/null");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("prefs.sqlite cannot be written (prefs.sqlite-wal: Permission denied); this run's progress "
                          "will not be kept"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("not a readable database"), std::string::npos) << r.output;
  EXPECT_FALSE(anyAside(data.path()));
  EXPECT_TRUE(readFile(data.path() / "prefs.sqlite") == before) << "the save is untouched";
}

}  // namespace

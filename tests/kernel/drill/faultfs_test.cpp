// The fault injector on the game's safe writer: each call of a replacement
// (open aside, write, fsync, rename, directory sync) is counted, each can be
// refused or be the last the process makes, and in every case the file holds
// the old bytes or the new ones whole, with nothing written aside left over
// once the writer gave up.
#include "tests/kernel/drill/faultfs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "io/diskio.h"
#include "tests/io/scratch.h"

namespace {

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vindral-faultfs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/file.dat";
    scratch::write(path_, "old bytes");
  }
  void TearDown() override {
    fault_disarm();
    std::filesystem::remove_all(dir_);
  }
  // Replaces the file through the safe writer: 1 when it says it did.
  int replace() {
    disk_new f;
    if (disk_create(&f, path_.c_str()) == nullptr) return 0;
    std::string big(20000, 'n');  // more than a stream's buffer: a write reaches the disk midway
    if (std::fwrite(big.data(), 1, big.size(), f.file) != big.size()) {
      disk_discard(&f);
      return 0;
    }
    return disk_commit(&f);
  }
  bool aside_left() const { return std::filesystem::exists(path_ + ".new"); }
  std::string dir_, path_;
};

TEST_F(Faults, EveryCallOfAReplacementIsCountedAndEachRefusalKeepsTheOldFile) {
  fault_arm(0, FAULT_COUNT, 0);
  ASSERT_EQ(replace(), 1);
  fault_disarm();
  const std::string trace = fault_trace();
  for (const char* call : {"open", "write", "fsync", "rename", "dirsync"})
    EXPECT_NE(trace.find(std::string(" ") + call + " "), std::string::npos) << call << "\n" << trace;
  const int calls = fault_calls();
  ASSERT_GE(calls, 5);
  for (int err : {ENOSPC, EIO, EACCES, EROFS}) {
    for (int n = 1; n <= calls; n++) {
      scratch::write(path_, "old bytes");
      fault_arm(n, FAULT_ERRNO, err);
      int ok = replace();
      fault_disarm();
      ASSERT_TRUE(fault_hit()) << n;
      std::string is = scratch::read(path_);
      if (std::string(fault_what()).rfind("dirsync", 0) == 0) {
        EXPECT_EQ(is.size(), 20000u) << "the rename was made before the directory sync";
      } else {
        EXPECT_EQ(ok, 0) << fault_what();
        EXPECT_EQ(is, "old bytes") << fault_what();
      }
      EXPECT_FALSE(aside_left()) << fault_what();
    }
  }
}

TEST_F(Faults, AProcessEndedAtAnyCallLeavesTheOldFileOrTheNewOneWhole) {
  fault_arm(0, FAULT_COUNT, 0);
  ASSERT_EQ(replace(), 1);
  fault_disarm();
  const int calls = fault_calls();
  for (int kind : {FAULT_EXIT_BEFORE, FAULT_EXIT_AFTER}) {
    for (int n = 1; n <= calls; n++) {
      scratch::write(path_, "old bytes");
      pid_t pid = fork();
      if (pid == 0) {
        fault_arm(n, kind, 0);
        replace();
        _exit(0);
      }
      int status = 0;
      waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), FAULT_EXIT_CODE) << kind << " " << n;
      std::string is = scratch::read(path_);
      EXPECT_TRUE(is == "old bytes" || is == std::string(20000, 'n'))
          << kind << " " << n << ": " << is.size();
    }
  }
}

}  // namespace

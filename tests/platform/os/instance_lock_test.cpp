/*
 * Checks a named lock that keeps a second instance out, both within one process and across a fork.
 * The lock is a file named after the instance, held as long as the InstanceLock object lives, and
 * a failed acquire says through an error code whether it is held elsewhere or could not be made.
 */
#include "platform/os/instance_lock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

class InstanceLockTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vdr3-lock-XXXXXX").string();
    // mkdtemp fills in the X's inside the string's own buffer, so tmpl then names the new folder.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST(InstanceLockName, LockNamesBecomeSafeFileNames) {
  struct Case {
    const char* name;
    const char* file;
  };
  // Separators and the colon turn into underscores. A name of dots, or an empty one, gets an
  // underscore in front, so ".." becomes "_.." plus ".lock".
  const Case cases[] = {
      {"VALDERAN3 PC", "VALDERAN3 PC.lock"},
      {"a/b\\c:d", "a_b_c_d.lock"},
      {"..", "_...lock"},
      {"", "_.lock"},
  };
  for (const Case& c : cases) EXPECT_EQ(os::lock_file_name(c.name), c.file) << c.name;
}

TEST_F(InstanceLockTest, SecondLockFailsWhileTheFirstIsHeldAndSucceedsAfterRelease) {
  auto first = os::InstanceLock::acquire("VALDERAN3 PC", dir_);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->file(), dir_ / "VALDERAN3 PC.lock");
  int error = 0;
  EXPECT_EQ(os::InstanceLock::acquire("VALDERAN3 PC", dir_, &error), nullptr);
  EXPECT_EQ(error, EWOULDBLOCK);  // held: told apart from a lock that cannot be made
  EXPECT_NE(os::InstanceLock::acquire("another name", dir_), nullptr);
  first.reset();
  EXPECT_NE(os::InstanceLock::acquire("VALDERAN3 PC", dir_), nullptr);
}

TEST_F(InstanceLockTest, AnotherProcessCannotTakeAHeldLock) {
  auto held = os::InstanceLock::acquire("VALDERAN3 PC", dir_);
  ASSERT_NE(held, nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool refused = os::InstanceLock::acquire("VALDERAN3 PC", dir_) == nullptr;
    // _exit ends the child without running the test framework's cleanup or the inherited lock's
    // destructor; the exit code carries the answer to the parent.
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(InstanceLockTest, DefaultFolderIsTheRuntimeFolder) {
  const char* old = getenv("XDG_RUNTIME_DIR");
  // Copied because setenv may invalidate the pointer getenv returned.
  std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  auto lock = os::InstanceLock::acquire("VALDERAN3 PC");
  // The variable is restored before any assertion, since a failing ASSERT leaves the function at
  // once.
  if (old) {
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(lock->file(), dir_ / "VALDERAN3 PC.lock");
  EXPECT_TRUE(fs::exists(dir_ / "VALDERAN3 PC.lock"));
}

TEST_F(InstanceLockTest, AFolderThatDoesNotExistGivesNoLock) {
  int error = 0;
  EXPECT_EQ(os::InstanceLock::acquire("VALDERAN3 PC", dir_ / "missing", &error), nullptr);
  EXPECT_EQ(error, ENOENT);
}

}  // namespace

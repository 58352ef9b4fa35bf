#include "sdk/memcard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "build_paths.h"
#include "memcard_saves.h"
#include "platform/os/file.h"

namespace {
namespace fs = std::filesystem;

int open_descriptors() {
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) n += e.path().empty() ? 0 : 1;
  return n;
}

struct Outcome {
  int32_t finished;
  int32_t command;
  int32_t result;
};

// The sync poll that the card layer makes after each call.
Outcome poll() {
  Outcome o{0, -100, -100};
  o.finished = McGetLastResult(0, &o.command, &o.result);
  return o;
}

class Memcard : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vdr3_mc_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    save_ = dir_ / "save";  // missing until sceMcInit
    setenv("VDR3_SAVE", save_.c_str(), 1);
    ASSERT_EQ(sceMcInit(), 0);
  }
  void TearDown() override {
    os::set_io_fault_hook(nullptr);
    for (int32_t fd = 0; fd < kMcFileSlots; ++fd) sceMcClose(fd);
    unsetenv("VDR3_SAVE");
    fs::remove_all(dir_);
  }
  int32_t open(const char* name, int32_t mode) {
    EXPECT_EQ(sceMcOpen(0, 0, name, mode), 0);
    return poll().result;
  }
  static std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
  fs::path save_;
};

TEST_F(Memcard, InitCreatesTheSaveFolder) { EXPECT_TRUE(fs::is_directory(save_)); }

TEST_F(Memcard, SaveAndLoadFinishAtTheFirstPoll) {
  int32_t type = 0, free_units = 0, format = 0;
  EXPECT_EQ(McGetCardInfo(0, 0, &type, &free_units, &format), 0);
  Outcome o = poll();
  EXPECT_EQ(o.finished, 1);
  EXPECT_EQ(o.command, kMcCmdGetInfo);
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(free_units, 758);
  EXPECT_EQ(format, 1);

  struct Step {
    std::function<void()> call;
    int32_t command;
    int32_t result;
  };
  const std::string data(100, 's');
  std::vector<char> back(100);
  Step steps[] = {
      {[] { sceMcMkdir(0, 0, "SAVE"); }, kMcCmdMkdir, 0},
      {[] { sceMcMkdir(0, 0, "SAVE"); }, kMcCmdMkdir, 0},  // already there
      {[] { sceMcChdir(0, 0, "/SAVE/", nullptr); }, kMcCmdChdir, 0},
      {[] { sceMcOpen(0, 0, "/SAVE/SAVE", kMcOpenCreate); }, kMcCmdOpen, McRingIndex()},
      {[&] { sceMcWrite(McRingIndex() == 0 ? 15 : McRingIndex() - 1, data.data(), 100); },
       kMcCmdWrite, 100},
  };
  for (const Step& s : steps) {
    s.call();
    Outcome r = poll();
    EXPECT_EQ(r.finished, 1);
    EXPECT_EQ(r.command, s.command);
    EXPECT_EQ(r.result, s.result);
  }
  const int32_t writer = McRingIndex() == 0 ? 15 : McRingIndex() - 1;
  // Until the writer is closed the disk holds the previous file; reads see the new bytes.
  EXPECT_EQ(read_all(save_ / "SAVE" / "SAVE"), "");
  for (int round = 0; round < 2; ++round) {
    int32_t fd = open("SAVE", kMcOpenRead);  // relative to the current folder
    ASSERT_GE(fd, 0);
    sceMcRead(fd, back.data(), 100);
    EXPECT_EQ(poll().result, 100);
    EXPECT_EQ(std::string(back.begin(), back.end()), data);
    sceMcClose(fd);
    o = poll();
    EXPECT_EQ(o.command, kMcCmdClose);
    EXPECT_EQ(o.result, 0);
    if (round == 0) {
      sceMcClose(writer);
      EXPECT_EQ(poll().result, 0);
      EXPECT_EQ(read_all(save_ / "SAVE" / "SAVE"), data);
    }
  }
}

TEST_F(Memcard, OnlyTheFirstCardExists) {
  McDirEntry table[2];
  for (auto [port, slot] : {std::pair{1, 0}, std::pair{0, 1}}) {
    McGetCardInfo(port, slot, nullptr, nullptr, nullptr);
    EXPECT_EQ(poll().result, kMcResultNoCard);
    sceMcOpen(port, slot, "/x", kMcOpenCreate);
    EXPECT_EQ(poll().result, kMcResultNoCard);
    sceMcGetDir(port, slot, "/*", 0, 2, table);
    EXPECT_EQ(poll().result, kMcResultNoCard);
    sceMcChdir(port, slot, "/", nullptr);
    EXPECT_EQ(poll().result, kMcResultNoCard);
    sceMcMkdir(port, slot, "x");
    EXPECT_EQ(poll().result, kMcResultNoCard);
  }
  EXPECT_FALSE(fs::exists(save_ / "x"));
}

TEST_F(Memcard, WriteOverALongerFileKeepsItsTail) {
  std::ofstream(save_ / "f", std::ios::binary) << std::string(200, 'o');
  int32_t fd = open("/f", kMcOpenCreate);
  ASSERT_GE(fd, 0);
  std::string fresh(100, 'n');
  sceMcWrite(fd, fresh.data(), 100);
  EXPECT_EQ(poll().result, 100);
  sceMcClose(fd);
  EXPECT_EQ(read_all(save_ / "f"), std::string(100, 'n') + std::string(100, 'o'));
}

TEST_F(Memcard, SeventeenthOpenClosesWhatTheSlotHeld) {
  int before = open_descriptors();
  int32_t first = McRingIndex();
  for (int i = 0; i < 17; ++i) {
    std::string name = "/f" + std::to_string(i);
    EXPECT_EQ(open(name.c_str(), kMcOpenCreate), (first + i) % kMcFileSlots);
  }
  EXPECT_EQ(open_descriptors(), before + 16);
  // The first slot now holds the seventeenth file.
  sceMcWrite(first, "x", 1);
  EXPECT_EQ(poll().result, 1);
  for (int32_t fd = 0; fd < kMcFileSlots; ++fd) {
    sceMcClose(fd);
    EXPECT_EQ(poll().result, 0);
  }
  EXPECT_EQ(read_all(save_ / "f16"), "x");
  EXPECT_EQ(read_all(save_ / "f0"), "");
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(Memcard, ListingHasDotEntriesCutsNamesAndContinues) {
  fs::create_directories(save_ / "SAVE");
  const std::string long_name(40, 'L');
  for (const std::string& n : {std::string("a"), std::string("b"), long_name})
    std::ofstream(save_ / "SAVE" / n) << "";
  sceMcChdir(0, 0, "/SAVE", nullptr);
  ASSERT_EQ(poll().result, 0);

  McDirEntry table[8];
  std::memset(table, 0x5A, sizeof table);
  sceMcGetDir(0, 0, "/SAVE/*", 0, 2, table);
  Outcome o = poll();
  EXPECT_EQ(o.command, kMcCmdGetDir);
  EXPECT_EQ(o.result, 2);
  EXPECT_STREQ(table[0].name, ".");
  EXPECT_STREQ(table[1].name, "..");
  EXPECT_EQ(table[0].info[0], 0x5A);  // only the name is written

  sceMcGetDir(0, 0, "/SAVE/*", 1, 8, table);
  EXPECT_EQ(poll().result, 3);
  EXPECT_EQ(std::string(table[0].name, 32), long_name.substr(0, 32));  // no terminator
  EXPECT_STREQ(table[1].name, "a");
  EXPECT_STREQ(table[2].name, "b");
  EXPECT_EQ(table[3].name[0], 0x5A);

  sceMcGetDir(0, 0, "/SAVE/*", 1, 8, table);
  EXPECT_EQ(poll().result, 0);
}

TEST_F(Memcard, PathsCannotLeaveTheSaveFolder) {
  fs::create_directories(save_ / "SAVE");
  struct Case {
    std::function<void()> call;
  } cases[] = {
      {[] { sceMcOpen(0, 0, "../x", kMcOpenCreate); }},
      {[] { sceMcOpen(0, 0, "/SAVE/../../x", kMcOpenCreate); }},
      {[] { sceMcOpen(0, 0, "//x", kMcOpenCreate); }},
      {[] { sceMcMkdir(0, 0, "../x"); }},
      {[] { sceMcChdir(0, 0, "/..", nullptr); }},
  };
  int32_t ring = McRingIndex();
  for (const Case& c : cases) {
    c.call();
    EXPECT_EQ(poll().result, kMcResultNoEntry);
  }
  EXPECT_EQ(McRingIndex(), ring);
  EXPECT_FALSE(fs::exists(dir_ / "x"));
  // Inside the folder ".." is fine.
  sceMcChdir(0, 0, "/SAVE", nullptr);
  EXPECT_EQ(poll().result, 0);
  sceMcChdir(0, 0, "..", nullptr);
  EXPECT_EQ(poll().result, 0);
  const int32_t fd = open("SAVE/../y", kMcOpenCreate);
  EXPECT_GE(fd, 0);
  sceMcClose(fd);
  EXPECT_TRUE(fs::exists(save_ / "y"));
}

// Someone may put symbolic links into the save folder; the card has none and follows none, so a
// save can never land outside the folder, nor a load read a file from elsewhere.
TEST_F(Memcard, LinksInsideTheSaveFolderAreRefused) {
  const fs::path outside = dir_ / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "secret", std::ios::binary) << "keep";
  fs::create_directories(save_ / "real");
  std::ofstream(save_ / "real" / "f", std::ios::binary) << "inner";
  fs::create_directory_symlink(outside, save_ / "SAVE");       // a folder outside
  fs::create_symlink(outside / "secret", save_ / "FILE");      // a file outside
  fs::create_symlink(outside / "new", save_ / "NEW");          // a file outside, not there yet
  fs::create_directory_symlink(save_ / "real", save_ / "IN");  // a folder inside
  fs::create_symlink(save_ / "real" / "f", save_ / "INF");     // a file inside

  const std::string data = "written";
  std::vector<char> buf(16, 0);
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"read a file outside", [] { sceMcOpen(0, 0, "/FILE", kMcOpenRead); }},
      {"write a file outside", [] { sceMcOpen(0, 0, "/FILE", kMcOpenWrite); }},
      {"create a file outside", [] { sceMcOpen(0, 0, "/NEW", kMcOpenCreate); }},
      {"create in a folder outside", [] { sceMcOpen(0, 0, "/SAVE/SAVE", kMcOpenCreate); }},
      {"read in a folder outside", [] { sceMcOpen(0, 0, "SAVE/secret", kMcOpenRead); }},
      {"read a file inside", [] { sceMcOpen(0, 0, "/INF", kMcOpenRead); }},
      {"write in a folder inside", [] { sceMcOpen(0, 0, "/IN/f", kMcOpenCreate); }},
      {"make a folder in a folder outside", [] { sceMcMkdir(0, 0, "/SAVE/d"); }},
      {"make a folder that is a link", [] { sceMcMkdir(0, 0, "/SAVE"); }},
      {"change to a folder outside", [] { sceMcChdir(0, 0, "/SAVE", nullptr); }},
      {"change to a folder inside", [] { sceMcChdir(0, 0, "/IN", nullptr); }},
  };
  int32_t ring = McRingIndex();
  for (const Case& c : cases) {
    c.call();
    EXPECT_EQ(poll().result, kMcResultNoEntry) << c.what;
    // A descriptor that slipped through would show here.
    for (int32_t fd = 0; fd < kMcFileSlots; ++fd) {
      sceMcWrite(fd, data.data(), int32_t(data.size()));
      sceMcRead(fd, buf.data(), 4);
    }
  }
  EXPECT_EQ(McRingIndex(), ring);
  EXPECT_EQ(read_all(outside / "secret"), "keep");
  EXPECT_EQ(read_all(save_ / "real" / "f"), "inner");
  EXPECT_EQ(std::vector<char>(buf.begin(), buf.end()), std::vector<char>(16, 0));
  EXPECT_FALSE(fs::exists(outside / "new"));
  EXPECT_FALSE(fs::exists(outside / "SAVE"));
  EXPECT_FALSE(fs::exists(outside / "d"));

  // A listing shows no link, and a current folder that has become a link is not listed.
  McDirEntry table[8] = {};
  sceMcGetDir(0, 0, "/*", 0, 8, table);
  ASSERT_EQ(poll().result, 3);
  EXPECT_STREQ(table[2].name, "real");
  sceMcChdir(0, 0, "/real", nullptr);
  ASSERT_EQ(poll().result, 0);
  fs::rename(save_ / "real", save_ / "moved");
  fs::create_directory_symlink(outside, save_ / "real");
  std::memset(table, 0, sizeof table);
  sceMcGetDir(0, 0, "*", 0, 8, table);
  EXPECT_EQ(poll().result, kMcResultNoEntry);
  EXPECT_EQ(table[0].name[0], 0);
}

// The save folder itself may be a link: the player may keep the saves elsewhere.
TEST_F(Memcard, TheSaveFolderMayBeALink) {
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directories(elsewhere / "SAVE");
  const fs::path link = dir_ / "link";
  fs::create_directory_symlink(elsewhere, link);
  setenv("VDR3_SAVE", link.c_str(), 1);
  ASSERT_EQ(sceMcInit(), 0);
  sceMcChdir(0, 0, "/SAVE", nullptr);
  EXPECT_EQ(poll().result, 0);
  int32_t fd = open("SAVE", kMcOpenCreate);
  ASSERT_GE(fd, 0);
  sceMcWrite(fd, "data", 4);
  EXPECT_EQ(poll().result, 4);
  sceMcClose(fd);
  EXPECT_EQ(read_all(elsewhere / "SAVE" / "SAVE"), "data");
  McDirEntry table[4] = {};
  sceMcGetDir(0, 0, "*", 0, 4, table);
  EXPECT_EQ(poll().result, 3);
  EXPECT_STREQ(table[2].name, "SAVE");
}

TEST_F(Memcard, FailedFolderCallsGiveMinusFour) {
  test::BoxRecorder boxes;
  fs::create_directories(save_ / "SAVE");
  sceMcChdir(0, 0, "/SAVE", nullptr);
  sceMcChdir(0, 0, "/missing", nullptr);
  EXPECT_EQ(poll().result, kMcResultNoEntry);
  // The current folder stayed where it was.
  const int32_t fd = open("here", kMcOpenCreate);
  EXPECT_GE(fd, 0);
  sceMcClose(fd);
  EXPECT_TRUE(fs::exists(save_ / "SAVE" / "here"));

  // A mkdir that fails after a call with a non-negative result does not keep that result.
  std::ofstream(save_ / "SAVE" / "file") << "";
  sceMcMkdir(0, 0, "file");
  EXPECT_EQ(poll().result, kMcResultNoEntry);
  EXPECT_EQ(boxes.reports("libmc", 298), 1u);
}

TEST_F(Memcard, TransfersThatFailGiveNegativeResults) {
  std::ofstream(save_ / "r", std::ios::binary) << std::string(50, 'r');
  struct Case {
    const char* what;
    os::IoOp op;
    int error;
    int32_t want;
  } cases[] = {
      {"write fails half-way", os::IoOp::Write, EIO, kMcResultFailed},
      {"disk full", os::IoOp::Write, ENOSPC, kMcResultNoSpace},
      {"flush fails", os::IoOp::Sync, EIO, kMcResultFailed},
      // A folder that takes no write counts as a full card.
      {"read-only folder", os::IoOp::Write, EROFS, kMcResultNoSpace},
      {"no permission", os::IoOp::Write, EACCES, kMcResultNoSpace},
      {"read fails half-way", os::IoOp::Read, EIO, kMcResultFailed},
  };
  std::vector<char> buf(100, 'w');
  for (const Case& c : cases) {
    os::set_io_fault_hook([&](os::IoOp op, uint64_t, uint32_t) {
      return op == c.op ? os::IoFault{op == os::IoOp::Sync ? 0 : 25, c.error} : os::IoFault{};
    });
    bool reading = c.op == os::IoOp::Read;
    int32_t fd = open(reading ? "/r" : "/w", reading ? kMcOpenRead : kMcOpenCreate);
    if (reading)
      sceMcRead(fd, buf.data(), 40);
    else
      sceMcWrite(fd, buf.data(), 100);
    EXPECT_EQ(poll().result, c.want) << c.what;
    sceMcClose(fd);
  }
  os::set_io_fault_hook(nullptr);

  // A read stopped by the file's end gives the count it moved; one from a file that did not
  // open fails.
  int32_t fd = open("/r", kMcOpenRead);
  sceMcRead(fd, buf.data(), 100);
  EXPECT_EQ(poll().result, 50);
  sceMcClose(fd);
  fd = open("/missing", kMcOpenRead);
  ASSERT_GE(fd, 0);  // a descriptor all the same
  sceMcRead(fd, buf.data(), 10);
  EXPECT_EQ(poll().result, kMcResultFailed);
  sceMcClose(fd);
}

TEST_F(Memcard, SeekIsAlwaysFromTheStart) {
  test::BoxRecorder boxes;
  std::ofstream(save_ / "s", std::ios::binary) << "0123456789";
  int32_t fd = open("/s", kMcOpenRead);
  char buf[5] = {};
  sceMcRead(fd, buf, 2);
  sceMcSeek(fd, 5, 1);
  Outcome o = poll();
  EXPECT_EQ(o.command, kMcCmdSeek);
  EXPECT_EQ(o.result, 5);
  EXPECT_EQ(boxes.reports("libmc", 314), 1u);
  sceMcRead(fd, buf, 5);
  EXPECT_EQ(poll().result, 5);
  EXPECT_EQ(std::string(buf, 5), "56789");
  sceMcClose(fd);
}

TEST_F(Memcard, EmptySlotsAreReported) {
  test::BoxRecorder boxes;
  int32_t fd = open("/e", kMcOpenCreate);
  sceMcClose(fd);
  char c = 0;
  sceMcRead(fd, &c, 1);
  EXPECT_EQ(poll().result, kMcResultNoEntry);
  sceMcWrite(fd, &c, 1);
  EXPECT_EQ(poll().result, kMcResultNoEntry);
  sceMcSeek(fd, 0, 0);
  EXPECT_EQ(poll().result, kMcResultNoEntry);
  sceMcClose(99);
  EXPECT_EQ(poll().result, kMcResultNoEntry);
  EXPECT_EQ(boxes.reports("libmc", 193), 1u);
  EXPECT_EQ(boxes.reports("libmc", 206), 1u);
  EXPECT_EQ(boxes.reports("libmc", 310), 1u);
  EXPECT_EQ(boxes.reports("libmc", 179), 1u);

  // An unknown mode opens nothing and leaves the ring where it was.
  int32_t ring = McRingIndex();
  sceMcOpen(0, 0, "/e", 0x1234);
  EXPECT_EQ(McRingIndex(), ring);
  EXPECT_EQ(boxes.reports("libmc", 168), 1u);
}

// A user's crash as the card sees it: a process that saves over and over is killed at random
// moments, each time one that has just found the file whole and started saving one more.
TEST_F(Memcard, ASaveKilledAtAnyMomentLeavesTheOldFileOrTheNewOneWhole) {
  // In memory when the system has such a folder: the kills then land in the card's own steps
  // rather than mostly in waits for the disk, and the thousand of them take a few seconds.
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : dir_;
  std::string made = (base / "vdr3_mc_kill_XXXXXX").string();
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  const fs::path card = made;
  struct Removal {
    fs::path folder;
    ~Removal() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } removal{card};
  setenv("VDR3_SAVE", card.c_str(), 1);
  std::ofstream(card / "SAVE", std::ios::binary) << test::mc_save_bytes(0);

  // The program that forks the savers, with pipes to its input and from its output.
  int to[2], from[2];
  ASSERT_EQ(pipe2(to, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(from, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from[1], STDOUT_FILENO);
  std::string program = build_paths::kMemcardSaver;
  char file[] = "/SAVE";
  char* args[] = {program.data(), file, nullptr};
  pid_t starter = -1;
  const int spawned = posix_spawn(&starter, program.c_str(), &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(to[0]);
  close(from[1]);
  ASSERT_EQ(spawned, 0) << std::strerror(spawned);
  struct Ending {
    int to, from;
    pid_t starter;
    ~Ending() {
      close(to);  // the starter ends at the end of its input
      close(from);
      waitpid(starter, nullptr, 0);
    }
  } ending{to[1], from[0], starter};

  std::mt19937 random(20);
  // Up to a few saves' time: a save here takes some tens of microseconds.
  std::uniform_int_distribution<useconds_t> delay(0, 400);
  int64_t last = 0;
  int advanced = 0, interrupted = 0;
  for (int kill = 0; kill < 1000; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_EQ(write(to[1], "g", 1), 1);
    char ready[sizeof(pid_t) + 1] = {};
    ASSERT_EQ(read(from[0], ready, sizeof ready), ssize_t(sizeof ready))
        << "the saver stopped on its own";
    ASSERT_EQ(ready[sizeof(pid_t)], 's');
    pid_t saver = 0;
    std::memcpy(&saver, ready, sizeof saver);
    usleep(delay(random));
    ASSERT_EQ(::kill(saver, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(read(from[0], &status, sizeof status), ssize_t(sizeof status));
    ASSERT_TRUE(WIFSIGNALED(status)) << status;

    const int64_t now = test::mc_whole_save(read_all(card / "SAVE"));
    ASSERT_GE(now, last) << "the file is torn or went back";
    advanced += now > last;
    last = now;
    // A kill between a save's open and its close leaves something beside the file.
    for (const auto& e : fs::directory_iterator(card)) {
      if (e.path().filename() != "SAVE") {
        ++interrupted;
        break;
      }
    }
  }
  // The kills did land after saves, and inside them.
  EXPECT_GT(advanced, 0);
  EXPECT_GT(interrupted, 0);
  // What killed saves left goes at the next start.
  ASSERT_EQ(sceMcInit(), 0);
  for (const auto& e : fs::directory_iterator(card)) EXPECT_EQ(e.path().filename(), "SAVE");
}

TEST_F(Memcard, AWriteFailingAtAnyStepLeavesTheOldFileWhole) {
  std::ofstream(save_ / "SAVE", std::ios::binary) << test::mc_save_bytes(1);
  for (int step = 0;; ++step) {
    SCOPED_TRACE(step);
    int calls = 0;
    bool hit = false;
    os::set_io_fault_hook([&](os::IoOp op, uint64_t, uint32_t bytes) {
      // A failing folder flush comes after the rename: the new file is already in place.
      if (op == os::IoOp::Read || op == os::IoOp::SyncFolder || calls++ != step)
        return os::IoFault{};
      hit = true;
      return os::IoFault{op == os::IoOp::Sync ? 0 : int64_t(bytes / 2), ENOSPC};
    });
    const bool saved = test::mc_save("/SAVE", 2);
    os::set_io_fault_hook(nullptr);
    const int64_t now = test::mc_whole_save(read_all(save_ / "SAVE"));
    if (!hit) {
      EXPECT_TRUE(saved);
      EXPECT_EQ(now, 2);
      EXPECT_GT(step, 3);  // the copy, the two writes and their flushes all had their turn
      break;
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(now, 1);
  }
}

// The copy a file opened for writing gets cannot be made (its copying fails): the descriptor's
// writes fail with the copy's error, and the file stays as it was.
TEST_F(Memcard, AFileWhoseCopyCannotBeMadeTakesNoWrite) {
  std::ofstream(save_ / "r", std::ios::binary) << std::string(50, 'r');
  for (int error : {EROFS, EIO}) {
    os::set_io_fault_hook([error](os::IoOp op, uint64_t, uint32_t) {
      return op == os::IoOp::Write ? os::IoFault{0, error} : os::IoFault{};
    });
    const int32_t fd = open("/r", kMcOpenWrite);
    ASSERT_GE(fd, 0);
    os::set_io_fault_hook(nullptr);
    sceMcWrite(fd, "new", 3);
    EXPECT_EQ(poll().result, error == EROFS ? kMcResultNoSpace : kMcResultFailed) << error;
    sceMcClose(fd);
    EXPECT_EQ(read_all(save_ / "r"), std::string(50, 'r'));
  }
}

// A failed write that the caller writes again at its place, whole, no longer stands in the way of
// the commit; one written again elsewhere, or only in part, still does.
TEST_F(Memcard, AFailedWriteWrittenAgainAtItsPlaceCommits) {
  const struct {
    const char* what;
    int32_t again_at;
    int32_t again_bytes;
    bool committed;
  } cases[] = {
      {"the same bytes again", 0, 128, true},
      {"from further on", 64, 64, false},
      {"only in part", 0, 64, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(save_ / "SAVE", std::ios::binary | std::ios::trunc) << test::mc_save_bytes(1);
    const std::string bytes = test::mc_save_bytes(2);
    bool failed_once = false;
    os::set_io_fault_hook([&](os::IoOp op, uint64_t, uint32_t n) {
      if (op != os::IoOp::Write || n != 128 || failed_once) return os::IoFault{};
      failed_once = true;
      return os::IoFault{40, EIO};
    });
    const int32_t fd = open("/SAVE", kMcOpenWrite);
    sceMcWrite(fd, bytes.data(), 128);
    EXPECT_EQ(poll().result, kMcResultFailed);
    sceMcSeek(fd, c.again_at, 0);
    sceMcWrite(fd, bytes.data() + c.again_at, c.again_bytes);
    EXPECT_EQ(poll().result, c.again_bytes);
    sceMcSeek(fd, 128, 0);
    sceMcWrite(fd, bytes.data() + 128, 128);
    EXPECT_EQ(poll().result, 128);
    sceMcClose(fd);
    EXPECT_EQ(poll().result, c.committed ? kMcResultOk : kMcResultFailed);
    os::set_io_fault_hook(nullptr);
    EXPECT_EQ(test::mc_whole_save(read_all(save_ / "SAVE")), c.committed ? 2 : 1);
  }
}

// A file appears under its name only when its first save is committed: one whose save failed or
// was given up leaves no empty file behind, and none is listed while it is written.
TEST_F(Memcard, ANewFileAppearsOnlyAtItsCommit) {
  const int32_t fd = open("/NEW", kMcOpenCreate);
  EXPECT_FALSE(fs::exists(save_ / "NEW"));
  McDirEntry table[8] = {};
  sceMcGetDir(0, 0, "/*", 0, 8, table);
  EXPECT_EQ(poll().result, 2);  // "." and ".."
  McCloseDiscard(fd);
  EXPECT_FALSE(fs::exists(save_ / "NEW"));

  os::set_io_fault_hook([](os::IoOp op, uint64_t, uint32_t) {
    return op == os::IoOp::Write ? os::IoFault{0, ENOSPC} : os::IoFault{};
  });
  EXPECT_FALSE(test::mc_save("/NEW", 1));
  EXPECT_FALSE(fs::exists(save_ / "NEW"));
  os::set_io_fault_hook(nullptr);
  EXPECT_TRUE(test::mc_save("/NEW", 1));
  EXPECT_EQ(test::mc_whole_save(read_all(save_ / "NEW")), 1);
}

// Once the rename has put the save in place it loads: a folder flush failing after it does not
// make the save a failed one (that would tell the player the previous save is still there).
TEST_F(Memcard, AFolderFlushFailingAfterTheRenameLeavesTheSaveDone) {
  std::ofstream(save_ / "SAVE", std::ios::binary) << test::mc_save_bytes(1);
  os::set_io_fault_hook([](os::IoOp op, uint64_t, uint32_t) {
    return op == os::IoOp::SyncFolder ? os::IoFault{0, EIO} : os::IoFault{};
  });
  EXPECT_TRUE(test::mc_save("/SAVE", 2));
  os::set_io_fault_hook(nullptr);
  EXPECT_EQ(test::mc_whole_save(read_all(save_ / "SAVE")), 2);
}

// A save folder the card cannot use is told once, in words that name it and the setting; the
// card is then absent, so the game goes on as without one.
TEST_F(Memcard, ASaveFolderThatIsAFileIsToldInWordsAndGivesNoCard) {
  const fs::path file = dir_ / "not-a-folder";
  std::ofstream(file) << "x";
  setenv("VDR3_SAVE", file.c_str(), 1);
  test::BoxRecorder boxes;
  ASSERT_EQ(sceMcInit(), 0);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find(file.string()), std::string::npos) << boxes.boxes()[0].text;
  EXPECT_NE(boxes.boxes()[0].text.find("is not a folder"), std::string::npos);
  EXPECT_NE(boxes.boxes()[0].text.find("VDR3_SAVE names the folder that holds the saves"),
            std::string::npos);
  int32_t type = 0;
  McGetCardInfo(0, 0, &type, nullptr, nullptr);
  EXPECT_EQ(poll().result, kMcResultNoCard);
  sceMcMkdir(0, 0, "/SAVE");
  EXPECT_EQ(poll().result, kMcResultNoCard);
  EXPECT_EQ(boxes.count(), 1u);
  setenv("VDR3_SAVE", save_.c_str(), 1);
  ASSERT_EQ(sceMcInit(), 0);
}

}  // namespace

/*
 * Runs patcher::patch_resolution on throwaway folders and compares the files there, byte for byte,
 * with what they held before. A test typically builds vdr3.exe with make_exe or vdr3 with
 * own_program, keeps the bytes in memory, calls the patcher, then checks the result code, the
 * message, the program and vdr3.bak. FaultyIo sits between the patcher and the system so that a
 * chosen call on a chosen file fails; CountingIo extends it to measure reads. The files are read
 * back from disk because a result code alone does not show that they were left whole. One test
 * starts the built patcher as a child process instead.
 */
#include "patcher/patch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "build_paths.h"

namespace fs = std::filesystem;
using patcher::PatchResult;

// The process environment, from which the child-process test near the end builds a changed copy
// for execve.
extern char** environ;

namespace {

// The exact length the patcher accepts for vdr3.exe: the refusal test shows that one byte less or
// more is turned down.
constexpr uint64_t kExeSize = 9945088;
// File offset of entry 0, two little-endian 32-bit values: width at kEntry, height at kEntry + 4.
constexpr uint64_t kEntry = 0x517444;

// Owns a fresh folder for one test case and deletes it with its contents when it goes out of
// scope. Loops create one per pass, so no backup or leftover copy from one case can influence the
// next.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "respatch-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the writable buffer of tmpl and
    // not a constant string.
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure through ec, so a failed removal does not throw out
    // of the destructor.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Sizes the buffer from the file's length and then fills it in one read, so call it on a file that
// exists.
std::vector<uint8_t> read_file(const fs::path& p) {
  std::error_code ec;
  std::vector<uint8_t> bytes(fs::file_size(p, ec));
  std::ifstream in(p, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Stores v in little-endian order whatever the host's own order is: 2560 is 0xa00 and becomes 00
// 0a 00 00. The caller makes sure that at + 4 does not pass the end of b.
void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A sparse stand-in for the shipped program: zeros but for an entry 0 at its place.
void make_exe(const fs::path& p, uint64_t size = kExeSize, uint32_t w = 640, uint32_t h = 480) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // ftruncate sets the length without writing data, so the zeros read back from a hole and a file
  // of nearly 10 MB costs little per case.
  ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
  // A pwrite past the end would lengthen the file and spoil the cases that need a short one. With
  // a size of kEntry + 4 the entry is therefore left out and the length stays as asked.
  if (size >= kEntry + 8) {
    uint8_t e[8];
    for (int i = 0; i < 4; ++i) e[i] = uint8_t(w >> (8 * i)), e[4 + i] = uint8_t(h >> (8 * i));
    ASSERT_EQ(::pwrite(fd, e, 8, off_t(kEntry)), 8);
  }
  ASSERT_EQ(::close(fd), 0);
}

// Seven width and height pairs, 56 bytes once written out. Entry 0 is the one the patcher
// overwrites; the other six stay as they are and form the tail by which the table can still be
// found after a patch.
const uint32_t kTable[7][2] = {{640, 480},  {800, 450},   {800, 600},  {1024, 768},
                               {1280, 720}, {1280, 1024}, {1600, 1200}};

// Our own program: some code-like bytes, the table at an odd place, more bytes.
std::vector<uint8_t> own_program(size_t table_at, int tables = 1, uint32_t entry0_w = 640) {
  std::vector<uint8_t> b(table_at + 56 * size_t(tables) + 300);
  // The filler is not constant, so a write that lands at a wrong place shows up in the comparison.
  // It depends on the index alone, which makes two programs with the same arguments identical.
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 37 + 11);
  for (int t = 0; t < tables; ++t) {
    // Several tables lie back to back, 56 bytes apart: with table_at 700 the second one starts at
    // 756.
    size_t at = table_at + 56 * size_t(t);
    for (int i = 0; i < 7; ++i) {
      put_u32(b, at + 8 * i, kTable[i][0]);
      put_u32(b, at + 8 * i + 4, kTable[i][1]);
    }
    // Written last, over the width just stored. The default of 640 changes nothing, while another
    // value spoils entry 0 and leaves the tail intact.
    put_u32(b, at, entry0_w);
  }
  return b;
}

// Lets a chosen call on a chosen file fail, and otherwise does the real thing.
class FaultyIo : public patcher::FileIo {
 public:
  // Describes one fault: which operation, on which file, and how it goes wrong. The two pwrite
  // modes stand for a short write and for a write that reports success without storing anything;
  // without them the call returns -1 with errno set to error.
  struct Fault {
    std::string op;    // "open", "pwrite", "fsync", "close", "rename"
    std::string file;  // base name; for rename, the source
    int error = EIO;
    int times = 1;               // calls that fail; -1: all
    size_t partial = 0;          // pwrite: the first failing call writes this much and returns it
    bool claim_success = false;  // pwrite: writes nothing and says it wrote everything
  };
  explicit FaultyIo(Fault f) : f_(std::move(f)) {}

  int stat(const char* path, struct stat* st) override { return ::stat(path, st); }
  int open(const char* path, int flags, mode_t mode) override {
    std::string name = fs::path(path).filename().string();
    // Opening for reading does not match, so a fault on vdr3.exe hits the open for writing and
    // leaves any read-only open of the same file working and uncounted.
    if ((flags & O_ACCMODE) != O_RDONLY && hit("open", name)) {
      errno = f_.error;
      return -1;
    }
    int fd = ::open(path, flags, mode);
    // The later calls receive a descriptor and no path, so the base name is kept here for pwrite,
    // fsync and close to match against.
    if (fd >= 0) names_[fd] = name;
    return fd;
  }
  ssize_t pread(int fd, void* buf, size_t n, off_t off) override {
    return ::pread(fd, buf, n, off);
  }
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) override {
    if (hit("pwrite", names_[fd])) {
      // Reports the full count while the file stays as it was, a loss the caller cannot see from
      // the return value.
      if (f_.claim_success) return ssize_t(n);
      // With partial 3 and times 2, the first matching call stores at most three bytes and returns
      // that short count, the second fails with errno, and a third goes through. That leaves the
      // target half written before the failure.
      if (f_.partial > 0 && !partial_done_) {
        partial_done_ = true;
        return ::pwrite(fd, buf, std::min(n, f_.partial), off);
      }
      errno = f_.error;
      return -1;
    }
    return ::pwrite(fd, buf, n, off);
  }
  int fstat(int fd, struct stat* st) override { return ::fstat(fd, st); }
  int fsync(int fd) override {
    if (hit("fsync", names_[fd])) {
      errno = f_.error;
      return -1;
    }
    return ::fsync(fd);
  }
  int close(int fd) override {
    // The name is taken and its entry erased before the fault is decided, because the system may
    // hand the same descriptor number to the next file opened.
    std::string name = names_[fd];
    names_.erase(fd);
    // The real close happens even when a failure is reported, so the descriptor is gone either way
    // and none leaks from the test.
    int rc = ::close(fd);
    if (hit("close", name)) {
      errno = f_.error;
      return -1;
    }
    return rc;
  }
  int rename(const char* from, const char* to) override {
    // The source is matched, not the target: a fault for moving the finished copy into place names
    // vdr3.bak.tmp.
    if (hit("rename", fs::path(from).filename().string())) {
      errno = f_.error;
      return -1;
    }
    return ::rename(from, to);
  }
  int unlink(const char* path) override { return ::unlink(path); }

  // Lets a test prove that its fault was reached; a fault on a call that is never made would
  // otherwise prove nothing.
  int failures() const { return failures_; }

 private:
  // Decides whether the current call fails and counts it if so. With times 1 the first match finds
  // failures_ at 0 and fails, the second finds 1 and passes; a negative times skips the limit.
  // Calls on other operations or files do not use up the count.
  bool hit(const char* op, const std::string& name) {
    if (op != f_.op || name != f_.file) return false;
    if (f_.times >= 0 && failures_ >= f_.times) return false;
    ++failures_;
    return true;
  }
  Fault f_;
  std::map<int, std::string> names_;
  int failures_ = 0;
  bool partial_done_ = false;
};

// The four bytes the shipped program's entry takes for each text, as the table of choices
// gives them: width low, width high, height low, height high.
struct Expected {
  const char* text;
  uint8_t bytes[4];
};
// Worked out from the texts: 1920 is 0x0780 and gives 80 07, 1080 is 0x0438 and gives 38 04. The
// bytes are spelled out here so that the test does not share its arithmetic with the patcher.
const Expected kExpected[] = {
    {"960x600", {0xc0, 0x03, 0x58, 0x02}},   {"1280x720", {0x00, 0x05, 0xd0, 0x02}},
    {"1280x768", {0x00, 0x05, 0x00, 0x03}},  {"1280x800", {0x00, 0x05, 0x20, 0x03}},
    {"1280x1024", {0x00, 0x05, 0x00, 0x04}}, {"1360x768", {0x50, 0x05, 0x00, 0x03}},
    {"1440x900", {0xa0, 0x05, 0x84, 0x03}},  {"1680x1050", {0x90, 0x06, 0x1a, 0x04}},
    {"1920x480", {0x80, 0x07, 0xe0, 0x01}},  {"1920x1080", {0x80, 0x07, 0x38, 0x04}},
    {"1920x1200", {0x80, 0x07, 0xb0, 0x04}}, {"2400x600", {0x60, 0x09, 0x58, 0x02}},
    {"2560x1600", {0x00, 0x0a, 0x40, 0x06}}, {"3072x768", {0x00, 0x0c, 0x00, 0x03}},
    {"3840x1024", {0x00, 0x0f, 0x00, 0x04}},
};
// The low two bytes of the width and of the height. The offsets between them, kEntry + 2 and + 3,
// and the two after them, hold the upper halves, which are zero in an accepted program and stay
// so.
const uint64_t kPatchedOffsets[4] = {kEntry, kEntry + 1, kEntry + 4, kEntry + 5};

}  // namespace

TEST(PatcherPatch, EachTextWritesItsFourBytesAndNothingElse) {
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.text);
    TempDir dir;
    make_exe(dir / "vdr3.exe");
    const std::vector<uint8_t> before = read_file(dir / "vdr3.exe");

    patcher::PatchOutcome out = patcher::patch_resolution(dir.path(), e.text);

    EXPECT_EQ(out.result, PatchResult::kPatched);
    EXPECT_EQ(out.message, std::string("Resolution Set To: ") + e.text);
    std::vector<uint8_t> want = before;
    // The expected file is the old one with four bytes replaced, so a stray write anywhere else in
    // the file fails the comparison.
    for (int i = 0; i < 4; ++i) want[kPatchedOffsets[i]] = e.bytes[i];
    std::vector<uint8_t> after = read_file(dir / "vdr3.exe");
    // Checked first and fatally, so a file of the wrong length is reported as such and not as
    // changed bytes.
    ASSERT_EQ(after.size(), kExeSize);
    EXPECT_TRUE(after == want) << "bytes other than the four changed";
    EXPECT_TRUE(read_file(dir / "vdr3.bak") == before);
    // The copy is built under a temporary name; after a success it must have been renamed to
    // vdr3.bak, not left beside it.
    EXPECT_FALSE(fs::exists(dir / "vdr3.bak.tmp"));
  }
}

// At the second run the program already holds 1920x1080. Copying it over vdr3.bak then would lose
// the last trace of 640x480, so the first backup has to stay.
TEST(PatcherPatch, SecondPatchKeepsTheOriginalInTheBackup) {
  TempDir dir;
  make_exe(dir / "vdr3.exe");
  const std::vector<uint8_t> original = read_file(dir / "vdr3.exe");

  ASSERT_EQ(patcher::patch_resolution(dir.path(), "1920x1080").result, PatchResult::kPatched);
  ASSERT_EQ(patcher::patch_resolution(dir.path(), "1280x720").result, PatchResult::kPatched);

  std::vector<uint8_t> after = read_file(dir / "vdr3.exe");
  // 1280 is 0x0500 and 720 is 0x02d0, so this confirms that the second choice really replaced the
  // first.
  EXPECT_EQ(after[kEntry], 0x00);
  EXPECT_EQ(after[kEntry + 1], 0x05);
  EXPECT_EQ(after[kEntry + 4], 0xd0);
  EXPECT_EQ(after[kEntry + 5], 0x02);
  EXPECT_TRUE(read_file(dir / "vdr3.bak") == original);
}

// The counterpart of the test above: a backup is kept for what it contains, not because a file of
// that name exists. Three unrelated bytes must give way to a true copy.
TEST(PatcherPatch, ReplacesABackupThatIsNotTheProgram) {
  TempDir dir;
  make_exe(dir / "vdr3.exe");
  const std::vector<uint8_t> original = read_file(dir / "vdr3.exe");
  write_file(dir / "vdr3.bak", {'o', 'l', 'd'});

  ASSERT_EQ(patcher::patch_resolution(dir.path(), "960x600").result, PatchResult::kPatched);
  EXPECT_TRUE(read_file(dir / "vdr3.bak") == original);
}

TEST(PatcherPatch, MissingProgramIsNotFoundAndNothingIsCreated) {
  // The empty text is tried as well, because a missing program has to be reported before the lack
  // of a choice.
  for (const char* text : {"1920x1080", ""}) {
    TempDir dir;
    patcher::PatchOutcome out = patcher::patch_resolution(dir.path(), text);
    EXPECT_EQ(out.result, PatchResult::kFileNotFound);
    EXPECT_EQ(out.message, "File Not Found !" + std::string(14, ' '));
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// An empty text is its own result, apart from kNoMatch for a text that is not on offer, and
// neither creates a backup.
TEST(PatcherPatch, NothingSelectedLeavesTheFileAlone) {
  TempDir dir;
  make_exe(dir / "vdr3.exe");
  const std::vector<uint8_t> before = read_file(dir / "vdr3.exe");

  patcher::PatchOutcome out = patcher::patch_resolution(dir.path(), "");

  EXPECT_EQ(out.result, PatchResult::kNothingSelected);
  EXPECT_EQ(out.message, "Please Select A Resolution..");
  EXPECT_TRUE(read_file(dir / "vdr3.exe") == before);
  EXPECT_FALSE(fs::exists(dir / "vdr3.bak"));
}

TEST(PatcherPatch, TextsAreMatchedExactly) {
  // Wrong letter case, a blank before, a blank after, a size that the unpatched program holds but
  // that is not on offer, and a text cut short. Trimming, ignoring case or comparing prefixes
  // would each let one of them through.
  for (const char* text : {"1280X720", " 960x600", "960x600 ", "640x480", "1280x72"}) {
    SCOPED_TRACE(text);
    TempDir dir;
    make_exe(dir / "vdr3.exe");
    const std::vector<uint8_t> before = read_file(dir / "vdr3.exe");
    patcher::PatchOutcome out = patcher::patch_resolution(dir.path(), text);
    EXPECT_EQ(out.result, PatchResult::kNoMatch);
    EXPECT_EQ(out.message, "");
    EXPECT_TRUE(read_file(dir / "vdr3.exe") == before);
    EXPECT_FALSE(fs::exists(dir / "vdr3.bak"));
  }
}

TEST(PatcherPatch, RefusesAWindowsProgramOfWrongSizeOrContent) {
  struct Case {
    const char* what;
    uint64_t size;
    uint32_t w, h;
  };
  // The first four cases spoil the length and the rest spoil the entry at the right length. In the
  // last two the low halves still read 640 and 480: 640 | 0x10000 is 0x10280, so a check of the
  // low 16 bits would accept a value that is no resolution.
  const Case cases[] = {
      {"one byte short", kExeSize - 1, 640, 480},
      {"one byte long", kExeSize + 1, 640, 480},
      {"too short to hold the entry", kEntry + 4, 640, 480},
      {"empty", 0, 640, 480},
      {"no resolution at the entry", kExeSize, 0, 0},
      {"a size no table knows", kExeSize, 641, 480},
      {"width with an upper byte set", kExeSize, 640 | 0x10000, 480},
      {"height with an upper byte set", kExeSize, 640, 480 | 0x1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_exe(dir / "vdr3.exe", c.size, c.w, c.h);
    const std::vector<uint8_t> before = read_file(dir / "vdr3.exe");
    patcher::PatchOutcome out = patcher::patch_resolution(dir.path(), "1920x1080");
    EXPECT_EQ(out.result, PatchResult::kRefused);
    EXPECT_NE(out.message.find("Nothing was changed"), std::string::npos) << out.message;
    EXPECT_TRUE(read_file(dir / "vdr3.exe") == before);
    EXPECT_FALSE(fs::exists(dir / "vdr3.bak"));
  }
}

TEST(PatcherPatch, AcceptsAProgramPatchedBeforeByAnyChoice) {
  TempDir dir;
  // 3072x768 is one of the choices but not in kTable, so the check of the entry must know the
  // patcher's own choices too, or a patched program could not be patched again.
  make_exe(dir / "vdr3.exe", kExeSize, 3072, 768);
  EXPECT_EQ(patcher::patch_resolution(dir.path(), "960x600").result, PatchResult::kPatched);
}

TEST(PatcherPatch, ProgramThatCannotBeOpenedForWritingIsUnchanged) {
  {
    // A directory in the program's place: it exists, but cannot be opened for writing.
    TempDir dir;
    fs::create_directory(dir / "vdr3.exe");
    patcher::PatchOutcome out = patcher::patch_resolution(dir.path(), "1920x1080");
    EXPECT_EQ(out.result, PatchResult::kIoFailed);
    EXPECT_NE(out.message.find("Cannot open vdr3.exe"), std::string::npos) << out.message;
    EXPECT_FALSE(fs::exists(dir / "vdr3.bak"));
  }
  {
    // An open the system refuses (a lock, another user's file).
    TempDir dir;
    make_exe(dir / "vdr3.exe");
    const std::vector<uint8_t> before = read_file(dir / "vdr3.exe");
    // The fault never runs out, so a second attempt to open the program for writing would fail as
    // well. The real file remains writable, which keeps the outcome independent of the user
    // running the test.
    FaultyIo io({.op = "open", .file = "vdr3.exe", .error = EACCES, .times = -1});
    patcher::PatchOutcome out = patcher::patch_resolution(dir.path(), "1920x1080", io);
    EXPECT_EQ(out.result, PatchResult::kIoFailed);
    EXPECT_NE(out.message.find("Permission denied"), std::string::npos) << out.message;
    EXPECT_TRUE(read_file(dir / "vdr3.exe") == before);
    EXPECT_FALSE(fs::exists(dir / "vdr3.bak"));
  }
}

TEST(PatcherPatch, ProgramWithoutWriteBitsIsReadOnlyForEveryUser) {
  // Root may open any file for writing, so only the mode tells that the file is read-only; the
  // refusal comes before the choice is looked at, as a failed open would.
  struct Case {
    const char* name;
    mode_t mode;
    const char* text;
  };
  // The empty text expects the same error as a real choice, which fixes the order of the checks.
  // Mode 0500 shows that an execute bit does not count as permission to write, and the last row
  // covers our own program.
  const Case cases[] = {
      {"vdr3.exe", 0444, "1920x1080"},
      {"vdr3.exe", 0444, ""},
      {"vdr3.exe", 0500, "960x600"},
      {"vdr3", 0444, "2560x1600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.text);
    TempDir dir;
    if (std::string(c.name) == "vdr3.exe") {
      make_exe(dir / c.name);
    } else {
      write_file(dir / c.name, own_program(1001));
    }
    // The mode is changed after the content is written, as the helpers need write access. TempDir
    // can still delete the file, since that depends on the folder and not on the file's mode.
    ASSERT_EQ(::chmod((dir / c.name).c_str(), c.mode), 0);
    const std::vector<uint8_t> before = read_file(dir / c.name);

    patcher::PatchOutcome out = patcher::patch_resolution(dir.path(), c.text);

    EXPECT_EQ(out.result, PatchResult::kIoFailed);
    EXPECT_EQ(out.message, "Cannot open " + std::string(c.name) +
                               " for reading and writing: " + std::strerror(EACCES) + ".");
    EXPECT_TRUE(out.is_error());
    EXPECT_TRUE(read_file(dir / c.name) == before);
    // The patcher must not add write bits to get past the refusal.
    EXPECT_EQ(fs::status(dir / c.name).permissions(), fs::perms(c.mode));
    EXPECT_FALSE(fs::exists(dir / "vdr3.bak"));
    EXPECT_FALSE(fs::exists(dir / "vdr3.bak.tmp"));
  }
}

TEST(PatcherPatch, FailedBackupStopsThePatchAndLeavesNoBackup) {
  struct Case {
    const char* what;
    FaultyIo::Fault fault;
  };
  // The rows follow the backup from its creation to its last step. For the silently short copy,
  // pwrite reports full counts while nothing is stored, so the patcher cannot rely on return
  // values alone and has to notice that the copy differs.
  const Case cases[] = {
      {"copy cannot be created", {.op = "open", .file = "vdr3.bak.tmp", .error = EACCES}},
      {"disk full", {.op = "pwrite", .file = "vdr3.bak.tmp", .error = ENOSPC, .times = -1}},
      {"copy silently short",
       {.op = "pwrite", .file = "vdr3.bak.tmp", .times = -1, .claim_success = true}},
      {"flush fails", {.op = "fsync", .file = "vdr3.bak.tmp"}},
      {"close fails", {.op = "close", .file = "vdr3.bak.tmp"}},
      {"rename fails", {.op = "rename", .file = "vdr3.bak.tmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_exe(dir / "vdr3.exe");
    const std::vector<uint8_t> before = read_file(dir / "vdr3.exe");
    FaultyIo io(c.fault);
    patcher::PatchOutcome out = patcher::patch_resolution(dir.path(), "1920x1080", io);
    // Without this a case would also pass for the wrong reason, for example when the backup failed
    // before the chosen call.
    EXPECT_GT(io.failures(), 0);
    EXPECT_EQ(out.result, PatchResult::kBackupFailed) << out.message;
    EXPECT_NE(out.message.find("Nothing was written"), std::string::npos) << out.message;
    EXPECT_TRUE(read_file(dir / "vdr3.exe") == before);
    // Neither name may remain: a broken vdr3.bak could later be taken for the original, and a
    // leftover copy is of no use.
    EXPECT_FALSE(fs::exists(dir / "vdr3.bak"));
    EXPECT_FALSE(fs::exists(dir / "vdr3.bak.tmp"));
  }
}

TEST(PatcherPatch, BackupBlockedOnDiskStopsThePatch) {
  TempDir dir;
  make_exe(dir / "vdr3.exe");
  const std::vector<uint8_t> before = read_file(dir / "vdr3.exe");
  // A directory under the temporary name makes the real system calls fail, so the same refusal is
  // checked here without FaultyIo.
  fs::create_directory(dir / "vdr3.bak.tmp");

  patcher::PatchOutcome out = patcher::patch_resolution(dir.path(), "1920x1080");

  EXPECT_EQ(out.result, PatchResult::kBackupFailed);
  EXPECT_TRUE(read_file(dir / "vdr3.exe") == before);
  EXPECT_FALSE(fs::exists(dir / "vdr3.bak"));
}

// Here the backup has succeeded and the program itself is being changed when the fault strikes, so
// the old entry must be put back and the file must end up equal to its first state.
TEST(PatcherPatch, FailedWriteRestoresTheOriginalEntry) {
  struct Case {
    const char* what;
    FaultyIo::Fault fault;
  };
  // The counts are chosen so that the fault is used up before the restore. In the second row one
  // call stores up to three bytes, the next reports a full disk, and the following write goes
  // through. When flush or close fails, the new bytes are already in the file. After the failed
  // close the descriptor is gone too, so the restore needs another one.
  const Case cases[] = {
      {"write fails", {.op = "pwrite", .file = "vdr3.exe"}},
      {"half the entry, then disk full",
       {.op = "pwrite", .file = "vdr3.exe", .error = ENOSPC, .times = 2, .partial = 3}},
      {"flush fails", {.op = "fsync", .file = "vdr3.exe"}},
      {"close fails", {.op = "close", .file = "vdr3.exe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_exe(dir / "vdr3.exe");
    const std::vector<uint8_t> before = read_file(dir / "vdr3.exe");
    FaultyIo io(c.fault);
    patcher::PatchOutcome out = patcher::patch_resolution(dir.path(), "1920x1080", io);
    EXPECT_EQ(out.result, PatchResult::kWriteFailed) << out.message;
    EXPECT_NE(out.message.find("The original resolution was restored."), std::string::npos)
        << out.message;
    EXPECT_TRUE(read_file(dir / "vdr3.exe") == before);
    // The backup stays even though the restore worked.
    EXPECT_TRUE(read_file(dir / "vdr3.bak") == before);
  }
}

TEST(PatcherPatch, FailedRestorePointsToTheBackup) {
  TempDir dir;
  make_exe(dir / "vdr3.exe");
  const std::vector<uint8_t> before = read_file(dir / "vdr3.exe");
  // With times -1 the restoring write fails like the first one, so the user has to be told where
  // the intact copy is.
  FaultyIo io({.op = "pwrite", .file = "vdr3.exe", .times = -1});

  patcher::PatchOutcome out = patcher::patch_resolution(dir.path(), "1920x1080", io);

  EXPECT_EQ(out.result, PatchResult::kRestoreFailed);
  EXPECT_NE(out.message.find("vdr3.bak holds the original program"), std::string::npos)
      << out.message;
  EXPECT_TRUE(read_file(dir / "vdr3.bak") == before);
}

TEST(PatcherPatch, PatchesOurOwnProgramFoundByItsTableTail) {
  TempDir dir;
  // An odd offset, so a search that steps by four or eight bytes would miss the table.
  const size_t table_at = 1001;
  const std::vector<uint8_t> original = own_program(table_at);
  write_file(dir / "vdr3", original);

  patcher::PatchOutcome out = patcher::patch_resolution(dir.path(), "2560x1600");
  ASSERT_EQ(out.result, PatchResult::kPatched) << out.message;
  EXPECT_EQ(out.message, "Resolution Set To: 2560x1600");
  std::vector<uint8_t> want = original;
  put_u32(want, table_at, 2560);
  put_u32(want, table_at + 4, 1600);
  EXPECT_TRUE(read_file(dir / "vdr3") == want);
  EXPECT_TRUE(read_file(dir / "vdr3.bak") == original);

  // Entry 0 now reads 2560x1600, so the table can be recognised by its other six entries but not
  // by the whole 56 bytes. The backup must still be the first program.
  ASSERT_EQ(patcher::patch_resolution(dir.path(), "960x600").result, PatchResult::kPatched);
  EXPECT_TRUE(read_file(dir / "vdr3.bak") == original);
}

// With both programs in the folder one call changes vdr3.exe and leaves vdr3 as it is. The byte
// checked is the high byte of 1920, 0x07.
TEST(PatcherPatch, TheWindowsProgramComesBeforeOurs) {
  TempDir dir;
  make_exe(dir / "vdr3.exe");
  const std::vector<uint8_t> ours = own_program(500);
  write_file(dir / "vdr3", ours);

  ASSERT_EQ(patcher::patch_resolution(dir.path(), "1920x1080").result, PatchResult::kPatched);
  EXPECT_EQ(read_file(dir / "vdr3.exe")[kEntry + 1], 0x07);
  EXPECT_TRUE(read_file(dir / "vdr3") == ours);
}

TEST(PatcherPatch, RefusesOurProgramWithoutOneUsableTable) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> no_table(4000, 0x5a);
  // The table starts at byte 0, and cutting four bytes leaves the tail at offset 4. Entry 0 would
  // need the eight bytes before the tail, so a patcher that subtracts 8 without a check would go
  // below zero.
  std::vector<uint8_t> no_room = own_program(0);
  no_room.erase(no_room.begin(), no_room.begin() + 4);  // entry 0 cut to half
  // Two tables are refused because nothing tells which one the program uses. In the last case the
  // tail is found, but 12345x480 in front of it is no known size.
  const Case cases[] = {
      {"no table", no_table},
      {"table twice", own_program(700, 2)},
      {"no room for entry 0", no_room},
      {"entry 0 is no resolution", own_program(700, 1, 12345)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir / "vdr3", c.bytes);
    patcher::PatchOutcome out = patcher::patch_resolution(dir.path(), "1920x1080");
    EXPECT_EQ(out.result, PatchResult::kRefused) << out.message;
    EXPECT_TRUE(read_file(dir / "vdr3") == c.bytes);
    EXPECT_FALSE(fs::exists(dir / "vdr3.bak"));
  }
}

namespace {

// Real calls, counting what is read.
class CountingIo : public FaultyIo {
 public:
  CountingIo() : FaultyIo(Fault{}) {}
  ssize_t pread(int fd, void* buf, size_t n, off_t off) override {
    // Counts the bytes asked for, not those returned, so a single oversized request shows even if
    // the file is shorter than that.
    largest = std::max(largest, n);
    total += n;
    return FaultyIo::pread(fd, buf, n, off);
  }
  size_t largest = 0;
  uint64_t total = 0;
};

}  // namespace

TEST(PatcherPatch, AHugeFileNamedLikeOurProgramIsRefusedUnread) {
  TempDir dir;
  int fd = ::open((dir / "vdr3").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // 3 GiB of hole. Reading it would give zeros and take long, so the patcher has to decide from
  // the length alone.
  ASSERT_EQ(::ftruncate(fd, off_t(3ull << 30)), 0);  // sparse: no disk taken
  ::close(fd);
  CountingIo io;
  patcher::PatchOutcome out = patcher::patch_resolution(dir.path(), "1920x1080", io);
  EXPECT_EQ(out.result, PatchResult::kRefused) << out.message;
  EXPECT_NE(out.message.find("not the game"), std::string::npos) << out.message;
  // Zero bytes requested proves that the refusal came before any read through the interface.
  EXPECT_EQ(io.total, 0u);
  EXPECT_FALSE(fs::exists(dir / "vdr3.bak"));
}

// The patcher's own piece size, so the border cases below move along if that constant is changed.
constexpr size_t kPiece = patcher::kReadPieceBytes;
TEST(PatcherPatch, OurProgramIsSearchedInPiecesAcrossTheirBorders) {
  // The table's tail starts in the first piece and ends in the second.
  for (size_t table_at : {kPiece - 30, kPiece - 8}) {
    SCOPED_TRACE(table_at);
    TempDir dir;
    std::vector<uint8_t> original = own_program(table_at);
    // Sets the length to two pieces and 77 bytes, so the search also meets a short last piece. For
    // a table at kPiece - 30, the tail begins 8 bytes later, 22 bytes before the border, and its
    // other 26 bytes lie beyond. For kPiece - 8, entry 0 ends exactly at the border.
    original.resize(kPiece * 2 + 77, 0x5a);
    write_file(dir / "vdr3", original);
    CountingIo io;
    ASSERT_EQ(patcher::patch_resolution(dir.path(), "1920x1080", io).result, PatchResult::kPatched);
    // Keeps the search from passing by simply loading the whole file at once.
    EXPECT_LE(io.largest, kPiece);
    std::vector<uint8_t> want = original;
    put_u32(want, table_at, 1920);
    put_u32(want, table_at + 4, 1080);
    EXPECT_TRUE(read_file(dir / "vdr3") == want);
  }
}

// The patcher's own start clears the copy before it opens its window: run without a display, the
// program ends right after.
TEST(PatcherPatch, AStaleBackupCopyIsRemovedAtTheNextStart) {
  TempDir dir;
  // The unfinished copy has to go, while the finished backup written next must survive with its
  // bytes unchanged.
  write_file(dir / "vdr3.bak.tmp", {1, 2, 3});
  write_file(dir / "vdr3.bak", {4, 5, 6});
  // Everything the child needs is made before the fork: between fork and exec only calls that
  // take no lock are safe in a program with threads.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    // DISPLAY is dropped so the child cannot open a window on the machine running the tests.
    // ASAN_OPTIONS is dropped because a value of our own is added below, and the name should
    // appear once.
    if (!kv.starts_with("DISPLAY=") && !kv.starts_with("ASAN_OPTIONS=")) env.push_back(kv);
  }
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  // These pointers lead into the strings of env, so env must not grow or change from here until
  // execve. The null pointer marks the end of the list.
  std::vector<char*> envp;
  for (std::string& kv : env) envp.push_back(kv.data());
  envp.push_back(nullptr);
  char arg0[] = "respatch";
  char* argv[] = {arg0, nullptr};
  const std::string folder = dir.path().string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Codes 126 and 127 mark a failed chdir and a failed execve. _exit leaves at once, without
    // running the exit handlers or flushing the buffers copied from the test process.
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execve(build_paths::kPatcherProgram, argv, envp.data());
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  // The program may well end with an error for want of a display, so success is not demanded, just
  // that it was started.
  EXPECT_LT(WEXITSTATUS(status), 126);  // the program ran
  EXPECT_FALSE(fs::exists(dir / "vdr3.bak.tmp"));
  EXPECT_EQ(read_file(dir / "vdr3.bak"), (std::vector<uint8_t>{4, 5, 6}));
}

TEST(PatcherPatch, AStaleBackupCopyIsRemoved) {
  TempDir dir;
  write_file(dir / "vdr3.bak.tmp", {1, 2, 3});
  write_file(dir / "vdr3", std::vector<uint8_t>(100, 0));  // refused, backup never started
  // The cleanup must not depend on a backup being made: this run is refused, and the old copy is
  // gone all the same.
  EXPECT_EQ(patcher::patch_resolution(dir.path(), "1920x1080").result, PatchResult::kRefused);
  EXPECT_FALSE(fs::exists(dir / "vdr3.bak.tmp"));
}

/*
 * Runs the file layer against real files in a temporary folder: opening, positioned reads and
 * writes, listings and folder creation. Failed opens are checked by their error code as well as
 * their result, since callers can tell a missing file, a folder and a pipe apart by it. The last
 * test covers os::Beneath, a root plus a relative path, whose walk refuses symbolic links below
 * the root. A process-wide fault hook lets one test break off a transfer, and the fixture clears
 * it after each test.
 */
#include "platform/os/file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <functional>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pipe_wait.h"

namespace {
namespace fs = std::filesystem;

class FileTest : public testing::Test {
 protected:
  void SetUp() override {
    // Has to be a writable array: mkdtemp replaces the X's in place, and the result is the
    // folder's name.
    char pattern[] = "/tmp/vdr3_file_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The hook outlives the test that set it, so leaving it in place would make reads in later
    // tests fail.
    os::set_io_fault_hook(nullptr);
    fs::remove_all(dir_);
  }
  void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

TEST_F(FileTest, WriteOpenKeepsTheRestOfTheFile) {
  fs::path p = dir_ / "f";
  write_file(p, std::string(200, 'o'));
  os::File f;
  ASSERT_TRUE(f.open_write(p));
  std::string fresh(100, 'n');
  // Writes 100 bytes at offset 0 of a 200-byte file; the second half must survive, which it would
  // not if opening for writing truncated by default.
  os::IoResult r = f.pwrite(fresh.data(), 100, 0);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.bytes, 100u);
  f.close();
  EXPECT_EQ(read_all(p), std::string(100, 'n') + std::string(100, 'o'));
}

TEST_F(FileTest, WriteOpenCreatesAndTruncatesOnlyWhenAsked) {
  fs::path p = dir_ / "g";
  os::File f;
  ASSERT_TRUE(f.open_write(p));
  EXPECT_EQ(f.size(), 0u);
  f.close();
  write_file(p, "abc");
  ASSERT_TRUE(f.open_write(p, true));
  EXPECT_EQ(f.size(), 0u);
}

TEST_F(FileTest, PositionedReadStopsQuietlyAtTheEnd) {
  fs::path p = dir_ / "h";
  write_file(p, "0123456789");
  os::File f;
  ASSERT_TRUE(f.open_read(p));
  char buf[8] = {};
  // Offset 6 of a 10-byte file leaves 4 bytes, so a request for 8 comes back short but without an
  // error. Callers must look at bytes, not just ok(). Starting beyond the end gives 0 bytes in the
  // same way.
  os::IoResult r = f.pread(buf, 8, 6);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.bytes, 4u);
  EXPECT_EQ(std::string(buf, 4), "6789");
  r = f.pread(buf, 8, 100);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.bytes, 0u);
}

TEST_F(FileTest, ReadOpenRefusesMissingFilesAndFolders) {
  os::File f;
  EXPECT_FALSE(f.open_read(dir_ / "missing"));
  EXPECT_EQ(f.error(), ENOENT);
  EXPECT_FALSE(f.open_read(dir_));
  EXPECT_FALSE(f.is_open());
  char c;
  // After failed opens the object holds no file, and a read reports EBADF instead of touching the
  // buffer's source.
  EXPECT_EQ(f.pread(&c, 1, 0).error, EBADF);
}

// A named pipe nobody writes to (or reads from) would hold an open for ever; a device is no file.
TEST_F(FileTest, NamedPipesAndDevicesAreRefusedWithoutWaiting) {
  const fs::path pipe = dir_ / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::function<bool(os::File&)> open;
    // A folder keeps its own code, EISDIR, while pipes and devices share kNotRegularFile.
    int error;
  };
  const Case cases[] = {
      {"pipe, read", [&](os::File& f) { return f.open_read(pipe); }, os::kNotRegularFile},
      {"pipe, write", [&](os::File& f) { return f.open_write(pipe, true); }, os::kNotRegularFile},
      {"pipe beneath, read",
       [&](os::File& f) {
         return f.open_read(os::Beneath{dir_, "pipe"});
       },
       os::kNotRegularFile},
      {"device, read", [](os::File& f) { return f.open_read("/dev/zero"); }, os::kNotRegularFile},
      {"device, write", [](os::File& f) { return f.open_write("/dev/null", true); },
       os::kNotRegularFile},
      {"folder, read", [&](os::File& f) { return f.open_read(dir_); }, EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    os::File f;
    // Starts as true so that the check below also fails if the callback never gets to store its
    // result.
    bool opened = true;
    EXPECT_TRUE(test::returns_without_waiting(pipe, [&] { opened = c.open(f); }));
    EXPECT_FALSE(opened);
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(f.error(), c.error);
  }
  EXPECT_NE(os::open_error_text(os::kNotRegularFile).find("not a regular file"), std::string::npos);
}

TEST_F(FileTest, FaultHookFailsATransferHalfWay) {
  fs::path p = dir_ / "k";
  write_file(p, std::string(100, 'x'));
  os::set_io_fault_hook([](os::IoOp op, uint64_t, uint32_t) {
    // Reads stop after 40 bytes with EIO; for other operations the empty IoFault means no fault.
    // The result must carry both the partial count and the error.
    return op == os::IoOp::Read ? os::IoFault{40, EIO} : os::IoFault{};
  });
  os::File f;
  ASSERT_TRUE(f.open_read(p));
  std::vector<char> buf(100);
  os::IoResult r = f.pread(buf.data(), 100, 0);
  EXPECT_EQ(r.bytes, 40u);
  EXPECT_EQ(r.error, EIO);
}

TEST_F(FileTest, ListingHasDotEntriesFirstThenNamesInOrder) {
  write_file(dir_ / "b", "");
  write_file(dir_ / "a", "");
  fs::create_directory(dir_ / "C");
  auto names = os::list_directory(dir_);
  ASSERT_TRUE(names.has_value());
  // Names sort by byte value, so upper-case C comes before a and b.
  EXPECT_EQ(*names, (std::vector<std::string>{".", "..", "C", "a", "b"}));
  EXPECT_FALSE(os::list_directory(dir_ / "missing").has_value());
}

TEST_F(FileTest, CreateDirectoryTellsWhetherTheFolderIsThere) {
  EXPECT_TRUE(os::create_directory(dir_ / "new"));
  EXPECT_TRUE(os::create_directory(dir_ / "new"));  // already there
  // Makes one level only and fails when the parent is missing; create_directories below makes the
  // whole chain.
  EXPECT_FALSE(os::create_directory(dir_ / "no" / "parent"));
  write_file(dir_ / "file", "");
  // Something with that name exists, but it is a file, so the answer is false: success means a
  // folder is there.
  EXPECT_FALSE(os::create_directory(dir_ / "file"));
  EXPECT_TRUE(os::create_directories(dir_ / "x" / "y"));
  EXPECT_TRUE(os::is_directory(dir_ / "x" / "y"));
  EXPECT_TRUE(os::exists(dir_ / "file"));
  EXPECT_FALSE(os::exists(dir_ / "nothing"));
}

// Links put below the root after any check of the path: the walk itself refuses them.
TEST_F(FileTest, BeneathARootNoLinkIsFollowed) {
  const fs::path root = dir_ / "root";
  const fs::path outside = dir_ / "outside";
  fs::create_directories(root / "real");
  fs::create_directories(outside);
  write_file(outside / "secret", "keep");
  write_file(root / "real" / "f", "inner");
  // Links to folders and to files, leading outside and inside the root, and one whose target does
  // not exist: the refusal must not depend on where a link goes.
  fs::create_directory_symlink(outside, root / "out");
  fs::create_symlink(outside / "secret", root / "file");
  fs::create_symlink(outside / "new", root / "dangling");
  fs::create_directory_symlink(root / "real", root / "in");
  fs::create_symlink(root / "real" / "f", root / "inf");

  struct Case {
    const char* relative;
    int error;
  } refused[] = {
      {"out", ELOOP},            // a folder outside
      {"out/secret", ELOOP},     // a file in it
      {"out/new", ELOOP},        // a file to be made in it
      {"file", ELOOP},           // a file outside
      {"dangling", ELOOP},       // a file outside, not there yet
      {"in", ELOOP},             // a folder inside
      {"in/f", ELOOP},           // a file in it
      {"inf", ELOOP},            // a file inside
      {"real/../file", EINVAL},  // no stepping back
  };
  // Opening for reading and for writing must give the same error. The path with ".." expects
  // EINVAL, not the ELOOP its last part would earn, because stepping back is refused in its own
  // right.
  for (const Case& c : refused) {
    const os::Beneath place{root, c.relative};
    os::File f;
    EXPECT_FALSE(f.open_read(place)) << c.relative;
    EXPECT_EQ(f.error(), c.error) << c.relative;
    EXPECT_FALSE(f.open_write(place)) << c.relative;
    EXPECT_EQ(f.error(), c.error) << c.relative;
    EXPECT_FALSE(os::create_directory(place)) << c.relative;
    EXPECT_FALSE(os::is_directory(place)) << c.relative;
    EXPECT_FALSE(os::list_directory(place).has_value()) << c.relative;
  }
  EXPECT_EQ(read_all(outside / "secret"), "keep");
  EXPECT_EQ(read_all(root / "real" / "f"), "inner");
  // Had the write open followed "out/new" or "dangling", a file named new would now be beside
  // secret.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(outside), {}),
            std::vector<fs::path>{outside / "secret"});

  // What is no link works as the plain calls do; listings leave links out.
  os::File f;
  ASSERT_TRUE(f.open_write(os::Beneath{root, "real/g"}));
  EXPECT_TRUE(f.pwrite("new", 3, 0).ok());
  ASSERT_TRUE(f.open_read(os::Beneath{root, "real/g"}));
  char buf[3] = {};
  EXPECT_EQ(f.pread(buf, 3, 0).bytes, 3u);
  EXPECT_EQ(std::string(buf, 3), "new");
  f.close();
  EXPECT_FALSE(f.open_read(os::Beneath{root, "real"}));  // a folder is no file
  EXPECT_FALSE(f.open_read(os::Beneath{root, "real/missing"}));
  EXPECT_EQ(f.error(), ENOENT);
  EXPECT_TRUE(os::create_directory(os::Beneath{root, "real/d"}));
  EXPECT_TRUE(os::create_directory(os::Beneath{root, "real/d"}));  // already there
  EXPECT_TRUE(os::is_directory(os::Beneath{root, "real/d"}));
  EXPECT_TRUE(os::is_directory(os::Beneath{root, ""}));
  // An empty relative path means the root itself. The five links made above are missing from the
  // listing, which leaves the one real folder.
  EXPECT_EQ(os::list_directory(os::Beneath{root, ""}),
            (std::vector<std::string>{".", "..", "real"}));

  // The root may itself be a link.
  fs::create_directory_symlink(root, dir_ / "alias");
  // The ban on links covers the relative part, not the root the caller chose. d and g were made by
  // the steps above.
  EXPECT_EQ(os::list_directory(os::Beneath{dir_ / "alias", "real"}),
            (std::vector<std::string>{".", "..", "d", "f", "g"}));
  EXPECT_TRUE(f.open_read(os::Beneath{dir_ / "alias", "real/f"}));
}

}  // namespace

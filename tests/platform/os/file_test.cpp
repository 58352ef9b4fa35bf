#include "platform/os/file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

class FileTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vdr3_file_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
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
  EXPECT_EQ(f.pread(&c, 1, 0).error, EBADF);
}

TEST_F(FileTest, FaultHookFailsATransferHalfWay) {
  fs::path p = dir_ / "k";
  write_file(p, std::string(100, 'x'));
  os::set_io_fault_hook([](os::IoOp op, uint64_t, uint32_t) {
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
  EXPECT_EQ(*names, (std::vector<std::string>{".", "..", "C", "a", "b"}));
  EXPECT_FALSE(os::list_directory(dir_ / "missing").has_value());
}

TEST_F(FileTest, CreateDirectoryTellsWhetherTheFolderIsThere) {
  EXPECT_TRUE(os::create_directory(dir_ / "new"));
  EXPECT_TRUE(os::create_directory(dir_ / "new"));  // already there
  EXPECT_FALSE(os::create_directory(dir_ / "no" / "parent"));
  write_file(dir_ / "file", "");
  EXPECT_FALSE(os::create_directory(dir_ / "file"));
  EXPECT_TRUE(os::create_directories(dir_ / "x" / "y"));
  EXPECT_TRUE(os::is_directory(dir_ / "x" / "y"));
  EXPECT_TRUE(os::exists(dir_ / "file"));
  EXPECT_FALSE(os::exists(dir_ / "nothing"));
}

}  // namespace

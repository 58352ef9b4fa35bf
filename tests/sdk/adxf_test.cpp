/*
 * Exercises file access by number on real files in a temporary data folder, one folder per test.
 * Files are filled with a pattern computed from the byte offset, so a buffer's contents show which
 * part of the file was read. Most tests open a handle, start a read with ADXF_ReadNw and finish it
 * with ADXF_GetStat or ADXF_StopNw before looking at the buffer. An I/O fault hook forces failed
 * reads, and a BoxRecorder counts the reports they and wrong uses cause. The hook, the environment
 * variable and the list of open handles are shared by the whole process, so TearDown resets them.
 */
#include "sdk/adxf.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "platform/os/file.h"
#include "platform/os/user_folders.h"
#include "sdk/file_names.h"

namespace {
namespace fs = std::filesystem;

// File numbers of the table used here.
constexpr int32_t kArea100 = 796;  // "Area\area100.ldt"
constexpr int32_t kArea101 = 801;  // "Area\area101.ldt"
constexpr int32_t kArea102 = 804;  // "Area\area102.ldt"
constexpr int32_t kArea108 = 3;    // "Area\area108.ldt"

// The second term tells sectors apart: 7 * 2048 is a multiple of 256, so without it each sector
// would hold the same bytes. With it, offset 0 gives 0, 2048 gives 1 and 6144 gives 3.
uint8_t pattern_byte(uint32_t offset) { return uint8_t(offset * 7 + offset / 2048); }

int open_descriptors() {
  int n = 0;
  // The iterator's own descriptor is counted too, so the result is meant for comparing two calls,
  // not as an exact number.
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) n += e.path().empty() ? 0 : 1;
  return n;
}

class Adxf : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/vdr3_adxf_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Copied from a disc in upper case: the table's names still find the files.
    fs::create_directories(dir_ / "AREA");
    setenv("VDR3_DATA", dir_.c_str(), 1);
  }
  void TearDown() override {
    // The hook goes first so that no fault strikes the cleanup. Handles are closed before their
    // files are removed; a test stopped by a failed ASSERT may have left some open.
    os::set_io_fault_hook(nullptr);
    AdxfCloseOpenHandles();
    unsetenv("VDR3_DATA");
    fs::remove_all(dir_);
  }
  // Writes `size` pattern bytes as the table's file (folder and name in upper case).
  void make_file(const std::string& upper_name, uint32_t size) {
    std::vector<char> bytes(size);
    for (uint32_t i = 0; i < size; ++i) bytes[i] = char(pattern_byte(i));
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test opens it.
    std::ofstream(dir_ / "AREA" / upper_name, std::ios::binary).write(bytes.data(), size);
  }
  // Here `from` is the offset in the file and `at` the index in the buffer.
  static bool holds_pattern(const std::vector<uint8_t>& buf, uint32_t from, uint32_t at,
                            uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
      if (buf[at + i] != pattern_byte(from + i)) return false;
    return true;
  }
  fs::path dir_;
};

// Sizes round up to sectors of 2048 bytes: 2048 is still one, 2049 needs two, and an empty file
// has none.
TEST_F(Adxf, SizeInWholeSectors) {
  struct Case {
    int32_t number;
    const char* name;
    uint32_t bytes;
    int32_t sectors;
  } cases[] = {
      {kArea100, "AREA100.LDT", 0, 0},
      {kArea101, "AREA101.LDT", 1, 1},
      {kArea102, "AREA102.LDT", 2048, 1},
      {kArea108, "AREA108.LDT", 2049, 2},
  };
  for (const Case& c : cases) {
    make_file(c.name, c.bytes);
    AdxfHandle* h = ADXF_OpenAfs(1, c.number);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ADXF_GetFsizeSct(h), c.sectors) << c.name;
    ADXF_Close(h);
  }
}

TEST_F(Adxf, SeekToSectorThreeThenReadOneDeliversItsBytes) {
  make_file("AREA100.LDT", 5 * 2048);
  AdxfHandle* h = ADXF_OpenAfs(1, kArea100);
  std::vector<uint8_t> buf(2048);
  EXPECT_EQ(ADXF_Seek(h, 3, 0), 3);
  EXPECT_EQ(ADXF_ReadNw(h, 1, buf.data()), 0);
  EXPECT_EQ(ADXF_GetStat(h), kAdxfStatReadEnd);  // never 2
  // Sector 3 starts at 3 * 2048 = 6144.
  EXPECT_TRUE(holds_pattern(buf, 6144, 0, 2048));
  EXPECT_FALSE(AdxfReadFailed(h));
  ADXF_Close(h);
}

TEST_F(Adxf, ReadsWithoutAPollBetweenThemAreConsecutive) {
  make_file("AREA100.LDT", 4 * 2048);
  AdxfHandle* h = ADXF_OpenAfs(1, kArea100);
  std::vector<uint8_t> a(2048), b(4096);
  ADXF_ReadNw(h, 1, a.data());
  // This read is issued while the first has not been polled to its end, and must still start at
  // byte 2048, where the first stops.
  ADXF_ReadNw(h, 2, b.data());
  EXPECT_EQ(ADXF_GetStat(h), kAdxfStatReadEnd);
  EXPECT_TRUE(holds_pattern(a, 0, 0, 2048));
  EXPECT_TRUE(holds_pattern(b, 2048, 0, 4096));
  EXPECT_EQ(h->file->StreamPosition(), 3u * 2048);
  ADXF_StopNw(h);
  EXPECT_EQ(h->status, kAdxfStatStop);
  ADXF_Close(h);
}

TEST_F(Adxf, ShortLastReadIsNotAnError) {
  make_file("AREA100.LDT", 3000);
  AdxfHandle* h = ADXF_OpenAfs(1, kArea100);
  std::vector<uint8_t> buf(4096, 0xEE);
  ADXF_ReadNw(h, 2, buf.data());
  EXPECT_EQ(ADXF_GetStat(h), kAdxfStatReadEnd);
  EXPECT_TRUE(holds_pattern(buf, 0, 0, 3000));
  EXPECT_FALSE(AdxfReadFailed(h));
  // Two sectors ask for 4096 bytes, but the position stops at the file's 3000.
  EXPECT_EQ(h->file->StreamPosition(), 3000u);
  ADXF_Close(h);
}

TEST_F(Adxf, FailedReadZeroFillsMovesOnAndStillEnds) {
  test::BoxRecorder boxes;
  make_file("AREA100.LDT", 4 * 2048);
  AdxfHandle* h = ADXF_OpenAfs(1, kArea100);
  // Each read moves 1000 bytes and then fails with EIO.
  os::set_io_fault_hook([](os::IoOp op, uint64_t, uint32_t) {
    return op == os::IoOp::Read ? os::IoFault{1000, EIO} : os::IoFault{};
  });
  std::vector<uint8_t> buf(4096, 0xAA);
  ADXF_ReadNw(h, 2, buf.data());
  EXPECT_EQ(ADXF_GetStat(h), kAdxfStatReadEnd);
  EXPECT_TRUE(AdxfReadFailed(h));
  EXPECT_TRUE(holds_pattern(buf, 0, 0, 1000));
  // The rest of the request, 4096 - 1000 = 3096 bytes, must be zeros, with none of the 0xAA
  // filling left.
  EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 1000, buf.end()), std::vector<uint8_t>(3096, 0));
  EXPECT_EQ(boxes.reports("cfile", 88), 1u);

  // The next read continues after the sectors asked for, not inside them.
  os::set_io_fault_hook(nullptr);
  ADXF_ReadNw(h, 1, buf.data());
  EXPECT_EQ(ADXF_GetStat(h), kAdxfStatReadEnd);
  EXPECT_TRUE(holds_pattern(buf, 4096, 0, 2048));
  EXPECT_TRUE(AdxfReadFailed(h));  // the handle keeps the failure
  ADXF_Close(h);
}

TEST_F(Adxf, FailedReadAtTheEndMovesOnlyToTheEnd) {
  make_file("AREA100.LDT", 5000);
  AdxfHandle* h = ADXF_OpenAfs(1, kArea100);
  // Sector 2 starts at 4096, which leaves 904 bytes. Moving on by the full request would reach
  // 8192, so the position has to be held at 5000.
  ADXF_Seek(h, 2, 0);
  os::set_io_fault_hook([](os::IoOp, uint64_t, uint32_t) { return os::IoFault{0, EIO}; });
  std::vector<uint8_t> buf(4096, 0xAA);
  ADXF_ReadNw(h, 2, buf.data());
  // Stopping, rather than polling, completes the read here.
  ADXF_StopNw(h);
  EXPECT_TRUE(AdxfReadFailed(h));
  EXPECT_EQ(h->file->StreamPosition(), 5000u);
  EXPECT_EQ(buf, std::vector<uint8_t>(4096, 0));
  ADXF_Close(h);
}

TEST_F(Adxf, MissingFileGivesOneReportAndAnEmptyHandle) {
  test::BoxRecorder boxes;
  AdxfHandle* h = ADXF_OpenAfs(1, kArea100);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(boxes.reports("cfile", 63), 1u);
  // One box is the once-only report, the other the message for the user. The ASSERT also guards
  // the index below.
  ASSERT_EQ(boxes.count(), 2u);
  // The design's text first, then where the file was looked for and how to look elsewhere.
  const std::string& text = boxes.boxes()[0].text;
  EXPECT_TRUE(text.starts_with("cannot open file Area\\area100.ldt in the data folder ")) << text;
  EXPECT_NE(text.find(os::data_folder().string()), std::string::npos) << text;
  EXPECT_NE(text.find("VDR3_DATA"), std::string::npos) << text;
  EXPECT_EQ(boxes.boxes()[0].caption, "ERROR");
  EXPECT_EQ(ADXF_GetFsizeSct(h), 0);
  // A read starts and ends at once with nothing moved, so a caller waiting for the end of the
  // read does not wait for ever; the open's report is the only one.
  std::vector<uint8_t> buf(2048, 0x5A);
  ADXF_ReadNw(h, 1, buf.data());
  // The field is read directly because ADXF_GetStat would already move the state on to the end.
  EXPECT_EQ(h->status, kAdxfStatReading);
  EXPECT_EQ(ADXF_GetStat(h), kAdxfStatReadEnd);
  EXPECT_EQ(buf, std::vector<uint8_t>(2048, 0x5A));
  EXPECT_FALSE(AdxfReadFailed(h));
  EXPECT_EQ(h->file->StreamPosition(), 0u);
  ADXF_ReadNw(h, 2, buf.data());  // the next read from the end state
  EXPECT_EQ(ADXF_GetStat(h), kAdxfStatReadEnd);
  ADXF_StopNw(h);
  EXPECT_EQ(ADXF_GetStat(h), kAdxfStatStop);
  EXPECT_EQ(boxes.count(), 2u);
  ADXF_Close(h);
  // A second open shows its box again, but not the once-only report.
  AdxfHandle* again = ADXF_OpenAfs(1, kArea100);
  EXPECT_EQ(boxes.reports("cfile", 63), 1u);
  EXPECT_EQ(boxes.count(), 3u);
  ADXF_Close(again);
}

TEST_F(Adxf, UnsupportedUsesAreReported) {
  test::BoxRecorder boxes;
  EXPECT_EQ(ADXF_Open("HST:x", nullptr), nullptr);
  EXPECT_EQ(boxes.reports("libadxf", 194), 1u);

  make_file("AREA100.LDT", 4 * 2048);
  AdxfHandle* h = ADXF_OpenAfs(1, kArea100);
  std::vector<uint8_t> buf(2048);
  EXPECT_EQ(ADXF_Seek(h, 1, 1), 1);  // from the start all the same
  EXPECT_EQ(boxes.reports("libadxf", 444), 1u);
  ADXF_ReadNw(h, 1, buf.data());
  ADXF_GetStat(h);
  EXPECT_TRUE(holds_pattern(buf, 2048, 0, 2048));

  // The count is the first number past the table's last entry.
  AdxfHandle* bad = ADXF_OpenAfs(1, kFileNameCount);
  EXPECT_EQ(boxes.reports("libadxf", 160), 1u);
  EXPECT_EQ(ADXF_GetFsizeSct(bad), 0);
  ADXF_Close(bad);
  ADXF_Close(h);
}

TEST_F(Adxf, ClosingTwiceReportsAndFreesOnce) {
  test::BoxRecorder boxes;
  make_file("AREA100.LDT", 10);
  AdxfHandle* h = ADXF_OpenAfs(1, kArea100);
  ADXF_Close(h);
  ADXF_Close(h);  // already gone: reported, not freed again
  EXPECT_EQ(boxes.reports("libadxf", 251), 1u);
  EXPECT_TRUE(AdxfOpenHandles().empty());
}

TEST_F(Adxf, ExitWalkClosesHandlesLeftOpen) {
  make_file("AREA100.LDT", 10);
  make_file("AREA101.LDT", 10);
  // Taken after the files are written, so the difference comes from the two opens alone.
  int before = open_descriptors();
  // The returned handles are dropped on purpose: the walk has to find them through the list of
  // open handles.
  ADXF_OpenAfs(1, kArea100);
  ADXF_OpenAfs(1, kArea101);
  EXPECT_EQ(AdxfOpenHandles().size(), 2u);
  EXPECT_EQ(open_descriptors(), before + 2);
  AdxfCloseOpenHandles();
  EXPECT_TRUE(AdxfOpenHandles().empty());
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(Adxf, ArchiveCallsSucceedAtOnce) {
  ADXF_Init();
  EXPECT_EQ(AdxfOpenArchiveStub(1, "CDV:\\IMAGE.AFS", nullptr, nullptr), 0);
  EXPECT_EQ(AdxfArchiveStatus(1), kAdxfArchiveLoaded);
}

TEST_F(Adxf, ImagePathStaysUnderTheDataFolder) {
  // The folder is matched without regard to case and takes its spelling on disk, AREA. No such
  // file exists in this test, so the file name keeps the spelling asked for.
  EXPECT_EQ(AdxfImagePath("area\\Area100.ldt"), dir_ / "AREA" / "Area100.ldt");
  // A step to the parent and a path from the root both give an empty path.
  EXPECT_TRUE(AdxfImagePath("..\\x").empty());
  EXPECT_TRUE(AdxfImagePath("\\etc\\passwd").empty());
  EXPECT_FALSE(AdxfAppFolder().empty());
}

}  // namespace

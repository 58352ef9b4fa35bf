// The resolution table as the patcher finds it in the built program file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "build_paths.h"
#include "patcher/patch.h"
#include "shell/resolution_table.h"

namespace {

namespace fs = std::filesystem;

TEST(ResolutionTable, PatcherRewritesEntryZeroOfTheBuiltProgram) {
  char pattern[] = "/tmp/vdr3_res_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  fs::copy_file(build_paths::kGameProgram, folder / "vdr3");

  const patcher::PatchOutcome outcome = patcher::patch_resolution(folder, "1280x720");
  EXPECT_EQ(outcome.result, patcher::PatchResult::kPatched) << outcome.message;

  // The sanitized program is some 100 MB: it is read in one call and searched with memmem,
  // which a byte-wise stream iterator and std::search at -O0 take a minute over.
  std::ifstream in(folder / "vdr3", std::ios::binary);
  std::vector<char> bytes(size_t(fs::file_size(folder / "vdr3")));
  in.read(bytes.data(), std::streamsize(bytes.size()));
  ASSERT_EQ(size_t(in.gcount()), bytes.size());
  // The table in the file: entry 0 as patched, then the program's entries 1 to 6.
  ResolutionEntry want[kResolutionCount];
  std::memcpy(want, ResolutionTable, sizeof want);
  want[0] = {1280, 720};
  EXPECT_NE(memmem(bytes.data(), bytes.size(), want, sizeof want), nullptr);
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace

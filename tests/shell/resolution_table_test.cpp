// The resolution table as the patcher finds it in the built program file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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

  std::ifstream in(folder / "vdr3", std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  // The table in the file: entry 0 as patched, then the program's entries 1 to 6.
  ResolutionEntry want[kResolutionCount];
  std::memcpy(want, ResolutionTable, sizeof want);
  want[0] = {1280, 720};
  const char* w = reinterpret_cast<const char*>(want);
  auto at = std::search(bytes.begin(), bytes.end(), w, w + sizeof want);
  EXPECT_NE(at, bytes.end());
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace

#include "platform/os/user_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

// The data folder: the one the environment names, else "Image" beside the program, the same on
// every call.
TEST(UserFolders, DataFolderIsNamedOrBesideTheProgram) {
  const char* old = getenv("VDR3_DATA");
  const std::string kept = old ? old : "";
  const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path();
  struct Case {
    const char* env;  // null: unset
    fs::path want;
  } cases[] = {
      {"/some/where/data", "/some/where/data"}, {nullptr, exe / "Image"}, {"", exe / "Image"}};
  for (const Case& c : cases) {
    if (c.env)
      setenv("VDR3_DATA", c.env, 1);
    else
      unsetenv("VDR3_DATA");
    EXPECT_EQ(os::data_folder(), c.want) << (c.env ? c.env : "(unset)");
    EXPECT_EQ(os::data_folder(), c.want) << "second call";
  }
  if (old)
    setenv("VDR3_DATA", kept.c_str(), 1);
  else
    unsetenv("VDR3_DATA");
}

}  // namespace

/*
 * Checks how game paths, with backslashes and any letter case, are mapped to real files below a
 * root folder. Each test gets a fresh temporary tree holding Image/area/area100.ldt and adds the
 * folders, links or long listings it needs. The cases cover names that differ in case, names not
 * on disk, paths that climb out of the root, and links, which are followed unless the caller asks
 * for refusal.
 */
#include "platform/os/path_resolve.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;

class PathResolve : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vdr3_path_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "Image" / "area");
    std::ofstream(root_ / "Image" / "area" / "area100.ldt") << "x";
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(PathResolve, FindsFilesWhateverTheirCase) {
  struct Case {
    const char* game;
    const char* found;  // relative to the root
  } cases[] = {
      {"Image\\AREA\\Area100.LDT", "Image/area/area100.ldt"},
      {"Image/area/area100.ldt", "Image/area/area100.ldt"},
      {"image\\Area\\\\.\\area100.ldt", "Image/area/area100.ldt"},
      {"Image\\x\\..\\AREA\\AREA100.ldt", "Image/area/area100.ldt"},
      {"Image\\AREA\\New.bin", "Image/area/New.bin"},  // not there yet: spelled as given
      {"Image\\Missing\\A.bin", "Image/Missing/A.bin"},
      {"", ""},
  };
  for (const Case& c : cases) {
    auto p = os::resolve_path(root_, c.game);
    ASSERT_TRUE(p.has_value()) << c.game;
    // Joining the root with an empty path would append a separator that lexically_normal keeps, so
    // the root is then compared as it is.
    fs::path want = *c.found ? root_ / c.found : root_;
    EXPECT_EQ(p->lexically_normal(), want.lexically_normal()) << c.game;
  }
}

TEST_F(PathResolve, RefusesPathsThatLeaveTheRoot) {
  for (const char* game :
       {"..", "..\\x", "Image\\..\\..\\x", "Image/../../x", "\\x", "/etc/passwd", "C:\\x", "c:"}) {
    EXPECT_FALSE(os::resolve_path(root_, game).has_value()) << game;
  }
}

TEST_F(PathResolve, PrefersTheExactSpelling) {
  // The two folders differ only in case, so this needs a case-sensitive file system. "Area" equals
  // neither name, and "AREA" sorts before "area" because 'A' is 0x41 and 'a' is 0x61.
  fs::create_directories(root_ / "Image" / "AREA");
  auto p = os::resolve_path(root_, "Image\\AREA");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p, root_ / "Image" / "AREA");
  p = os::resolve_path(root_, "Image\\Area");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p, root_ / "Image" / "AREA");  // first match in byte order
}

TEST_F(PathResolve, RefusesLinksBelowTheRootWhenAsked) {
  fs::create_directory_symlink(root_ / "Image" / "area", root_ / "Image" / "Link");
  fs::create_symlink(root_ / "Image" / "area" / "area100.ldt", root_ / "Image" / "file");
  // The target does not exist, yet the link itself must still be found and refused.
  fs::create_symlink(root_ / "nowhere", root_ / "Image" / "dangling");
  for (const char* game : {"Image\\Link", "Image\\LINK\\area100.ldt", "Image\\link\\new.bin",
                           "Image\\file", "Image\\dangling"}) {
    EXPECT_FALSE(os::resolve_path(root_, game, os::Links::Refuse).has_value()) << game;
    EXPECT_TRUE(os::resolve_path(root_, game).has_value()) << game;  // followed by default
  }
  // The root itself may be a link; the result names the place relative to it.
  fs::create_directory_symlink(root_ / "Image", root_ / "root");
  auto rel = os::resolve_relative(root_ / "root", "AREA\\Area100.LDT", os::Links::Refuse);
  ASSERT_TRUE(rel.has_value());
  EXPECT_EQ(*rel, fs::path("area") / "area100.ldt");
  EXPECT_EQ(os::resolve_relative(root_, "", os::Links::Refuse), fs::path());
}

// A folder of more entries than one read of it returns: a name is matched wherever its entry
// falls in the listing, and one that is not there keeps its spelling.
TEST_F(PathResolve, FindsNamesThroughALongListing) {
  const fs::path folder = root_ / "Image" / "many";
  fs::create_directories(folder);
  // The longest text built here is the game path below: 11 characters of folders plus a
  // 45-character file name and the terminator, 57 of the 64 bytes.
  char name[64];
  for (int i = 0; i < 600; ++i) {
    std::snprintf(name, sizeof(name), "Entry_%03d_with_a_name_long_enough_to_fill.bin", i);
    std::ofstream(folder / name) << "x";
  }
  for (int i : {0, 299, 599}) {
    std::snprintf(name, sizeof(name), "IMAGE\\MANY\\ENTRY_%03d_WITH_A_NAME_LONG_ENOUGH_TO_FILL.BIN",
                  i);
    auto p = os::resolve_relative(root_, name);
    ASSERT_TRUE(p.has_value()) << name;
    // The buffer held the upper-case request; it now takes the spelling on disk for the
    // comparison.
    std::snprintf(name, sizeof(name), "Entry_%03d_with_a_name_long_enough_to_fill.bin", i);
    EXPECT_EQ(*p, fs::path("Image") / "many" / name);
  }
  // The files end at 599, so the last part stays as given while both folder names still take their
  // spelling on disk.
  EXPECT_EQ(os::resolve_relative(root_, "image\\MANY\\Entry_600.bin"),
            fs::path("Image") / "many" / "Entry_600.bin");
}

}  // namespace

/*
 * Exercises the Reg* calls against a settings file in a temporary directory, which the fixture
 * names through the VDR3_CONFIG environment variable. A test seeds the file as text, or through
 * os::SettingsFile, runs the calls and often compares the text on disk afterwards. Most calls
 * share one current position, seen in RegCurrentKey, RegCurrentPath and the root type: a root is
 * selected first, paths are opened relative to it, and values and subkeys are then named under the
 * key reached. That position is global and outlives a test, so it is dropped with RegSelectRoot(0)
 * before and after each one. The RegSys* calls take explicit key handles instead.
 */
#include "shell/reg_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/os/settings_file.h"

namespace {
namespace fs = std::filesystem;

// RegReadLanguage looks under this key. The closing newline lets a test append value lines
// directly.
constexpr const char* kGameSection =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KORVEL\\VALDERAN3 PC\\1.00.000]\n";
constexpr const char* kShellSection =
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell "
    "Folders]\n";

class RegSettingsTest : public testing::Test {
 protected:
  // Only the directory is made, so a test that writes nothing runs with no settings file at all.
  // mkdtemp fills in the XXXXXX in place, which is why the template is a mutable string.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vdr3-reg-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = dir_ / "registry.ini";
    setenv("VDR3_CONFIG", path_.c_str(), 1);
    RegSelectRoot(0);
  }
  // The selection is dropped while the variable still names this test's file, so the next test
  // cannot start from a key of a deleted file.
  void TearDown() override {
    RegSelectRoot(0);
    unsetenv("VDR3_CONFIG");
    fs::remove_all(dir_);
  }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is on disk before the next Reg call.
  void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  // A missing file reads as an empty string, so a test that must tell the two apart asks
  // fs::exists instead.
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The descent test brings a 259-character path back through this buffer, so kRegPathSize has to
  // be at least 260.
  std::string current_path() const {
    char buf[kRegPathSize];
    EXPECT_EQ(RegGetPath(buf, sizeof buf), 1);
    return buf;
  }

  fs::path dir_;
  fs::path path_;
};

// Ids and game codes are separate numberings: Italian is id 1 but code 7. Text that matches no
// language exactly, case and spaces included, gives id 0 and code 1. Japanese (id 6) also has code
// 1, so the code alone does not tell a missing setting from Japanese.
TEST_F(RegSettingsTest, LanguageValueGivesTheIdAndGameCode) {
  struct Case {
    const char* what;
    std::string file;  // "" writes no file
    int32_t id;
    uint8_t code;
    uint32_t root_after;  // a missing key leaves the machine root current
  };
  auto lang = [](const char* line) { return std::string(kGameSection) + line + "\n"; };
  const Case cases[] = {
      {"no file", "", 0, 1, 3},
      {"no key", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KORVEL]\n", 0, 1, 3},
      {"no value", lang(""), 0, 1, 0},
      {"number value", lang("\"Language\"=dword:00000005"), 0, 1, 0},
      {"Italian", lang("\"Language\"=\"Italian\""), 1, 7, 0},
      {"German", lang("\"Language\"=\"German\""), 2, 4, 0},
      {"Spanish", lang("\"Language\"=\"Spanish\""), 3, 6, 0},
      {"French", lang("\"Language\"=\"French\""), 4, 5, 0},
      {"English", lang("\"Language\"=\"English\""), 5, 3, 0},
      {"Japanese", lang("\"Language\"=\"Japanese\""), 6, 1, 0},
      {"Korean", lang("\"Language\"=\"Korean\""), 7, 8, 0},
      {"Simplified Chinese", lang("\"Language\"=\"Simplified Chinese\""), 8, 10, 0},
      {"Traditional Chinese", lang("\"Language\"=\"Traditional Chinese\""), 9, 9, 0},
      {"other case", lang("\"Language\"=\"english\""), 0, 1, 0},
      {"unknown text", lang("\"Language\"=\"Klingon\""), 0, 1, 0},
      {"trailing space", lang("\"Language\"=\"English \""), 0, 1, 0},
      {"value name in other case", lang("\"LANGUAGE\"=\"German\""), 2, 4, 0},
      {"256 bytes with terminator",
       lang(("\"Language\"=\"" + std::string(256, 'a') + "\"").c_str()), 0, 1, 0},
  };
  for (const Case& c : cases) {
    // The previous case's file goes first, so that a case with empty text really runs without one
    // and can show that reading creates none.
    fs::remove(path_);
    if (!c.file.empty()) write(c.file);
    int32_t id = RegReadLanguage();
    EXPECT_EQ(id, c.id) << c.what;
    EXPECT_EQ(RegLanguageGameCode(id), c.code) << c.what;
    EXPECT_EQ(RegGetRootType(), c.root_after) << c.what;
    // Once the key was found, the read ends with nothing selected, even if the value was absent or
    // a number.
    if (c.root_after == 0) {
      EXPECT_EQ(RegCurrentKey, 0u) << c.what;
    }
    if (c.file.empty()) {
      EXPECT_FALSE(fs::exists(path_)) << c.what;
    }
    // The missing-key cases leave root 3 selected, which would otherwise carry over into the next
    // case.
    RegSelectRoot(0);
  }
  // An id outside the table gets the same code as id 0.
  EXPECT_EQ(RegLanguageGameCode(42), 1);
}

TEST_F(RegSettingsTest, UpFromOneLevelGivesTheRootAndFromTheRootFails) {
  write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\KORVEL]\n");
  ASSERT_EQ(RegSelectRoot(3), 1);
  EXPECT_EQ(RegOpenPath(".."), 0);
  EXPECT_EQ(RegCurrentKey, kRegLocalMachine);

  ASSERT_EQ(RegOpenPath("SOFTWARE"), 1);
  EXPECT_EQ(current_path(), "SOFTWARE");
  // Key names match without regard to case, and the path keeps the caller's spelling: "korvel"
  // here, although the file says KORVEL.
  ASSERT_EQ(RegOpenPath("korvel"), 1);
  EXPECT_EQ(current_path(), "SOFTWARE\\korvel");
  ASSERT_EQ(RegOpenPath(".."), 1);
  EXPECT_EQ(current_path(), "SOFTWARE");
  EXPECT_NE(RegCurrentKey, kRegLocalMachine);
  // Going up from a single level returns to the predefined root handle itself with an empty path.
  // A further ".." then fails and keeps the root selected.
  ASSERT_EQ(RegOpenPath(".."), 1);
  EXPECT_EQ(current_path(), "");
  EXPECT_EQ(RegCurrentKey, kRegLocalMachine);
  EXPECT_EQ(RegGetRootType(), 3u);
  EXPECT_EQ(RegOpenPath(".."), 0);
  EXPECT_EQ(RegGetRootType(), 3u);
}

TEST_F(RegSettingsTest, OpeningAMissingKeyFailsCreatesNothingAndLeavesTheFileAsItWas) {
  const std::string text = std::string(kGameSection) + "\"Language\"=\"English\"\n";
  write(text);
  ASSERT_EQ(RegSelectRoot(3), 1);
  ASSERT_EQ(RegOpenPath("SOFTWARE"), 1);
  // A failed open must keep both the old handle and the old path, so the caller can go on from
  // where it stood.
  RegKey before = RegCurrentKey;
  EXPECT_EQ(RegOpenPath("NoSuchVendor"), 0);
  // A path of several parts is opened whole or not at all: KORVEL exists, yet the position stays
  // at SOFTWARE and does not stop halfway.
  EXPECT_EQ(RegOpenPath("KORVEL\\NoSuchGame"), 0);
  EXPECT_EQ(RegSubkeyExists("NoSuchVendor"), 0);
  EXPECT_EQ(RegCurrentKey, before);
  EXPECT_EQ(current_path(), "SOFTWARE");
  char buf[16];
  // The value exists deeper down, but a read looks only in the current key.
  EXPECT_EQ(RegReadString("Language", buf, sizeof buf), 0);
  EXPECT_EQ(read(), text);
  EXPECT_FALSE(
      os::SettingsFile(path_).key_exists(os::SettingsRoot::LocalMachine, "SOFTWARE\\NoSuchVendor"));

  // The same with no file on disk: the root can still be selected, the open fails, and no file
  // appears.
  fs::remove(path_);
  RegSelectRoot(2);
  EXPECT_EQ(RegOpenPath("Software"), 0);
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(RegSettingsTest, GetPathNeedsRoomForTheTerminator) {
  write("[HKEY_USERS\\abc\\de]\n");
  ASSERT_EQ(RegSelectRoot(4), 1);
  ASSERT_EQ(RegOpenPath("abc\\de"), 1);
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  // "abc\de" has 6 characters and needs 7 bytes with its terminator. Size 6 is refused before
  // anything is written, which the 'x' fill shows, and size 7 fits exactly.
  EXPECT_EQ(RegGetPath(buf, 6), 0);
  EXPECT_EQ(buf[0], 'x');
  EXPECT_EQ(RegGetPath(buf, 7), 1);
  EXPECT_STREQ(buf, "abc\\de");
  EXPECT_EQ(RegGetPath(nullptr, 7), 0);
}

TEST_F(RegSettingsTest, ValuesWrittenReadBackAfterAReloadFromDisk) {
  ASSERT_EQ(RegSelectRoot(3), 1);
  // Creates every level of the path in one call but does not move the current key, so the same
  // path can be opened from the root on the next line.
  ASSERT_EQ(RegCreateSubkey("SOFTWARE\\KORVEL\\VALDERAN3 PC\\1.00.000"), 1);
  ASSERT_EQ(RegOpenPath("SOFTWARE\\KORVEL\\VALDERAN3 PC\\1.00.000"), 1);
  EXPECT_EQ(RegWriteString("Language", "Simplified Chinese"), 1);
  EXPECT_EQ(RegWriteDword("Count", 10), 1);
  EXPECT_EQ(RegWriteString("Folder", "C:\\Games\\\"vdr3\""), 1);
  RegSelectRoot(0);

  std::string text = read();
  EXPECT_NE(text.find(kGameSection), std::string::npos);
  EXPECT_NE(text.find("\"Language\"=\"Simplified Chinese\"\n"), std::string::npos);
  // Numbers are stored as eight lowercase hex digits, so 10 becomes 0000000a.
  EXPECT_NE(text.find("\"Count\"=dword:0000000a\n"), std::string::npos);

  EXPECT_EQ(RegReadLanguage(), 8);
  ASSERT_EQ(RegSelectRoot(3), 1);
  ASSERT_EQ(RegOpenPath("software\\korvel\\valderan3 pc\\1.00.000"), 1);
  char buf[64];
  EXPECT_EQ(RegReadString("Folder", buf, sizeof buf), 1);
  // The value holds both backslashes and quotes, so this proves that the escaping done on writing
  // is undone on reading.
  EXPECT_STREQ(buf, "C:\\Games\\\"vdr3\"");
  uint32_t n = 0;
  EXPECT_EQ(RegReadDword("Count", &n), 1);
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(RegValueHasType("Count", kRegDword), 1);
  EXPECT_EQ(RegValueHasType("Count", kRegSz), 0);
  EXPECT_EQ(RegValueHasType("Language", kRegSz), 1);
  EXPECT_EQ(RegValueHasType("Missing", kRegSz), 0);
  // A read of the wrong type fails without touching the output: the buffer keeps its fill, and n
  // keeps the 10 read before.
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(RegReadString("Count", buf, sizeof buf), 0);
  EXPECT_EQ(buf[0], 'x');
  EXPECT_EQ(RegReadDword("Language", &n), 0);
  EXPECT_EQ(n, 10u);
}

TEST_F(RegSettingsTest, ATextThatDoesNotFitIsRefusedAndTheBufferLeftAlone) {
  // For a 256-byte buffer, 255 characters and a terminator are the most that fits; 256 characters
  // would need 257 bytes. A text that is too long is refused, not cut short.
  write(std::string(kGameSection) + "\"Fits\"=\"" + std::string(255, 'a') + "\"\n\"Long\"=\"" +
        std::string(256, 'b') + "\"\n");
  ASSERT_EQ(RegSelectRoot(3), 1);
  ASSERT_EQ(RegOpenPath("SOFTWARE\\KORVEL\\VALDERAN3 PC\\1.00.000"), 1);
  char buf[256];
  EXPECT_EQ(RegReadString("Fits", buf, sizeof buf), 1);
  EXPECT_EQ(std::strlen(buf), 255u);
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(RegReadString("Long", buf, sizeof buf), 0);
  EXPECT_EQ(buf[0], 'x');
  EXPECT_EQ(RegReadString("Fits", buf, 0), 0);
}

TEST_F(RegSettingsTest, ADescentPastThePathRoomIsRefused) {
  // The deep key has 2 + 250 = 252 characters. Both children are created directly through
  // SettingsFile, so they exist and a refused open can only be due to the length.
  std::string deep = "A\\" + std::string(250, 'k');
  os::SettingsFile file(path_);
  ASSERT_EQ(file.create_key(os::SettingsRoot::LocalMachine, deep + "\\012345"),
            os::SettingsStatus::Ok);
  ASSERT_EQ(file.create_key(os::SettingsRoot::LocalMachine, deep + "\\0123456"),
            os::SettingsStatus::Ok);
  ASSERT_EQ(RegSelectRoot(3), 1);
  ASSERT_EQ(RegOpenPath(deep.c_str()), 1);
  RegKey before = RegCurrentKey;
  EXPECT_EQ(RegOpenPath("0123456"), 0);  // 252 + 1 + 7 = 260 characters
  EXPECT_EQ(RegCurrentKey, before);
  EXPECT_EQ(current_path(), deep);
  EXPECT_EQ(RegOpenPath("012345"), 1);  // 259 characters fit
  EXPECT_EQ(current_path().size(), 259u);
}

TEST_F(RegSettingsTest, DeletingASubkey) {
  ASSERT_EQ(RegSelectRoot(2), 1);
  ASSERT_EQ(RegCreateSubkey("Game\\Saves\\Slot"), 1);
  EXPECT_EQ(RegSubkeyExists("game\\saves"), 1);
  // A key that still has subkeys is not deleted, and its children stay.
  EXPECT_EQ(RegDeleteSubkey("Game\\Saves"), 0);
  EXPECT_EQ(RegSubkeyExists("Game\\Saves\\Slot"), 1);
  // Deleting a key that does not exist counts as success.
  EXPECT_EQ(RegDeleteSubkey("Game\\Missing"), 1);
  EXPECT_EQ(RegDeleteSubkey("Game\\Saves\\Slot"), 1);
  EXPECT_EQ(RegSubkeyExists("Game\\Saves\\Slot"), 0);
  EXPECT_EQ(RegSubkeyExists("Game\\Saves"), 1);
  RegSelectRoot(0);
  EXPECT_EQ(RegDeleteSubkey("Game\\Saves"), 1);  // no current key: nothing to do
  // The result of 1 above does not mean that the key went: it is still in the file.
  EXPECT_TRUE(os::SettingsFile(path_).key_exists(os::SettingsRoot::CurrentUser, "Game\\Saves"));
}

TEST_F(RegSettingsTest, WithoutACurrentKeyOrNameEveryOperationFails) {
  write(std::string(kGameSection) + "\"Language\"=\"English\"\n");
  const std::string text = read();
  char buf[16];
  uint32_t n = 0;
  // The first pass has a valid name but no current key, the second a current key but a null name,
  // so each pass tests one missing precondition by itself.
  for (int with_key = 0; with_key < 2; ++with_key) {
    if (with_key) {
      ASSERT_EQ(RegSelectRoot(3), 1);
      ASSERT_EQ(RegOpenPath("SOFTWARE\\KORVEL\\VALDERAN3 PC\\1.00.000"), 1);
    }
    const char* name = with_key ? nullptr : "Language";
    EXPECT_EQ(RegSubkeyExists(name), 0);
    EXPECT_EQ(RegCreateSubkey(name), 0);
    EXPECT_EQ(RegValueHasType(name, kRegSz), 0);
    EXPECT_EQ(RegReadString(name, buf, sizeof buf), 0);
    EXPECT_EQ(RegReadDword(name, &n), 0);
    EXPECT_EQ(RegWriteDword(name, 1), 0);
    EXPECT_EQ(RegWriteString(name, "x"), 0);
    EXPECT_EQ(RegOpenPath(name), 0);
  }
  // Here key and name are both good and only the text is null. The existing value must survive, as
  // the comparison below checks.
  EXPECT_EQ(RegWriteString("Language", nullptr), 0);
  EXPECT_EQ(read(), text);
}

TEST_F(RegSettingsTest, RootsSelectAndMapToTheirKeys) {
  struct Case {
    uint32_t root;
    int32_t selected;
    RegKey key;
  };
  const Case cases[] = {{1, 1, kRegClassesRoot},
                        {2, 1, kRegCurrentUser},
                        {3, 1, kRegLocalMachine},
                        {4, 1, kRegUsers},
                        {0, 0, 0},
                        {5, 0, 0}};
  // Valid roots are 1 to 4. Root 0 comes right after 4, so that case shows a live selection being
  // dropped. RegSelectRoot returns 0 for it, so a plain deselect looks like a failure and other
  // tests ignore the result.
  for (const Case& c : cases) {
    EXPECT_EQ(RegRootKey(c.root), c.key) << c.root;
    EXPECT_EQ(RegSelectRoot(c.root), c.selected) << c.root;
    EXPECT_EQ(RegCurrentKey, c.key) << c.root;
    EXPECT_EQ(RegGetRootType(), c.selected ? c.root : 0u) << c.root;
    EXPECT_EQ(RegCurrentPath[0], '\0');
  }
}

TEST_F(RegSettingsTest, ShellFoldersAreReadFromTheSettingsFileOnly) {
  using Getter = int32_t (*)(char*, uint32_t);
  struct Case {
    Getter get;
    const char* name;
  };
  const Case cases[] = {
      {RegGetDesktopFolder, "Desktop"},   {RegGetPersonalFolder, "Personal"},
      {RegGetSendToFolder, "SendTo"},     {RegGetStartMenuFolder, "Start Menu"},
      {RegGetProgramsFolder, "Programs"}, {RegGetStartupFolder, "Startup"},
      {RegGetFontsFolder, "Fonts"},
  };
  char buf[64];
  // Without a file the getters report failure instead of falling back to a folder of the system,
  // and they end with no key current, as they do on success further down.
  for (const Case& c : cases) {
    EXPECT_EQ(c.get(buf, sizeof buf), 0) << c.name;
    EXPECT_EQ(RegCurrentKey, 0u);
    EXPECT_EQ(RegGetRootType(), 0u);
  }
  EXPECT_FALSE(fs::exists(path_));

  std::string text = kShellSection;
  // The four backslashes in the source put two in the file, which read back as one: D:\Desktop.
  for (const Case& c : cases) text += std::string("\"") + c.name + "\"=\"D:\\\\" + c.name + "\"\n";
  write(text);
  for (const Case& c : cases) {
    ASSERT_EQ(c.get(buf, sizeof buf), 1) << c.name;
    EXPECT_EQ(std::string(buf), std::string("D:\\") + c.name);
    EXPECT_EQ(RegCurrentKey, 0u);
    EXPECT_EQ(RegGetRootType(), 0u);
  }
  EXPECT_EQ(RegGetFontsFolder(buf, 4), 0);  // "D:\Fonts" does not fit
  EXPECT_EQ(read(), text);
}

TEST_F(RegSettingsTest, PassThroughFollowsTheSystemsRules) {
  RegKey key = 0;
  ASSERT_EQ(RegSysCreateKey(kRegCurrentUser, "Game", &key), kRegOk);
  ASSERT_NE(key, 0u);
  const uint8_t text[] = "abc";
  EXPECT_EQ(RegSysSetValue(key, "T", kRegSz, text, sizeof text), kRegOk);
  // Type 3 is refused whatever its data, and a dword is refused when it is not given four bytes.
  EXPECT_EQ(RegSysSetValue(key, "B", 3, text, sizeof text), kRegInvalidParameter);
  EXPECT_EQ(RegSysSetValue(key, "D", kRegDword, text, 3), kRegInvalidParameter);

  uint32_t type = 0;
  uint32_t size = 0;
  // A null buffer asks for type and size only. The 4 bytes are "abc" with its terminator, since
  // sizeof text was stored.
  EXPECT_EQ(RegSysQueryValue(key, "T", &type, nullptr, &size), kRegOk);
  EXPECT_EQ(type, kRegSz);
  EXPECT_EQ(size, 4u);
  uint8_t small[2];
  size = sizeof small;
  // A buffer that is too small gives kRegMoreData and sets size to the 4 bytes needed, so the
  // caller can retry. A buffer without a size is an invalid parameter.
  EXPECT_EQ(RegSysQueryValue(key, "T", nullptr, small, &size), kRegMoreData);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(RegSysQueryValue(key, "T", nullptr, small, nullptr), kRegInvalidParameter);
  // The refused write above left no value behind.
  EXPECT_EQ(RegSysQueryValue(key, "B", &type, nullptr, nullptr), kRegFileNotFound);

  RegKey again = 0;
  // Each open gives a handle of its own, even for a key that is already open.
  EXPECT_EQ(RegSysOpenKey(kRegCurrentUser, "GAME", &again), kRegOk);
  EXPECT_NE(again, key);
  EXPECT_EQ(RegSysOpenKey(kRegCurrentUser, "Other", &again), kRegFileNotFound);
  // Deleting by name leaves the open handle in place: uses of it report kRegKeyDeleted until it is
  // closed, and kRegInvalidHandle after that.
  EXPECT_EQ(RegSysDeleteKey(kRegCurrentUser, "Game"), kRegOk);
  EXPECT_EQ(RegSysQueryValue(key, "T", &type, nullptr, nullptr), kRegKeyDeleted);
  EXPECT_EQ(RegSysSetValue(key, "T", kRegSz, text, sizeof text), kRegKeyDeleted);
  EXPECT_EQ(RegSysCloseKey(key), kRegOk);
  EXPECT_EQ(RegSysCloseKey(key), kRegInvalidHandle);
  EXPECT_EQ(RegSysQueryValue(key, "T", &type, nullptr, nullptr), kRegInvalidHandle);
  // Closing a predefined root is accepted.
  EXPECT_EQ(RegSysCloseKey(kRegUsers), kRegOk);
}

}  // namespace

TEST_F(RegSettingsTest, ASubkeyTheFileCannotHoldIsRefusedAndNothingWritten) {
  const std::string text = std::string(kGameSection) + "\"Language\"=\"English\"\n";
  write(text);
  ASSERT_EQ(RegSelectRoot(3), 1);
  ASSERT_EQ(RegOpenPath("SOFTWARE"), 1);
  // A line break inside a name would break the one-line section header that holds it. One trailing
  // backslash is tolerated, as the end of this test shows with "Ends\", but two are not.
  for (const char* bad : {"Line\nBreak", "Ends\\\\", "Carriage\rReturn", "Mid\\\nBreak"}) {
    SCOPED_TRACE(testing::PrintToString(bad));
    // Each retry of a refused name must leave the file as it was.
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_EQ(RegCreateSubkey(bad), 0);
      EXPECT_EQ(RegSubkeyExists(bad), 0);
      EXPECT_EQ(RegOpenPath(bad), 0);
      EXPECT_EQ(read(), text);
    }
  }
  // What a create reports made can be opened.
  EXPECT_EQ(RegCreateSubkey("Ends\\"), 1);
  EXPECT_EQ(RegOpenPath("Ends"), 1);
}

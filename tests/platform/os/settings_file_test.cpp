/*
 * Checks a settings store that keeps registry-like keys and values in one text file. Each test
 * works in its own temporary folder, writes the file by hand or through SettingsFile, and then
 * compares what the object answers with the bytes or folder entries on disk. The cases cover the
 * written syntax, tolerant reading, damaged lines that must survive a rewrite, deletion, name
 * checks, and how the file is replaced when it is a link, a folder or a named pipe. Several tests
 * read back through a second object, so that the answer has to come from the disk.
 */
#include "platform/os/settings_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "pipe_wait.h"

namespace {
namespace fs = std::filesystem;
using os::SettingsFile;
using os::SettingsRoot;
using os::SettingsStatus;
using os::SettingsValue;

constexpr const char* kGameKey = "SOFTWARE\\KORVEL\\VALDERAN3 PC\\1.00.000";

class SettingsFileTest : public testing::Test {
 protected:
  // The folder is made but registry.ini is not, so a test starts with a missing file unless it
  // calls write() first. mkdtemp replaces the X characters inside tmpl itself, which is why the
  // string must be writable and is copied to dir_ only afterwards.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vdr3-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = dir_ / "registry.ini";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode keeps line endings and control bytes exactly as given. The stream is a temporary
  // that closes at the end of the statement, so the text is on disk before the caller goes on.
  void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
  // Tests may point this elsewhere before building their SettingsFile; keep it below dir_, since
  // only dir_ is removed at the end.
  fs::path path_;
};

TEST_F(SettingsFileTest, ValuesWrittenReadBackFromTheFileInTheDocumentedSyntax) {
  struct Case {
    const char* name;
    SettingsValue value;
  };
  // The path holds a real backslash followed by x41, which would come back as the letter A if the
  // writer did not double the backslash. The tab, newline and 0x7f need hex escapes, and
  // 0xffffffff is the largest number a dword holds.
  const Case cases[] = {
      {"Language", SettingsValue::of_text("English")},
      {"Count", SettingsValue::of_number(10)},
      {"Max", SettingsValue::of_number(0xffffffffu)},
      {"", SettingsValue::of_text("unnamed")},
      {"Path", SettingsValue::of_text("C:\\Games\\x41 \"quoted\"")},
      {"Controls", SettingsValue::of_text("tab\there\nline\x7f")},
      {"Empty", SettingsValue::of_text("")},
      {"Name with \"quotes\" and \\", SettingsValue::of_text("\xc3\xa9t\xc3\xa9")},
  };
  SettingsFile file(path_);
  ASSERT_EQ(file.create_key(SettingsRoot::LocalMachine, kGameKey), SettingsStatus::Ok);
  for (const Case& c : cases) {
    ASSERT_EQ(file.set_value(SettingsRoot::LocalMachine, kGameKey, c.name, c.value),
              SettingsStatus::Ok)
        << c.name;
  }
  // A second object has nothing but the file to go by, so matching values prove that they were
  // saved and not just remembered.
  SettingsFile reloaded(path_);
  for (const Case& c : cases) {
    EXPECT_EQ(reloaded.query_value(SettingsRoot::LocalMachine, kGameKey, c.name), c.value)
        << c.name;
  }
  // The checks fix the written form itself: 10 becomes eight hex digits, 0000000a, and the value
  // without a name is written as @.
  std::string text = read();
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\KORVEL\\VALDERAN3 PC\\1.00.000]\n"),
            std::string::npos);
  EXPECT_NE(text.find("\"Language\"=\"English\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"Count\"=dword:0000000a\n"), std::string::npos);
  EXPECT_NE(text.find("@=\"unnamed\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"Path\"=\"C:\\\\Games\\\\x41 \\\"quoted\\\"\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"tab\\x09here\\x0aline\\x7f\""), std::string::npos);
}

TEST_F(SettingsFileTest, HandWrittenFileIsReadAsAPersonMeansIt) {
  // The text mixes line endings, letter case, stray spaces and single backslashes, which are kept
  // because \G is no escape. The game key has two sections that count as one key, so the later
  // "Twice" wins, while the same name under Deep\Down\Key stays separate. DWORD:A is hex and reads
  // as 10.
  write(
      "; written by hand\r\n"
      "# another comment\n"
      "[hkey_local_machine\\Software\\Korvel\\Valderan3 PC\\1.00.000]\r\n"
      "  \"language\" = \"French\"  \r\n"
      "\"Folder\"=\"C:\\Games\\Game\"\n"
      "\"Twice\"=\"first\"\n"
      "\"Count\"=DWORD:A\n"
      "\n"
      "[HKEY_CURRENT_USER\\Deep\\Down\\Key\\]\n"
      "\"Twice\"=\"other key\"\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KORVEL\\VALDERAN3 PC\\1.00.000]\n"
      "\"Twice\"=\"second\"\n");
  SettingsFile file(path_);
  struct Case {
    SettingsRoot root;
    const char* key;
    const char* name;
    std::optional<SettingsValue> expected;
  };
  const Case cases[] = {
      {SettingsRoot::LocalMachine, kGameKey, "Language", SettingsValue::of_text("French")},
      {SettingsRoot::LocalMachine, kGameKey, "Folder", SettingsValue::of_text("C:\\Games\\Game")},
      {SettingsRoot::LocalMachine, kGameKey, "twice", SettingsValue::of_text("second")},
      {SettingsRoot::LocalMachine, kGameKey, "COUNT", SettingsValue::of_number(10)},
      {SettingsRoot::CurrentUser, "deep\\down\\key", "Twice", SettingsValue::of_text("other key")},
      {SettingsRoot::LocalMachine, kGameKey, "Missing", std::nullopt},
      {SettingsRoot::Users, kGameKey, "Language", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file.query_value(c.root, c.key, c.name), c.expected) << c.key << " " << c.name;
  }
  // Deep and Deep\Down have no header of their own; they exist because a deeper key names them.
  // Matching goes by whole parts, so "Dee" is no key, and each root has its own tree.
  EXPECT_TRUE(file.key_exists(SettingsRoot::CurrentUser, "DEEP"));
  EXPECT_TRUE(file.key_exists(SettingsRoot::CurrentUser, "Deep\\Down"));
  EXPECT_TRUE(file.key_exists(SettingsRoot::CurrentUser, ""));
  EXPECT_FALSE(file.key_exists(SettingsRoot::CurrentUser, "Dee"));
  EXPECT_FALSE(file.key_exists(SettingsRoot::LocalMachine, "Deep"));
}

TEST_F(SettingsFileTest, ReadsAndNoChangeWritesLeaveTheFileAlone) {
  SettingsFile missing(path_);
  EXPECT_FALSE(missing.query_value(SettingsRoot::LocalMachine, kGameKey, "Language"));
  EXPECT_FALSE(missing.key_exists(SettingsRoot::LocalMachine, kGameKey));
  EXPECT_EQ(missing.create_key(SettingsRoot::LocalMachine, ""), SettingsStatus::Ok);
  EXPECT_FALSE(fs::exists(path_));

  // The spaces around =, the short dword:1 and the missing final newline differ from the form the
  // store writes, so a needless rewrite would show up in the byte comparison below.
  const std::string text = "[HKEY_LOCAL_MACHINE\\A]\n\"V\" = \"x\"\n\"N\"=dword:1";
  write(text);
  SettingsFile file(path_);
  EXPECT_TRUE(file.key_exists(SettingsRoot::LocalMachine, "a"));
  EXPECT_EQ(file.create_key(SettingsRoot::LocalMachine, "A"), SettingsStatus::Ok);
  EXPECT_EQ(file.set_value(SettingsRoot::LocalMachine, "A", "v", SettingsValue::of_text("x")),
            SettingsStatus::Ok);
  EXPECT_EQ(file.set_value(SettingsRoot::LocalMachine, "A", "N", SettingsValue::of_number(1)),
            SettingsStatus::Ok);
  EXPECT_EQ(read(), text);
}

TEST_F(SettingsFileTest, DamagedFileReadsAndTheRewriteKeepsEveryUnparsableLine) {
  // The length is given because the text begins with a NUL, at which a plain C string would end: 3
  // bytes, a space, 7 letters, a space and 2 bytes make 14.
  const std::string garbage("\x00\xff\xfe garbage \x01\x02", 14);
  // Each line fails for its own reason: nine hex digits do not fit 32 bits, xyz is not hex, quotes
  // or brackets are left open, the root is unknown, or a key part is empty. "Hidden" is well
  // formed, but it follows a broken header and so belongs to no key.
  const std::string damaged_lines[] = {
      garbage,
      "\"Truncated\"=\"no end",
      "\"Bad\"=dword:123456789",
      "\"Bad2\"=dword:xyz",
      "just words",
      "[HKEY_LOCAL_MACHINE\\SOFT",
      "\"Hidden\"=\"under a broken header\"",
      "[HKEY_NOWHERE\\Key]",
      "[HKEY_LOCAL_MACHINE\\Two\\\\Slashes]",
  };
  std::string text = "[HKEY_LOCAL_MACHINE\\Game]\n\"Good\"=\"yes\"\n";
  for (const std::string& l : damaged_lines) text += l + "\n";
  // A valid header makes Game current again after the damage. The last line is cut short without a
  // newline, so its check after the rewrite looks for the text alone.
  text += "[HKEY_LOCAL_MACHINE\\Game]\n\"Later\"=dword:00000002\n\"Cut\"=\"trunc";
  write(text);

  SettingsFile file(path_);
  EXPECT_EQ(file.query_value(SettingsRoot::LocalMachine, "Game", "Good"),
            SettingsValue::of_text("yes"));
  EXPECT_EQ(file.query_value(SettingsRoot::LocalMachine, "Game", "Later"),
            SettingsValue::of_number(2));
  EXPECT_FALSE(file.query_value(SettingsRoot::LocalMachine, "Game", "Truncated"));
  EXPECT_FALSE(file.query_value(SettingsRoot::LocalMachine, "Game", "Hidden"));
  EXPECT_FALSE(file.query_value(SettingsRoot::LocalMachine, "Game", "Cut"));
  EXPECT_FALSE(file.key_exists(SettingsRoot::LocalMachine, "SOFT"));

  // One write replaces an existing value and the next adds a new one, so both kinds of change must
  // carry the damaged lines along.
  ASSERT_EQ(
      file.set_value(SettingsRoot::LocalMachine, "Game", "Good", SettingsValue::of_text("no")),
      SettingsStatus::Ok);
  ASSERT_EQ(file.set_value(SettingsRoot::LocalMachine, "Game", "New", SettingsValue::of_number(5)),
            SettingsStatus::Ok);
  std::string after = read();
  for (const std::string& l : damaged_lines) {
    EXPECT_NE(after.find(l + "\n"), std::string::npos) << l;
  }
  EXPECT_NE(after.find("\"Cut\"=\"trunc"), std::string::npos);
  EXPECT_EQ(file.query_value(SettingsRoot::LocalMachine, "Game", "Good"),
            SettingsValue::of_text("no"));
  EXPECT_EQ(file.query_value(SettingsRoot::LocalMachine, "Game", "New"),
            SettingsValue::of_number(5));
  // Were the rewrite to drop the broken header or move lines across it, "Hidden" would turn up
  // under Game.
  EXPECT_FALSE(file.query_value(SettingsRoot::LocalMachine, "Game", "Hidden"));
}

TEST_F(SettingsFileTest, DeletingRefusesAKeyWithSubkeysAndKeepsTheParent) {
  SettingsFile file(path_);
  ASSERT_EQ(file.create_key(SettingsRoot::CurrentUser, "A\\B\\C"), SettingsStatus::Ok);
  ASSERT_EQ(file.set_value(SettingsRoot::CurrentUser, "A\\B\\C", "V", SettingsValue::of_number(1)),
            SettingsStatus::Ok);
  // B still holds C, so it is refused until C is gone; afterwards the same deletion succeeds.
  // Deleting C must leave B and A in place, although they were created only as its parents.
  EXPECT_EQ(file.delete_key(SettingsRoot::CurrentUser, "a\\b"), SettingsStatus::HasSubkeys);
  EXPECT_EQ(file.delete_key(SettingsRoot::CurrentUser, "A\\B\\X"), SettingsStatus::NotFound);
  EXPECT_EQ(file.delete_key(SettingsRoot::CurrentUser, ""), SettingsStatus::BadName);
  EXPECT_EQ(file.delete_key(SettingsRoot::CurrentUser, "a\\B\\c"), SettingsStatus::Ok);
  EXPECT_FALSE(file.key_exists(SettingsRoot::CurrentUser, "A\\B\\C"));
  EXPECT_FALSE(file.query_value(SettingsRoot::CurrentUser, "A\\B\\C", "V"));
  EXPECT_TRUE(file.key_exists(SettingsRoot::CurrentUser, "A\\B"));
  EXPECT_EQ(file.delete_key(SettingsRoot::CurrentUser, "A\\B"), SettingsStatus::Ok);
  EXPECT_TRUE(file.key_exists(SettingsRoot::CurrentUser, "A"));
}

TEST_F(SettingsFileTest, NamesAreCheckedBeforeAnythingIsWritten) {
  SettingsFile file(path_);
  for (const char* bad : {"\\Lead", "Two\\\\Slashes"}) {
    EXPECT_EQ(file.create_key(SettingsRoot::Users, bad), SettingsStatus::BadName) << bad;
  }
  // The explicit length keeps the NUL inside the name; without it the view would end after "Nul",
  // which is a valid name. The value text below is built with a length for the same reason.
  EXPECT_EQ(file.create_key(SettingsRoot::Users, std::string_view("Nul\0", 4)),
            SettingsStatus::BadName);
  EXPECT_EQ(
      file.set_value(SettingsRoot::Users, "", "V", SettingsValue::of_text(std::string("a\0b", 3))),
      SettingsStatus::BadName);
  EXPECT_FALSE(fs::exists(path_));
  // Setting a value does not create its key; create_key has to come first.
  EXPECT_EQ(file.set_value(SettingsRoot::Users, "Missing", "V", SettingsValue::of_number(1)),
            SettingsStatus::NotFound);
  EXPECT_EQ(file.create_key(SettingsRoot::Users, "Trailing\\"), SettingsStatus::Ok);
  EXPECT_TRUE(file.key_exists(SettingsRoot::Users, "Trailing"));
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsNeverReplaced) {
  // A read that fails must not count as an empty file, or the next change would replace whatever
  // stands at the path.
  fs::create_directory(path_);  // exists, but is no file
  SettingsFile file(path_);
  EXPECT_FALSE(file.query_value(SettingsRoot::LocalMachine, "", "V"));
  EXPECT_EQ(file.create_key(SettingsRoot::LocalMachine, "A"), SettingsStatus::Unwritable);
  EXPECT_EQ(file.set_value(SettingsRoot::LocalMachine, "", "V", SettingsValue::of_number(1)),
            SettingsStatus::Unwritable);
  EXPECT_TRUE(fs::is_directory(path_));
}

TEST_F(SettingsFileTest, RewriteCreatesTheFolderKeepsTheModeAndLeavesNoTemporaryFile) {
  path_ = dir_ / "sub" / "registry.ini";
  SettingsFile file(path_);
  ASSERT_EQ(file.create_key(SettingsRoot::LocalMachine, "A"), SettingsStatus::Ok);
  // The mode is changed after the file exists, so the second write has to carry 0640 over to the
  // new content instead of using a default.
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  ASSERT_EQ(file.set_value(SettingsRoot::LocalMachine, "A", "V", SettingsValue::of_number(3)),
            SettingsStatus::Ok);
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // A single entry means that the rewrite left only registry.ini in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(path_.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(SettingsFileTest, ALinkedFileIsRewrittenWhereTheLinkPoints) {
  fs::path real = dir_ / "real.ini";
  std::ofstream(real) << "[HKEY_USERS\\A]\n";
  fs::create_symlink(real, path_);
  SettingsFile file(path_);
  // Renaming a new copy onto path_ would turn the link into a plain file and leave real.ini
  // unchanged; the two checks below catch each half of that.
  ASSERT_EQ(file.set_value(SettingsRoot::Users, "A", "V", SettingsValue::of_number(7)),
            SettingsStatus::Ok);
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(SettingsFile(real).query_value(SettingsRoot::Users, "A", "V"),
            SettingsValue::of_number(7));
}

}  // namespace

TEST_F(SettingsFileTest, TheNextChangeRemovesTemporaryCopiesAKilledWriteLeft) {
  write("[HKEY_USERS\\A]\n");
  // What a write killed between creating its copy and renaming it leaves; not a player's file.
  std::ofstream(dir_ / ".registry.ini.Ab12Cd") << "[HKEY_USERS\\Half";
  std::ofstream(dir_ / "notes.txt") << "kept";
  // Only a suffix shaped like Ab12Cd marks a temporary copy; this one has eight characters and a
  // hyphen, so it must stay.
  std::ofstream(dir_ / ".registry.ini.too-long") << "kept";
  SettingsFile file(path_);
  ASSERT_EQ(file.set_value(SettingsRoot::Users, "A", "V", SettingsValue::of_number(1)),
            SettingsStatus::Ok);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
  // A directory listing comes in no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".registry.ini.too-long", "notes.txt",
                                             "registry.ini"}));
}

TEST_F(SettingsFileTest, WhatStandsInTheFilesPlaceIsNamedAndANamedPipeIsNeverWaitedOn) {
  // One object serves the whole test while the thing at path_ changes, so each answer must come
  // from a fresh look at the disk.
  SettingsFile file(path_);
  EXPECT_EQ(file.not_a_file(), std::nullopt);  // missing
  write("[HKEY_USERS\\A]\n");
  EXPECT_EQ(file.not_a_file(), std::nullopt);
  fs::remove(path_);
  fs::create_directory(path_);
  EXPECT_EQ(file.not_a_file(), "a folder, not a regular file");
  fs::remove(path_);
  // Nothing holds the other end of this pipe, so a plain blocking open for reading or writing
  // would hang.
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  EXPECT_NE(file.not_a_file().value_or("").find("not a regular file"), std::string::npos);
  // It starts with a value so that the empty result can only come from the query. The helper joins
  // its thread before it returns, which makes reading v afterwards free of a race; status below
  // works the same way, starting from Ok.
  std::optional<SettingsValue> v = SettingsValue::of_number(1);
  EXPECT_TRUE(test::returns_without_waiting(
      path_, [&] { v = file.query_value(SettingsRoot::Users, "A", "V"); }));
  EXPECT_EQ(v, std::nullopt);
  SettingsStatus status = SettingsStatus::Ok;
  EXPECT_TRUE(test::returns_without_waiting(path_, [&] {
    status = file.set_value(SettingsRoot::Users, "", "V", SettingsValue::of_number(2));
  }));
  EXPECT_EQ(status, SettingsStatus::Unwritable);
}

TEST_F(SettingsFileTest, TemporaryCopiesGoWhenTheProgramStartsWithoutAChange) {
  std::ofstream(dir_ / ".registry.ini.Ab12Cd") << "[HKEY_USERS\\Half";
  std::ofstream(dir_ / ".registry.ini.keep") << "kept";
  // The cleanup is called directly, without any change to the settings. It takes the six-character
  // copy, leaves the four-character "keep", and must not create the settings file.
  SettingsFile(path_).remove_stale_copies();
  EXPECT_FALSE(fs::exists(dir_ / ".registry.ini.Ab12Cd"));
  EXPECT_TRUE(fs::exists(dir_ / ".registry.ini.keep"));
  EXPECT_FALSE(fs::exists(path_));  // nothing written
}

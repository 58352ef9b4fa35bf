/*
 * Checks how the language set in the registry file reaches the started system: as a language code,
 * as pad button masks and as the confirm and cancel buttons of the text system. The fixture keeps
 * the registry file in a temporary folder named by an environment variable. The first test
 * rewrites that file before each start, because the hooks handed to the start look the language
 * up. The second test sets language codes directly and checks the text metrics that follow from
 * them.
 */
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "class/c_pad.h"
#include "game/menu/text_system.h"
#include "shell/reg_settings.h"
#include "shell/system_hooks.h"
#include "system_fixture.h"

namespace {
namespace fs = std::filesystem;

class SystemLanguageTest : public test::SystemTest {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in the string itself, so the template has to be
    // writable, and dir_ is taken from it after the call.
    std::string tmpl = (fs::temp_directory_path() / "vdr3-sys-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    setenv("VDR3_CONFIG", (dir_ / "registry.ini").c_str(), 1);
    RegSelectRoot(0);
  }
  // The folder goes last, once the system is down and the variable no longer points into it.
  void TearDown() override {
    test::SystemTest::TearDown();
    RegSelectRoot(0);
    unsetenv("VDR3_CONFIG");
    fs::remove_all(dir_);
  }
  // Opening the stream empties the file, so no value of an earlier case stays behind. With null
  // the section is written without a Language line.
  void write_language(const char* value) {
    std::ofstream out(dir_ / "registry.ini", std::ios::binary);
    out << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KORVEL\\VALDERAN3 PC\\1.00.000]\n";
    if (value) out << "\"Language\"=\"" << value << "\"\n";
  }
  // The pad mask that port 0's map gives a game-button bit (0 when unmapped).
  static uint32_t mask_of(uint32_t game_bit) {
    const PadButtonMap& m = g_Pad.ports[0].map;
    // A linear search over the filled part of the map; the first entry with the bit wins.
    for (uint32_t i = 0; i < m.count; ++i)
      if (m.game_bits[i] == game_bit) return m.pad_masks[i];
    return 0;
  }
  fs::path dir_;
};

TEST_F(SystemLanguageTest, RegistryLanguageGivesTheCodePadWordsAndConfirmCancelButtons) {
  struct Case {
    const char* value;  // null: no value
    uint8_t code;
    uint32_t l[6];  // the masks of game bits 1, 2, 0x800, 0x1000, 0x100000, 0x200000
    uint32_t confirm, cancel;
  };
  // There are two button layouts: 0x4000 cancels in the Japanese and Chinese rows but confirms in
  // the English and Korean ones. A missing or unknown value must give the same result as Japanese,
  // code 1.
  const Case cases[] = {
      {"Japanese", 1, {0xa000, 0x4000, 0x4000, 0x2000, 0x2000, 0x2000}, 0xa000, 0x4000},
      {"Simplified Chinese", 10, {0xa000, 0x4000, 0x4000, 0x2000, 0x2000, 0x2000}, 0xa000, 0x4000},
      {"English", 3, {0x4000, 0x3000, 0x2000, 0x4000, 0x4000, 0x4000}, 0x4000, 0x3000},
      {"Korean", 8, {0x4000, 0x3000, 0x2000, 0x4000, 0x4000, 0x4000}, 0x4000, 0x3000},
      {nullptr, 1, {0xa000, 0x4000, 0x4000, 0x2000, 0x2000, 0x2000}, 0xa000, 0x4000},
      {"Klingon", 1, {0xa000, 0x4000, 0x4000, 0x2000, 0x2000, 0x2000}, 0xa000, 0x4000},
  };
  const uint32_t language_bits[6] = {0x1, 0x2, 0x800, 0x1000, 0x100000, 0x200000};
  for (const Case& c : cases) {
    const std::string name = c.value ? c.value : "(missing)";
    write_language(c.value);
    // Cleared for each case, so that the confirm and cancel masks must come from this start and
    // not from the one before.
    g_TextSystem = {};
    SysGameHooks h;
    h.registry_language_code = AppRegistryLanguageCode;
    h.language_metrics = moji_set_language;
    start(h);
    EXPECT_EQ(g_System.language_code, c.code) << name;
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(mask_of(language_bits[i]), c.l[i]) << name << " L" << i + 1;
    EXPECT_EQ(g_Pad.ports[0].map.count, 28u) << name;
    EXPECT_EQ(mask_of(0x4), 0x20010u) << name;  // a fixed pair, for contrast
    EXPECT_EQ(g_TextSystem.language.confirm, c.confirm) << name;
    EXPECT_EQ(g_TextSystem.language.cancel, c.cancel) << name;
    EXPECT_EQ(g_Pad.ports[0].open, 1) << name;
  }
}

TEST_F(SystemLanguageTest, MetricsFollowTheScriptGroup) {
  // Codes 1, 9 and 8 form one group and 3, 7 and 2 the other. Code 8 differs from its group in t3
  // alone, 16 instead of 20.
  struct Case {
    uint8_t code;
    uint32_t t1, t3;
    uint16_t g1;
    uint32_t menu_word;
    int32_t first_margin;
  } cases[] = {
      {1, 16, 20, 0xfa00, 20, 19}, {9, 16, 20, 0xfa00, 20, 19}, {8, 16, 16, 0xfa00, 20, 19},
      {3, 20, 16, 0xfa10, 16, 13}, {7, 20, 16, 0xfa10, 16, 13}, {2, 20, 16, 0xfa10, 16, 13},
  };
  for (const Case& c : cases) {
    sys_set_language(c.code);
    EXPECT_EQ(g_System.language_code, c.code);
    EXPECT_EQ(g_SysLanguage.text_words[0], c.t1) << int(c.code);
    EXPECT_EQ(g_SysLanguage.text_words[2], c.t3) << int(c.code);
    // This word, like the last margin below, is the same for all six codes.
    EXPECT_EQ(g_SysLanguage.text_words[7], 16u) << int(c.code);
    EXPECT_EQ(g_SysLanguage.glyphs[0], c.g1) << int(c.code);
    EXPECT_EQ(g_SysLanguage.menu_word, c.menu_word) << int(c.code);
    EXPECT_EQ(g_SysLanguage.scroll_margins[0], c.first_margin) << int(c.code);
    EXPECT_EQ(g_SysLanguage.scroll_margins[4], 22) << int(c.code);
  }
}

}  // namespace

// The language set-up: the code, the text system's and menus' layout constants and the button
// words of the pad map. The wide-glyph languages (Japanese and both Chinese) confirm with the
// button the others cancel with.
#include "class/c_system.h"
#include "class/c_system_hooks.h"

// Filled as a whole by sys_set_language; pad_setup reads its pad words afterwards.
SysLanguageSet g_SysLanguage;

namespace {
constexpr uint8_t kKorean = 8;

// Codes 1, 9 and 10 are wide, 2 to 7 Latin and 8 Korean. The two tests never both hold, and Korean
// satisfies neither.
bool wide_glyphs(uint8_t code) { return code == 1 || code == 9 || code == 10; }
bool latin(uint8_t code) { return code >= 2 && code <= 7; }

struct TextMetrics {
  uint32_t t[5];
  uint16_t glyphs[3];
};
constexpr TextMetrics kWideText = {{16, 16, 20, 18, 20}, {0xfa00, 0xfa0f, 0xfab2}};
constexpr TextMetrics kKoreanText = {{16, 16, 16, 18, 16}, {0xfa00, 0xfa0f, 0xfab2}};
constexpr TextMetrics kLatinText = {{20, 20, 16, 20, 20}, {0xfa10, 0xfa00, 0xfa0d}};
constexpr uint32_t kFixedTextWord = 16;  // T6-T8

struct Buttons {
  uint32_t pad_words[7];
  uint32_t confirm, cancel;
};
// In both tables pad word 0 equals confirm and word 1 equals cancel, so keep the pairs in step
// when changing a button.
constexpr Buttons kWideButtons = {
    {0xa000, 0x4000, 0x4000, 0x2000, 0x2000, 0x2000, 0x2000}, 0xa000, 0x4000};
constexpr Buttons kOtherButtons = {
    {0x4000, 0x3000, 0x2000, 0x4000, 0x4000, 0x4000, 0x4000}, 0x4000, 0x3000};

constexpr int32_t kLatinMargins[5] = {13, 16, -8, 480, 22};
constexpr int32_t kOtherMargins[5] = {19, 19, -19, 471, 22};
}  // namespace

// Rewrites every value for the new code but leaves the pad map alone, since pad_setup has copied
// the masks into it.
void sys_set_language(uint8_t code) {
  g_System.language_code = code;
  SysLanguageSet& set = g_SysLanguage;

  const TextMetrics& text = wide_glyphs(code) ? kWideText
                            : code == kKorean ? kKoreanText
                                              : kLatinText;
  for (int i = 0; i < 5; ++i) set.text_words[i] = text.t[i];
  for (int i = 5; i < 8; ++i) set.text_words[i] = kFixedTextWord;
  for (int i = 0; i < 3; ++i) set.glyphs[i] = text.glyphs[i];

  // Only Latin codes get 16. Korean, code 8, therefore combines its own text metrics with 20 here,
  // the non-Latin margins and the non-wide buttons.
  const uint32_t narrow = latin(code) ? 16 : 20;
  set.hud_pair[0] = set.list_pair[0] = 20;
  set.hud_pair[1] = set.list_pair[1] = narrow;
  set.menu_word = narrow;
  const int32_t* margins = latin(code) ? kLatinMargins : kOtherMargins;
  for (int i = 0; i < 5; ++i) set.scroll_margins[i] = margins[i];

  const Buttons& buttons = wide_glyphs(code) ? kWideButtons : kOtherButtons;
  for (int i = 0; i < 7; ++i) set.pad_words[i] = buttons.pad_words[i];
  set.confirm = buttons.confirm;
  set.cancel = buttons.cancel;

  // Called last, so the hook receives a completely filled set.
  if (auto apply = sys_game_hooks().language_metrics) apply(set);
}

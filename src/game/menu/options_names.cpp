// The options menu's built-in glyph-code strings: the seven resolution names and the labels of
// rows 3-5. They are made once from the formatter's character tables and the languages' digit
// and space glyphs, so their codes follow the font pages' order: the European set from table E
// (two-byte codes), the set of codes 1 and 8 from table J (two-byte codes), and that of codes 9
// and 10 from table J with the page byte 0 between prefix and index (three-byte codes). The
// labels' European set also serves code 8; codes 9 and 10 take theirs from the message bank.
#include <cstring>

#include "class/c_system.h"
#include "game/menu/options_layout.h"
#include "game/menu/options_menu.h"
#include "game/menu/text_internal.h"
#include "game/menu/title_link.h"

namespace {

constexpr uint32_t kNames = 7;
// The sizes the names spell when the program's resolution table is not at hand, in 16 bits: the
// table itself must stay the program's only run of these pairs as 32-bit words, which the
// resolution patcher looks for.
constexpr uint16_t kSizes[kNames][2] = {{640, 480},  {800, 450},   {800, 600},  {1024, 768},
                                        {1280, 720}, {1280, 1024}, {1600, 1200}};
constexpr uint16_t kTimesSign = 0x817e;  // the formatter's two-byte code of the times sign
constexpr int kMaxBytes = 64;

enum Set { kSetEuropean, kSetTwoByte, kSetThreeByte, kSets };
constexpr uint8_t kSetLanguage[kSets] = {3, 1, 9};

struct Glyphs {
  uint8_t bytes[kMaxBytes];
  int n = 0;
};

struct Writer {
  Set set;
  Glyphs& out;
  void glyph(uint8_t prefix, uint8_t index) {
    const int need = set == kSetThreeByte ? 3 : 2;
    if (out.n + need >= kMaxBytes) return;
    out.bytes[out.n++] = prefix;
    if (set == kSetThreeByte) out.bytes[out.n++] = 0;
    out.bytes[out.n++] = index;
  }
  // A character of the formatter's table (its two-byte code); skipped when the table lacks it.
  void character(uint16_t code) {
    const moji::Language& l = moji::language(kSetLanguage[set]);
    for (const moji::CharEntry& e : moji::kCharTables[l.table])
      if (e.first == code >> 8 && e.second == (code & 0xff)) return glyph(e.prefix, e.index);
  }
  void digit(uint32_t d) { glyph(0xfa, uint8_t(moji::language(kSetLanguage[set]).digit0 + d)); }
  void space() { glyph(0xfa, moji::language(kSetLanguage[set]).space); }
  void number(uint32_t v) {
    char text[12];
    int n = 0;
    do text[n++] = char('0' + v % 10);
    while ((v /= 10) != 0 && n < 11);
    while (n > 0) digit(uint32_t(text[--n] - '0'));
  }
  // ASCII letters through the table's full-width letters.
  void word(const char* text) {
    for (; *text; ++text) {
      const char c = *text;
      if (c == ' ')
        space();
      else if (c >= 'A' && c <= 'Z')
        character(uint16_t(0x8260 + (c - 'A')));
      else if (c >= 'a' && c <= 'z')
        character(uint16_t(0x8281 + (c - 'a')));
    }
  }
  void end() { out.bytes[out.n < kMaxBytes ? out.n : kMaxBytes - 1] = moji::kEnd; }
};

Set set_of(uint8_t code) {
  if (code == 9 || code == 10) return kSetThreeByte;
  if (code == 1 || code == 8) return kSetTwoByte;
  return kSetEuropean;
}

// A name spells the size the program's table holds, so that a patched table is offered under
// its own size.
void write_name(Set set, uint32_t index, Glyphs* name) {
  int32_t width = kSizes[index][0], height = kSizes[index][1];
  const TitleLink& link = title_link();
  if (link.resolution_entry && link.resolution_entry(index, &width, &height)) {
    width = width < 0 ? 0 : width;
    height = height < 0 ? 0 : height;
  }
  *name = Glyphs{};
  Writer w{set, *name};
  w.number(uint32_t(width));
  w.space();
  w.character(kTimesSign);
  w.space();
  w.number(uint32_t(height));
  w.end();
}

// Made again at each call; the pointer handed out stays valid until the next call.
Glyphs g_names[kSets][kNames];

struct Strings {
  Glyphs labels[2][3];  // European and code 8; code 1
  Strings() {
    static constexpr const char* kWords[3] = {"Light mode", "Resolution", "Controls"};
    for (int i = 0; i < 3; ++i) {
      Writer w{kSetEuropean, labels[0][i]};
      w.word(kWords[i]);
      w.end();
    }
    // Light mode, resolution and controller in katakana.
    static constexpr uint16_t kKana[3][7] = {{0x8389, 0x8343, 0x8367, 0x8382, 0x815b, 0x8368, 0},
                                             {0x834a, 0x8343, 0x835d, 0x8345, 0x8368, 0, 0},
                                             {0x8352, 0x8393, 0x8367, 0x838d, 0x815b, 0x8389, 0}};
    for (int i = 0; i < 3; ++i) {
      Writer w{kSetTwoByte, labels[1][i]};
      for (const uint16_t* c = kKana[i]; *c; ++c) w.character(*c);
      w.end();
    }
  }
};

const Strings& strings() {
  static const Strings s;
  return s;
}

}  // namespace

const uint8_t* options_resolution_name(uint32_t index) {
  if (index >= kNames) index = 0;
  const Set set = set_of(g_System.language_code);
  Glyphs* name = &g_names[set][index];
  write_name(set, index, name);
  return name->bytes;
}

const uint8_t* options_row_label(int8_t row) {
  if (row < kOptRowLight || row > kOptRowInput) return nullptr;
  const uint8_t code = g_System.language_code;
  if (code == 9 || code == 10) {
    static constexpr uint32_t kBankLabels[3] = {14, 16, 21};
    return moji_get_message_bank2(1, kBankLabels[row - kOptRowLight]);
  }
  return strings().labels[code == 1 ? 1 : 0][row - kOptRowLight].bytes;
}

#pragma once
// What the text system's files share: the language metrics, glyph decoding and the text
// system's reports.
#include <cstdint>

#include "game/menu/text_system.h"

namespace moji {

inline constexpr const char* kModule = "class\\c_moji";
// Report sites (each reports once).
enum ReportLine : int {
  kLineBadBankOffset = 101,
  kLineBadEscape = 1030,
  kLineBadSubCode = 1031,
  kLineStrayByte = 1032,
  kLineBadPageByte = 1460,
  kLineEmptySlotWindow = 1470,
  kLineEmptySlotPrint = 1471,
};

inline constexpr uint8_t kEnd = 0xff;

struct Language {
  uint8_t page0_w, page0_h, other_w, other_h;
  uint8_t digit0, space, minus;  // page-0 glyph indices
  uint8_t table;                 // 0 J, 1 E, 2 K: kerning and formatter tables
};
const Language& language(uint8_t code);
inline const Language& language() { return language(g_TextSystem.language_code); }

inline bool two_byte_glyphs(uint8_t code) { return code == 9 || code == 10; }
inline bool wide_language(uint8_t code) { return code == 1 || code == 9 || code == 10; }
inline bool latin(uint8_t code) { return code >= 2 && code <= 7; }
inline bool is_prefix(uint8_t b) { return b >= 0xfa && b <= 0xfe; }

const uint8_t* kerning_table(uint8_t table);
// The formatter's character tables: entry i maps (first byte, second byte) to page-0 glyph i.
struct CharEntry {
  uint8_t second, first, index, prefix;
};
extern const CharEntry kCharTables[3][256];

// A decoded glyph: its cell fields, index and the page byte of codes 9 and 10.
struct Glyph {
  uint8_t page_field = 0, palette_field = 0;
  uint8_t index = 0;
  uint8_t page_byte = 0;
  uint8_t row = 0;
  uint8_t length = 2;
  bool page0 = true;  // both fields 0: the page-0 cell size and kerning apply
};
// Decodes the glyph at p (a prefix byte); printed text on codes 2-7 has every glyph on page 0.
// False when the glyph's bytes run past `end`.
bool decode_glyph(const uint8_t* p, const uint8_t* end, bool printed, Glyph* g);

// The texture rectangle of a glyph's cell (sixteenths of a texel, half a texel inside).
void glyph_texture(const Glyph& g, uint16_t* tex);

// Length of the code at p (glyph, control code or escape with its operands), at least 1.
uint32_t code_length(const uint8_t* p, const uint8_t* end);

// Trim in pixels of a kerning nibble for a glyph of width w.
inline int32_t trim(uint32_t nibble, int32_t w) { return int32_t(nibble) * w / 16; }

// The bank whose bytes hold p, or null.
const TextBank* bank_of(const uint8_t* p);
// The end of the bytes p may be read to: its bank's end, the splice buffer's, or null when p
// lies in none (a caller's own string, read to its end code).
const uint8_t* limit_of(const uint8_t* p);

// Reads big-endian 16-bit operands.
inline uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Links a one-register packet writing TEX1_1 into the 2D list's bucket 4.
void link_tex1(uint64_t value);

// Game-side services the window uses.
void play_sound(uint32_t id);
uint32_t pressed_word();
uint32_t repeat_word();
bool text_frozen();
bool document_flag();

}  // namespace moji

// Message banks, font pages and glyph decoding.
#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/menu/text_internal.h"

namespace moji {

namespace {
constexpr Language kJapanese = {16, 16, 20, 20, 0x00, 0x0f, 0xb2, 0};
constexpr Language kEuropean = {16, 20, 16, 20, 0x10, 0x00, 0x0d, 1};
constexpr Language kKorean = {16, 16, 16, 16, 0x00, 0x0f, 0xb2, 2};

// The empty string every failed lookup gives.
const uint8_t kEmpty[1] = {kEnd};

// Entries not listed stay zero, which means no trim.
constexpr std::array<uint8_t, 256> kerning(std::initializer_list<std::pair<int, int>> trims) {
  std::array<uint8_t, 256> t{};
  for (auto [i, v] : trims) t[size_t(i)] = uint8_t(v);
  return t;
}
}  // namespace

const Language& language(uint8_t code) {
  // Latin codes are tested first, and a code that is neither Latin nor 8 falls back to the
  // Japanese metrics.
  if (latin(code)) return kEuropean;
  if (code == 8) return kKorean;
  return kJapanese;
}

// Trims the font images need beyond fixed pitch: before in the high nibble, after in the low.
// Only the trims known to line the images up are set; the rest draw at fixed pitch.
const uint8_t* kerning_table(uint8_t table) {
  // 0x45 for glyph 0x0e trims 4 before it and 5 after it.
  static constexpr std::array<uint8_t, 256> kJ = kerning({{0x0e, 0x45}, {0xb4, 0x46}});
  static constexpr std::array<uint8_t, 256> kE = kerning({{0x01, 0x09}, {0x29, 0x19}});
  static constexpr std::array<uint8_t, 256> kK = kerning({});
  return table == 0 ? kJ.data() : table == 1 ? kE.data() : kK.data();
}

// The glyph is cleared before the length test, so a false return leaves a default glyph and no
// stale fields. A null end turns the bounds test off, and the caller must then know that the whole
// code is there.
bool decode_glyph(const uint8_t* p, const uint8_t* end, bool printed, Glyph* g) {
  const uint8_t code = g_TextSystem.language_code;
  *g = Glyph{};
  if (two_byte_glyphs(code)) {
    if (end && end - p < 3) return false;
    uint8_t q = p[1];
    // A page byte with a zero low nibble counts as page 0 whatever its high nibble holds.
    // Otherwise the lowest bit picks the palette and the rest the page: 0x13 gives page field 9
    // and palette 1.
    if ((q & 15) == 0) q = 0;
    g->page_byte = q;
    g->page_field = uint8_t(q >> 1);
    g->palette_field = uint8_t(q & 1);
    g->index = p[2];
    g->length = 3;
    g->row = uint8_t(g->index >> 4);
  } else {
    if (end && end - p < 2) return false;
    // In the short form the prefix itself carries the page, counted from 0xfa: 0xfd is 3, which
    // gives page field 1 and palette 1.
    const uint8_t page = uint8_t(p[0] - 0xfa);
    g->index = p[1];
    g->length = 2;
    g->row = uint8_t(g->index >> 4);
    // Printed Latin text ignores the prefix's page. Indexes from 0xc0 up move to palette 1 and
    // their rows start again at 0, so 0xc5 lands in row 0, column 5.
    if (printed && latin(code)) {
      g->page_field = 0;
      g->palette_field = g->index > 0xbf ? 1 : 0;
      if (g->palette_field) g->row = uint8_t((g->index >> 4) - 12);
    } else {
      g->page_field = uint8_t(page >> 1);
      g->palette_field = uint8_t(page & 1);
    }
  }
  // This must follow both branches, since glyph_texture picks the cell size by it.
  g->page0 = g->page_field == 0 && g->palette_field == 0;
  return true;
}

// Writes four values in sixteenths of a pixel: left, top, right, bottom. The 8 moves the left and
// top edges in by half a pixel. With cells 16 wide, column 2 runs from 520 to 768.
void glyph_texture(const Glyph& g, uint16_t* tex) {
  const Language& l = language();
  const int32_t cw = g.page0 ? l.page0_w : l.other_w, ch = g.page0 ? l.page0_h : l.other_h;
  const int32_t col = g.index & 15, row = g.row;
  tex[0] = uint16_t(col * cw * 16 + 8);
  tex[1] = uint16_t(row * ch * 16 + 8);
  tex[2] = uint16_t((col * cw + cw) * 16);
  tex[3] = uint16_t((row * ch + ch) * 16);
}

namespace {
// These lengths must agree with how far the handlers in message_escapes.cpp move the read pointer,
// or a scan and the window would disagree on where the next code starts. An operand beyond the end
// reads as 0, so the length of a cut-off escape can still reach past the end.
uint32_t escape_length(const uint8_t* p, const uint8_t* end) {
  auto operand = [&](int at) -> uint32_t { return end - p > at ? p[at] : 0; };
  switch (operand(1)) {
    case 2:
    case 6:
    case 32:
    case 33:
    case 38:
    case 39:
      return 4;
    case 3:
    case 4:
      return 2;
    case 5:
    case 9:
    case 41:
    case 42:
    case 43:
    case 44:
      return 3;
    case 16:
    case 17:
    case 18:
      // A question takes three bytes and four more for each choice, so two choices make 11.
      return 3 + 4 * operand(2);
    case 24:
      return 3 + operand(2);
    case 34:
    case 35:
      return 10;
    case 36:
      return 6;
    default:
      return 2;
  }
}
}  // namespace

uint32_t code_length(const uint8_t* p, const uint8_t* end) {
  const uint8_t b = p[0];
  if (is_prefix(b)) return two_byte_glyphs(g_TextSystem.language_code) ? 3 : 2;
  switch (b) {
    case 0xf1:
      return 3;
    case 0xf2:
    case 0xf4:
    case 0xf8:
      return 2;
    case 0xf3:
      return escape_length(p, end);
    case 0xf6:
      return end - p > 1 && p[1] == 2 ? 4 : 2;
    default:
      return 1;
  }
}

const TextBank* bank_of(const uint8_t* p) {
  const TextSystem& ts = g_TextSystem;
  // The main bank is tried first, so it wins when the saved bank covers the same bytes.
  for (const TextBank* b : {&ts.main_bank, &ts.saved_bank, &ts.secondary_bank})
    if (b->data && p >= b->data && p < b->end) return b;
  return nullptr;
}

const uint8_t* limit_of(const uint8_t* p) {
  const TextSystem& ts = g_TextSystem;
  // Spliced text lies in its own buffer and not in a bank, so its limit is the end of that buffer.
  if (p >= ts.splice && p < ts.splice + kSpliceBytes) return ts.splice + kSpliceBytes;
  const TextBank* b = bank_of(p);
  return b ? b->end : nullptr;
}

}  // namespace moji

using namespace moji;

namespace {

void report(const TextBank& b) {
  // The flag lives in the bank, so a damaged bank reports once and not at each lookup. The lookups
  // hold the bank as const, hence the cast below.
  if (b.reported) return;
  const_cast<TextBank&>(b).reported = true;
  DbgReportError(kModule, kLineBadBankOffset);
}

// The offset table of group g, or null when the bank has none there (a bad offset reports).
const uint8_t* group_at(const TextBank& b, uint32_t g) {
  if (!b.data || b.end - b.data < 2) return nullptr;
  const uint32_t at = 2 * g, size = uint32_t(b.end - b.data);
  // The table entry itself must lie inside the bank: group 3 is read from bytes 6 and 7 and needs
  // a size of at least 8.
  if (at + 2 > size) return report(b), nullptr;
  const uint32_t offset = le16(b.data + at);
  // The two extra bytes keep the group's first value readable, which highest_index relies on
  // without a check of its own. The sum is taken in 64 bits.
  if (uint64_t(offset) + 2 > size) return report(b), nullptr;
  return b.data + offset;
}

bool group_in_range(const TextBank& b, uint32_t g) {
  // The offset table ends where the first group starts, so the first offset gives its length: 8
  // means four entries, and groups 0 to 3 pass.
  return b.data && b.end - b.data >= 2 && uint32_t(le16(b.data) / 2 - 1) >= g;
}

// Highest message index of a group: first value / 2 - 2, negative when it has none.
int32_t highest_index(const uint8_t* group) { return int32_t(le16(group) / 2) - 2; }

// A failed lookup gives the empty string and not null. The last group and index are noted even
// when the lookup fails, while the size is written only once the group is found, so it keeps its
// old value for a missing group.
const uint8_t* message(const TextBank& b, uint32_t g, uint32_t i, uint16_t* size_out) {
  TextSystem& ts = g_TextSystem;
  ts.last_group = uint16_t(g);
  ts.last_index = uint16_t(i);
  if (!group_in_range(b, g)) return kEmpty;
  const uint8_t* group = group_at(b, g);
  if (!group) return kEmpty;
  const int32_t h = highest_index(group);
  *size_out = uint16_t(h);
  // A first value of 10 gives a highest index of 3, so messages 0 to 3 pass.
  if (h < 0 || i > uint32_t(h)) return kEmpty;
  const uint8_t* entry = group + 2 * i;
  if (entry + 2 > b.end) return report(b), kEmpty;
  // Message offsets count from the start of the group, not of the bank.
  const uint8_t* text = group + le16(entry);
  if (text >= b.end) return report(b), kEmpty;
  return text;
}

// Gives the highest message index, not the number of messages: a first value of 10 gives 3.
// Without a bank the result is 0xffff, and for a missing group it is 0, the same as for a group
// with one message.
uint16_t count(const TextBank& b, uint32_t g, uint16_t* size_out) {
  if (!b.data) return 0xffff;
  if (!group_in_range(b, g)) return 0;
  const uint8_t* group = group_at(b, g);
  if (!group) return 0;
  *size_out = uint16_t(highest_index(group));
  return *size_out;
}

}  // namespace

// Only one level is kept. The font page is put back in any case, the bank only when one was saved.
void moji_pop_message_bank() {
  TextSystem& ts = g_TextSystem;
  ts.font_pages[1] = ts.saved_page;
  ts.saved_page = nullptr;
  if (ts.saved_bank.data) {
    ts.main_bank = ts.saved_bank;
    ts.saved_bank = TextBank{};
  }
}

void moji_pop_message_bank_release() {
  // The record must be unregistered first, because the pop overwrites the slot that names it.
  vram_unregister_set(const_cast<TextureRecord*>(g_TextSystem.font_pages[1]));
  moji_pop_message_bank();
}

void moji_set_font_page(const TextureRecord* record, uint32_t kind) {
  if (!record) return;
  TextSystem& ts = g_TextSystem;
  if (kind >= 1 && kind <= 3) {
    ts.font_pages[kind - 1] = record;
  } else if (kind == 4 || kind == 5) {
    // The old page must be saved before the slot is overwritten, since moji_pop_message_bank puts
    // it back from here. Other kinds change nothing.
    ts.saved_page = ts.font_pages[1];
    ts.font_pages[1] = ts.font_pages[2] = record;
  }
}

const uint8_t* moji_get_message(uint32_t group, uint32_t index) {
  return message(g_TextSystem.main_bank, group, index, &g_TextSystem.group_size);
}

const uint8_t* moji_get_message_bank2(uint32_t group, uint32_t index) {
  return message(g_TextSystem.secondary_bank, group, index, &g_TextSystem.group_size2);
}

const uint8_t* moji_get_group(uint32_t group) {
  const TextBank& b = g_TextSystem.main_bank;
  if (!b.data) return nullptr;
  // A group number out of range falls back to group 0, so null is left for a missing bank or a bad
  // offset.
  return group_at(b, group_in_range(b, group) ? group : 0);
}

// Only the test against the table's length is skipped; group_at still refuses an offset that
// leaves the bank.
const uint8_t* moji_get_group_unchecked(uint32_t group) {
  return group_at(g_TextSystem.main_bank, group);
}

const uint8_t* moji_get_group2_unchecked(uint32_t group) {
  return group_at(g_TextSystem.secondary_bank, group);
}

uint16_t moji_group_count(uint32_t group) {
  return count(g_TextSystem.main_bank, group, &g_TextSystem.group_size);
}

uint16_t moji_group2_count(uint32_t group) {
  return count(g_TextSystem.secondary_bank, group, &g_TextSystem.group_size2);
}

// The options menu's texts and pictures, every frame of states 3-6.
#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/gs/gs_registers.h"
#include "emu/memory/console_memory.h"
#include "game/menu/options_layout.h"
#include "game/menu/options_menu.h"
#include "game/menu/pulse_table.h"
#include "game/menu/text_system.h"

namespace {

constexpr uint64_t kTestOpen = 0x517fd, kTex1Open = 0x61, kTestClose = 0x5000f, kTex1Close = 1;
// The register writes go around the layout rows' bucket of the depth-sorted list.
constexpr uint32_t kBucketBefore = 0, kBucketAfter = 2;
constexpr uint32_t kRegisterBytes = 16;

constexpr uint32_t kGrey = 0x80808080;
constexpr uint32_t kCursorBright = 0xf0f0f0;
constexpr int32_t kAlpha = 128, kGlyphWidth = 19;
constexpr int32_t kLabelX = 60, kValueX = 382, kResolutionX = 356;
constexpr int32_t kLeftButtonX = 60, kRightButtonX = 295;
constexpr int32_t kHelpX = 40, kHelpCentreX = 255, kHelpY = 375;
// Nine columns, 63 apart from x -32, reach past the screen's 512 pixels; eight stopped at 473.
constexpr int32_t kBackdropColumns = 9, kBackdropRows = 9;
constexpr int32_t kBackdropTiles = kBackdropColumns * kBackdropRows;
// A pitch one pixel under the tile size makes neighbours overlap, so no seam shows between them.
constexpr int16_t kTileSize = 64, kTilePitch = 63;

// Queues one register write as a 16-byte packet, with the control word at byte 4 and the value at
// byte 8. If the packet memory is used up, the write is dropped.
void put_register(uint32_t bucket, uint32_t reg, uint64_t value) {
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(kRegisterBytes));
  if (!p) return;
  std::memset(p, 0, kRegisterBytes);
  const uint32_t control = prim_control(1, 2, 0, reg);
  std::memcpy(p + 4, &control, 4);
  std::memcpy(p + 8, &value, 8);
  prim_list_insert(&g_PrimLists[kPrimListMain], p, bucket);
}

LayoutRow20 tile(int16_t x, int16_t y, uint16_t depth) {
  LayoutRow20 r{};
  r.active = 1;
  r.depth = depth;
  r.x = uint16_t(x);
  r.y = y;
  r.v = 160;
  r.width = r.height = uint16_t(kTileSize);
  return r;
}

struct Pictures {
  LayoutRow20 title;
  LayoutRow20 backdrop[kBackdropTiles];
  Pictures() {
    // The title starts as a backdrop tile and then replaces the size and texture row that differ.
    title = tile(156, 13, 0xfffa);
    title.width = 200;
    title.height = 38;
    title.v = 0;
    for (int j = 0; j < kBackdropRows; ++j)
      for (int i = 0; i < kBackdropColumns; ++i)
        backdrop[j * kBackdropColumns + i] =
            tile(int16_t(-32 + i * kTilePitch), int16_t(-64 + j * kTilePitch), 0xfff5);
  }
};
// The rows are the same in both layouts, so they are built once, on the first draw, and stay
// constant.
const Pictures& pictures() {
  static const Pictures p;
  return p;
}

void draw_pictures(const OptionsRecord* r, OptionsLayout& l) {
  const uint32_t set = emu::to_addr(r->picture_set);
  layout_draw_sprites20(set, 1, &pictures().title, kGrey, 0);
  // On the main page the alpha comes from the pulse table and the rest from highlight_colour. On
  // other pages the highlight takes cursor_colour whole, so it fades together with the cursor
  // during a move.
  const uint32_t highlight =
      r->page == kOptPageMain
          ? (r->highlight_colour & 0xffffff) | uint32_t(kPulse.v[r->pulse_index & 63]) << 24
          : r->cursor_colour;
  for (LayoutRowColoured& p : l.highlight) p.colour = highlight;
  layout_draw_sprites_coloured(set, kOptHighlightPieces, l.highlight, 0);
  // The record supplies just the alpha: 0x60 in the top byte gives 0x60f0f0f0, whatever its lower
  // bytes hold.
  l.cursor.colour = (r->cursor_colour & 0xff000000) | kCursorBright;
  layout_draw_sprites_coloured(set, 1, &l.cursor, 0);
  layout_draw_sprites20(set, kOptRows, l.bullets, kGrey, 0);
  // The two-dimensional bars array lies in memory as one run, so a single call can draw it from
  // its first piece.
  layout_draw_sprites20(set, kOptRows * kOptBarPieces, &l.bars[0][0], kGrey, 0);
  const int8_t row = r->cursor;
  // Rows without a left and right choice hold -1 in row_arrow, and a cursor outside the table is
  // treated the same way.
  const int8_t pair = row >= 0 && row < kOptRows ? l.row_arrow[row] : -1;
  if (pair >= 0 && pair < l.arrow_pairs) layout_draw_sprites_coloured(set, 2, l.arrows[pair], 0);
  layout_draw_sprites20(set, kBackdropTiles, pictures().backdrop, kGrey, 0);
}

const uint8_t* text(uint32_t n) { return moji_get_message_bank2(1, n); }

void label(const OptionsLayout& l, int8_t row, int32_t colour, const uint8_t* s) {
  moji_print(g_TextSystem, kLabelX, l.label_y[row], colour, kAlpha, kGlyphWidth, l.text_height,
             "%s", s);
}
void value(const OptionsLayout& l, int8_t row, int32_t x, int32_t colour, const uint8_t* s) {
  moji_print_centred(g_TextSystem, x, l.label_y[row], colour, kAlpha, kGlyphWidth, l.text_height,
                     "%s", s);
}
// The flags mark things switched off, so a set bit picks text 31 and a clear one 30.
const uint8_t* on_off(bool set) { return text(set ? 31 : 30); }

void draw_texts(const OptionsRecord* r, const OptionsLayout& l) {
  const OptionSettings& s = r->settings;
  const uint32_t f = s.option_flags;
  static constexpr uint32_t kLabels[3] = {15, 18, 19};
  static constexpr uint32_t kBits[3] = {kOptSubtitlesOff, kOptMusicOff, kOptEffectsOff};
  for (int8_t row = 0; row < 3; ++row) {
    label(l, row, 0, text(kLabels[row]));
    value(l, row, kValueX, 0, on_off(f & kBits[row]));
  }
  for (int8_t row = kOptRowLight; row <= kOptRowInput; ++row)
    if (const uint8_t* t = options_row_label(row)) label(l, row, 0, t);
  // The comparison is inverted to match on_off, whose argument is true for the off state.
  value(l, kOptRowLight, kValueX, 0, on_off(s.light_mode != kLightModeOn));
  value(l, kOptRowResolution, kResolutionX, 0,
        options_resolution_name(options_resolution_in_use(s)));
  if (l.european) {
    // Opened from elsewhere than the title, rows 9 to 11 are drawn in colour 1; the cursor passes
    // over them in that case.
    const int32_t colour = r->from_title ? 0 : 1;
    label(l, 9, colour, text(56));
    value(l, 9, kValueX, colour, text(f & kOptSwitchA ? 60 : 59));
    label(l, 10, colour, text(57));
    value(l, 10, kValueX, colour, on_off(f & kOptSwitchB));
    label(l, 11, colour, text(58));
    value(l, 11, kValueX, colour, text(f & kOptSwitchC ? 61 : 62));
  }
  moji_print(g_TextSystem, kLeftButtonX, l.buttons_y, 0, kAlpha, kGlyphWidth, l.text_height, "%s",
             text(24));
  moji_print(g_TextSystem, kRightButtonX, l.buttons_y, 0, kAlpha, kGlyphWidth, l.text_height, "%s",
             text(36));
  // Help stays -1 for rows that have none, and nothing is printed. The button tests come last and
  // go by the layout's own numbers.
  int32_t help = -1;
  const int8_t row = r->cursor;
  static constexpr int32_t kHelp[3] = {37, 40, 41};
  if (row >= 0 && row < 3) help = kHelp[row];
  // Row 10 gives 63 + 1 = 64. The layout must be checked because 9 and 10 are the buttons in the
  // other one.
  if (l.european && row >= 9 && row <= 11) help = 63 + (row - 9);
  if (row == l.left_button) help = 46;
  if (row == l.right_button) help = 47;
  if (help < 0) return;
  // The European layout starts its help at the left margin; the other centres it on x 255.
  if (l.european)
    moji_print(g_TextSystem, kHelpX, kHelpY, 0, kAlpha, kGlyphWidth, l.text_height, "%s",
               text(uint32_t(help)));
  else
    moji_print_centred(g_TextSystem, kHelpCentreX, kHelpY, 0, kAlpha, kGlyphWidth, l.text_height,
                       "%s", text(uint32_t(help)));
}

}  // namespace

// Texts depend on shown_page and pictures on drawn_page and a picture set, so the texts can appear
// while the pictures are still missing.
void options_menu_draw(OptionsRecord* r) {
  OptionsLayout& l = options_current_layout();
  if (r->shown_page == 0) draw_texts(r, l);
  if (r->drawn_page != 0 || !r->picture_set) return;
  // The closing values are queued before the opening ones. Their buckets, 2 and 0, decide where
  // they land, not the order of these calls.
  put_register(kBucketAfter, gsreg::kTex1_1, kTex1Close);
  put_register(kBucketAfter, gsreg::kTest_1, kTestClose);
  draw_pictures(r, l);
  put_register(kBucketBefore, gsreg::kTex1_1, kTex1Open);
  put_register(kBucketBefore, gsreg::kTest_1, kTestOpen);
}

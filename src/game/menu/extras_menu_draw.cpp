// The extras menu's pictures and texts, every frame after the input.
#include <algorithm>

#include "class/c_draw2d.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "game/menu/extras_menu_rows.h"
#include "game/menu/extras_screen.h"
#include "game/menu/game_settings.h"
#include "game/menu/layout.h"
#include "game/menu/text_system.h"
#include "game/menu/title_task.h"

namespace {

using namespace extras;

constexpr uint32_t kGrey = 0x80808080;
constexpr uint32_t kDepthHeader = 0xfffb, kDepthBullet = 0xfff7, kDepthBar = 0xfff6,
                   kDepthGlow = 0xfffc, kDepthBackdrop = 0xfff5;
constexpr int32_t kTexturePieces = 2, kTextureBullets = 3;
constexpr int32_t kTextAlpha = 104, kTextAlphaDim = 56, kTextHeight = 21;
constexpr int32_t kLabelX = 60, kDescriptionY = 365, kDescriptionFirst = 36;
constexpr int32_t kNothingString = 49, kNothingX = 230, kNothingY = 180;
constexpr int32_t kBarX = 32;
// Indexed by row number and added to the layout's base_y, so a row that is not offered leaves a
// gap instead of pulling the later ones up. Row 3 stands at 142 - 8 = 134 or at 142 - 19 = 123.
constexpr int32_t kRowY[kRows] = {60, 90, 116, 142, 168, 198, 224, 254, 280, 306, 336};
constexpr int32_t kArrowGap = 20, kBadgeGap = 20;
constexpr int32_t kBadgeW = 18, kBadgeH = 9;

// The language's layout: the texts' glyph width, the width choice texts are measured with, the
// base y, the choice texts' right edge and the gap between them.
struct Layout {
  int32_t glyph, measure, base_y, right_edge, gap;
};
// Codes 3-7 measure the choices at 16 but print them at 13, so each text gets more room than its
// glyph width asks for; the other codes use 19 for both.
Layout layout() {
  const uint8_t code = g_System.language_code;
  if (code >= 3 && code <= 7) return {13, 16, -8, 480, 22};
  return {19, 19, -19, 471, 22};
}

const uint8_t* text(int32_t n) { return moji_get_message(0, uint32_t(n)); }

void print(int32_t x, int32_t y, int32_t alpha, int32_t glyph, int32_t n) {
  if (const uint8_t* s = text(n))
    moji_print(g_TextSystem, x, y, 0, alpha, glyph, kTextHeight, "%s", s);
}
int32_t width_of(int32_t glyph, int32_t n) {
  const uint8_t* s = text(n);
  return s ? moji_text_width(g_TextSystem, glyph, kTextHeight, "%s", s) : 0;
}

// Moves each value one step a call, so the speeds hold only with one call a frame. From 128 the
// glow falls by 3 to 47 in 27 calls and climbs back in as many. The step of 0 that the menu sets
// along with level 128 becomes -3 at once, because the bounds are tested before the move.
void animate(TitleRecord* t) {
  t->wobble += t->wobble_step;
  if (t->wobble >= 15) t->wobble_step = -1;
  if (t->wobble <= 0) t->wobble_step = 1;
  if (t->glow_level >= 128) t->glow_step = -3;
  if (t->glow_level <= 47) t->glow_step = 3;
  t->glow_level = uint8_t(t->glow_level + t->glow_step);
  if (t->badge_alpha >= 96) t->badge_step = -2;
  if (t->badge_alpha <= 32) t->badge_step = 2;
  t->badge_alpha = uint8_t(t->badge_alpha + t->badge_step);
}

void badge(const TitleRecord* t, int32_t x, int32_t y) {
  if (!t->title_set) return;
  // The shift binds before the OR, so the pulse lands in the top byte: badge_alpha 64 gives
  // 0x40606060.
  draw2d_sprite(x, y, kDepthHeader, kBadgeW, kBadgeH, 0x606060 | uint32_t(t->badge_alpha) << 24,
                t->title_set, kTexturePieces, 0, 80, 81, 0);
}

// Lays the choices out from the right edge leftwards, so choice 0 stands furthest right and higher
// values further left. This is why the menu's left key asks for the next value and its right key
// for the previous one.
void choices(TitleRecord* t, int32_t row, int32_t y, const Layout& l) {
  const int32_t c = row - kFirstChoiceRow;
  const ChoiceRow& table = kChoiceTable[c];
  const bool selected = row == t->extras_row;
  const int32_t chosen = choice_get(t, row);
  int32_t right = l.right_edge;
  for (int32_t i = 0; i < table.count; ++i) {
    // right stays put for a choice that is not offered, so the others close up without a hole.
    if (!g_MenuAvailability.choice[c][i]) continue;
    const int32_t x = right - width_of(l.measure, table.strings[i]);
    print(x, y + 2, selected ? kTextAlpha : kTextAlphaDim, l.glyph, table.strings[i]);
    if (g_Settings.new_unlock & table.offer[i]) badge(t, x - kBadgeGap, y + 2);
    if (i == chosen && t->title_set) {
      // Half the wobble, capped at 3: a wobble of 5 shifts the arrow by 2 pixels and 6 to 15 by 3,
      // so it rests at its far end for part of the swing.
      const int32_t shift = selected ? std::min(t->wobble >> 1, 3) : 0;
      draw2d_sprite_alpha_test(x - kArrowGap + shift, y + 3, kDepthHeader, 18, 21,
                               selected ? kGrey : 0x50505050, t->title_set, kTextureBullets, 1, 37,
                               0, 0);
    }
    // With right at 480 and a text 64 wide, x is 416 and the next choice ends at 416 - 22 = 394.
    right = x - l.gap;
  }
}

void row(TitleRecord* t, int32_t r, const Layout& l) {
  const int32_t y = l.base_y + kRowY[r];
  const bool selected = r == t->extras_row;
  extras_row_bar(t, kBarX, y, selected);
  print(kLabelX, y + 2, kTextAlpha, l.glyph, kMenuRows[r].label);
  // Descriptions follow the row numbers from string 36, so row 4 shows string 40; reordering the
  // rows means reordering those strings too.
  if (selected) print(kLabelX, kDescriptionY, kTextAlpha, l.glyph, kDescriptionFirst + r);
  if (r >= 1 && r < kFirstChoiceRow) {
    if (g_Settings.new_unlock & kMenuRows[r].offer)
      badge(t, kLabelX + 2 + width_of(l.glyph, kMenuRows[r].label), y + 2);
  } else if (r >= kFirstChoiceRow && r < kRowBack) {
    choices(t, r, y, l);
  }
}

}  // namespace

// Without the title pictures nothing is drawn but the texts.
void extras_row_glow(TitleRecord* t, int32_t y) {
  if (!t->title_set) return;
  // The multiplication copies the level into the three lower bytes: 47 (0x2f) gives 0xff2f2f2f.
  const uint32_t c = uint32_t(t->glow_level) * 0x010101 | 0xff000000;
  struct Piece {
    int32_t x, w, u, tw;
  };
  // Two end caps and two stretched middles that meet edge to edge, from x 28 to 484, four pixels
  // past the menu's bar on either side.
  static constexpr Piece kPieces[] = {
      {28, 8, 64, 8}, {36, 220, 72, 32}, {256, 220, 72, 32}, {476, 8, 107, 8}};
  for (const Piece& p : kPieces)
    draw2d_sprite_scaled_alpha_test(p.x, y, kDepthGlow, p.w, 30, c, t->title_set, kTextureBullets,
                                    1, p.u, 0, p.tw, 30, 0);
}

// x moves the bar alone; the bullet at 39 and the glow from 28 are fixed, so the three fit
// together at x 32. The bar is 32 + 6 * 64 + 32 = 448 pixels wide.
void extras_row_bar(TitleRecord* t, int32_t x, int32_t y, bool selected) {
  if (!t->title_set) return;
  if (selected) {
    extras_row_glow(t, y - 1);
    draw2d_sprite(39, y + 4, kDepthBullet, 17, 19, 0x7effffff, t->title_set, kTextureBullets, 0, 0,
                  0, 0);
  } else {
    draw2d_sprite(39, y + 4, kDepthBullet, 17, 19, 0xff808080, t->title_set, kTextureBullets, 0, 0,
                  20, 0);
  }
  const uint32_t c = selected ? kGrey : 0x30202020;
  draw2d_sprite(x, y, kDepthBar, 32, 26, c, t->title_set, kTexturePieces, 0, 72, 48, 0);
  for (int32_t k = 0; k < 6; ++k)
    draw2d_sprite(x + 32 + 64 * k, y, kDepthBar, 64, 26, c, t->title_set, kTexturePieces, 0, 104,
                  48, 0);
  draw2d_sprite(x + 416, y, kDepthBar, 32, 26, c, t->title_set, kTexturePieces, 0, 168, 48, 0);
}

void extras_tile_backdrop(TitleRecord* t) {
  if (!t->title_set) return;
  // Nine columns, 63 apart from x -32, reach past the screen's 512 pixels; eight stopped at 473.
  constexpr int32_t kColumns = 9, kRowsOfTiles = 9, kPitch = 63, kTile = 64;
  LayoutRow20 tiles[kColumns * kRowsOfTiles] = {};
  for (int32_t j = 0; j < kRowsOfTiles; ++j)
    for (int32_t i = 0; i < kColumns; ++i) {
      LayoutRow20& r = tiles[j * kColumns + i];
      r.active = 1;
      r.depth = uint16_t(kDepthBackdrop);
      r.x = uint16_t(-32 + i * kPitch);
      r.y = int16_t(-64 + j * kPitch);
      r.u = 0;
      r.v = 48;
      r.width = r.height = uint16_t(kTile);
    }
  // Depth 0: the tiles go to the depth-sorted list, drawn in ordering-table layer 12.
  layout_draw_sprites20(emu::to_addr(t->title_set + kTexturePieces), kColumns * kRowsOfTiles, tiles,
                        kGrey, 0);
}

void extras_menu_draw(TitleRecord* t) {
  animate(t);
  const Layout l = layout();
  if (t->title_set)
    draw2d_sprite(156, 13, kDepthHeader, 200, 38, kGrey, t->title_set, kTexturePieces, 0, 0, 0, 0);
  for (int32_t r = 0; r < kRows; ++r)
    if (g_MenuAvailability.row[r]) row(t, r, l);
  // Set only when rows 1-9 are all closed, so the message appears with the back row alone.
  if (g_MenuAvailability.nothing_unlocked)
    if (const uint8_t* s = text(kNothingString))
      moji_print_centred(g_TextSystem, kNothingX, kNothingY, 0, kTextAlpha, l.glyph, kTextHeight,
                         "%s", s);
  extras_tile_backdrop(t);
}

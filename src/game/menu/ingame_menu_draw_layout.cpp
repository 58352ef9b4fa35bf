// The in-game menu's layout tables and their opening state. The rows' positions are the ones
// the menu's logic states (labels from x -93 at y 101 + 37 k, lit labels at y 96 + 37 k, the
// 8-row lists from y 130 and the 9-row lists from y 102 in steps of 27, scroll bars beside
// them). The texture rectangles are the cells of the menu's 512 x 512 sheet: the grid's tiles at
// (74, 0) and (74, 66); the decorations, gauge pieces, cursor pieces and scroll caps in the
// corner left of them; the row frames, mode rows and list sides right of them; the labels below
// (lit ones from u 0, normal ones from u 200, three a column 40 apart); the scroll tracks and
// bars up the right edge; the panel's strips from v 256.
#include <algorithm>

#include "game/menu/ingame_menu.h"
#include "game/menu/ingame_menu_draw.h"

namespace {

constexpr int32_t kLabels = 6;
constexpr int32_t kLabelX = -93, kLabelY = 101, kLabelStep = 37, kLitX = 11, kLitY = 96;
constexpr int32_t kList8Y = 130, kList9Y = 102, kRowStep = 27, kListX = 120;
constexpr int32_t kGaugeX = 236, kGaugeStep = 12;
constexpr uint16_t kCompanionLit[3] = {207, 244, 281}, kNoCompanionLit[3] = {170, 207, 244};
constexpr uint16_t kFrontDepth = 0xfff8, kBackDepth = 0xfff7;

LayoutRow20 r20(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h,
                uint16_t depth = 0xfff0, uint8_t active = 1) {
  return LayoutRow20{active,     0,           depth,       uint16_t(x), int16_t(y), int16_t(u),
                     int16_t(v), uint16_t(w), uint16_t(h), 0,           0};
}
LayoutRow r24(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h,
              uint16_t depth = 0xfff0, uint8_t active = 1) {
  return LayoutRow{active,      0,          depth,      uint16_t(x), int16_t(y),
                   int16_t(u),  int16_t(v), int16_t(w), int16_t(h),  uint16_t(w),
                   uint16_t(h), 0,          0};
}
// A cursor's middle: one 8-texel column stretched across the bar.
LayoutRow stretched(LayoutRow r) {
  r.texture_width = 8;
  return r;
}
LayoutRow20 label(int32_t x, int32_t y, int32_t u0, int k, uint16_t depth, uint8_t active) {
  return r20(x, y, u0 + 100 * (k / 3), 130 + 40 * (k % 3), 100, 30, depth, active);
}

// The initial contents, made once.
IngameMenuLayout initial() {
  IngameMenuLayout t{};
  const int32_t cursor_w[3] = {8, 184, 8}, cursor_x[3] = {4, 12, 196};
  for (int i = 0; i < 3; ++i) {
    t.top_cursor[i] = r24(cursor_x[i], kLitY, 8 * i, 32, cursor_w[i], 30, 0xfffd);
    t.list_cursor[i] = r24(kListX - 4 + (i ? cursor_x[i] : 0), kList8Y - 2, 24 + 8 * i, 32,
                           cursor_w[i], 27, 0xfffc, 0);
  }
  t.top_cursor[1] = stretched(t.top_cursor[1]);
  t.list_cursor[1] = stretched(t.list_cursor[1]);
  for (int k = 0; k < kLabels; ++k) {
    t.top_labels[k] = label(kLabelX, kLabelY + kLabelStep * k, 200, k, 0xfff9, 1);
    t.top_lit[k] = label(kLitX, kLitY + kLabelStep * k, 0, k, 0xfffa, 0);
  }
  for (int i = 0; i < 4; ++i) {
    const int32_t x = i < 2 ? kListX : 320;
    t.equip_sides[i] = r20(x, 104 + 244 * (i & 1), 140, 96 + 8 * i, 101, 8, 0xfff7, 0);
    t.doc_sides[i] = r20(x, 104 + 244 * (i & 1), 244, 96 + 8 * i, 101, 8, 0xfff7, 0);
  }
  for (int i = 0; i < 10; ++i)
    t.frames8[i] = r24(kListX, i < 8 ? kList8Y + kRowStep * i : (i == 8 ? 112 : 348), 140, 0, 194,
                       i < 8 ? 26 : 16, 0xfff0, 0);
  for (int i = 0; i < 11; ++i)
    t.frames9[i] = r24(kListX, i < 9 ? kList9Y + kRowStep * i : (i == 9 ? 84 : 348), 140, 32, 194,
                       i < 9 ? 26 : 16, 0xfff0);
  for (int i = 0; i < 19; ++i)
    t.decorations[i] =
        r20(i < 10 ? 112 : 470, 100 + 26 * (i % 10), 9 * (i % 4), 0, 9, 24, 0xffee, 0);
  const int32_t bar_y[4] = {kList8Y - 8, kList8Y, kList8Y + 216, kList8Y};
  const int32_t bar_h[4] = {8, 216, 8, 216};
  // Top cap, track, bottom cap, bar.
  const int32_t bar_u[4] = {0, 480, 10, 496}, bar_v[4] = {64, 0, 64, 0};
  for (int i = 0; i < 4; ++i) {
    t.scroll8[i] = r24(318, bar_y[i], bar_u[i], bar_v[i], 9, bar_h[i], 0xfff1 + (i == 3), 0);
    t.scroll9[i] = r24(318, i == 1 || i == 3 ? kList9Y : (i == 0 ? kList9Y - 8 : kList9Y + 244),
                       bar_u[i], bar_v[i], 9, i == 1 || i == 3 ? 244 : 8, 0xfff1 + (i == 3));
  }
  for (int i = 0; i < 8; ++i)
    t.mode_rows[i] = r20(kListX, kList9Y + kRowStep * i, 140, 64, 194, 26);
  for (int i = 0; i < 57; ++i) {
    const int32_t stage = i < 56 ? i % 7 : 0;
    t.mode_gauges[i] =
        LayoutRowColoured{0,  0,           0xfff3,     uint16_t(kGaugeX + kGaugeStep * stage),
                          0,  int16_t(52), int16_t(0), 10,
                          12, 0,           0,          kModeBlinkReset};
    if (i < 56) t.gauge_frames[i] = r20(kGaugeX + kGaugeStep * stage, 0, 40, 0, 10, 12, 0xfff2, 0);
  }
  t.doc_frame[0] = LayoutRowRect{0, 0, 0xfffa, 0, 80, 340, 0, 467, 31, 512, 32, 0, 0};
  t.map_mark[0] = LayoutRowRect{1, 0, 0xfff4, 440, 380, 0, 480, 31, 511, 32, 32, 0, 0};
  for (int v = 0; v < 2; ++v)
    for (int i = 0; i < 12; ++i)
      t.panel[v][i] = r20(0, 37 * i, 0, 256 + 37 * (i % 6) + 20 * v, 512, 37, 0xff00);
  return t;
}

const IngameMenuLayout kInitial = initial();

}  // namespace

// Program data: the menu's openings change some rows and leave the others as they were.
IngameMenuLayout g_IngameMenuLayout = kInitial;
int8_t g_IngameLabelCounts[6];

void ingame_menu_layout_reset() {
  IngameMenuLayout& t = g_IngameMenuLayout;
  IngameMenu& m = g_IngameMenu;
  const bool companion = ingame_menu_world().sb06_present();
  // 1. The normal labels from their backups; without the companion the mode-items entry goes
  //    and the three below it move up one place.
  int8_t delays[kLabels];
  for (int k = 0; k < kLabels; ++k) {
    const LayoutRow20& b = kInitial.top_labels[k];
    t.top_labels[k].active = b.active;
    t.top_labels[k].x = b.x;
    t.top_labels[k].y = b.y;
    delays[k] = int8_t(kLabels - k);
  }
  if (!companion) {
    for (int k = 5; k >= 3; --k) {
      delays[k] = delays[k - 1];
      t.top_labels[k].y = kInitial.top_labels[k - 1].y;
    }
    t.top_labels[2].active = 0;
  }
  for (int k = 0; k < kLabels; ++k) g_IngameLabelCounts[k] = int8_t(-delays[k]);
  const uint16_t* lit = companion ? kCompanionLit : kNoCompanionLit;
  for (int k = 0; k < 3; ++k) t.top_lit[3 + k].y = int16_t(lit[k]);
  // 2.
  for (LayoutRow20& r : t.top_lit) r.active = 0;
  for (LayoutRow20& r : t.panel[m.layout_variant & 1]) r.x = 0;
  for (LayoutRow& r : t.frames8) r.active = 0;
  for (LayoutRow20& r : t.equip_sides) r.active = 0;
  for (LayoutRow20& r : t.decorations) r.active = 0;
  for (LayoutRow& r : t.scroll8) r.active = 0;
  // 3.
  for (LayoutRow& r : t.top_cursor) {
    r.active = 1;
    r.y = t.top_lit[m.top_cursor % kLabels].y;
  }
  for (LayoutRow& r : t.list_cursor) r.active = 0;
  // 4.
  for (int i = 0; i < 4; ++i) {
    t.doc_sides[i].active = i < 2;
    t.doc_sides[i].depth = i == 0 ? kFrontDepth : kBackDepth;
  }
  // 5.
  if (m.flags & kMenuNoSecondEquipment) t.equip_sides[2].active = t.equip_sides[3].active = 0;
  if (m.flags & kMenuNoSecondDocuments) t.doc_sides[2].active = t.doc_sides[3].active = 0;
  // 6.
  menu_mode_gauges_set();
}

void menu_mode_gauges_set() {
  IngameMenuLayout& t = g_IngameMenuLayout;
  IngameMenu& m = g_IngameMenu;
  const IngameMenuWorld& w = ingame_menu_world();
  const ListCursor& c = m.cursors[kListModeItems][0];
  for (int i = 0; i < 8; ++i) {
    const int32_t at = c.first + i;
    const int32_t d = at >= 0 && at < kModeItemsCapacity ? m.mode_items[at] : 0;
    const int32_t n = mode_item_stages(d);
    if (n == 0) continue;
    const int32_t count = w.item_get(d, 0);
    const int32_t y = t.frames9[i].y + 7;
    for (int f = 0; f < 7; ++f) {
      const int32_t row = (d - 1) * kModeGaugeRowsPerItem + f;
      t.gauge_frames[row].active = f < n;
      t.gauge_frames[row].y = int16_t(y);
      LayoutRowColoured& g = t.mode_gauges[row];
      g.y = int16_t(y);
      if (count == 255) {
        g.active = f < n;
        g_ModeGaugeColours[row] = 0x80304000;
      } else {
        g.active = f < count + n - 255;
        g_ModeGaugeColours[row] = 0x80788000;
      }
    }
  }
}

// The in-game menu's frame picture: the register packets around it, the opening animation
// (panel sweeping in, labels sliding in one after another, lists fading up), and the pieces the
// pages share: cursor placement, scroll bars, the panel and the background grid.
#include <algorithm>
#include <cstring>

#include "class/c_pause.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/menu/floor_map.h"
#include "game/menu/hud.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/ingame_menu_draw.h"
#include "game/menu/layout_packet.h"
#include "game/menu/menu_services.h"

namespace {

constexpr uint32_t kTest1 = 0x47, kTex1 = 0x14;
constexpr uint64_t kTestDepth = 0x517fd, kTestAlpha = 0x5000f, kTex1Linear = 0x61, kTex1Plain = 1;
constexpr uint32_t kRegisterBucket = 1;
constexpr uint32_t kStandStill = 0x80000000;  // of state word B
constexpr uint32_t kGrey = 0x80808080;
constexpr uint32_t kGridColour = 0x80808080;
constexpr int32_t kGridRows = 8, kGridColumns = 9, kGridCell = 64;

// Read through menu_opening_alpha for counters 0-9, which gives 0 beyond the end.
constexpr uint8_t kOpeningAlpha[10] = {128, 112, 96, 80, 64, 48, 40, 32, 16, 0};
// Five steps of 1 in ten frames: the normal labels go from y 101 + 37 k to 96 + 37 k, the lit
// labels' height.
constexpr uint8_t kLabelSteps[10] = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
// The steps add up to 512, the width of a panel strip, and that sum is reached at counter 27. The
// zeros after it hold the panel in place.
constexpr uint8_t kPanelSteps[32] = {1,  1,  1,  1,  2,  2,  2,  3,  3,  4,  4,  6,  6, 9, 9, 13,
                                     13, 18, 18, 24, 24, 29, 29, 58, 58, 58, 58, 58, 0, 0, 0, 0};
// The slides add up to 109, taking a label from x -93 to 16. The five steps of kLabelSteps take
// off 5, leaving x 11, where the lit labels stand. Change one table and the other, or the start
// positions, must follow.
constexpr uint8_t kLabelSlide[19] = {26, 21, 12, 12, 5, 5, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1, 1, 1};

MenuDrawWorld g_world;

// While this bit is set the rows keep their positions, but drawing goes on.
bool standing_still() { return state_word_b() & kStandStill; }

// Two one-register packets in bucket 1 of the depth-sorted list, from one 32-byte block.
void registers(uint8_t* p, uint64_t test, uint64_t tex1) {
  // Builds one 16-byte packet: link word, control word, then the 64-bit register value. The
  // caller's block must hold 32 bytes for the pair.
  auto put = [](uint8_t* r, uint32_t reg, uint64_t value) {
    std::memset(r, 0, 16);
    const uint32_t link = kPrimLinkFlag, control = prim_control(1, 2, 0, reg);
    std::memcpy(r, &link, 4);
    std::memcpy(r + 4, &control, 4);
    std::memcpy(r + 8, &value, 8);
    prim_list_insert(&g_PrimLists[kPrimListMain], r, kRegisterBucket);
  };
  put(p, kTest1, test);
  put(p + 16, kTex1, tex1);
}

// The row count comes from the array's type, so a whole table is drawn and the count cannot drift
// from its size.
template <typename Row, size_t N>
void draw_rows(Row (&rows)[N], uint32_t colour) {
  if constexpr (std::is_same_v<Row, LayoutRow20>)
    layout_draw_sprites20(menu_texture_addr(), int32_t(N), rows, colour, 0);
  else
    layout_draw_sprites(menu_texture_addr(), int32_t(N), rows, colour, 0);
}

// During the opening a panel row's x holds how far the sweep has come, not where the strip is
// drawn. All twelve rows move by the same step, so row 0 speaks for them.
int32_t panel_edge() { return g_IngameMenuLayout.panel[g_IngameMenu.layout_variant & 1][0].x; }

void second_sides_off() {
  IngameMenuLayout& t = g_IngameMenuLayout;
  const uint16_t flags = g_IngameMenu.flags;
  if (flags & kMenuNoSecondEquipment) t.equip_sides[2].active = t.equip_sides[3].active = 0;
  if (flags & kMenuNoSecondDocuments) t.doc_sides[2].active = t.doc_sides[3].active = 0;
}

}  // namespace

// The table is copied whole, so functions left out by the caller go back to the defaults that
// return 0.
void menu_draw_world_install(const MenuDrawWorld& world) { g_world = world; }
const MenuDrawWorld& menu_draw_world() { return g_world; }

uint8_t menu_opening_alpha(int32_t counter) {
  return counter >= 0 && counter < 10 ? kOpeningAlpha[counter] : 0;
}
// The alpha byte is 128 - 4 x counter over a fixed grey: 128 at counter 0, 68 at 15, 4 at 31.
// Outside 0-31 it is 128 again, not 0.
uint32_t menu_opening_colour(int32_t counter) {
  if (counter < 0 || counter >= 32) return kGrey;
  return uint32_t(128 - 4 * counter) << 24 | 0x808080;
}
// Counter 32 comes only when the first frame stood still: the panel stands still with it.
int32_t menu_panel_step(int32_t counter) {
  return counter >= 0 && counter < 32 ? kPanelSteps[counter] : 0;
}
int32_t menu_label_step(int32_t counter) {
  return counter >= 0 && counter < 10 ? kLabelSteps[counter] : 0;
}
int32_t menu_label_slide(int32_t count) {
  return count >= 0 && count < 19 ? kLabelSlide[count] : 0;
}
// The mask wraps the counter every 64 frames and keeps the index within 0-63.
uint8_t menu_blink_alpha(int32_t blink) { return kFloorMapPulse[size_t(blink & 63)]; }

uint32_t menu_texture_addr() { return emu::to_addr(g_IngameMenu.menu_texture); }
uint32_t menu_viewer_addr() { return emu::to_addr(g_IngameMenu.viewer_texture); }

void ingame_menu_draw() {
  IngameMenu& m = g_IngameMenu;
  // One block serves both register pairs, the first at offset 0 and the closing one at 32. If the
  // allocation fails, the picture is still drawn, without the register changes.
  auto* packets = static_cast<uint8_t*>(sys_packet_alloc(96));
  if (packets) registers(packets, kTestDepth, kTex1Linear);
  second_sides_off();
  if (m.view == 0) {
    menu_opening_draw();
  } else if (m.view == 1 || m.view == 3) {
    menu_list_texts();
    menu_page_draw();
  }
  if (m.preview < 5) menu_grid_draw();
  if (packets) registers(packets + 32, kTestAlpha, kTex1Plain);
}

// Uncovers the list pieces up to the panel's edge. At edge 164 the frames, from x 120, are 44
// wide; from edge 314 they stay at 194. Texture width follows width so the image is cut off, not
// squeezed. The tests against the edge keep a negative width from being stored.
void menu_top_layout_step() {
  IngameMenuLayout& t = g_IngameMenuLayout;
  const int32_t e = panel_edge();
  const int32_t x0 = t.frames8[0].x;
  if (e > x0)
    for (LayoutRow& r : t.frames8) {
      r.active = 1;
      r.width = int16_t(std::min(e - x0, 194));
      r.texture_width = uint16_t(r.width);
    }
  for (int i = 0; i < 4; ++i) {
    LayoutRow20& r = t.equip_sides[i];
    if (r.x < e) r.width = uint16_t(std::min(e - int32_t(r.x), 101));
    r.active = i < 2;
  }
  for (LayoutRow20& r : t.decorations)
    if (r.x < e) {
      r.active = 1;
      r.width = uint16_t(std::min(e - int32_t(r.x), 9));
    }
  for (LayoutRow& r : t.scroll8)
    if (r.x < e) {
      r.active = 1;
      r.width = int16_t(std::min(e - int32_t(r.x), 9));
      r.texture_width = uint16_t(r.width);
    }
  second_sides_off();
}

void menu_top_cursor_step(int32_t counter) {
  IngameMenuLayout& t = g_IngameMenuLayout;
  const int32_t k = g_IngameMenu.top_cursor % 6;
  t.top_labels[k].active = 1;
  t.top_lit[k].active = 1;
  // The switches above come before this test, so the chosen label is lit even on a frame that
  // stands still.
  if (standing_still()) return;
  const int32_t step = menu_label_step(counter);
  for (LayoutRow20& r : t.top_labels) {
    r.x = uint16_t(r.x - step);
    r.y = int16_t(r.y - step);
  }
}

// x is stored unsigned, so a negative position such as -93 wraps; adding in 32 bits and cutting
// back to 16 still gives the right place.
void menu_rows_slide(LayoutRow20* rows, int32_t count, int32_t step) {
  if (standing_still()) return;
  for (int32_t i = 0; i < count; ++i) rows[i].x = uint16_t(rows[i].x + step);
}

// Each label waits while its count is negative. The layout reset starts them at -6 to -1 from top
// to bottom, so the lowest label moves first. Counting stops at 127, since wrapping to a negative
// value would start the slide again. A frame that stands still leaves the counts alone, so the
// slide resumes where it was.
void menu_rows_slide_eased(LayoutRow20* rows, int8_t* counts, int32_t count) {
  if (standing_still()) return;
  for (int32_t i = 0; i < count; ++i) {
    if (counts[i] >= 0) rows[i].x = uint16_t(rows[i].x + menu_label_slide(counts[i]));
    if (counts[i] < 127) ++counts[i];
  }
}

void menu_opening_draw() {
  IngameMenu& m = g_IngameMenu;
  IngameMenuLayout& t = g_IngameMenuLayout;
  const int32_t c = m.counter;
  // Runs before the panel is moved below, so the lists are cut at the previous frame's edge and
  // trail the panel by one frame.
  menu_top_layout_step();
  if (c < 10) {
    menu_top_cursor_step(c);
    menu_list_texts();
    const uint32_t alpha = uint32_t(menu_opening_alpha(c)) << 24;
    draw_rows(t.top_cursor, alpha | 0x7080);
    draw_rows(t.top_lit, alpha | 0x808080);
  }
  LayoutRow20* panel = t.panel[m.layout_variant & 1];
  menu_rows_slide(panel, 12, menu_panel_step(c));
  menu_rows_slide_eased(t.top_labels, g_IngameLabelCounts, 6);
  draw_rows(t.top_labels, kGrey);
  const uint32_t colour = menu_opening_colour(c);
  draw_rows(t.equip_sides, colour);
  draw_rows(t.frames8, colour);
  draw_rows(t.decorations, colour);
  draw_rows(t.scroll8, colour);
  menu_panel_draw(1);
  hud_update(1);
  hud_draw(1);
}

// The panel's strips: while opening only up to its edge (the rows' x), else whole.
void menu_panel_draw(int32_t opening) {
  const LayoutRow20* panel = g_IngameMenuLayout.panel[g_IngameMenu.layout_variant & 1];
  // Works on a copy, because the table's x must keep the edge and its width must stay whole for
  // the next frame's clamp.
  LayoutRow20 strips[12];
  for (int i = 0; i < 12; ++i) {
    strips[i] = panel[i];
    strips[i].x = 0;
    if (opening) {
      const int32_t edge = std::clamp(int32_t(int16_t(panel[i].x)), 0, int32_t(panel[i].width));
      strips[i].width = uint16_t(edge);
      strips[i].active = panel[i].active && edge > 0;
    }
  }
  layout_draw_sprites20(menu_texture_addr(), 12, strips, kGrey, 0);
}

// Mode 0 moves the top page's light from label b to label a and also sets the view to 1, which
// ends the opening. Mode 1 places the list bar on the 8-row frames, other modes on the 9-row ones,
// and b is then unused.
void menu_list_cursor_place(int32_t mode, int32_t a, int32_t b) {
  IngameMenuLayout& t = g_IngameMenuLayout;
  IngameMenu& m = g_IngameMenu;
  if (mode == 0) {
    a %= 6, b %= 6;
    // The old label is put back before the new one is lit, so with a equal to b the label still
    // ends up lit.
    t.top_labels[b].active = 1;
    t.top_lit[b].active = 0;
    t.top_labels[a].active = 0;
    t.top_lit[a].active = 1;
    m.view = 1;
    for (LayoutRow& r : t.top_cursor) r.y = t.top_lit[a].y;
    return;
  }
  // Only moved: whether the bar shows is the page logic's (on while a list page has it).
  const LayoutRow& frame =
      mode == 1 ? t.frames8[std::clamp(a, 0, 7)] : t.frames9[std::clamp(a, 0, 8)];
  for (LayoutRow& r : t.list_cursor) r.y = int16_t(frame.y - 2);
}

// Each entry gets height / count of the track. With 8 rows, 10 entries, first 2, y0 130 and height
// 216, that is 21.6 each, giving y 173 and height 174. The extra 1.5 applies only when the
// division leaves a remainder, where truncation drops fractions. A list shorter than the rows
// fills the track, and the count test prevents division by zero.
void menu_scroll_bar_set(LayoutRow* bar, int32_t rows, int32_t count, int32_t first, int32_t y0,
                         int32_t height) {
  if (count >= rows && count > 0) {
    const float s = float(height) / float(count);
    const float extra = height % count ? 1.5f : 0.0f;
    bar->y = int16_t(int32_t(float(y0) + float(first) * s));
    bar->height = int16_t(int32_t(float(rows) * s + extra));
  } else {
    bar->y = int16_t(y0);
    bar->height = int16_t(height);
  }
  bar->texture_height = uint16_t(bar->height);
}

// Lays 72 tiles from x -32 to 544 and y -64 to 448, all packets in one block. If that allocation
// fails the grid is left out for the frame.
void menu_grid_draw() {
  constexpr uint32_t n = kGridRows * kGridColumns;
  auto* block = static_cast<uint8_t*>(sys_packet_alloc(n * layout::kPacketBytes));
  if (!block) return;
  const int32_t v = g_IngameMenu.layout_variant & 1 ? 66 : 0;
  uint8_t* p = block;
  for (int32_t row = 0; row < kGridRows; ++row)
    for (int32_t col = 0; col < kGridColumns; ++col) {
      const layout::Sprite s{kGridColour,
                             128,
                             menu_texture_addr(),
                             0,
                             0,
                             74,
                             v,
                             74 + kGridCell,
                             v + kGridCell,
                             uint32_t(-32 + kGridCell * col),
                             -64 + kGridCell * row,
                             0,
                             kGridCell,
                             kGridCell};
      layout::fill(p, s);
      prim_list_insert(&g_PrimLists[kPrimListMain], p, layout::kSortedBucket);
      p += layout::kPacketBytes;
    }
}

// The item box screen's pictures and texts: its layout tables (positions as the screen lays
// them out; texture cells each piece's own), the cursor frames, the scroll thumb, the help line,
// the list and box rows' names and counts, the amount, and the item picture.
#include <cstring>

#include "class/c_pad.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/menu/floor_map.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/ingame_menu_draw.h"
#include "game/menu/item_box.h"
#include "game/menu/text_system.h"

// Keeps the item box screen's layout tables and draws its sprites and texts from them. A constant
// starting layout is built once, and list_screen_layout_reset copies it over the live one; the
// small setters then change only cells, active flags and positions, and list_screen_draw hands the
// rows to the sprite layer. What to show comes from g_ListScreen: the cursors, colours, fade
// counter, list and box. Texts take their places from the same rows as the pictures, so moving a
// row moves both. The reset has to run before the first draw, since the live tables start out
// zeroed.
ListScreenLayout g_ListScreenLayout;

namespace {

constexpr uint32_t kGrey = 0x80808080;
constexpr int32_t kListX = 115, kBoxX = 316, kRowsY = 108, kRowStep = 28;
constexpr int32_t kThumbY = 112, kThumbSpan = 244, kVisible = 9;
constexpr uint8_t kFade[10] = {128, 112, 96, 80, 64, 48, 40, 32, 16, 0};
// Shared by the buttons and the highlight frames around them, so the two move together.
constexpr int16_t kButtonY[3] = {109, 160, 227};

LayoutRow20 r20(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h,
                uint8_t active = 1) {
  return LayoutRow20{active,     0,           0xfff0,      uint16_t(x), int16_t(y), int16_t(u),
                     int16_t(v), uint16_t(w), uint16_t(h), 0,           0};
}
// Width and height are given twice, as drawn size and as texture size, so a piece starts unscaled.
LayoutRow r24(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h,
              uint8_t active = 1) {
  return LayoutRow{active,      0,          0xfff4,     uint16_t(x), int16_t(y),
                   int16_t(u),  int16_t(v), int16_t(w), int16_t(h),  uint16_t(w),
                   uint16_t(h), 0,          0};
}

ListScreenLayout initial() {
  ListScreenLayout t{};
  // Rows 9 and 10 start inactive, since nine rows are visible. The last visible one lies at 108 +
  // 28 * 8 = 332.
  for (int i = 0; i < 11; ++i)
    t.list_rows[i] = r20(kListX, kRowsY + kRowStep * i, 256, 31, 180, 30, i < 9);
  for (int i = 0; i < 4; ++i) t.box_rows[i] = r20(kBoxX, kRowsY + kRowStep * i, 256, 31, 180, 30);
  // Button 0 has its plain and chosen pictures one above the other and the other two side by side,
  // which is why list_screen_buttons changes v for the first and u for the rest.
  for (int i = 0; i < 3; ++i)
    t.menu_rows[i] = r20(16, kButtonY[i], i ? 168 : 0, i ? 0 : 101, 76, 38);
  t.menu_rows[3] = r20(kListX, 80, 128, 200, 128, 24);
  // An inactive filler that keeps the box title at index 5.
  t.menu_rows[4] = r20(0, 0, 0, 0, 0, 0, 0);
  t.menu_rows[5] = r20(368, 80, 128, 224, 128, 24);
  // Four edges per button, stored together, so that index / 4 gives the button. They start
  // inactive until a button is chosen.
  for (int b = 0; b < 3; ++b) {
    const int32_t y = kButtonY[b];
    t.highlight[4 * b + 0] = r24(12, y - 4, 440, 0, 84, 4, 0);
    t.highlight[4 * b + 1] = r24(12, y + 38, 440, 4, 84, 4, 0);
    t.highlight[4 * b + 2] = r24(12, y, 440, 8, 4, 38, 0);
    t.highlight[4 * b + 3] = r24(92, y, 444, 8, 4, 38, 0);
  }
  // Eight pieces frame a row: 0 to 2 the top, 3 and 4 the sides, 5 to 7 the bottom. All start at
  // the same height; list_screen_place_cursor spreads them out.
  const int32_t cx[8] = {-4, 0, 176, -4, 180, -4, 0, 180};
  const int32_t cw[8] = {4, 176, 4, 4, 4, 4, 176, 4}, ch[8] = {5, 3, 5, 20, 20, 5, 3, 5};
  for (int i = 0; i < 8; ++i) {
    t.list_cursor[i] = r24(kListX + cx[i], kRowsY, 456 + 4 * i, 0, cw[i], ch[i]);
    t.box_cursor[i] = r24(kBoxX + cx[i], kRowsY, 456 + 4 * i, 0, cw[i], ch[i]);
  }
  t.scroll[0] = r24(300, kThumbY - 8, 488, 0, 9, 8);
  t.scroll[1] = r24(300, kThumbY, 488, 8, 9, kThumbSpan);
  t.scroll[2] = r24(300, kThumbY + kThumbSpan, 488, 16, 9, 8);
  t.scroll[3] = r24(300, kThumbY, 497, 0, 9, kThumbSpan);
  for (int i = 0; i < 9; ++i) t.panel[i] = r24(8 + 56 * i, 60, 0, 400, 56, 340);
  t.choice[0] = r20(176, 180, 256, 300, 160, 64, 0);
  t.choice[1] = r20(176, 180, 256, 364, 160, 64, 0);
  const int16_t ay[5] = {200, 188, 244, 210, 210};
  for (int i = 0; i < 5; ++i)
    t.amount_box[i] = LayoutRowColouredScaled{1,      0,
                                              0xfff6, uint16_t(i == 0 ? 256 : 276),
                                              ay[i],  int16_t(416 + 16 * i),
                                              300,    16,
                                              12,     16,
                                              12,     0,
                                              0,      0x80606060};
  // The loop gives all five pieces the size of an arrow; the first is the box itself and needs
  // more.
  t.amount_box[0].width = 64, t.amount_box[0].height = 64;
  // Eight tiles to a row: 56 fill seven rows and the last two begin an eighth at y 448.
  for (int i = 0; i < 58; ++i) t.background[i] = r20((i % 8) * 64, (i / 8) * 64, 0, 448, 64, 64);
  return t;
}
const ListScreenLayout kInitial = initial();

// The text grows fainter as the counter rises: 0 gives the full 128, 5 gives 48 and 9 gives 0. A
// counter outside the table also gives 0.
uint8_t fade_alpha(int32_t counter) { return counter >= 0 && counter < 10 ? kFade[counter] : 0; }

// Builds two 16-byte packets at p, the first with the test value and the second with tex1, and
// puts both in the main list. The caller must provide 32 bytes.
void registers(uint8_t* p, uint64_t test, uint64_t tex1) {
  for (int i = 0; i < 2; ++i) {
    uint8_t* r = p + 16 * i;
    std::memset(r, 0, 16);
    const uint32_t link = kPrimLinkFlag, control = prim_control(1, 2, 0, i ? 0x14 : 0x47);
    const uint64_t value = i ? tex1 : test;
    std::memcpy(r, &link, 4);
    std::memcpy(r + 4, &control, 4);
    std::memcpy(r + 8, &value, 8);
    prim_list_insert(&g_PrimLists[kPrimListMain], r, 1);
  }
}

const char* name_of(int32_t kind) {
  const uint8_t* m =
      moji_get_message_bank2(0, uint32_t(ingame_menu_world().item_name_text_id(kind)));
  // A missing message becomes an empty string, because the result goes to a %s.
  return m ? reinterpret_cast<const char*>(m) : "";
}

void row_text(const ListScreen& s, const LayoutRow20& r, int32_t kind, int32_t count, uint8_t a) {
  if (kind == 0) return;
  moji_print(g_TextSystem, r.x + 6, r.y + 5, 0, a, s.glyph_w, s.glyph_h, "%s", name_of(kind));
  // A single item shows only its name, as does a kind without a count, whose 255 falls outside the
  // range. Two digits start 15 further left: a 7 is printed at x + 141, a 12 at x + 126.
  if (count >= 2 && count <= 99)
    moji_print(g_TextSystem, r.x + 141 - (count > 9 ? 15 : 0), r.y + 5, 0, a, 16, 20, "\x81\x7e%d",
               count);
}

template <typename Row, size_t N>
void rows(Row (&r)[N], uint32_t colour) {
  const uint32_t tex = emu::to_addr(g_ListScreen.texture);
  // The row type picks the draw call at compile time, and the array's own length is passed on, so
  // a table can change size without edits here.
  if constexpr (std::is_same_v<Row, LayoutRow20>)
    layout_draw_sprites20(tex, int32_t(N), r, colour, 0);
  else
    layout_draw_sprites(tex, int32_t(N), r, colour, 0);
}

}  // namespace

// The phase picks the alpha and the colour below it stays fixed. A table value of 0x80 gives
// 0x80006080, the same as kItemBoxBright.
uint32_t item_box_pulsing(const ListScreen& s) {
  return uint32_t(kFloorMapPulse[s.pulse_phase & 63]) << 24 | 0x6080;
}

// The reset uses 31 while the buttons are active; entering the columns switches to 0.
void list_screen_rows_v(int32_t v) {
  for (LayoutRow20& r : g_ListScreenLayout.list_rows) r.v = int16_t(v);
  for (LayoutRow20& r : g_ListScreenLayout.box_rows) r.v = int16_t(v);
}

void list_screen_buttons(int32_t chosen) {
  ListScreenLayout& t = g_ListScreenLayout;
  t.menu_rows[0].v = chosen == 0 ? 62 : 101;
  t.menu_rows[1].u = chosen == 1 ? 92 : 168;
  t.menu_rows[2].u = chosen == 2 ? 92 : 168;
  list_screen_place_cursor(0, chosen);
}

void list_screen_titles(int32_t lit) {
  g_ListScreenLayout.menu_rows[3].u = lit == 0 ? 0 : 128;
  g_ListScreenLayout.menu_rows[5].u = lit == 1 ? 0 : 128;
}

void list_screen_layout_reset() {
  g_ListScreenLayout = kInitial;
  list_screen_buttons(0);
  list_screen_titles(-1);
  // The copy above put the frame pieces back at their starting heights, so both cursors have to be
  // placed again after it.
  list_screen_place_cursor(1, g_ListScreen.list_cursor.row);
  list_screen_place_cursor(2, g_ListScreen.box_cursor.row);
  list_screen_rows_v(31);
}

void list_screen_place_cursor(int32_t kind, int32_t row) {
  ListScreenLayout& t = g_ListScreenLayout;
  if (kind == 0) {
    // For the buttons, row is the button number: 1 turns on pieces 4 to 7 only, and a number
    // outside 0 to 2 turns all of them off.
    for (int i = 0; i < 12; ++i) t.highlight[i].active = i / 4 == row;
    return;
  }
  LayoutRow* c = kind == 1 ? t.list_cursor : t.box_cursor;
  const int32_t rows_n = kind == 1 ? 9 : 4;
  // Keeps the table index in range: a negative row counts as 0, and list row 9 wraps to 0.
  const int32_t at = row < 0 ? 0 : row % rows_n;
  const int32_t y = kind == 1 ? t.list_rows[at].y : t.box_rows[at].y;
  // Offsets from the row's top to match the piece heights: corners 5 high, then sides of 20, then
  // the bottom at 25. For list row 2, at y 164, the sides start at 169 and the lower corners at
  // 189.
  const int32_t dy[8] = {0, 0, 0, 5, 5, 25, 28, 25};
  for (int i = 0; i < 8; ++i) c[i].y = int16_t(y + dy[i]);
}

void list_screen_scrollbar() {
  LayoutRow& thumb = g_ListScreenLayout.scroll[3];
  const int32_t count = g_ListScreen.list_cursor.count;
  if (count > 8) {
    // Each entry gets an equal share of the track. With 20 entries a share is 12.2, so top 5 puts
    // the thumb at 112 + 61 = 173, and its height is 109.8 + 1.5, cut to 111. Shorter lists, an
    // empty one included, fill the track and never reach the division.
    const float s = float(kThumbSpan) / float(count);
    thumb.y = int16_t(int32_t(float(g_ListScreen.list_cursor.top) * s + float(kThumbY)));
    thumb.height = int16_t(int32_t(float(kVisible) * s + (kThumbSpan % count ? 1.5f : 0.0f)));
  } else {
    thumb.y = kThumbY;
    thumb.height = kThumbSpan;
  }
  // The texture height follows the drawn height, so the thumb is cropped and not squeezed.
  thumb.texture_height = uint16_t(thumb.height);
}

void list_screen_texts() {
  const ListScreen& s = g_ListScreen;
  // Three levels: 0 prints the help line and the rows, 1 only the rows, anything higher nothing.
  if (s.header_off > 1) return;
  if (s.header_off == 0) {
    const uint8_t* m = moji_get_message_bank2(1, uint32_t(s.menu_choice + 50));
    const char* help = m ? reinterpret_cast<const char*>(m) : "";
    const uint8_t lang = g_System.language_code;
    if (lang >= 2 && lang <= 7)
      moji_print(g_TextSystem, 40, 400, 0, 128, 19, 21, "%s", help);
    else
      moji_print_centred(g_TextSystem, 255, 400, 0, 128, 19, 21, "%s", help);
  }
  const uint8_t a = fade_alpha(s.counter);
  const IngameMenuWorld& w = ingame_menu_world();
  for (int i = 0; i < kVisible; ++i) {
    const int32_t at = s.list_cursor.top + i;
    // The last view can have fewer entries than rows; the second test guards the list array
    // itself.
    if (at >= s.list_cursor.count || at >= kItemBoxListCapacity) break;
    const int32_t kind = s.list[at];
    // The list asks the inventory for its counts on each draw, while the box rows use the counts
    // stored in the slots.
    row_text(s, g_ListScreenLayout.list_rows[i], kind, w.item_get(kind, s.character), a);
  }
  for (int i = 0; i < kItemBoxSlots; ++i) {
    const ItemBoxSlot& b = s.box_slots[i];
    row_text(s, g_ListScreenLayout.box_rows[i], b.kind, b.count, a);
  }
  if (s.input_state == 4) {
    if (s.amount < 10)
      moji_print(g_TextSystem, 281, 217, 0, a, 18, 18, "%2d", s.amount);
    else
      moji_print(g_TextSystem, 294, 217, 0, a, 13, 18, "%2d", s.amount);
  }
}

void list_screen_draw() {
  ListScreen& s = g_ListScreen;
  ListScreenLayout& t = g_ListScreenLayout;
  auto* packets = static_cast<uint8_t*>(sys_packet_alloc(96));
  if (packets) registers(packets, 0x517fd, 0x61);
  // With 0 the cursor frames and the amount box are left out, 1 adds them, and a higher value
  // draws no rows at all, only the item picture at the end.
  if (s.lists_on == 0) {
    list_screen_scrollbar();
    rows(t.highlight, s.menu_colour);
    rows(t.scroll, kGrey);
    rows(t.panel, kGrey);
    rows(t.choice, kGrey);
  } else if (s.lists_on == 1) {
    list_screen_scrollbar();
    if (s.input_state == 4) {
      const uint32_t held = g_Pad.views[0].game_held;
      t.amount_box[1].colour = (held & kGameUp) ? 0x80909090 : 0x80606060;
      t.amount_box[2].colour = (held & kGameDown) ? 0x80909090 : 0x80606060;
      // The box fades in by the amount colour's alpha; at alpha 0 it is not there yet.
      if (s.amount_colour >> 24)
        layout_draw_sprites_coloured_scaled(emu::to_addr(s.texture), 5, t.amount_box,
                                            s.amount_colour >> 24);
    }
    rows(t.highlight, s.menu_colour);
    rows(t.list_cursor, s.list_colour);
    rows(t.box_cursor, s.box_colour);
    rows(t.scroll, kGrey);
    rows(t.panel, kGrey);
    rows(t.choice, s.confirm_colour);
  }
  if (s.lists_on <= 1) {
    rows(t.menu_rows, kGrey);
    rows(t.box_rows, kGrey);
    rows(t.list_rows, kGrey);
    rows(t.background, kGrey);
  }
  // Uses the second 32 bytes of the packet block; like the first pair, it is skipped if the
  // allocation failed.
  if (packets) registers(packets + 32, 0x5000f, 1);
  menu_draw_world().item_picture_draw(329, 247, 0xfffa, kGrey);
}

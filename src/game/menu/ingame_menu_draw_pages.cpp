// The in-game menu's page previews: which lists, cursors, scroll bars and decorations each page
// shows, the item picture (reloaded only once no direction is held), the document viewer's
// frame, page markers and arrows, and the map view.
#include <algorithm>
#include <cstring>

#include "class/c_pad.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "game/menu/hud.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/ingame_menu_draw.h"
#include "game/menu/map_view.h"
#include "game/menu/menu_services.h"

namespace {

constexpr uint32_t kGrey = 0x80808080;
constexpr uint32_t kDirections = kGameUp | kGameDown | kGameLeft | kGameRight;
constexpr uint32_t kActive = 0x6080, kInactive = 0x2040;
constexpr int32_t kPictureX = 334, kPictureY = 116;
constexpr uint32_t kPictureDepth = 0xfffa;
constexpr uint16_t kFrontDepth = 0xfff8, kBackDepth = 0xfff7;

enum Preview : uint8_t { kEquip, kItems, kModes, kDocs, kMaps, kDocViewer, kMapView };

template <typename Row, size_t N>
void rows(Row (&r)[N], uint32_t colour, uint32_t texture = menu_texture_addr()) {
  if constexpr (std::is_same_v<Row, LayoutRow20>)
    layout_draw_sprites20(texture, int32_t(N), r, colour, 0);
  else if constexpr (std::is_same_v<Row, LayoutRowRect>)
    layout_draw_sprites_rect(texture, int32_t(N), r, colour, 0);
  else
    layout_draw_sprites(texture, int32_t(N), r, colour, 0);
}

uint8_t page() { return g_IngameMenu.page & 0x7f; }

void picture_step(IngameMenu& m) {
  int32_t start = 0;
  if (m.shown_item != m.shown_item_last && !(g_Pad.views[0].game_held & kDirections)) {
    m.shown_item_last = m.shown_item;
    start = 1;
  }
  menu_draw_world().item_picture_load_step(m.shown_item, m.arena_base, start, 0);
}

void picture_draw() {
  menu_draw_world().item_picture_draw(kPictureX, kPictureY, kPictureDepth, kGrey);
}

void hud() {
  hud_update(1);
  hud_draw(1);
}

void cursors() {
  const IngameMenu& m = g_IngameMenu;
  IngameMenuLayout& t = g_IngameMenuLayout;
  const uint32_t top = page() == kPageTop ? kActive : kInactive;
  rows(t.top_cursor, uint32_t(menu_blink_alpha(m.top_blink)) << 24 | top);
  const uint32_t list = (page() & 0xf0) == 0x20 ? kActive : kInactive;
  rows(t.list_cursor, uint32_t(menu_blink_alpha(m.page_blink)) << 24 | list);
}

void labels() {
  rows(g_IngameMenuLayout.top_lit, kGrey);
  rows(g_IngameMenuLayout.top_labels, kGrey);
}

// The side with the cursor shows its two rows, its first one in front.
void sides(LayoutRow20 (&s)[4], int32_t side, uint16_t no_second_flag) {
  for (int i = 0; i < 4; ++i) {
    s[i].active = (i >> 1) == side;
    s[i].depth = i == 2 * side ? kFrontDepth : kBackDepth;
  }
  if (g_IngameMenu.flags & no_second_flag) s[2].active = s[3].active = 0;
}

void scroll_bar(LayoutRow (&bar)[4], int32_t list, int32_t visible, int32_t y0, int32_t height) {
  const ListCursor& c = g_IngameMenu.cursors[list][0];
  menu_scroll_bar_set(&bar[kScrollBarRow], visible, c.count, c.first, y0, height);
}

void eight_row_page(int32_t list, LayoutRow20 (&s)[4], int32_t side, uint16_t flag) {
  IngameMenuLayout& t = g_IngameMenuLayout;
  menu_list_cursor_place(1, g_IngameMenu.cursors[list][0].row, 0);
  scroll_bar(t.scroll8, list, 8, 130, 216);
  sides(s, side, flag);
  hud();
  cursors();
  labels();
  rows(s, kGrey);
  rows(t.frames8, kGrey);
  rows(t.decorations, kGrey);
  rows(t.scroll8, kGrey);
  menu_panel_draw(0);
  picture_draw();
}

void nine_row_page(int32_t list) {
  IngameMenuLayout& t = g_IngameMenuLayout;
  menu_list_cursor_place(2, g_IngameMenu.cursors[list][0].row, 0);
  scroll_bar(t.scroll9, list, 9, 102, 244);
  hud();
  cursors();
  labels();
  rows(t.frames9, kGrey);
  rows(t.decorations, kGrey);
  rows(t.scroll9, kGrey);
  menu_panel_draw(0);
  picture_draw();
}

void mode_page() {
  IngameMenuLayout& t = g_IngameMenuLayout;
  for (int i = 0; i < kModeGaugeRows; ++i) t.mode_gauges[i].colour = g_ModeGaugeColours[i];
  t.mode_gauges[kModeGaugeRows].colour = g_ModeItemBlinkColour;
  menu_list_cursor_place(2, g_IngameMenu.cursors[kListModeItems][0].row, 0);
  hud();
  cursors();
  rows(t.mode_rows, kGrey);
  labels();
  layout_draw_sprites_coloured(menu_texture_addr(), 57, t.mode_gauges, 0);
  rows(t.gauge_frames, kGrey);
  rows(t.frames9, kGrey);
  rows(t.decorations, kGrey);
  menu_panel_draw(0);
  picture_draw();
}

void map_view_page() {
  IngameMenu& m = g_IngameMenu;
  if (!m.viewer_texture) return;
  if (ingame_menu_world().item_get(m.item & 0xfff, m.character) != 0)
    rows(g_IngameMenuLayout.map_mark, kGrey, menu_viewer_addr());
  map_pieces_draw(menu_viewer_addr(), m.map_piece_count, g_MapPieces, kGrey);
  map_model_draw();
}

}  // namespace

void menu_page_draw() {
  IngameMenu& m = g_IngameMenu;
  IngameMenuLayout& t = g_IngameMenuLayout;
  if (m.view == 1) picture_step(m);
  menu_list_cursor_place(0, m.top_cursor, m.top_previous);
  switch (m.preview) {
    case kEquip:
      eight_row_page(m.right_list ? kListEquipment : kListWeapons, t.equip_sides, m.right_list,
                     kMenuNoSecondEquipment);
      break;
    case kItems:
      nine_row_page(kListUseItems);
      break;
    case kModes:
      mode_page();
      break;
    case kDocs:
      eight_row_page(m.document_side ? kListNotes : kListDocuments, t.doc_sides, m.document_side,
                     kMenuNoSecondDocuments);
      break;
    case kMaps:
      nine_row_page(kListMaps);
      break;
    case kDocViewer:
      if (m.sub_step > 1) {
        t.doc_frame[0].active = 1;
        layout_draw_sprites_rect(menu_texture_addr(), 1, t.doc_frame, kGrey, 0xfffa);
      }
      if (m.viewer_texture) doc_viewer_draw();
      break;
    case kMapView:
      map_view_page();
      break;
    default:
      break;
  }
}

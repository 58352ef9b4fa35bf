#pragma once
// The in-game menu's picture: its layout tables (switched on and off, moved and coloured by the
// drawing and put back at every opening), the opening animation, the page previews with their
// lists, cursors, scroll bars, texts and item picture, the background grid and the document
// viewer's page markers and arrows.
#include <array>
#include <cstdint>

#include "game/menu/layout.h"

// The menu's layout tables by role.
struct IngameMenuLayout {
  LayoutRow top_cursor[3];
  LayoutRow list_cursor[3];
  LayoutRow20 top_labels[6];
  LayoutRow20 top_lit[6];
  LayoutRow20 equip_sides[4];  // two rows for the left list, two for the right
  LayoutRow20 doc_sides[4];
  LayoutRow frames8[10];
  LayoutRow frames9[11];
  LayoutRow20 decorations[19];
  LayoutRow scroll8[4];  // the last row is the bar
  LayoutRow scroll9[4];
  LayoutRow20 mode_rows[8];
  LayoutRowColoured mode_gauges[57];  // (kind - 1) x 7 + stage; the last row blinks
  LayoutRow20 gauge_frames[56];
  LayoutRowRect doc_frame[1];
  LayoutRowRect map_mark[1];
  LayoutRow20 panel[2][12];  // by layout variant
};
extern IngameMenuLayout g_IngameMenuLayout;
// The normal top labels' own frame counts (a label moves once its count is 0 or more).
extern int8_t g_IngameLabelCounts[6];

inline constexpr int32_t kScrollBarRow = 3;

// What the drawing needs of the game above the menu layer; the program's start-up installs it.
struct MenuDrawWorld {
  int32_t (*item_picture_load_step)(int32_t source, uint32_t buffer, int32_t start,
                                    int32_t by_file) = [](int32_t, uint32_t, int32_t, int32_t) {
    return 0;
  };
  int32_t (*item_picture_draw)(int32_t x, int32_t y, uint32_t depth, uint32_t colour) =
      [](int32_t, int32_t, uint32_t, uint32_t) { return 0; };
  int32_t (*item_info_word)(int32_t kind) = [](int32_t) { return 0; };
};
void menu_draw_world_install(const MenuDrawWorld& world);
const MenuDrawWorld& menu_draw_world();

// Colour tables of the opening and the blinking.
uint8_t menu_opening_alpha(int32_t counter);    // counters 0-9, 0 above
uint32_t menu_opening_colour(int32_t counter);  // counters 0-32
int32_t menu_panel_step(int32_t counter);       // counters 0-32 (32 stands still)
int32_t menu_label_step(int32_t counter);       // counters 0-9
int32_t menu_label_slide(int32_t count);        // a label's own count 0-18, 0 after
uint8_t menu_blink_alpha(int32_t blink);        // 0-63

// The pieces of the picture.
void menu_page_draw();
void menu_list_texts();
void menu_list_cursor_place(int32_t mode, int32_t a, int32_t b);
void menu_scroll_bar_set(LayoutRow* bar, int32_t rows, int32_t count, int32_t first, int32_t y0,
                         int32_t height);
void menu_grid_draw();
void menu_panel_draw(int32_t opening);
void menu_top_layout_step();
void menu_top_cursor_step(int32_t counter);
void menu_rows_slide(LayoutRow20* rows, int32_t count, int32_t step);
void menu_rows_slide_eased(LayoutRow20* rows, int8_t* counts, int32_t count);
void doc_viewer_draw();
// The opening draw (view 0).
void menu_opening_draw();
// The gauge rows of the mode-items list from the character's counts.
void menu_mode_gauges_set();
// The menu texture's and the viewer texture's records as the drawing routines take them.
uint32_t menu_texture_addr();
uint32_t menu_viewer_addr();

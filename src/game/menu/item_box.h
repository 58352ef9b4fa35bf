#pragma once
// The item box screen (in-area mode 13): the current character puts items of its inventory into
// a box of four slots meant for the other character; handing the box over leaves the items
// there, cancelling gives them back. One record, per-frame run steps 0-8 and input states 1-9.
#include <cstdint>

#include "class/c_motion_services.h"
#include "game/menu/layout.h"

struct TextureRecord;

// One slot of the box; other parts of the game read the box after the screen.
struct ItemBoxSlot {
  uint16_t kind;  // 0 empty
  uint8_t count;  // 255 for a kind without a count
  uint8_t owner;  // the character it is meant for; 255 in an empty slot
};
static_assert(sizeof(ItemBoxSlot) == 4);

inline constexpr int32_t kItemBoxSlots = 4, kItemBoxListCapacity = 80;

struct ListScreenCursor {
  int8_t index, row, top, count;
  int8_t saved_index;
};

struct ListScreen {
  TextureRecord* texture;
  Camera saved_camera;
  uint32_t arena_base;
  ListScreenCursor list_cursor, box_cursor;
  uint8_t input_state;  // 0 once ended
  uint8_t header_off;
  uint8_t lists_on;
  uint8_t pulse_phase;
  int32_t step;
  int32_t counter;
  uint32_t saved_flags;
  uint8_t menu_choice;  // 0 lists, 1 hand over, 2 cancel
  uint8_t result;       // 0 running, 1 handed over, 2 cancelled
  uint8_t character, other_character;
  uint16_t chosen_kind;
  uint8_t held, amount;
  uint32_t menu_colour, list_colour, box_colour, confirm_colour, amount_colour;
  int16_t shown_kind, picture_kind;
  uint16_t list[kItemBoxListCapacity];
  ItemBoxSlot box_slots[kItemBoxSlots];
  int32_t glyph_w, glyph_h;
  int8_t count_at_choice;  // the list count when a move was last chosen
};
extern ListScreen g_ListScreen;

// The screen's layout tables.
struct ListScreenLayout {
  LayoutRow20 list_rows[11];
  LayoutRow20 box_rows[4];
  LayoutRow20 menu_rows[6];  // buttons 0-2, row 3 the list title, row 5 the box title
  LayoutRow highlight[12];
  LayoutRow list_cursor[8], box_cursor[8];
  LayoutRow scroll[4];  // the last row is the thumb
  LayoutRow panel[9];
  LayoutRow20 choice[2];                  // the move box and the take-back box
  LayoutRowColouredScaled amount_box[5];  // rows 1 and 2 the up and down arrows
  LayoutRow20 background[58];
};
extern ListScreenLayout g_ListScreenLayout;

// What the screen needs of the game above the menu layer; the program's start-up installs it.
struct ItemBoxWorld {
  int32_t (*item_add)(int32_t character, int32_t kind, int32_t amount) = [](int32_t, int32_t,
                                                                            int32_t) { return 0; };
  void (*item_remove)(int32_t character, int32_t kind) = [](int32_t, int32_t) {};
  void (*cam_set_mode)(Camera* camera, uint32_t mode) = [](Camera*, uint32_t) {};
};
void item_box_world_install(const ItemBoxWorld& world);
const ItemBoxWorld& item_box_world();

inline constexpr uint32_t kItemBoxDim = 0x80002040, kItemBoxBright = 0x80006080;
uint32_t item_box_pulsing(const ListScreen& s);

// list_screen_init, list_screen: menu_services.h.
void list_screen_reset();
void list_screen_layout_reset();
void list_screen_collect();
void list_screen_place_cursor(int32_t kind, int32_t row);
void list_view_fit(ListScreenCursor* cursor, int32_t visible);
void list_screen_scrollbar();
void list_screen_camera(int32_t restore);
void list_screen_input();
void list_screen_texts();
void list_screen_draw();
// Back to the three buttons with button `chosen` shown chosen.
void list_screen_back_to_menu(int32_t chosen);
// The list cursor kept in range after a move (take_back false) or a take-back.
void list_screen_keep_in_range(bool take_back);
// The button rows and highlight for the menu choice; the column titles (-1 none, 0 list, 1 box).
void list_screen_buttons(int32_t chosen);
void list_screen_titles(int32_t lit);
void list_screen_rows_v(int32_t v);

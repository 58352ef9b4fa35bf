#pragma once
// Services of the text and menu layer that take loaded chunks (console addresses).
#include <cstdint>

void svld_data_add(uint32_t data, uint32_t size);
// The map-data chunk of a map picture file (game/menu/map_view.h); nothing past size is read.
void ingame_menu_bind_data(uint32_t data, uint32_t size);
// The text system's bank installers take the chunk's size: nothing is read past it.
void moji_set_message_bank(uint32_t data, uint32_t size);
void moji_push_message_bank(uint32_t data, uint32_t size);
void moji_set_secondary_bank(uint32_t data, uint32_t size);

// The memory-card layer's start-up.
void mc_init();
// While state word A bit 0x80000000 is set: steps and draws the 2D overlay list.
void overlay_frame();
// Before the tasks: empties the scroll-layer list; after them: turns its rects into the VRAM
// transfer packets of ordering-table layer 0 (game/menu/scroll_layer.h).
void scroll_layers_reset();
void scroll_layers_run();

struct DrawListSet;
struct HudRecord;
struct SaveLoadRecord;

// Message windows. moji_msg_open (message of group 0 of the main bank; the third argument is
// not used, param is the question's default answer) replaces a running window and answers 0,
// or 0xFF when the message is missing. moji_msg_open_bank2 (group 2 of the secondary bank, the
// item name of text_id spliced in when it is non-zero) and moji_msg_open_bank1 (group 1 of the
// main bank) answer 0 when a window is busy or the message is missing, else 1.
int32_t moji_msg_open(int32_t message, uint32_t window_flags, uint32_t colour, int32_t param);
int32_t moji_msg_open_bank2(int32_t message, uint32_t window_flags, int32_t text_id, int32_t param);
int32_t moji_msg_open_bank1(int32_t message, uint32_t window_flags, int32_t default_answer,
                            int32_t text_id);
// 0 keeps the flags 0x3003 for moji_msg_flags (so no answer survives), else none.
void moji_msg_close(int32_t keep);
// Non-zero while a message window is open.
int32_t moji_msg_active();
// The open question's answer: 0 none yet, -1 cancelled, else line + 1; moji_msg_choice the same
// for the last closed window.
inline constexpr int32_t kChoiceNone = 0, kChoiceCancelled = -1;
int32_t moji_msg_choice_now();
int32_t moji_msg_choice();
// The flag word saved when the last window closed.
inline constexpr uint32_t kMsgWasQuestion = 0x10000000;
uint32_t moji_msg_flags();
// The quiet flag the game settings set.
uint8_t moji_quiet();
// Formatted text for this frame: position, colour index (style), alpha (the colour's low byte),
// glyph width (cell), then the glyph height and the format's values.
void moji_print(const char* text, int32_t x, int32_t y, int32_t style, uint32_t colour,
                int32_t cell, ...);
// A glyph-code string (a message's text) in cells of cell x cell, its alpha the colour word's
// top byte.
void moji_print_prop_alt(const char* text, int32_t x, int32_t y, int32_t style, uint32_t colour,
                         int32_t cell, ...);

// Screens and menus. The steps answer as their comments say; 0 is done unless said otherwise.
void ingame_menu_open_item(int32_t kind, int32_t item);  // kind 1: the item's document page
int32_t ingame_menu();
// The options menu on the one options record (game/menu/options_menu.h): opened with 128 from
// the title menu and 0 from the pause menu, then run once a frame until it answers 0.
void options_menu_open(int32_t from_title);
int32_t options_menu();
void options_menu_reset();
// The option flags of the live settings (the boot sets its defaults).
extern uint32_t& g_OptionsMenuFlags;
// The saved image of the game's settings, stored unchanged in the save profile.
struct OptionSettings {
  uint32_t option_flags;  // 31 subtitles off, 30 vibration off, 29 music off, 28 effects off, ...
  uint8_t sound_output_mode;
  uint8_t light_mode;  // 0 light mode on
  uint8_t resolution_index;
  uint8_t spare;
  uint32_t spare_words[2];
};
static_assert(sizeof(OptionSettings) == 16);
// The live settings inside the options record; the save code copies them through it.
OptionSettings* options_settings_ptr();
// Takes over a saved image's option flags, sound output mode, light mode and resolution index
// and applies them.
void options_apply_saved(const OptionSettings* saved);
inline constexpr int32_t kListChosen = 1, kListCancelled = 2, kListWait = 3;
void list_screen_init();
int32_t list_screen();

// The save and load screens (svld_screen.h): the boot's 1, the load screen's result (1 loaded,
// -1 backed out) and the save and profile-save screens' 0 end them.
int32_t svld_screen_boot();
int32_t svld_screen_load();
int32_t svld_screen_save();
int32_t svld_screen_title();
struct TitleRecord;
// Title state 3: one frame of the extras screen and its sub-screens.
void extras_screen(TitleRecord* title);
// The results (results.h) on their one record.
void results_tally();
// Non-zero when done.
int32_t results_screen();
// The title task: the root task's entry while no game runs.
void title_task(void* arg);
// Applies the loaded save again.
void save_load_apply(SaveLoadRecord* record);

// Layout tables and their drawing (LayoutRow, layout_draw_sprites and the other forms).
#include "game/menu/layout.h"

// The puzzle screen's gauge (0-200), drawn in bucket 3 of the 2D list.
void puzzle_gauge_clear();
void puzzle_gauge_set(int32_t value);
void puzzle_gauge_draw();

// The HUD (game/menu/hud.h): set up at every area start; the gained flag cleared before the
// objects run; updated and drawn in mode 0 at the in-area frame's end.
void hud_init();
void hud_frame_reset();
void hud_update(int32_t mode);
void hud_draw(int32_t mode);
// Copies the player's values into the record (null: the HUD's own), shown value = target value.
void hud_init_from_player(HudRecord* hud);
void overlay_reset();

// The floor map of stage 0xB (floor_map.h) under the names its callers know: set-up at the
// area start, a request each frame at a door (the target room), the frame, 1 while it shows,
// the fade-out as the player goes through, and the pass of the floor kept or cleared.
void banner_setup_area();
void banner_request(int32_t name);
void banner_frame();
int32_t banner_active();
void banner_mark_shown(int32_t name);
void banner_commit_shown();
void banner_clear_shown();

// Each of the set's six draw lists becomes a chain of 1025 DMA tags; the head words take 4000,
// 3000 and 122.
void texanim_lists_init(DrawListSet* set);

// The text of a message of an installed bank (0 main, 1 and 2 the further banks); "" when the
// bank or the message is missing.
const char* moji_message_text(int32_t bank, int32_t message);

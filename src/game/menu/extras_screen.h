#pragma once
// The extras screen (title state 3): the extras menu of unlocked modes and new-game options,
// the four extra-mode screens with the challenge ranking, and the way back to the title menu.
#include <cstdint>

struct TitleRecord;

// One frame of the extras menu: 0 while it runs, else 1 back or 2-5 the extra mode chosen.
int32_t extras_menu(TitleRecord* t);
// The next offered choice above value (the previous below it), or value when there is none; a
// move sounds and restarts the arrow's wobble.
int32_t extras_choice_next(TitleRecord* t, const uint8_t* availability, int32_t value,
                           int32_t count);
int32_t extras_choice_prev(TitleRecord* t, const uint8_t* availability, int32_t value,
                           int32_t count);
// The menu's drawing operations.
void extras_menu_draw(TitleRecord* t);
void extras_row_bar(TitleRecord* t, int32_t x, int32_t y, bool selected);
void extras_row_glow(TitleRecord* t, int32_t y);
void extras_tile_backdrop(TitleRecord* t);

// The extra-mode screens: prepare with flag 1 after a run of the mode, 0 when it is picked in
// the menu; each screen answers 0 while it runs, 1 back to the menu, 2 to start the mode.
void extras_kind2_prepare(TitleRecord* t, int32_t after_run);
int32_t extras_kind2_screen(TitleRecord* t);
void extras_kind3_prepare(TitleRecord* t, int32_t after_run);
int32_t extras_kind3_screen(TitleRecord* t);
void extras_kind4_prepare(TitleRecord* t, int32_t after_run);
int32_t extras_kind4_screen(TitleRecord* t);
void extras_kind5_prepare(TitleRecord* t, int32_t after_run);
int32_t extras_kind5_screen(TitleRecord* t);

// The challenge result into the five-entry ranking: its rank 0-4, or 5 when it is not ranked.
int32_t extras_ranking_insert(TitleRecord* t);
// The ranking rows, appearing from the bottom: 1 once all are shown.
int32_t extras_ranking_draw(TitleRecord* t);

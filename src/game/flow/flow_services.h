#pragma once
// Services of the event player and the item inventory that the game state machine calls.
#include <cstdint>

// Resets the event player for the area and runs the area's trigger set-up.
void event_area_reset();
void event_player_frame();

// 0-5: resets the inventory for that start kind; 0xff resets only its picture state.
void item_inventory_reset(int32_t start_kind);
void item_add(int32_t character, int32_t kind, int32_t count);
void item_count_set(int32_t character, int32_t item, int32_t count);
// The raw count byte of the item kind for the character (0 for shared-count kinds).
int32_t item_get(int32_t kind, int32_t character);
// Adds a signed delta to the character's count; the delta's low byte when applied, 0 when refused.
int32_t item_count_add(int32_t kind, int32_t character, int32_t delta);
// Adds the starting items of list n.
void item_start_list(int32_t list);
// Clears the graded byte of the puzzle record.
void puzzle_graded_clear();
// Sets the area's fog colour and factor from its fog-table entry.
void area_fog_setup(uint16_t area);

// Movie n of the movie table (the root task pauses while it plays); from a task. 1 when the
// player skipped the movie, else 0 (also for a movie number outside the table).
int32_t movie_play(int32_t n);

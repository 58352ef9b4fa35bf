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
// Adds the starting items of list n.
void item_start_list(int32_t list);
// Clears the graded byte of the puzzle record.
void puzzle_graded_clear();
// Sets the area's fog colour and factor from its fog-table entry.
void area_fog_setup(uint16_t area);

// Movie n of the movie table (the root task pauses while it plays); from a task. 1 when the
// player skipped the movie, else 0 (also for a movie number outside the table).
int32_t movie_play(int32_t n);
// Requests the epilogue file whole; each chunk's resident address and size go into the table
// (at most 100) and the resident top rises past it.
void ending_file_request(int32_t file, uint32_t* addresses, uint32_t* sizes, uint32_t* count);

#pragma once
// Services of the event player that the game state machine calls.
#include <cstdint>

// Resets the event player for the area and runs the area's trigger set-up.
void event_area_reset();
void event_player_frame();

// Sets the area's fog colour and factor from its fog-table entry.
void area_fog_setup(uint16_t area);

// Movie n of the movie table (the root task pauses while it plays); from a task. 1 when the
// player skipped the movie, else 0 (also for a movie number outside the table).
int32_t movie_play(int32_t n);

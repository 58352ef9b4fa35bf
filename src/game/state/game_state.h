#pragma once
// The game state machine: the root task's loop once a game starts, and one handler per state.
#include <cstdint>

// The root task's entry from the title task: clears state, step and sub-step, then one state
// pass and task_sleep(1) per frame, for ever (the states hand the task back to the title task).
void game_main_loop(void* arg);
// What the root task's entry does before its first pass: the state machine at state 0, step 0.
void game_main_start();
// One pass of the current state's handler.
void game_state_pass();

void game_init();       // state 0
void game_area_load();  // state 1
void game_area_main();  // state 2
void game_area_exit();  // state 3
void game_end();        // state 4
void game_ending();     // state 5

// The area of a new game (the program entry's start area).
inline constexpr uint16_t kNewGameArea = 0x209;
// Game heap sizes: area 0x108 gets a small one.
inline constexpr uint32_t kGameHeapSize = 0x300000;
inline constexpr uint32_t kGameHeapSizeSmall = 4096;
inline constexpr uint16_t kSmallHeapArea = 0x108;
uint32_t game_heap_size_for(uint16_t area);

// Where the game's free work memory starts: the emptied resident memory.
inline constexpr uint32_t kWorkMemoryBase = 0x300000;

// The title task that states 4 and 5 hand the root task back to (title_task by default; tests
// put their own).
using GameTaskEntry = void (*)(void*);
void game_set_title_entry(GameTaskEntry entry);
GameTaskEntry game_title_entry();

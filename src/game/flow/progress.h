#pragma once
// The game-progress record, the difficulty and the game record's player block.
#include <cstdint>

inline constexpr int kGameFlagWords = 32;

struct ProgressRecord {
  uint32_t game_flags[kGameFlagWords] = {};  // flag n: bit n & 31 of word n >> 5
  // Kept by the resource manager and the area scripts; the game flow clears all four.
  uint8_t e_block_count = 0;  // event blocks of type 28 seen in this file
  uint8_t t_block_count = 0;  // the same for type 37
  uint8_t mask_a = 0;         // load-selection masks
  uint8_t mask_b = 0;
  // The event player's state bytes that select the special music rows: e (0 when no step is
  // pending) and s (the event step).
  uint8_t event_e = 0;
  uint8_t event_s = 0;
};
extern ProgressRecord g_Progress;

bool game_flag_test(uint32_t n);
void game_flag_clear(uint32_t n);

// 0 to 3.
extern uint8_t game_difficulty;

struct PlayerBlock {
  uint8_t mode = 0;
  uint8_t character = 0;
  uint8_t variant[3] = {};  // characters 0, 1 and 2
};
struct GameRecord {
  PlayerBlock player;
  uint32_t player_data = 0;  // console address of the player's loaded data
};
extern GameRecord g_GameRecord;

// Event data blocks (types 28 and 37): each stored in the record's next slot, counted.
void event_add_e_block(uint32_t data);
void event_add_t_block(uint32_t data);

// The map-trigger list; type-29 chunks are stored as its data.
struct TriggerList {
  uint32_t data = 0;
};
extern TriggerList g_MapTriggers;
// Resets the list and adds a node per record (0: an empty list).
void trigger_list_register(TriggerList* list, uint32_t records);

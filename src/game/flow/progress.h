#pragma once
// The game-progress record and the difficulty.
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kGameFlagCount = 4096;
inline constexpr uint32_t kGameFlagWords = kGameFlagCount / 32;
inline constexpr uint32_t kAreaMaskCount = 320;

// Flag n: word n >> 5 under this mask, so flag 0 is the top bit of word 0.
inline constexpr uint32_t game_flag_mask(uint32_t n) { return 0x80000000u >> (n & 31); }

inline constexpr uint32_t kEventActorSlots = 32;
inline constexpr uint32_t kEventBlockSlots = 8;
inline constexpr uint32_t kControllerCount = 32;

// One per controller number: the controller owns the step and the word.
struct ControllerState {
  uint8_t active;
  uint8_t step;
  uint16_t word;
};
static_assert(sizeof(ControllerState) == 4);

// A fixed layout: the save block stores the flags and the masks as they stand.
struct ProgressRecord {
  uint32_t game_flags[kGameFlagWords] = {};
  // The ever-set flags as they were when this game started: the event seen tests read these,
  // so an event first seen in this game does not count as seen yet.
  uint32_t ever_copy[kGameFlagWords] = {};
  // Per listed area, enemies that stay defeated: bit b of the 64-bit mask, low word first.
  uint32_t area_masks[kAreaMaskCount][2] = {};
  // Kept by the resource manager and the area scripts; the game flow clears all four.
  uint8_t e_block_count = 0;  // event blocks of type 28 seen in this file
  uint8_t t_block_count = 0;  // the same for type 37
  uint8_t mask_a = 0;         // load-selection masks
  uint8_t mask_b = 0;
  // Two event-player bytes e and s: the special music rows need e = 0 and are chosen by s.
  uint8_t event_e = 0;
  uint8_t event_s = 0;
  // The event player's state that the chains, the cloth and the area code read.
  uint8_t event_kind = 0;    // of the running event: 0 'E', non-zero 'T'
  uint8_t event_letter = 0;  // its number in that list, 0 = 'A'
  uint16_t event_frame = 0;  // 1 at the start, counted up by the event player
  // The rest of the event player (game/event), in its own order. Pointers are console addresses.
  uint8_t script_status = 0;    // 1 running, 2 in a wait, 3 skipping, 4 ended
  uint8_t area_load_count = 0;  // counted up by each area load
  uint8_t player_state = 0;     // 0 idle, 1 running, 2 ended (the next frame runs the end)
  uint8_t spare[2] = {};
  uint16_t prev_frame = 0;  // the frame at the start of the last script pass
  uint16_t frame_count = 0;
  uint16_t letterbox_counter = 0;
  uint32_t actor_list = 0;
  uint32_t pc = 0;  // next byte of the script
  uint32_t skip_script = 0;
  uint32_t cut_table = 0;  // 0 when the block has none
  uint32_t motion_table = 0;
  uint32_t sequence_table = 0;
  uint32_t light_list = 0;  // 0 when the block has none
  uint32_t filter_list = 0;
  uint32_t focus_keys = 0;
  uint32_t running_cut = 0;    // 0 when none
  uint32_t current_actor = 0;  // the object the last actor command used (the player when idle)
  uint32_t filter_cursor = 0;
  uint16_t wait_counter = 0;
  uint8_t actor_count = 0;  // 1 + the actors the set-up list created
  uint8_t trigger_set = 0;  // bits of the area's trigger set-up functions
  uint8_t spare2 = 0;
  char event_name[6] = {};
  uint32_t area_frame_hook = 0;  // index into the event code table; 0 none
  uint32_t controller_list = 0;  // the area's ControllerDescriptor array
  uint32_t focus_module = 0;     // the post-effect module of kind 4 added for the event
  uint8_t saved_filter[5] = {};  // kinds 7, 8, 9, 3 and 4
  uint8_t focus_active = 0;
  uint8_t focus_first = 0;         // 1-based record numbers
  uint8_t focus_second = 0;        // 0 = the same as the first
  uint32_t saved_filter_word = 0;  // kind 1
  uint16_t focus_start = 0;
  uint16_t focus_end = 0;
  uint16_t focus_length = 0;
  uint32_t actor_slots[kEventActorSlots] = {};  // slot 0 the player
  uint32_t e_blocks[kEventBlockSlots] = {};     // chunks of type 28, in load order; 0 empty
  uint32_t t_blocks[kEventBlockSlots] = {};     // type 37
  ControllerState controllers[kControllerCount] = {};
  // Bounds the data leaves out: the blocks' sizes, the running block's span and the number of
  // descriptors in the controller list.
  uint32_t e_block_sizes[kEventBlockSlots] = {};
  uint32_t t_block_sizes[kEventBlockSlots] = {};
  uint32_t block = 0;  // the running event's block
  uint32_t block_size = 0;
  uint32_t controller_count = 0;
};
// The one record. It lives in console memory, where the event data's 32-bit words can name it;
// carved by progress_init, or on first use before that.
ProgressRecord& progress();
// Carves the record anew, all zero: at start-up, and in tests after console memory was cleared.
void progress_init();

// Flag numbers outside 0-4095 change nothing and test 0 (reported once).
bool game_flag_test(uint32_t n);
// Sets the flag and the same bit of the ever-set flags; clearing leaves the ever-set bit.
void game_flag_set(uint32_t n);
void game_flag_clear(uint32_t n);
// Whether the event seen test of flag n passes: the flag is in the copy taken at game start.
bool game_flag_seen(uint32_t n);
// Takes the ever-set copy (done at every game initialisation).
void game_flag_take_ever_copy();

// Bit `bit` (0-63) of the current area's defeat mask; `area` 0xffff names the current area, the
// only one there is. An area without a mask slot tests 0 and is not changed by a set.
bool area_flag_test(uint32_t bit, uint32_t area);
void area_flag_set(uint32_t bit);

// 0 to 3.
extern uint8_t game_difficulty;

// Event data blocks (types 28 and 37) with their chunk sizes: each goes into the next E or T slot
// (the slot number is the event letter), counted. A block that fails event_block_check leaves
// its slot empty; a ninth block of a type is not stored (both reported once).
void event_add_e_block(uint32_t data, uint32_t size);
void event_add_t_block(uint32_t data, uint32_t size);
// Empties the E and T slots and their counts: done when the next area's file is requested, so
// that no block of that file can arrive before it.
void event_blocks_clear();

static_assert(offsetof(ProgressRecord, ever_copy) == 0x200);
static_assert(offsetof(ProgressRecord, area_masks) == 0x400);
static_assert(offsetof(ProgressRecord, e_block_count) == 0x400 + kAreaMaskCount * 8);

#pragma once
// The game-flow record: state, steps, flag word, the embedded player object, the area's stage
// slots and camera controller, the game's settings and counters, and the one-shot callbacks.
#include <cstddef>
#include <cstdint>

#include "game/object/game_object.h"

namespace flow {

inline constexpr uint8_t kCallbackCapacity = 32;

// A code word of the callback list: an index into the callback table, never a host pointer.
using GameCallback = void (*)();
// Enters fn in the table once and returns its code word (1-based; 0 when the table is full).
uint32_t callback_code(GameCallback fn);

struct CallbackList {
  uint8_t capacity = kCallbackCapacity;
  uint8_t count = 0;
  uint32_t code[kCallbackCapacity] = {};
};

// Appends a code word. A 33rd add in one frame would write past the list: it is refused and
// reported once, and the list keeps its 32 entries.
void callback_list_add(CallbackList* list, uint32_t code);
// The in-area frame's run point: calls the callbacks in the order they were added, counting
// the list down to 0. A callback added while the list runs waits for the next run.
void callback_list_run(CallbackList* list);

// A stage slot: the console address of its stage model and of its two 257-tag draw buffers.
struct StageSlot {
  uint32_t model = 0;
  uint32_t tags[2] = {};
};
inline constexpr uint32_t kStageSlotTags = 257;

// The camera controller's record, kept by the camera driver: its console address here.
struct CameraControllerSlot {
  uint32_t record = 0;
};

struct GameRecord {
  uint8_t state = 0;  // 0 init, 1 area load, 2 in area, 3 area exit, 4 end of game, 5 ending
  uint8_t stage_model_count = 0;
  int16_t step = 0;
  int16_t sub_step = 0;
  int16_t third_counter = 0;
  uint32_t flag_word = 0;
  uint32_t challenge_timer = 0;
  uint8_t spare = 0;
  uint8_t ending_requested = 0;
  GameObject player;
  StageSlot stage_slots[2];
  CameraControllerSlot camera;
  uint32_t frame_buffer_descriptors[3] = {};
  uint32_t game_over_pictures = 0;
  uint32_t companion_link = 0;
  CallbackList callbacks;
  uint32_t game_counters[9] = {};
  uint8_t difficulty = 1;
  uint8_t hp_band = 0;
  uint8_t options[3] = {};
  uint32_t play_time = 0;
  uint32_t play_time_at_start = 0;
  uint32_t play_mode = 0;
  int32_t countdown = 0;
  int8_t mode = 0;
  uint8_t mode_step = 0;
  uint8_t mode_byte2 = 0;
  uint8_t mode_byte3 = 0;
  uint16_t mode_frames = 0;
  uint8_t menu_lockout = 0;
  int32_t pause_menu[9] = {};
  uint32_t game_over_buffer = 0;
  uint32_t game_over_module = 0;  // console address of the post-effect module
};

// Flag-word bits.
inline constexpr uint32_t kFlagCutToBlack = 0x1;
inline constexpr uint32_t kFlagFadeWhite = 0x2;
inline constexpr uint32_t kFlagContinue = 0x4;
inline constexpr uint32_t kFlagContinueBonus = 0x8;
inline constexpr uint32_t kFlagEndOfGame = 0x10;

// The one record, in console memory so that 32-bit words can name it and its player; carved by
// game_record_init, or on first use (again after the static region was emptied).
GameRecord& game_record();
void game_record_init();
uint32_t game_record_addr();

static_assert(offsetof(GameRecord, step) == 2);
static_assert(offsetof(GameRecord, flag_word) == 8);

}  // namespace flow

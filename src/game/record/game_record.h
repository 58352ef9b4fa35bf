#pragma once
// The game-flow record: state, steps, flag word, the embedded player object, the area's stage
// slots and camera controller, the game's settings and counters, the one-shot callbacks, the
// in-area mode bytes and the pause-menu values. One record, in console memory, so 32-bit words
// of the game (owners, targets, actor slots) can name the player inside it.
#include <cstddef>
#include <cstdint>

#include "game/camera/camera_controller.h"
#include "game/object/game_object.h"
#include "game/record/callback_list.h"
#include "game/stage/stage_slot.h"

// GameRecord::state.
inline constexpr uint8_t kGameStateInit = 0;
inline constexpr uint8_t kGameStateAreaLoad = 1;
inline constexpr uint8_t kGameStateInArea = 2;
inline constexpr uint8_t kGameStateAreaExit = 3;
inline constexpr uint8_t kGameStateEnd = 4;
inline constexpr uint8_t kGameStateEnding = 5;

// GameRecord::flag_word.
inline constexpr uint32_t kFlagCutToBlack = 0x1;
inline constexpr uint32_t kFlagFadeWhite = 0x2;
inline constexpr uint32_t kFlagContinue = 0x4;
inline constexpr uint32_t kFlagContinueBonus = 0x8;
inline constexpr uint32_t kFlagEndOfGame = 0x10;

inline constexpr uint32_t kPlayTimeMax = 21599999;

// A texture descriptor of the frame buffer, read through the three GameSettings pointers.
struct FrameBufferDescriptor {
  uint32_t word0;  // set only in the third: 0x24020200
  uint32_t word1;  // set only in the third: 6
  uint16_t base;   // 0, 0 and 512
  uint8_t b0;      // 0
  uint8_t b1;      // 9
  uint8_t b2;      // 8
  uint8_t b3;      // 0
  uint16_t h0;     // 0
  uint8_t b4;      // 1
  uint8_t b5;      // 0
  uint16_t h1;     // 0
  uint32_t w2;     // 0
  uint32_t tail[2];
};
static_assert(sizeof(FrameBufferDescriptor) == 32);

inline constexpr uint32_t kGameCounterCount = 9;
inline constexpr uint32_t kPauseMenuValueCount = 9;

struct GameRecord {
  uint8_t state;
  uint8_t stage_model_count;  // filled stage slots; counted by the stage-model chunk handler
  int16_t step;               // within the state, or within the running in-area mode
  int16_t sub_step;           // within a step; the pause menu's cursor; the epilogue's step
  int16_t third_counter;      // the ending's page routines
  uint32_t flag_word;
  uint32_t challenge_timer;  // the run counter: frames with game flag 5 set, the game not held
  uint8_t spare;
  uint8_t ending_requested;  // set by area controllers: the end of game plays the ending
  uint8_t pad0[2];
  // The player (class 0): not managed, in no list; its routines take it as their record and the
  // character code overlays the block behind its actor layout.
  CharacterObject player;
  StageSlot stage_slots[kStageSlotCount];
  CameraController camera_controller;  // the area's camera driver
  FrameBufferDescriptor frame_buffers[3];
  uint32_t game_over_pictures;  // VRAM set handle of the game-over picture
  uint32_t companion_link;      // the companion character's code writes it
  CallbackList callbacks;
  uint32_t game_counters[kGameCounterCount];  // kept in the save block, read by the results
  uint8_t difficulty;                         // 0-3, 1 normal
  uint8_t hp_band;
  uint8_t options[3];  // new-game option bytes 1-3: the costume variants of characters 0-2
  uint8_t pad1[3];
  uint32_t play_time;  // frames, at most kPlayTimeMax
  uint32_t play_time_at_start;
  uint32_t play_mode;  // 0-3; 3 is the extra mode
  int32_t countdown;   // frames of the time limit; the game is over at 0
  int8_t mode;         // in-area mode, 0 none
  uint8_t mode_step;
  uint8_t mode_byte2;
  uint8_t mode_byte3;
  uint16_t mode_frames;
  uint8_t menu_lockout;  // frames the menu button opens nothing; 4 after each area load
  uint8_t pad2;
  int32_t pause_menu[kPauseMenuValueCount];  // bounce speed, bounce, entry, 3 brightness, 3 alpha
  uint32_t game_over_buffer;                 // reserved packet-area buffer of the game-over picture
  uint32_t game_over_module;  // console address of the game over's post-effect module
  uint32_t raft_counter;      // the pushed raft's waves sound only while it is below 11400
};
// The record derives the player's layout from the object classes, so it is not standard-layout;
// the compilers in use lay it out as written, which these checks hold.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(GameRecord, step) == 2);
static_assert(offsetof(GameRecord, flag_word) == 8);
static_assert(offsetof(GameRecord, ending_requested) == 17);
static_assert(offsetof(GameRecord, player) % 16 == 0);
static_assert(offsetof(GameRecord, stage_slots) ==
              offsetof(GameRecord, player) + sizeof(CharacterObject));
static_assert(offsetof(GameRecord, camera_controller) ==
              offsetof(GameRecord, stage_slots) + kStageSlotCount * sizeof(StageSlot));
static_assert(offsetof(GameRecord, frame_buffers) ==
              offsetof(GameRecord, camera_controller) + sizeof(CameraController));
static_assert(offsetof(GameRecord, callbacks) == offsetof(GameRecord, frame_buffers) + 3 * 32 + 8);
#pragma GCC diagnostic pop

// The game-over work values kept next to the record.
struct GameOverWork {
  uint32_t ending_work;  // console address of the ending's work record
  uint8_t step;
  uint8_t speed = 1;
  uint8_t sub_counter;
  uint8_t zoom = 36;
  uint8_t brightness;  // 0 to 192 in steps of 2
  uint16_t frames[3];
};

// The one record, zero but for the callback list's capacity (32) and difficulty 1; carved on
// first use and again after the static region was emptied.
GameRecord& game_record();
// Carves the record anew (a fresh start).
void game_record_init();
uint32_t game_record_addr();
// The player object inside the record.
inline CharacterObject& game_player() { return game_record().player; }

GameOverWork& game_over_work();

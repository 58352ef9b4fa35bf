#pragma once
// The save and load screens: four variants (boot, load, save, profile save) over one work record,
// each a per-frame state machine of top states, a table of sub-state routines and seven error
// handlers, on the card sequences of save_card.h. The game layer above this one lends the fade,
// the loader, the mode machine and the player through SvldLink.
#include <cstdint>

inline constexpr uint8_t kSvldBoot = 0, kSvldLoad = 1, kSvldSave = 2, kSvldProfile = 3;

// Boot card check findings, per port.
inline constexpr uint8_t kCheckNoCard = 1, kCheckUnformatted = 2, kCheckRoom = 4,
                         kCheckListFailed = 8, kCheckNoRoom = 0x10;

// The slot-picture loader's part of the screen record.
struct SvldPicture {
  uint32_t set = 0;  // console address of the registered texture record, 0 none
  uint8_t state = 0;
  uint8_t tries = 0;
  uint8_t ready = 0;
  uint8_t request = 0;
  uint16_t index = 0;
};

// The screen fields beside the card sequences' (SaveLoadRecord holds one of these).
struct SaveScreenState {
  uint8_t top_state = 0;
  uint8_t sub_state = 0;
  uint8_t layout_state = 0;
  uint8_t slot_cursor = 0;
  uint8_t layout_ready = 0;
  uint8_t probe_port = 0;
  uint8_t check_bits[2] = {};
  uint16_t layout_frames = 0;
  uint16_t layout_elements = 0;
  int16_t result = 0;
  uint32_t textures[2] = {};  // console addresses of the texture records 0x20E and 0x1020E
  uint32_t pad_pressed = 0, pad_repeat = 0, pad_held = 0;
  uint8_t card_watch_off = 0;
  uint8_t saved = 0;
  SvldPicture picture;
};

// What the screens need of the layers above.
struct SvldLink {
  void (*fade_in)(uint32_t frames) = nullptr;
  void (*fade_out)(uint32_t frames) = nullptr;
  uint32_t (*fade_frames_left)() = nullptr;
  // The loader: idle when neither a file nor a prefetch is busy.
  int32_t (*loader_busy)() = nullptr;
  void (*request_area5)(int32_t file) = nullptr;
  // Drops the loader's prefetch area and stops prefetching; rebuilds and re-enables it.
  void (*prefetch_stop)() = nullptr;
  void (*prefetch_restart)() = nullptr;
  uint32_t (*prefetch_area)() = nullptr;  // console address of its start
  void (*end_mode)() = nullptr;
  // Loads the current character's record into the player.
  void (*player_from_record)() = nullptr;
  // The message window (group 1 of the main bank) and the sound effects.
  void (*message_open)(int32_t message, int32_t default_answer) = nullptr;
  void (*message_close)() = nullptr;
  int32_t (*message_choice)() = nullptr;  // 1, 2, -1 cancelled, 0 none yet
  void (*sound)(uint32_t id) = nullptr;
};
void svld_link_install(const SvldLink& link);
const SvldLink& svld_link();

// Routines (menu_services.h declares the first four for their callers).
int32_t svld_screen_boot();
int32_t svld_screen_load();
int32_t svld_screen_save();
int32_t svld_screen_title();

// Message of group 1 of the main bank, opened the screens' way: countdown 10.
void svld_open(int32_t message, int32_t default_answer = 0);
void svld_sound(uint32_t id);
// The linked fade and loader (nothing, and idle, while unlinked).
void svld_fade_in(uint32_t frames);
void svld_fade_out(uint32_t frames);
bool svld_fade_done();
bool svld_loader_idle();
void svld_request_file(int32_t file);
void svld_close_message();
int32_t svld_choice();
// The sound of an action, by the running variant.
enum class SvldSound { Open, Close, List, Confirm, Cursor, Cancel, Done };
void svld_play(SvldSound s);

// The sub-state routines and error handlers (svld_states.cpp, svld_errors.cpp).
void svld_run_sub_state();
void svld_run_error();
// The card watch and the changed-card check of the run state.
void svld_card_watch();
bool svld_card_changed();

// Frame drawing and the slot picture (save_screen_draw.cpp, save_screen_picture.cpp).
void save_screen_draw();
void save_screen_layout_reset();
void save_screen_picture_reset();
void save_screen_picture_request();
void save_screen_picture_step();
void save_screen_picture_release();
// Index of the picture for a summary: its area's position in the save-point table, 19 or 20 for
// area 0x91A by character, else `previous`.
int32_t save_screen_picture_index(uint16_t area, uint8_t character, int32_t previous);
// The file of a picture index ("" for one out of the table).
const char* save_screen_picture_file(int32_t index);
// A play time as the summary shows it: hours and minutes, 99:59 from 21600000 frames on.
void save_screen_play_time(uint32_t frames, int32_t* hours, int32_t* minutes);
// The name of a special-start byte (94, 85, 86, 87); -1 above 3.
int32_t save_screen_special_name(uint8_t value);
// The slot-picture loader's bytes check: true when a file of `bytes` fits its first buffer.
bool save_screen_picture_fits(uint32_t bytes);
// Unpacks a picture file held in `file` (`size` bytes) into `out` (`capacity` bytes); the bytes
// made, 0 when the file is refused.
int32_t save_screen_picture_unpack(const uint8_t* file, uint32_t size, uint8_t* out,
                                   uint32_t capacity);

inline constexpr uint16_t kSvldCountdown = 10;
inline constexpr uint32_t kSvldWindowFlags = 0x40000000;

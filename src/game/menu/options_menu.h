#pragma once
// The options menu and the game's settings: the one options record, the menu's per-frame state
// machine over it, the defaults and the apply that pushes the settings into the text, sound,
// input and display modules. The plain forms in menu_services.h act on the one record.
#include <cstdint>

#include "game/menu/menu_services.h"

struct TextureRecord;

// Option flag bits.
inline constexpr uint32_t kOptSubtitlesOff = 0x80000000;
inline constexpr uint32_t kOptVibrationOff = 0x40000000;
inline constexpr uint32_t kOptMusicOff = 0x20000000;
inline constexpr uint32_t kOptEffectsOff = 0x10000000;
inline constexpr uint32_t kOptPlayerListener = 0x8000000;
inline constexpr uint32_t kOptSwitchA = 0x4000000;
inline constexpr uint32_t kOptSwitchB = 0x2000000;
inline constexpr uint32_t kOptSwitchC = 0x1000000;
inline constexpr uint32_t kOptTransient = 0x800000;
inline constexpr uint32_t kOptDefaultBits = 0xf8000000;  // bits 27-31
inline constexpr uint32_t kOptEuropeanBits = kOptSwitchA | kOptSwitchB | kOptSwitchC;

inline constexpr uint8_t kLightModeOn = 0, kLightModeOff = 1;
inline constexpr uint8_t kResolutionDefault = 2;  // 800 x 600
inline constexpr uint8_t kResolutionLargest = 6;  // 1600 x 1200, offered on capable devices
inline constexpr uint8_t kOutputModes = 4;
inline constexpr uint8_t kFromTitle = 128;

// Input pages of the menu.
enum OptionsPage : uint8_t {
  kOptPageIdle = 0,
  kOptPageMain = 1,
  kOptPageMoveRow = 5,
  kOptPageMoveLeft = 6,
  kOptPageMoveRight = 7,
  kOptPageAskDefaults = 10,
  kOptPageDefaultsDone = 11,
};

struct OptionsRecord {
  TextureRecord* picture_set = nullptr;  // set 0x10e of VRAM area 7
  OptionSettings settings{};
  uint8_t page = 0;  // bit 7 is masked off when read
  uint8_t shown_page = 0;
  uint8_t drawn_page = 0;
  int8_t cursor = 0;  // row 0-13
  uint8_t next_mode = 0, next_shown_page = 0, next_drawn_page = 0;
  uint8_t move_phase = 0;  // 0 fading the cursor out, 1 fading it in
  uint8_t from_title = 0;  // 128 from the title menu, 0 from the pause menu
  uint32_t state = 0;
  uint32_t frame_counter = 0;
  uint32_t saved_system_flags = 0;
  uint32_t cursor_colour = 0;
  uint32_t highlight_colour = 0;
  uint32_t pulse_index = 0;
};
extern OptionsRecord g_OptionsRecord;

void options_menu_open(OptionsRecord* r, int32_t from_title);
// One frame: 1 while the menu runs, 0 on the frame it has finished.
int32_t options_menu(OptionsRecord* r);
void options_menu_reset(OptionsRecord* r);
void options_apply(OptionsRecord* r);
void options_apply_saved(OptionsRecord* r, const OptionSettings* saved);
// One frame of the menu's input in state 4.
void options_menu_input(OptionsRecord* r);
// The texts and pictures of states 3-6.
void options_menu_draw(OptionsRecord* r);

// The calls options_apply makes into the text and sound modules: the modules' own unless a
// test puts recorders in their place (null puts the modules' own back).
struct OptionsApplyCalls {
  void (*set_quiet)(uint8_t quiet);
  void (*music_mute)();
  void (*music_restore)();
  void (*output_mode)(int32_t mode);
  void (*stream_output_mode)(uint8_t mode);
  void (*listener)(int32_t code);
};
void options_apply_calls_set(const OptionsApplyCalls* calls);

// The European layout (language codes 3-7) and its rows.
bool options_european();
// Whether 1600 x 1200 is offered: enough texture memory and large textures.
bool options_largest_offered();
// The resolution entry in use: 0 in light mode; 6 becomes 5 when it is not offered.
uint32_t options_resolution_in_use(const OptionSettings& s);

// Rows: 0-5 the main rows, 9-11 the European switches; the buttons are 12 and 13 in the European
// layout, 9 and 10 in the other.
inline constexpr int8_t kOptRowLight = 3, kOptRowResolution = 4, kOptRowInput = 5;
inline constexpr int8_t kOptRowSwitchA = 9, kOptRowSwitchC = 11;
int8_t options_left_button();
int8_t options_right_button();

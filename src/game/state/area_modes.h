#pragma once
// The in-area modes' handlers, one per mode family, and the pieces of them that the tests read.
// Each handler answers non-zero when it took the whole frame.
#include <cstdint>

struct GameRecord;

inline constexpr int32_t kModeGameOver = 1;
inline constexpr int32_t kModeMessageEvent = 2;
inline constexpr int32_t kModeInGameMenu = 3;
inline constexpr int32_t kModeSavePoint = 4;
inline constexpr int32_t kModeSave = 5;
inline constexpr int32_t kModeUpgrade = 6;
inline constexpr int32_t kModeLeaveArea = 7;
inline constexpr int32_t kModePauseMenu = 8;
inline constexpr int32_t kModePuzzle = 10;
inline constexpr int32_t kModeOptions = 11;
inline constexpr int32_t kModeMessageScreen = 12;
inline constexpr int32_t kModeCharacterSwitch = 13;
inline constexpr int32_t kModeCompanion = 14;

// The packet-area reserve of the full-screen menus.
inline constexpr uint32_t kMenuPacketReserve = 0x30000;

int32_t mode_game_over();
int32_t mode_save_point();
int32_t mode_leave_area();
int32_t mode_pause_menu();
int32_t mode_character_switch();
int32_t mode_companion_sequence();

// Game over: the step after the picture, by the game's kind, difficulty and save; may count the
// quick game overs and set the sub-step.
int32_t game_over_next_step(GameRecord& r);
// The game-over picture file of a language byte 1-10; language 1's for any other byte.
int32_t game_over_picture_file(uint8_t language);

// The captured screen's transform at a zoom value: scales in 1/0x1000, angle in 1/4096 turns.
struct GameOverImage {
  int32_t scale_x, scale_y, angle, alpha;
};
GameOverImage gameover_screen_image_at(int32_t zoom);
// The title picture's scales and alpha at a frame of the picture.
struct GameOverTitle {
  float scale_x, scale_y, alpha;
};
GameOverTitle gameover_title_at(int32_t frame);
void gameover_draw_screen_image(const GameOverImage& image);
void gameover_draw_title(uint32_t picture, const GameOverTitle& title);

// Pause menu values of the game record.
enum PauseMenuValue : int32_t {
  kPmBounceSpeed = 0,
  kPmBounce = 1,
  kPmChosen = 2,
  kPmBrightness = 3,  // three entries
  kPmAlpha = 6,       // three entries
};
inline constexpr int32_t kPauseEntries = 3;
// The options menu is done: back to the pause menu on its third entry, fading in.
void pause_menu_return_from_options();
// The dim fill and the three entries.
void pause_menu_draw(const GameRecord& r);
void pause_menu_draw_entry(int32_t entry, int32_t alpha, int32_t brightness, bool cursor);

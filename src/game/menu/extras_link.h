#pragma once
// What the extras screens and the warp's floor screen reach for their sounds, music, message
// windows and game flags, and the game flow's extra-mode bytes they write and read. The
// program's start-up installs the link; a member left null does nothing and a query left null
// answers 0.
#include <cstdint>

struct ExtrasLink {
  void (*sound)(uint32_t id) = nullptr;
  void (*music)(uint32_t command, int32_t volume, int32_t file) = nullptr;
  // A message of the main bank's group 0, or of the secondary bank's group 2.
  void (*message_open)(int32_t message, uint32_t window_flags) = nullptr;
  void (*message_open_bank2)(int32_t message, uint32_t window_flags) = nullptr;
  int32_t (*message_active)() = nullptr;
  // The answer of the last closed window: 1 the first line.
  int32_t (*message_choice)() = nullptr;
  bool (*game_flag)(int32_t n) = nullptr;
};

void extras_link_install(const ExtrasLink& link);
const ExtrasLink& extras_link();

// The game flow's bytes of the extra modes: the mode option the screens choose before the game
// starts, and what a run of extra mode 5 leaves (result class 1-9, value 0-255, present).
struct ExtraModeBytes {
  uint8_t mode_option = 0;
  uint8_t result_class = 0;
  uint8_t result_value = 0;
  uint8_t result_present = 0;  // cleared when a game starts
};
extern ExtraModeBytes g_ExtraModeBytes;

// The link's calls, each doing nothing when its member is null.
namespace extras {
void sound(uint32_t id);
void music(uint32_t command, int32_t volume, int32_t file);
void message_open(int32_t message, uint32_t window_flags);
void message_open_bank2(int32_t message, uint32_t window_flags);
bool message_active();
int32_t message_choice();
bool game_flag(int32_t n);
}  // namespace extras

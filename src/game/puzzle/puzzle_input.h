#pragma once
// What the puzzle handlers share of input, sounds and flags.
#include <cstdint>

#include "class/c_pad.h"

// Set while a puzzle handler runs, cleared when it finishes.
inline constexpr uint32_t kPuzzleRunningFlag = 4;

// The menu cursor word (auto-repeated directions and cancel) and the menu button word (this
// frame's presses) of pad port 0's game buttons.
inline constexpr uint32_t kPuzzleUp = 0x4, kPuzzleDown = 0x8, kPuzzleLeft = 0x10,
                          kPuzzleRight = 0x20, kPuzzleCancel = 0x2, kPuzzleConfirm = 0x1;
inline uint32_t puzzle_cursor_word() { return g_Pad.views[0].game_repeat; }
inline uint32_t puzzle_button_word() { return g_Pad.views[0].game_pressed; }
inline uint32_t puzzle_held_word() { return g_Pad.views[0].game_held; }
inline uint32_t puzzle_released_word() { return g_Pad.views[0].game_released; }

inline constexpr uint32_t kPuzzleSoundCursor = 0x30f;
inline constexpr uint32_t kPuzzleSoundOpen = 0x400030f;
inline constexpr uint32_t kPuzzleSoundLeave = 0x500030f;
inline constexpr uint32_t kPuzzleSoundChallengeSolved = 0x2306080f;
inline constexpr uint32_t kPuzzleSoundChallengeFailed = 0x2706080f;

// A puzzle's sound effect, played without a source.
void puzzle_sound(uint32_t id);
// True in the challenge areas, whose solved and failed endings take an extra step with a sound.
bool puzzle_in_challenge_area();

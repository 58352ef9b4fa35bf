#pragma once
// The system object's state words as the player reads them. State word B, the pause mask, is the
// freeze word: the OR of the four pause sources.
#include <cstdint>

#include "class/c_system.h"

inline uint32_t pl_state_word_b() { return g_System.freeze[0]; }

// State word B.
inline constexpr uint32_t kPlPauseInput = 0x60000000;
inline constexpr uint32_t kPlPausePlayer = 0x8000000;
inline constexpr uint32_t kPlPauseDrawing = 0x800;

// State word A.
inline constexpr uint32_t kPlStateAEventRuns = 0x40000000;
inline constexpr uint32_t kPlStateACountdownHeld = 0x20000000;
inline constexpr uint32_t kPlStateABusy = 0x800000;

#pragma once
// The bits of the system object's state words that the player reads (the words themselves:
// class/c_pause.h).
#include <cstdint>

#include "class/c_pause.h"

// State word B.
inline constexpr uint32_t kPlPauseInput = 0x60000000;
inline constexpr uint32_t kPlPausePlayer = 0x8000000;
inline constexpr uint32_t kPlPauseDrawing = 0x800;

// State word A.
inline constexpr uint32_t kPlStateAEventRuns = 0x40000000;
inline constexpr uint32_t kPlStateACountdownHeld = 0x20000000;
inline constexpr uint32_t kPlStateABusy = 0x800000;

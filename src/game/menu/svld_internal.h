#pragma once
// What the save and load screens' files share beside svld_screen.h.
#include <cstdint>

// The card check's step that waits for the frame and leads to the slot list.
inline constexpr uint8_t kSvldCheckWait = 3;
// The boot card check's question step.
inline constexpr uint8_t kSvldBootQuestion = 5;

// Closes the screen (fade out, then its end); the boot goes to its end state.
void svld_close_screen();
void svld_end_screen();

#pragma once
// The puzzle screen: in-area mode 10 calls it every frame while the mode runs.
#include <cstdint>

// Non-zero while the screen takes the whole frame.
int32_t puzzle_screen();

#pragma once
#include <cstdint>

// Bits per pixel of a console pixel storage mode; 0 (reported once) for an unknown mode.
uint32_t MiscBitsPerPixel(uint32_t psm);

#pragma once
// What the objects read of the stage scene's passes.
#include <cstdint>

// Non-zero while the scene casts object shadows from its light items.
uint32_t scrfx_pass_b_mode();

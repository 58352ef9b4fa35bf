#pragma once
// What the objects read of the stage scene's passes.
#include <cstdint>

// Non-zero while the scene casts object shadows from its light items.
uint32_t scrfx_pass_b_mode();
// Non-zero while the scene casts the player's shadow from its light items.
uint32_t scrfx_pass_a_mode();

struct Vec4;
// A floor ripple of the given strength at a point, into the stage's floor-ripple buffer.
void scene_floor_ripple_add(const Vec4& point, float strength);

// The scene's variant number (v & 0xff; 235 after a reset, 255 none) and the cast-shadows-off
// word (non-zero: no cast shadows), both set by event scripts.
void scrfx_select_variant(uint32_t v);
void scrfx_cast_shadows_off(uint32_t v);

#pragma once
// Services of the effect system that take loaded chunks (console addresses).
#include <cstdint>

int32_t anim_texture_load(uint32_t data, uint32_t id, uint8_t p0, uint8_t p1);
void effect_register_descriptions(uint32_t data);
// Copies one effect-data blob into the effect system's store.
void effect_register_data(uint32_t data, uint8_t bank, uint8_t entry, uint32_t size);

// The three animated-texture slots: marked free at the start, uploaded and advanced per frame.
void anim_texture_init();
void anim_texture_step();

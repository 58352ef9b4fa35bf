#pragma once
// Services of the text and menu layer that take loaded chunks (console addresses).
#include <cstdint>

void svld_data_add(uint32_t data, uint32_t size);
void ingame_menu_bind_data(uint32_t data);
void moji_set_message_bank(uint32_t data);
void moji_push_message_bank(uint32_t data);
void moji_set_secondary_bank(uint32_t data);

// The memory-card layer's start-up.
void mc_init();
// While state word A bit 0x80000000 is set: steps and draws the 2D overlay list.
void overlay_frame();
// Before the tasks: empties the scroll-layer list; after them: steps and draws it.
void scroll_layers_reset();
void scroll_layers_run();

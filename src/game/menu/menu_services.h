#pragma once
// Services of the text and menu layer that take loaded chunks (console addresses).
#include <cstdint>

void svld_data_add(uint32_t data, uint32_t size);
void ingame_menu_bind_data(uint32_t data);
void moji_set_message_bank(uint32_t data);
void moji_push_message_bank(uint32_t data);
void moji_set_secondary_bank(uint32_t data);

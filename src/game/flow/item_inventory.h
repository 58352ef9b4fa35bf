#pragma once
// The item inventory: what each player-side character carries, by item kind 0-511. Character 4
// is taken as character 0 everywhere.
#include <cstdint>

// 0-5: resets the inventory for that start kind; 0xff resets only its picture state.
void item_inventory_reset(int32_t start_kind);
void item_add(int32_t character, int32_t kind, int32_t count);
void item_count_set(int32_t character, int32_t item, int32_t count);
// The raw count byte of the item kind for the character (0 for shared-count kinds).
int32_t item_get(int32_t kind, int32_t character);
// Adds a signed delta to the character's count; the delta's low byte when applied, 0 when refused.
int32_t item_count_add(int32_t kind, int32_t character, int32_t delta);
// Adds the starting items of list n.
void item_start_list(int32_t list);
// The character's count; negative (minus the count) when neither the character's bit nor the
// shared bit is held; 0 when the entry is free.
int32_t item_count(int32_t character, int32_t kind);

// 1 = marked, -1 = the character does not hold it, 0 = the entry is free.
int32_t item_mark_used(int32_t character, int32_t kind);
// The item row's name string number and use sound id.
int32_t item_name_text_id(int32_t kind);
int32_t item_sound_id(int32_t kind);
// The item-get screen: begin puts it at its first step; each call runs one step and answers 0
// while running, then 1 (taken) or -1 (not taken: the count was full).
void item_get_screen_begin();
int32_t item_get_screen(int32_t character, int32_t kind, int32_t amount);

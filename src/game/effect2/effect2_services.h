#pragma once
// Services of effect families 16-31: their mains in the effect family table and the player-mode
// query that lies with them. Families 16-27 and 31 keep their mains in their own headers (fx16.h
// ..., fx27.h, fx31.h).
#include <cstdint>

struct EffectInstance;

void fx28_main(EffectInstance* effect);
void fx29_main(EffectInstance* effect);
void fx30_main(EffectInstance* effect);

struct GameObject;

// The character's mode byte (the active mode item) for character types 0-2 and 4, else 0; 0
// while a special stage runs.
uint8_t pl_mode_byte(GameObject* character);

// Puts the mains of families 16-31 into the effect family table; after effect_register_families.
void effect2_register_families();

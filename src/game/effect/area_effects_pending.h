#pragma once
// Effect services the area scripts call whose owners are still being built (see PENDING.md).
#include <cstdint>

struct EffectDescription;
struct EffectInstance;

// A described effect as fx03_spawn_from_desc makes it, drawn by a routine of its own.
EffectInstance* fx03_spawn_from_desc_drawn(const EffectDescription* description, uint32_t category);
// The manager's count of live collectable effects.
uint16_t effect_collectable_count();

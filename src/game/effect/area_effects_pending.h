#pragma once
// Effect services the area scripts call whose owners are still being built (see PENDING.md).
#include <cstdint>

// The manager's count of live collectable effects.
uint16_t effect_collectable_count();

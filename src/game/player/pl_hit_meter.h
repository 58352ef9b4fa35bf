#pragma once
// Type 3's meter (0-100, active while game flag 9 is set) and what the guard and the hit
// reactions do to it; its effects show on the meter's stage object.
#include <cstdint>

struct GameObject;

int32_t& pl03_meter();
// The meter's stage object (class 6, kind 181), or null.
GameObject* pl03_meter_object();
bool pl03_meter_active(const GameObject* player);
// A guarded hit of level 0-3 by the attacking part (may be null).
void pl03_meter_guard(GameObject* player, GameObject* meter, const GameObject* part, int32_t level);
// A reaction of the new sub-state.
void pl03_meter_reaction(GameObject* player, GameObject* meter, uint8_t sub_state);

#pragma once
// The list-screen point (class-5 kind 0x28).
#include <cstdint>

struct GameObject;

// The entries of its second glow's colour cycle.
inline constexpr uint32_t kListPointCycleEntries = 32;

void sobj5_28_run(GameObject* object);

#pragma once
// Stand-ins for the class-4 kind-0x7a part's spawners that area 0xD05's script calls before the
// part kind exists: each only records what it was asked.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

// A free kind-0x7a part that is its own owner; null (none is made).
GameObject* wp7a_spawn_self();
// A kind-0x7a part of `variant` at `position` with `value`; null (none is made).
GameObject* wp7a_spawn_at(const Vec4& position, int32_t variant, int32_t value);

struct Wp7aCalls {
  uint32_t self = 0, at = 0;
  Vec4 position{};
  int32_t variant = 0, value = 0;
};
Wp7aCalls& wp7a_calls();

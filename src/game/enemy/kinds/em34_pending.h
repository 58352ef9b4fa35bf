#pragma once
// The launch of em34's lobbed shot (class 4, kind 0xf8), before the attached parts' own code
// exists: the part keeps no velocity of its own yet, so the launch is only recorded.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

// Sends the part off with the velocity and the vertical acceleration per frame.
void wpf8_launch(GameObject* part, const Vec4& velocity, float vertical_accel);

struct Em34PendingCalls {
  uint32_t launches = 0;
  GameObject* part = nullptr;
  Vec4 velocity{};
  float vertical_accel = 0.0f;
};
Em34PendingCalls& em34_pending_calls();

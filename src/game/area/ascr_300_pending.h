#pragma once
// A stand-in for the attached-part call that the stage-3 rooms make before that service exists:
// it records what it was asked.
#include <cstdint>

struct GameObject;

// The object's attached kind-0xc5 part: both its timers to the value.
void wpc5_set_timer(GameObject* object, int32_t value);

struct Stage3PendingCalls {
  uint32_t timers = 0;
  GameObject* last_timer_object = nullptr;
  int32_t last_timer_value = 0;
};
Stage3PendingCalls& stage3_pending_calls();

#pragma once
// A stand-in for the attached-part timer that area 0x309 sets before the part kind's own code
// exists: it records what it was asked.
#include <cstdint>

struct GameObject;

// Sets both timers of the object's attached part of kind 0xc5 to the value (its sub-state 1 for
// a non-zero value, else 2).
void wpc5_set_timer(GameObject* object, int32_t value);

struct Stage3TimerCalls {
  uint32_t calls = 0;
  GameObject* last_object = nullptr;
  int32_t last_value = -1;
};
Stage3TimerCalls& stage3_timer_calls();

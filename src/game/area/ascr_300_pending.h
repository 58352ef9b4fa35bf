#pragma once
// Stand-ins for the attached-part calls that the stage-3 rooms make before those services exist:
// each records what it was asked.
#include <cstdint>

struct GameObject;

// With the flag shows the kind-0x13 part and hangs it on its owner's hand, without it hides it
// and hangs it at the hip.
void wp13_attach_hand(GameObject* part, int32_t flag);
// The object's attached kind-0xc5 part: both its timers to the value.
void wpc5_set_timer(GameObject* object, int32_t value);

struct Stage3PendingCalls {
  uint32_t hand_attaches = 0;
  GameObject* last_hand_part = nullptr;
  int32_t last_hand_flag = -1;
  uint32_t timers = 0;
  GameObject* last_timer_object = nullptr;
  int32_t last_timer_value = 0;
};
Stage3PendingCalls& stage3_pending_calls();

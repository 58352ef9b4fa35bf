#pragma once
// Stand-ins for the family-31 actor blends and the attached-part calls that the stage-3 rooms
// make before those services exist: each records what it was asked.
#include <cstdint>

struct GameObject;

// Blends the object's model in or out (by `flags`) over the frames from `from` to `to`.
void fx31_actor_blend(GameObject* object, uint32_t flags, uint16_t from, uint16_t to,
                      uint16_t frame);
// The same with the blend byte (0 up to `limit`, the limit at the end) as its answer.
uint8_t fx31_actor_blend_b(GameObject* object, uint32_t flags, uint16_t from, uint16_t to,
                           uint16_t frame, uint8_t limit);
// With the flag shows the kind-0x13 part and hangs it on its owner's hand, without it hides it
// and hangs it at the hip.
void wp13_attach_hand(GameObject* part, int32_t flag);
// The object's attached kind-0xc5 part: both its timers to the value.
void wpc5_set_timer(GameObject* object, int32_t value);

struct Stage3PendingCalls {
  uint32_t blends = 0;
  GameObject* last_blend_object = nullptr;
  uint32_t last_blend_flags = 0;
  uint16_t last_blend_frame = 0;
  uint32_t blends_b = 0;
  uint32_t last_blend_b_flags = 0;
  uint16_t last_blend_b_frame = 0;
  uint8_t blend_b_answer = 0;  // what fx31_actor_blend_b answers
  uint32_t hand_attaches = 0;
  GameObject* last_hand_part = nullptr;
  int32_t last_hand_flag = -1;
  uint32_t timers = 0;
  GameObject* last_timer_object = nullptr;
  int32_t last_timer_value = 0;
};
Stage3PendingCalls& stage3_pending_calls();

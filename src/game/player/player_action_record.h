#pragma once
// The fields of one player action that the character block keeps beside the state machine's: the
// combo step and the resume of an interrupted attack, the window strike's variant, what the
// request hands the action (charge, item), the timed and hold input windows, the lunge and aim
// state, the shot count and the slow-down ramp of a landed hit. The action flag word itself is
// the block's action_flags pair (low half act_flags, high half act_flags2).
#include <cstdint>

struct PlActionRecord {
  uint8_t combo_step;     // step of the current action within its combo, 0 first
  uint8_t resume_armed;   // 22 while an interrupted basic attack is to resume
  uint8_t resume_action;  // the action and combo step it resumes with
  uint8_t resume_step;
  uint8_t strike_variant;  // window strike 0-2, 255 none
  uint8_t charge_level;    // handed to the requested action
  uint8_t item_part_key;   // number given to the item part thrown by type 0
  uint8_t trail_kind;
  uint8_t trail_kind_default;  // stored by the type's set-up
  uint8_t guard_hits;
  uint8_t shot_counter;      // cleared by the action begin
  uint8_t type_counters[2];  // the type code's per-action counters
  uint8_t shots;             // shots left of the shooting action
  uint8_t timed_presses;     // 0-7
  uint16_t timed_delay;      // frames before the timed window opens
  uint16_t timed_delay_left;
  uint16_t timed_len_next;  // length of the next timed window
  uint16_t timed_left;      // frames the timed window stays open
  uint16_t hold_len;
  uint16_t hold_left;
  uint8_t window_bonus;  // presses counted as made inside the window
  uint8_t lunge_side;    // 0 unset, 1 left, 2 right, 3 stop
  uint8_t lunge_steps;
  uint8_t spare;
  float lunge_blend;   // weight of the aim blend's second motion
  uint16_t ramp_left;  // slow-down ramp after a landed hit, set with ramp_len
  uint16_t ramp_len;
  int32_t ramp_frame;  // track 0's frame the ramp repeats
};
static_assert(sizeof(PlActionRecord) % 4 == 0);

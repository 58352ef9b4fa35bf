#pragma once
// The hero's procedural animation beside its motions: the three idle channels, the grip twirl,
// the bow string, the hinge of variant 2, and the type-0 hooks that tie them together.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

// One idle channel. Channel 1 turns joints 27 and 28 (angles[0], angles[1]) and fades them from
// saved; channels 2 and 3 turn one joint (angles[0]) and use counter as their wait.
struct Pl00IdleChannel {
  uint8_t mode;
  uint8_t sub;
  int16_t counter;
  int32_t period;  // channel 1: frames to the next change of mode
  int16_t angles[2][3];
  int16_t saved[2][3];
};
static_assert(sizeof(Pl00IdleChannel) == 32);
// The three records, in console memory.
Pl00IdleChannel* pl00_idle_channels();

// The increment at frame t of a half-cosine ease that moves a total of a over n frames.
int16_t pl00_ease_step(int32_t t, int32_t n, int32_t a);
// t = 0 saves the three angles; otherwise they fall from the saved ones to 0 over n frames.
void pl00_angle_fade(int16_t* current, int16_t* saved, int32_t t, int32_t n);
// One frame of each idle channel (no freeze test; pl00_idle_motion_update makes it).
void pl00_idle_channels_step(GameObject* object);
// Whether the freeze word lets the object's idle channels move.
bool pl00_idle_may_move(const GameObject* object);

void pl00_grip_twirl(GameObject* player);

void pl00_string_update(GameObject* player);
// A line between two world points on the main primitive list; nothing when either point fails
// the projection or the frame packet arena is full.
void pl00_string_line(const Vec4& a, const Vec4& b);
void pl00_string_points(GameObject* object, Vec4* out);
void pl00_string_state_set(uint8_t s);

void pl00_hinge_update(GameObject* player);
void pl00_hinge_update_auto(GameObject* player);
void pl00_hinge_mesh_select(GameObject* player);
void pl00_hinge_ribbons_refresh();
// The toggle request of the frame routine's end (type 0, variant 2).
void pl00_hinge_toggle_check(GameObject* player);

void pl00_post_frame(GameObject* player);
void pl00_action_reset_hook(GameObject* player);

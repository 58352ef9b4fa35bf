#pragma once
// The scripts, trigger set-ups, exit prefetches, acceptance tests, controllers and effect
// routines of stage C's areas 0xC00-0xC0E.
#include <cstdint>

#include "sdk/vu0_types.h"

struct ControllerState;
struct EffectInstance;

// A lift's four hinged stage-model groups and its base, with its motion.
struct AscrLift {
  Mat4 hinge[4];
  Mat4 base;
  int16_t fold;
  float height, speed, acceleration;
};
inline constexpr int16_t kAscrLiftFolded = 0x3c0;
// The hinges folded by `a` about their pivots on a base raised by `h`, given to groups 1-5 of
// stage model `slot`.
void ascr_lift_hinges(AscrLift& lift, uint32_t slot, int16_t a, float h);
void ascr_c00_hinge_matrices(int16_t a, float h);
void ascr_c01_hinge_matrices(int16_t a, float h);
AscrLift& ascr_c00_lift();
AscrLift& ascr_c01_lift();
// A lift's event controller: the hinges fold flat, 16 a call; then, until event frame 300, the
// lift, the player and light `light` of kind 2 move by a speed that grows to 3.0; `rise` picks
// the way.
inline constexpr uint16_t kAscrLiftStopFrame = 300;
void ascr_lift_control(ControllerState* state, AscrLift& lift, uint32_t slot, bool rise,
                       uint32_t light);

// Area 0xC00: the rising lift.
void ascr_c00_main();
void ascr_c00_event_setup();
void ascr_c00_prefetch_0();
void EC00A_ENEMY_CONTROL(ControllerState* state);
void TC00A_ELEVATOR_CONTROL(ControllerState* state);

// Area 0xC01: the sinking lift.
void ascr_c01_main();
void ascr_c01_event_setup();
void ascr_c01_prefetch_0();
void ascr_c01_prefetch_1();
void ascr_c01_prefetch_2();
void ascr_c01_prefetch_3();
int32_t ascr_c01_accept_entry0();
int32_t ascr_c01_accept_entry2();
int32_t ascr_c01_accept_entry3();
void TC01A_ELEVATOR_CONTROL(ControllerState* state);

// Area 0xC02: the hall whose last event waits for the world to settle.
void ascr_c02_main();
void ascr_c02_event_setup();
int32_t ascr_c02_accept_e0();
int32_t ascr_c02_accept_e1();
int32_t ascr_c02_event_delay_accept();
void TC02A_CAMERA_CONTROL(ControllerState* state);
void TC02A_EFFECT_CONTROL(ControllerState* state);
void EC02A_SCR_CONTROL(ControllerState* state);

// Area 0xC03: the orb at the actor.
inline constexpr uint32_t kAscrC03OrbId = 0x181f0230;
void ascr_c03_main();
void ascr_c03_event_setup();
void ascr_c03_effect_params(EffectInstance* e);
void EC03A_EFFECT_CONTROL(ControllerState* state);
void EC03A_PRE_FETCH(ControllerState* state);

// Area 0xC04: the hall held shut until its enemies are beaten.
void ascr_c04_main();
void ascr_c04_prefetch_0();
void ascr_c04_prefetch_1();
void ascr_c04_zone_groups();
uint8_t ascr_c04_last_zone();

// Area 0xC0C.
void ascr_c0c_main();
void ascr_c0c_prefetch_0();

// Area 0xC0D: the wisps along the spline path.
inline constexpr uint32_t kAscrC0dPathPoints = 51;
inline constexpr uint32_t kAscrC0dControlPoints = 11;
void ascr_c0d_main();
void ascr_c0d_prefetch_0();
void ascr_c0d_path_build();
const Vec4* ascr_c0d_path();
const Vec4* ascr_c0d_control_points();
// Where a wisp keeps its path index (a byte) and the generator its countdown (16-bit), among the
// instance's parameters.
inline constexpr uint32_t kAscrC0dIndexAt = 0, kAscrC0dCountdownAt = 0;
void ascr_c0d_wisp_update(EffectInstance* e);
void ascr_c0d_wisp_init(EffectInstance* e);
// 1 when the wisp moved past the path's end.
int32_t ascr_c0d_path_step(EffectInstance* e, bool new_segment);

// Area 0xC0E.
void ascr_c0e_main();
void ascr_c0e_prefetch_0();

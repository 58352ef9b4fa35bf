#pragma once
// Area 0x110, where the game closes: its script, trigger set-up, acceptance functions and
// controllers, and the turn about a vertical line that it and area 0x111 give a stage group.
#include <cstdint>

#include "sdk/vu0_types.h"

struct ControllerState;
struct EffectInstance;

// M = T * R * T^-1 for row vectors: the turn by `radians` about the vertical line through
// (cx, 0, cz).
Mat4 ascr_turn_about(float cx, float cz, float radians);

// The group's transform at a system frame counter: one full turn every 65536 frames. The
// counter's low 16 bits are taken, so a float never has to hold a counter that has outgrown its
// mantissa.
Mat4 ascr_110_turn_matrix(uint32_t frame_counter);
void ascr_110_turn_group();

void ascr_110_main();
void ascr_110_triggers();
int32_t ascr_110_accept_e110a();
int32_t ascr_110_accept_e110b();
void E110B_EFFECT_CONTROL(ControllerState* state);
void GO_TO_ENDING(ControllerState* state);
void UNIT_CONTROL(ControllerState* state);
void E110A_CONTROL(ControllerState* state);
// The sprite on slot 2's actor in E110B: it rides the actor's joint until frame 6561.
void ascr_110_actor_glow(EffectInstance* effect);

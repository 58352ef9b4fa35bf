#pragma once
// Area 0x208: its script, trigger set-up, acceptances and controllers, and the updates of the
// effects its controllers make (effect family 0xff: the update is the area's own).
#include <cstdint>

#include "sdk/vu0_types.h"

struct ControllerState;
struct EffectInstance;
struct GameObject;

void ascr_208_main();
void ascr_208_triggers();
int32_t ascr_208_accept_a();
int32_t ascr_208_accept_b();
int32_t ascr_208_accept_c();
int32_t ascr_208_accept_flag3072();
int32_t ascr_208_accept_flag276();
void E208A_UNIT1_ONOFF_CTRL(ControllerState* state);
void E208A_EFFECT_CONTROL(ControllerState* state);
void E208B_EFFECT_CONTROL(ControllerState* state);

// The effects the controllers make; the top byte is the kind ascr_208_fx_update dispatches on.
inline constexpr uint32_t kAscr208JointSparksId = 0x00ff0005;
inline constexpr uint32_t kAscr208SparkId = 0x01ff0005;
inline constexpr uint32_t kAscr208BurstId = 0x02ff0002;
inline constexpr uint32_t kAscr208PoolId = 0x04ff0002;
inline constexpr uint32_t kAscr208RingId = 0x00ff0002;
inline constexpr uint32_t kAscr208PillarId = 0x1a1f0002;
inline constexpr uint32_t kAscr208GlowId = 0x30030002;

// The event actor in `slot`, or null when the slot is empty or its object is dead or ending.
GameObject* ascr_208_live_actor(uint32_t slot);
// The position row of joint `joint`'s matrix of the object's model; the object's position for
// a joint the model does not have.
Vec4 ascr_208_joint_position(const GameObject* object, uint32_t joint);

void ascr_208_fx_update(EffectInstance* effect);
void ascr_208_joint_sparks(EffectInstance* effect);
void ascr_208_particles_a(EffectInstance* effect);
void ascr_208_burst(EffectInstance* effect);
void ascr_208_particles_c(EffectInstance* effect);
void ascr_208_ring_update(EffectInstance* effect);

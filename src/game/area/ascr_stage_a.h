#pragma once
// Stage A: a crossing on a moving carrier (the class-5 kind-0x99 object) from 0xA00 over the
// stretch 0xA02 to its landings 0xA01, 0xA06 and 0xA07, the rooms 0xA03 and 0xA04 at its far end
// and the small room 0xA05 with its gathering orbs.
#include <cstddef>
#include <cstdint>

#include "game/effect/effect_core.h"
#include "sdk/vu0_types.h"

struct ControllerState;
struct EffectDescription;
struct GameObject;
struct ProgressRecord;
struct WaterSurface;

// ---- What the stage objects call by name.

// Area 0xA01's placed emitters (the kind-0x4c object, once it has settled).
void ascr_a01_effect_set_spawn();
void ascr_a01_effect_update(EffectInstance* e);
// Area 0xA02's first set moved by the point's x and z from where it is described, and its
// second set at the point (the carrier as it breaks up); both ask for the placed pre-roll.
void ascr_a02_effect_set_spawn_shift(const Vec4* point);
void ascr_a02_effect_set_spawn_at(const Vec4* point);
void ascr_a02_effect_update(EffectInstance* e);
// Area 0xA06's placed emitters.
void ascr_a06_effect_set_spawn();
void ascr_a06_effect_update(EffectInstance* e);

// Four corners, of which only x and z are read.
struct AscrQuad {
  Vec4 corner[4];
};
// 1 when the point is on the inner side of (or on) every edge, corner k to corner k + 1.
int32_t ascr_a02_point_in_quad(const AscrQuad* quad, const Vec4* point);

// ---- What the areas share.

// The player moved by (dx, 0, dz), and the same for the companion (class 1 kind 0 number 0)
// and, with `carrier`, the carrier (class 5 kind 0x99 number 0): an event carries them along.
void ascra_carry(float dx, float dz, bool carrier);
// A landing's carry: the event frame marked on the first call, then on every call the player
// and the companion moved by (dx, 0, dz); with `reset`, the player's physics reset on event
// frame 2.
void ascra_landing(ControllerState* state, float dx, float dz, bool reset);
// A landing's last view, once, and the player's physics reset.
struct AreaCameraCut;
void ascra_landing_cut(ControllerState* state, const AreaCameraCut& cut);
// One emitter of family 0xff (the caller's update) per description, initialised from it, then
// handed to `place` with `point` when one is given.
using AscraPlace = void (*)(EffectInstance* e, const Vec4* point);
void ascra_emitters_spawn(const EffectDescription* list, size_t count, uint8_t kind,
                          uint32_t category, EffectRoutine update, AscraPlace place = nullptr,
                          const Vec4* point = nullptr);
// Family-11 emitters about the player from the list, their offsets from `reference`, with a
// pre-roll of 120 steps.
void ascra_player_emitters(const EffectDescription* list, size_t count, const Vec4& reference);
// Event effects of descriptions `first`..`last` of the list.
void ascra_event_descs(const EffectDescription* list, size_t count, uint32_t first, uint32_t last);
// The water list's first surface drawn (once its grid is laid out) or not.
void ascra_water_drawn(WaterSurface* list, bool drawn);
// A kind-30 record of the area (its bytes belong to the object that reads them).
extern const uint8_t kAscraHookPoint[];

// ---- The areas.

void ascr_a00_main();
void ascr_a00_event_setup();
void ascr_a00_prefetch_0();
int32_t ascr_a00_hook_install();
int32_t ascr_a00_accept_flag3072_set();
int32_t ascr_a00_accept_flag814_clear();
void ascr_a00_frame_hook(ProgressRecord* event);
void TA00A_CAMERA_CONTROL(ControllerState* state);
void EA00A_EFFECT_CONTROL(ControllerState* state);
void TA00A_EFFECT_CONTROL(ControllerState* state);
// The area's water list (for the drawn flag).
WaterSurface* ascr_a00_waters();

void ascr_a01_main();
void ascr_a01_event_setup();
void ascr_a01_prefetch_0();
void ascr_a01_prefetch_1();
int32_t ascr_a01_accept_t0();
int32_t ascr_a01_accept_t1();
int32_t ascr_a01_accept_flag3076_set();
int32_t ascr_a01_accept_flag3077_set();
void TA01A_CAMERA_CONTROL(ControllerState* state);
void TA01B_CAMERA_CONTROL(ControllerState* state);
void TA01C_CAMERA_CONTROL(ControllerState* state);

void ascr_a02_main();
void ascr_a02_prefetch_0();
void ascr_a02_prefetch_1();
void ascr_a02_prefetch_2();
void ascr_a02_prefetch_3();
void ascr_a02_prefetch_4();
int32_t ascr_a02_accept_leg0();
int32_t ascr_a02_accept_leg1();
int32_t ascr_a02_accept_leg2();
int32_t ascr_a02_accept_leg3();
int32_t ascr_a02_accept_leg4();
// One class-5 object per 32-byte record {kind byte, 15 bytes, x, y, z, w} until a record whose
// first 16-bit word is 0xffff.
void ascr_a02_spawn_leg_objects(const uint8_t* records);
// The exits' two regions (legs 0-2, legs 3-4).
const AscrQuad& ascr_a02_quad(uint32_t leg);

void ascr_a03_main();
void ascr_a03_event_setup();
void ascr_a03_prefetch_0();
// Flag 314 set and 541 clear: every live enemy is held (taken away, routine 3, its state bytes
// cleared) and the event may run.
int32_t ascr_a03_event_accept();
int32_t ascr_a03_accept_flag314_set();
void TA03A_CAMERA_CONTROL(ControllerState* state);

void ascr_a04_main();
void ascr_a04_event_setup();
void ascr_a04_prefetch_0();
void ascr_a04_prefetch_1();
int32_t ascr_a04_accept_msg1();
int32_t ascr_a04_accept_msg3();
int32_t ascr_a04_accept_msg5();
int32_t ascr_a04_event_accept();
int32_t ascr_a04_accept_flag3084_clear();
int32_t ascr_a04_accept_flag3084_set();
int32_t ascr_a04_accept_flag2442_clear();
int32_t ascr_a04_to_stage_b_accept();
int32_t ascr_a04_accept_flag826_clear();
int32_t ascr_a04_accept_flag827_clear();
// The per-frame callback: group 1 of the first stage model shown in camera zone 1 only, applied
// when the zone changes (never while an event runs).
void ascr_a04_zone_groups();
inline constexpr uint8_t kAscrA04NoZone = 0xff;
extern uint8_t ascr_a04_last_zone;
void TA04A_CAMERA_CONTROL(ControllerState* state);
void TA04B_CAMERA_CONTROL(ControllerState* state);

void ascr_a05_main();
void ascr_a05_event_setup();
// Flag 335 clear: the player refilled and the HUD's gauges taken from him, then 1.
int32_t ascr_a05_event_accept();
int32_t ascr_a05_accept_flag3073_set();
void EA05A_EFFECT_CONTROL(ControllerState* state);
// An orb of `frames` frames owned by `owner` about the point; 1, or -1 when the pool is full.
int32_t ascr_a05_orb_spawn(const Vec4* point, uint32_t style, uint16_t frames, GameObject* owner);
void ascr_a05_orb_init(EffectInstance* e, const Vec4* point, uint32_t style, uint16_t frames);
void ascr_a05_orb_glow_init(EffectInstance* e, EffectInstance* orb);
void ascr_a05_orb_ribbon_init(EffectInstance* e, EffectInstance* orb);
void ascr_a05_puff_init(EffectInstance* e, EffectInstance* orb);
// By kind byte: 0 the orb, 1 its glow or ribbon, 2 a puff.
void ascr_a05_orb_update(EffectInstance* e);
// By kind byte: 0 a sprite, 1 an emitter, 2 a spray, bound to the event actor.
void ascr_a05_bound_update(EffectInstance* e);

void ascr_a06_main();
void ascr_a06_event_setup();
void ascr_a06_prefetch_0();
int32_t ascr_a06_accept_t0();
int32_t ascr_a06_accept_flag3074_set();
void TA06A_CAMERA_CONTROL(ControllerState* state);
void TA06B_CAMERA_CONTROL(ControllerState* state);

void ascr_a07_main();
void ascr_a07_event_setup();
void ascr_a07_prefetch_0();
int32_t ascr_a07_accept_t0();
int32_t ascr_a07_accept_flag3074_set();
void TA07A_CAMERA_CONTROL(ControllerState* state);
void TA07B_CAMERA_CONTROL(ControllerState* state);

#pragma once
// The scripts, trigger set-ups, exit prefetches, acceptance tests and controllers of stage 5's
// areas.
#include <cstdint>

#include "class/c_sway.h"
#include "sdk/vu0_types.h"

struct CollisionGroupRequest;
struct ControllerState;
struct EffectInstance;
struct WaterSurface;

// The exit prefetch of every slot of these areas: their next-area file lists are ours and the
// same for every exit.
void ascr_stage5_prefetch();
// The harbour's light swell (ours), for the sway oscillator of areas 0x500 and 0x501.
inline constexpr SwayParams kAscrStage5Swell = {0, 20, 0, 0.0f, 0.01f, 0.05f, 0.02f, 0.04f};
// Inside the convex quad (x and z only): every edge's (p - a) x (b - a) is not negative.
bool ascr_point_in_quad(const Vec4 (&quad)[4], const Vec4& p);
// The music switch of the stage's events: the sound flag 30, then the track.
void ascr_music_switch(uint32_t command, int32_t file);

// Area 0x500: the harbour.
void ascr_500_main();
void ascr_500_event_setup();
// Counts the frames the player holds the power stance on the pier's end (outside it the count
// holds, any other state inside starts it again); past 900 the pick-up appears once (flag 568).
void ascr_500_standing_watch();
uint16_t ascr_500_standing();
int32_t ascr_500_accept_exit502();
int32_t ascr_500_accept_e500a();
int32_t ascr_500_accept_t500a();
int32_t ascr_500_accept_msg1();
int32_t ascr_500_accept_item_check();
int32_t ascr_500_accept_flag_once();
int32_t ascr_500_accept_callback1();
void T500A_CAMERA_CONTROL(ControllerState* state);
void E500A_PREFETCH(ControllerState* state);

// Areas 0x501-0x503: the warehouse row, the customs house and the quay.
void ascr_501_main();
int32_t ascr_501_accept_pickup();
void ascr_502_main();
void ascr_502_event_setup();
int32_t ascr_502_accept_flag300_clear();
int32_t ascr_502_accept_flag300_set();
int32_t ascr_502_accept_e502a();
// Event E502B from doors 2 and 3 only; its enemy set is the door's.
int32_t ascr_502_accept_e502b();
int32_t ascr_502_accept_flag3072_set();
void T502A_CAMERA_CONTROL(ControllerState* state);
void E502B_HOOK_POINT_SET(ControllerState* state);
void E502B_PREFETCH(ControllerState* state);
void ascr_503_main();
void ascr_503_event_setup();
int32_t ascr_503_accept_flag300_clear();
int32_t ascr_503_accept_flag300_set();
int32_t ascr_503_accept_flag1241_set();
int32_t ascr_503_accept_t503a();
int32_t ascr_503_accept_flag289_clear();
int32_t ascr_503_accept_flag289_set();
void T503A_CAMERA_CONTROL(ControllerState* state);
void T503A_EFFECT_CONTROL(ControllerState* state);

// Area 0x504: the bay with the sailing ship.
void ascr_504_main();
void ascr_504_event_setup();
// The ship's statics: its groups' transform, speed, acceleration and the frames it has sailed.
struct AscrShip {
  Mat4 matrix;
  float speed, acceleration;
  uint32_t frames;
};
extern AscrShip ascr_504_ship;
// The bay's two water surfaces (and the end record), in console memory; null without room.
WaterSurface* ascr_504_waters();
// The update of the ship's splash and spray instances (family byte 0xff, kinds 0-2).
void ascr_504_splash_update(EffectInstance* e);
int32_t ascr_504_accept_exit503();
int32_t ascr_504_accept_e504a();
int32_t ascr_504_accept_e504b();
int32_t ascr_504_accept_msg0();
int32_t ascr_504_accept_flag3073_set();
int32_t ascr_504_accept_e504f();
int32_t ascr_504_accept_flag3074_set();
void T504A_SCR_UNIT_DISP_OFF(ControllerState* state);
void T504E_KOTE_LEVEL_CHANGE(ControllerState* state);
void E504F_NANBANSEN_SPLASH(ControllerState* state);

// Area 0x505: the cliff path above the quay.
void ascr_505_main();
void ascr_505_event_setup();
int32_t ascr_505_accept_e505a();
void E505A_PREFETCH(ControllerState* state);

// Area 0x506: the deck of the ship at anchor, bobbing on the swell.
void ascr_506_main();
// The frames the deck has bobbed since the area's set-up.
uint32_t ascr_506_frames();
// The deck's collision-group move of the last frame: from (0, 0, 0, 1) by the bob's change.
const CollisionGroupRequest& ascr_506_deck_move();
int32_t ascr_506_accept_msg0();

// Area 0x507: the ship's stern cabin, with the beam on its lamp.
void ascr_507_main();
void ascr_507_event_setup();
// The beam instance's update: each frame a sprite and a light shaft of family 3 (placed forms)
// about the lamp (class 5 kind 0x67, number 0); nothing without the lamp.
void ascr_507_beam_update(EffectInstance* e);
int32_t ascr_507_accept_flag321_clear();
int32_t ascr_507_accept_flag321_set();
int32_t ascr_507_accept_flag2607_set();
int32_t ascr_507_accept_e507a();
int32_t ascr_507_accept_flag3072_set();
// Event E507B plays its enemies as set 2.
int32_t ascr_507_accept_e507b();
int32_t ascr_507_accept_flag3073_set();
int32_t ascr_507_accept_msg0();
int32_t ascr_507_accept_item_check();
int32_t ascr_507_accept_msg1();
void E507B_EFFECT_CONTROL(ControllerState* state);
void E507A_PREFETCH(ControllerState* state);
void E507B_PREFETCH(ControllerState* state);

// Area 0x509: the rope walk; using the gate key (item 393) also marks it used (flag 1284).
void ascr_509_main();
int32_t ascr_509_accept_exit50a();
int32_t ascr_509_accept_msg0();
int32_t ascr_509_accept_item_check();

// Area 0x50A: the hall before the arena rooms, where event T50AC hands over the arena's
// weapon.
void ascr_50a_main();
void ascr_50a_event_setup();
// The event passes once the hall's first message was read: the player takes weapon 0x15
// (hidden) and goes passive.
int32_t ascr_50a_accept_t50ac();
int32_t ascr_50a_accept_pickup();
int32_t ascr_50a_accept_msg0();
int32_t ascr_50a_accept_msg1();
void T50AC_WEAPON_CONTROL(ControllerState* state);
void T50AC_EFFECT_CONTROL(ControllerState* state);

// Areas 0x50B and 0x50C: the boat shed and the passage to the warehouse row.
void ascr_50b_main();
void ascr_50c_main();
int32_t ascr_50c_accept_flag300_clear();
int32_t ascr_50c_accept_flag300_set();

// Areas 0x510 and 0x511: the harbour and the warehouse row under the flood, over one water
// list (in console memory; null without room).
WaterSurface* ascr_flood_waters();
void ascr_510_main();
void ascr_510_event_setup();
// Event E510B waits for the first event, for no enemy of the set left and for the effects'
// per-frame accumulator at 0.
int32_t ascr_510_accept_e510b();
int32_t ascr_510_accept_flag3072_set();
// Event E510A ends every enemy (class 2) as it starts.
int32_t ascr_510_accept_e510a();
int32_t ascr_510_accept_t510a();
int32_t ascr_510_accept_msg0();
void T510A_CAMERA_CONTROL(ControllerState* state);
// Group 1 of both stage models hidden at event frame 2758, shown again when the event is over.
void E510B_UNIT_CONTROL(ControllerState* state);
void ascr_511_main();
int32_t ascr_511_accept_flag1285_set();
int32_t ascr_511_accept_flag1285_clear();

// Area 0x508: the ship's hold.
void ascr_508_main();

// The arena rooms 0x512-0x516: while no enemy of the room's set is left, flags 3199 and 3198 are
// set every frame.
// A room's scene filter: -1 unless the key is 1; 0 with a non-zero second argument; else 1 for
// one of the room's parts, 0 for any other.
int32_t ascr_arena_filter(const uint8_t* parts, uint32_t count, uint32_t key, uint32_t second,
                          uint32_t part);
void ascr_512_main();
void ascr_513_main();
void ascr_514_main();
void ascr_515_main();
void ascr_516_main();

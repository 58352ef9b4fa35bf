#pragma once
// The scripts, trigger set-ups, exit prefetches, acceptance tests and controllers of stage 4's
// later areas 0x404-0x413.
#include <cstddef>
#include <cstdint>

#include "game/area/ascr_setup.h"
#include "sdk/vu0_types.h"

struct ControllerState;
struct EffectInstance;
struct GameObject;

// The exit prefetch of every slot of these areas: their next-area file lists are ours and the
// same for every exit (the files the next rooms share).
void ascr_stage4_prefetch();

// Area 0x404: the geyser run. Stage objects reach the two routines below through the
// stage-object area link.
void ascr_404_main();
int32_t ascr_404_accept_flag291_set();
int32_t ascr_404_accept_flag291_clear();
int32_t ascr_404_scene_filter(uint32_t key, uint32_t model, uint32_t part);
// Byte 55 of the room's effect-item list (its light's strength): 80 for non-zero, else 0.
void ascr_404_param_set(int32_t value);
// Bit n of the words (word n / 32, from its top bit); n = 640 names no flag and gives 0.
int32_t ascr_flag_bit_test(const uint32_t* words, int32_t n);

// Area 0x405: the run's end, where the run is scored.
void ascr_405_main();
void ascr_405_event_setup();
int32_t ascr_405_accept_e405a();
int32_t ascr_405_accept_slow();
int32_t ascr_405_accept_flag3072_set();
int32_t ascr_405_accept_pickup();
int32_t ascr_405_accept_sound();
int32_t ascr_405_accept_item_check();
int32_t ascr_405_accept_flag2574_set();
int32_t ascr_405_accept_msg3();
int32_t ascr_405_accept_msg5();
int32_t ascr_405_accept_msg6();
int32_t ascr_405_accept_msg7();
int32_t ascr_405_accept_flag1487_set();
int32_t ascr_405_accept_flag291_set();
void E405A_EFFECT_CONTROL(ControllerState* state);

// Areas 0x410, 0x411 and 0x413: the shrine's side rooms. The follow-up message of 0x410's and
// 0x413's question passes once per answer: it takes the answer's flag back.
void ascr_410_main();
void ascr_411_main();
void ascr_413_main();
int32_t ascr_4xx_accept_follow_up();
// What 0x410 and 0x413 share: the set-up of the tables and two ambient sounds (the first
// unplaced, kept every frame; the second placed); 0x413 also stores a zero controller list.
struct AscrSideRoom {
  const AreaEntryPoint* entries;
  size_t entry_count;
  const AreaObjectRecord* objects;
  const TriggerRecord* triggers;
  uint32_t trigger_bytes;
  const AreaAmbientSound* sounds;  // two
  bool no_controllers;
};
void ascr_side_room_main(const AscrSideRoom& room);

// Area 0x406: the crossroads whose exits open by the story's answers.
void ascr_406_main();
void ascr_406_event_setup();
int32_t ascr_406_accept_e406a();
int32_t ascr_406_accept_e406b();
int32_t ascr_406_accept_flag3072_set();
int32_t ascr_406_accept_flag1235_set();
int32_t ascr_406_accept_flag3073_set();
int32_t ascr_406_accept_t406a();
void E406A_PORTALBE_PHONE(ControllerState* state);
void T406A_CAMERA_CONTROL(ControllerState* state);
void E406A_PREFETCH(ControllerState* state);

// Area 0x407: the hall of the four elements (flags 1472-1475, lit in that order).
// The player takes the weapon kind (its own level), its selected weapon byte follows, and it
// goes passive.
void ascr_weapon_take(int32_t weapon);
// An event effect (category 2) of the id riding the part, made at its place.
void ascr_effect_on_part(uint32_t id, GameObject* part);
void ascr_407_main();
void ascr_407_event_setup();
// The element can be lit now: item 375 held, the player within 150 of it in x and z, facing it
// within 512, the action button pressed this frame.
int32_t ascr_407_element_test(uint32_t element);
// Per-frame callback: group 1 of both stage models shown in camera zone 0 only.
void ascr_407_zone_units();
// The puzzle's state: 1-4 the next element to light, 5 solved; 0 before the first frame.
uint32_t ascr_407_puzzle_state();
// An element's state (0 dark, 1 lit, 2 final) and its effect.
uint8_t ascr_407_element_state(uint32_t element);
EffectInstance* ascr_407_element_effect(uint32_t element);
int32_t ascr_407_accept_t407b();
int32_t ascr_407_accept_t407c();
int32_t ascr_407_accept_pickup();
int32_t ascr_407_accept_msg1();
int32_t ascr_407_accept_flag467_set();
int32_t ascr_407_accept_question3();
int32_t ascr_407_accept_element0_dark();
int32_t ascr_407_accept_element1_dark();
int32_t ascr_407_accept_element2_dark();
int32_t ascr_407_accept_element3_dark();
int32_t ascr_407_accept_element0_lit();
int32_t ascr_407_accept_element1_lit();
int32_t ascr_407_accept_element2_lit();
int32_t ascr_407_accept_element3_lit();
int32_t ascr_407_accept_t407a();
int32_t ascr_407_accept_question2();
void T407C_CAMERA_CONTROL(ControllerState* state);
void T407A_CAMERA_CONTROL(ControllerState* state);
void T407A_EFFECT_CONTROL(ControllerState* state);
void T407B_CAMERA_CONTROL(ControllerState* state);
void T407B_EFFECT_CONTROL(ControllerState* state);
void T407C_EFFECT_CONTROL(ControllerState* state);

// Area 0x408: the room of visions; each visit plays the first vision whose flag is clear.
void ascr_408_main();
void ascr_408_event_setup();
int32_t ascr_408_accept_vision(uint32_t n);
int32_t ascr_408_accept_vision0();
int32_t ascr_408_accept_vision1();
int32_t ascr_408_accept_vision2();
int32_t ascr_408_accept_vision3();
int32_t ascr_408_accept_flag3072_set();
int32_t ascr_408_accept_flag3073_set();
int32_t ascr_408_accept_flag3074_set();
int32_t ascr_408_accept_flag3075_set();
// A family-31 orb or ring at a point: its phase lengths go in as the 16-bit parameters 0-8, its
// radius as the float at 12. Null when the effect is refused.
struct AscrOrbParams {
  uint16_t phases[5];
  float radius;
};
EffectInstance* ascr_orb_effect(uint32_t id, const Vec4& at, const AscrOrbParams& params);
void E408A_EFFECT_CONTROL(ControllerState* state);
void E408B_EFFECT_CONTROL(ControllerState* state);
void E408C_PL_LIFE_FULL(ControllerState* state);
void E408A_PREFETCH(ControllerState* state);
void E408D_NEXT_AREA_READ(ControllerState* state);

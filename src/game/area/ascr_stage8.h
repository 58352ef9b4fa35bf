#pragma once
// The scripts, trigger set-ups, exit prefetches, acceptance tests, effect updates and controllers
// of stage 8's areas 0x800-0x80C, and the small pieces they share.
#include <cstddef>
#include <cstdint>

#include "game/flow/progress.h"

struct ControllerState;
struct EffectDescription;
struct EffectInstance;

// Acceptance tests on one game flag.
template <uint32_t N>
int32_t ascr8_flag_set() {
  return game_flag_test(N) ? 1 : 0;
}
template <uint32_t N>
int32_t ascr8_flag_clear() {
  return game_flag_test(N) ? 0 : 1;
}

// While the passage of areas 0x802 and 0x804 is shut (flag 1296 clear), with the message sound.
int32_t ascr8_accept_passage_shut();

// Each description (copied to console memory) as a family-11 flash of `variant`, placed
// (category 1), then the manager told placed effects want their pre-roll.
void ascr8_fx11_spawn_all(const EffectDescription* list, size_t count, uint8_t variant);
// Each description as a family-3 effect of `category` (drawn by its own routine with `drawn`).
void ascr8_fx03_spawn_all(const EffectDescription* list, size_t count, uint32_t category,
                          bool drawn = false);
// Description n of the list, copied to console memory; null without room.
const EffectDescription* ascr8_description(const EffectDescription* list, size_t count, size_t n);
// The next area's files (ended by -1) by the area's enemy set: `set1` for set 1, else `other`.
void ascr8_next_area_by_set(const int32_t* set1, const int32_t* other);
// The first BLOOM GLARE module whose priority byte is 0 switched off.
void ascr8_bloom_glare_first_off();
// The player's camera data set: 1 while flag 318 is clear, else 0.
void ascr8_camera_set_by_318();
// The effect layer by zone: on a change of `zone` from `last`, switches[zone] when the zone has
// one; `last` := zone.
void ascr8_layer_by_zone(int32_t& last, int32_t zone, const uint8_t* switches, size_t count);

// Area 0x800: the arrival room.
void ascr_800_main();
void ascr_800_event_setup();
int32_t ascr_800_accept_e800a();
void E800A_PL_LIFE_FULL(ControllerState* state);
void E800A_NEXT_AREA_READ(ControllerState* state);

// Area 0x801: the hall dressed by flag 318.
void ascr_801_main();
void ascr_801_event_setup();
void ascr_801_prefetch_0();
void ascr_801_prefetch_1();
void T801A_CAMERA_CONTROL(ControllerState* state);
void T801A_EFFECT_CONTROL(ControllerState* state);

// Area 0x802: stage-model groups by where the player stands.
void ascr_802_main();
void ascr_802_prefetch_0();
void ascr_802_prefetch_1();
void ascr_802_prefetch_2();
int32_t ascr_802_zone();  // the zone value the last frame showed (0xff before the first)

// Area 0x803: set-up only.
void ascr_803_main();
void ascr_803_prefetch_0();
void ascr_803_prefetch_1();

// Area 0x804: the four stations.
void ascr_804_main();
void ascr_804_event_setup();
void ascr_804_prefetch_0();
void ascr_804_prefetch_1();
int32_t ascr_804_accept_question0();
int32_t ascr_804_accept_message1();
int32_t ascr_804_accept_station_c2();
int32_t ascr_804_accept_station_c0();
int32_t ascr_804_accept_t0();
int32_t ascr_804_accept_t1();
int32_t ascr_804_accept_t2();
int32_t ascr_804_accept_t3();
int32_t ascr_804_accept_all_done();
int32_t ascr_804_accept_done_c2_0();
int32_t ascr_804_accept_done_c2_1();
int32_t ascr_804_accept_done_c2_2();
int32_t ascr_804_accept_done_c2_3();
int32_t ascr_804_accept_done_c0_0();
int32_t ascr_804_accept_done_c0_1();
int32_t ascr_804_accept_done_c0_2();
int32_t ascr_804_accept_done_c0_3();
void T804_CAMERA_CONTROL(ControllerState* state);

// Area 0x805: the long area with two ends.
void ascr_805_main();
void ascr_805_event_setup();
void ascr_805_prefetch_0();
void ascr_805_prefetch_1();
void ascr_805_prefetch_2();
void ascr_805_prefetch_3();
void ascr_805_prefetch_4();
void ascr_805_zone_groups();
void ascr_805_follow_update(EffectInstance* e);
int32_t ascr_805_accept_t0_first();
int32_t ascr_805_accept_t0_again();
int32_t ascr_805_accept_question_south();
int32_t ascr_805_accept_no_item();
int32_t ascr_805_accept_item();
int32_t ascr_805_accept_t1();
int32_t ascr_805_accept_t2();
int32_t ascr_805_accept_question_north();
int32_t ascr_805_accept_t3();
int32_t ascr_805_accept_exit805();
int32_t ascr_805_accept_exit80c();
// The speed both model controllers share.
float ascr_805_model_speed();
void T805A_CAMERA_CONTROL(ControllerState* state);
void T805C_CAMERA_CONTROL(ControllerState* state);
void T805A_MODEL_CONTROL(ControllerState* state);
void T805B_MODEL_CONTROL(ControllerState* state);

// Areas 0x806 and 0x807.
void ascr_806_main();
void ascr_806_prefetch_0();
void ascr_806_prefetch_1();
void ascr_807_main();
void ascr_807_prefetch_0();
void ascr_807_prefetch_1();
void ascr_807_prefetch_2();
int32_t ascr_807_accept_message();
int32_t ascr_807_accept_item_check();

// Area 0x808: the hall of the vortex.
inline constexpr uint32_t kAscr808VortexId = 0x1a1f0002;
void ascr_808_main();
void ascr_808_event_setup();
void ascr_808_prefetch_0();
void ascr_808_bloom_off();
int32_t ascr_808_accept_exit807();
int32_t ascr_808_accept_message0();
int32_t ascr_808_accept_e0();
int32_t ascr_808_accept_e1();
int32_t ascr_808_accept_question();
int32_t ascr_808_accept_e2();
int32_t ascr_808_accept_message2();
void E808C_EFFECT_CONTROL(ControllerState* state);
void E808C_PLAYER_CHANGE(ControllerState* state);

// Area 0x809.
void ascr_809_main();
void ascr_809_prefetch_0();
void ascr_809_prefetch_1();
void ascr_809_emitter_update(EffectInstance* e);

// Area 0x80B: the hall of three events.
void ascr_80b_main();
void ascr_80b_event_setup();
int32_t ascr_80b_accept_e1();
int32_t ascr_80b_accept_e2();
int32_t ascr_80b_accept_t0();
void E80BA_EFFECT_CONTROL(ControllerState* state);
void E80BB_EFFECT_CONTROL(ControllerState* state);
void T80BA_CAMERA_CONTROL(ControllerState* state);
void E80BB_NEXT_AREA_READ(ControllerState* state);

// Area 0x80C: the far end.
void ascr_80c_main();
void ascr_80c_event_setup();
int32_t ascr_80c_accept_e1();
void ascr_80c_follow_update(EffectInstance* e);
void ascr_80c_emitter_update(EffectInstance* e);
void EFFECT_SET_E80CA(ControllerState* state);
void EFFECT_SET_E80CB(ControllerState* state);

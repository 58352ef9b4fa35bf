#pragma once
// The scripts, trigger set-ups, exit prefetches, acceptance tests and controllers of stage 9's
// later rooms 0x911-0x928.
#include <cstdint>

#include "game/area/ascr_setup.h"

struct ControllerState;

// ---- The rooms crossed with the companion (0x911-0x914).
// The event files of the player's party: companion kinds 2 and 5, weapon kind 0x20 and
// room-character kind 0xb.
void ascr_party_request();
int32_t ascr_91x_accept_companion_away();
int32_t ascr_91x_accept_companion_gate();

// ---- Area 0x911: the open ground of the special enemy of kind 0x18.
void ascr_911_main();
void ascr_911_event_setup();
void ascr_911_prefetch_0();
int32_t ascr_911_accept_e0();
int32_t ascr_911_accept_flag3072_set();
int32_t ascr_911_accept_e1();
int32_t ascr_911_accept_e2();
int32_t ascr_911_accept_e3();
// The last event: 60 frozen passes once its flags hold (the world frozen meanwhile).
int32_t ascr_911_accept_e4();
int32_t ascr_911_accept_exit_out();
void E911A_EFFECT_CONTROL(ControllerState* state);
void E911C_EFFECT_CONTROL1(ControllerState* state);
void E911C_EFFECT_CONTROL2(ControllerState* state);
void E911D_EFFECT_CONTROL(ControllerState* state);
void E911E_EFFECT_CONTROL(ControllerState* state);
void E911C_EFFECT_CONTROL3(ControllerState* state);
void E911B_PL_LIFE_FULL(ControllerState* state);
void E911A_NEXT_AREA_READ(ControllerState* state);

// ---- Area 0x912: the hall whose event walks an enemy actor in.
void ascr_912_main();
void ascr_912_event_setup();
void ascr_912_prefetch_0();
void ascr_912_prefetch_1();
int32_t& ascr_912_thunder();
int32_t ascr_912_accept_exit911();
int32_t ascr_912_accept_msg5();
int32_t ascr_912_accept_exit913();
int32_t ascr_912_accept_e0();
int32_t ascr_912_accept_t0();
int32_t ascr_912_accept_msg0();
int32_t ascr_912_accept_item419();
int32_t ascr_912_accept_t1();
int32_t ascr_912_accept_msg6();
int32_t ascr_912_accept_item427();
int32_t ascr_912_accept_msg3();
void E912A_ENEMY_CONTROL(ControllerState* state);
void T912A_CAMERA_CONTROL(ControllerState* state);
void T912B_CAMERA_CONTROL(ControllerState* state);

// ---- Area 0x913: a passage.
void ascr_913_main();
void ascr_913_prefetch_0();
void ascr_913_prefetch_1();
int32_t& ascr_913_thunder();

// ---- Area 0x914: the room of the raised floor.
void ascr_914_main();
void ascr_914_prefetch_0();
void ascr_914_prefetch_1();
void ascr_914_prefetch_2();
void ascr_914_prefetch_3();
int32_t& ascr_914_thunder();
int32_t ascr_914_accept_flag354_set();
int32_t ascr_914_accept_exit916();
int32_t ascr_914_accept_exit915();
int32_t ascr_914_accept_character0();
int32_t ascr_914_accept_flag521_clear();
int32_t ascr_914_accept_exitb50();

// ---- The glow of the shrines 0x915 and 0x928: family 8's waves held at full size (style 0 in
// the room, 1 in the event), and the five overlay presets 7-11 the rooms set up for it.
struct Vec4;
void ascr_glow_group(const Vec4& at, uint8_t style);
void ascr_glow_overlays();

// ---- Area 0x915: the shrine room whose glow goes out with flag 1579.
void ascr_915_main();
void ascr_915_event_setup();
void ascr_915_prefetch_0();
void ascr_915_prefetch_1();
int32_t& ascr_915_thunder();
int32_t ascr_915_accept_exit923();
int32_t ascr_915_accept_flag556_clear();
int32_t ascr_915_accept_t0();
void T915A_EVENT_CONTROL(ControllerState* state);

// ---- Area 0x916: the hall of 0x906 with the sockets of 0x907.
void ascr_916_main();
void ascr_916_event_setup();
void ascr_916_prefetch_0();
void ascr_916_prefetch_1();
void ascr_916_prefetch_2();
// Group n of both stage models shown while socket flag 2600 + n is set (the pick-up untouched).
void ascr_916_socket_groups();
int32_t ascr_916_accept_exit917();
int32_t ascr_916_accept_socket1_set();
int32_t ascr_916_accept_socket1_clear();
int32_t ascr_916_accept_socket2_set();
int32_t ascr_916_accept_socket2_clear();
int32_t ascr_916_accept_socket3_set();
int32_t ascr_916_accept_socket3_clear();
int32_t ascr_916_accept_socket4_set();
int32_t ascr_916_accept_socket4_clear();
int32_t ascr_916_accept_e1();
int32_t ascr_916_accept_t1();
int32_t ascr_916_accept_flag536_clear();
int32_t ascr_916_accept_flag536_set();
int32_t ascr_916_accept_t0();
int32_t ascr_916_accept_item424();
int32_t ascr_916_accept_msg2();
int32_t ascr_916_accept_msg6();
int32_t ascr_916_accept_pickup();
void E916B_EFFECT_CONTROL(ControllerState* state);
void T916A_CAMERA_CONTROL(ControllerState* state);
void T916B_CAMERA_CONTROL(ControllerState* state);
void E916B_NEXT_AREA_READ(ControllerState* state);

// ---- The passages that only set up (0x917, 0x918, 0x923, 0x925, 0x927): the player at the
// door's entry, the objects, the exit hooks and the script's own trigger list.
template <size_t E, size_t T>
void ascr_passage_start(const AreaEntryPoint (&entries)[E], const AreaObjectRecord* objects,
                        const AreaExitHookTable& hooks, const TriggerRecord (&triggers)[T]) {
  ascr_setup_begin();
  ascr_place_player(entries);
  area_spawn_objects(objects);
  ascr_set_exit_hooks(hooks);
  ascr_register_triggers(triggers);
}

// ---- Areas 0x917 and 0x918: passages that only set up.
void ascr_917_main();
void ascr_917_prefetch_0();
void ascr_917_prefetch_1();
int32_t ascr_917_accept_flag2596_set();
int32_t ascr_917_accept_flag3072_set();
int32_t ascr_917_accept_msg1();
void ascr_918_main();
void ascr_918_prefetch_0();

// ---- Area 0x91A: the hall of four events with its own thunder.
struct EffectInstance;
void ascr_91a_main();
void ascr_91a_event_setup();
void ascr_91a_prefetch_0();
void ascr_91a_prefetch_1();
int32_t& ascr_91a_thunder();
// The update of the emitters that last past an event: only kind 0 runs; it ends itself in the
// third event from its frame 100 and keeps running in any other.
void ascr_91a_lasting_update(EffectInstance* e);
int32_t ascr_91a_accept_flag347_set();
int32_t ascr_91a_accept_e0();
int32_t ascr_91a_accept_exit911();
int32_t ascr_91a_accept_e1();
int32_t ascr_91a_accept_puzzle();
int32_t ascr_91a_accept_e2();
int32_t ascr_91a_accept_exit919();
int32_t ascr_91a_accept_e3();
void E91AD_EFFECT_CONTROL(ControllerState* state);
void E91AA_EFFECT_CONTROL(ControllerState* state);
void E91AB_EFFECT_CONTROL(ControllerState* state);
void E91AC_EFFECT_CONTROL(ControllerState* state);
void E91AD_NEXT_AREA_READ(ControllerState* state);
void E91AC_NEXT_AREA_READ(ControllerState* state);
void E91AA_NEXT_AREA_READ(ControllerState* state);

// ---- Areas 0x923, 0x925 and 0x927: passages that only set up.
void ascr_923_main();
void ascr_923_prefetch_0();
void ascr_925_main();
void ascr_925_prefetch_0();
void ascr_925_prefetch_1();
void ascr_927_main();
void ascr_927_prefetch_0();
void ascr_927_prefetch_1();

// ---- Area 0x928: the last shrine.
void ascr_928_main();
void ascr_928_event_setup();
void ascr_928_prefetch_0();
void ascr_928_prefetch_1();
int32_t ascr_928_accept_exit915();
int32_t ascr_928_accept_flag1579_set();
int32_t ascr_928_accept_t0();
void T928A_EVENT_CONTROL(ControllerState* state);

// ---- Area 0x919: the machine hall with its turning groups, arcs and picture pass.
struct Camera;
struct Mat4;
void ascr_919_main();
void ascr_919_event_setup();
void ascr_919_prefetch_0();
void ascr_919_prefetch_1();
void ascr_919_prefetch_2();
// A turn by `angle` about the axis through -t whose direction is the z axis turned by
// calc_rot_matrix_xy(a, b).
void ascr_919_group_matrix(Mat4& out, const Vec4& t, int32_t a, int32_t b, int32_t angle);
// The update of the hall's caller-installed effects: kind 0 an arc, kind 1 the flicker.
void ascr_919_arc_update(EffectInstance* e);
// The picture pass runs each frame while the switch is set; the chain it linked this frame
// (console address of its first tag), 0 for none.
uint32_t& ascr_919_pass_switch();
uint32_t ascr_919_last_pass();
const Camera& ascr_919_pass_camera();
int32_t ascr_919_accept_e0();
int32_t ascr_919_accept_flag3072_set();
void E919A_SCROLL_CONTROL(ControllerState* state);
void E919A_EFFECT_CONTROL(ControllerState* state);

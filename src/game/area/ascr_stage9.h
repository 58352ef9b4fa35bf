#pragma once
// The scripts, trigger set-ups, exit prefetches, acceptance tests and controllers of stage 9's
// rain rooms 0x903-0x910, and the rain-and-thunder ambience they share.
#include <cstddef>
#include <cstdint>

struct ControllerState;
struct EffectDescription;

// ---- The ambience of the rain rooms.

// The next thunder in 360-391 frames, from one step of the in-place generator's first word.
void ascr_thunder_draw(int32_t& countdown);
// One frame of the thunder: only while `key` is set and neither an in-area mode nor an event
// runs (the countdown then keeps its value). When the countdown runs out a thunderclap shakes
// the screen and sounds on every other draw or so, and the next one is drawn.
void ascr_thunder_run(int32_t& countdown, uint32_t key = 363);
// The rain: at set-up requested unplaced and started (flags 0x20) only while `key` is set; kept
// (flags 4) every running frame whatever the key.
void ascr_rain_start(int32_t param, uint32_t key = 363);
void ascr_rain_keep(int32_t param);
// A rain room's ambience: at set-up the first thunder drawn and the rain started; each running
// frame the rain kept and the thunder run.
void ascr_rain_room_start(int32_t& countdown, int32_t param);
void ascr_rain_room_frame(int32_t& countdown, int32_t param);

// The described effects of a list spawned with `category` (1 placed, 2 event), from a copy in
// console memory where the family reads them.
void ascr_desc_spawn(const EffectDescription* list, uint32_t count, uint32_t category);
template <size_t N>
void ascr_desc_spawn(const EffectDescription (&list)[N], uint32_t category) {
  ascr_desc_spawn(list, uint32_t(N), category);
}

// ---- Area 0x903: the small room beside the tile hall.
void ascr_903_main();
void ascr_903_prefetch_0();
int32_t ascr_903_accept_pickup();
void ascr_903_zone_groups();
int32_t& ascr_903_thunder();

// ---- Area 0x904: the tile hall with the rising pillars.
void ascr_904_main();
void ascr_904_event_setup();
void ascr_904_prefetch_0();
void ascr_904_prefetch_1();
void ascr_904_prefetch_2();
void ascr_904_prefetch_3();
// The floor tiles laid out by the solved layouts, the puzzle state reset.
void ascr_904_tiles_lay_out();
void ascr_904_tile_puzzle();
void ascr_904_box_test();
// The puzzle state: the previous tile's kind and grid index, the tiles accepted.
struct Ascr904Puzzle {
  int32_t previous_kind, previous_index, accepted;
};
Ascr904Puzzle& ascr_904_puzzle();
// A tile's grid position (0-11), -1 for a tile not laid out.
int32_t ascr_904_tile_index(uint8_t kind, uint8_t number);
// Pillar n's height (its y translation) and step byte.
float ascr_904_pillar_height(uint32_t n);
uint8_t ascr_904_pillar_step(uint32_t n);
float ascr_904_pillar_raised(uint32_t n);
int32_t ascr_904_accept_e904a();
int32_t ascr_904_accept_t904a();
int32_t ascr_904_accept_exit90d();
int32_t ascr_904_accept_msg6();
int32_t ascr_904_accept_item422();
int32_t ascr_904_accept_question0();
int32_t ascr_904_accept_t904c();
int32_t ascr_904_accept_t904d();
int32_t ascr_904_accept_t904e();
int32_t ascr_904_accept_msg13();
int32_t ascr_904_accept_t904f();
int32_t ascr_904_accept_item420();
int32_t ascr_904_accept_flag521_set();
int32_t ascr_904_accept_t904b();
int32_t ascr_904_accept_msg4();
int32_t ascr_904_accept_flag521_clear();
int32_t ascr_904_accept_pickup2357();
int32_t ascr_904_accept_pickup2358();
int32_t ascr_904_accept_exitb40();
void T904A_SCR_CONTROL(ControllerState* state);
void T904C_CAMERA_CONTROL(ControllerState* state);
void T904A_EFFECT_CONTROL(ControllerState* state);
void T904A_VIB_CONTROL(ControllerState* state);
void T904F_CAMERA_CONTROL(ControllerState* state);

// ---- Area 0x906: the hall between the tile hall and the brazier hall.
void ascr_906_main();
void ascr_906_event_setup();
void ascr_906_prefetch_0();
void ascr_906_prefetch_1();
void ascr_906_prefetch_2();
int32_t& ascr_906_thunder();
int32_t ascr_906_accept_flag522_set();
int32_t ascr_906_accept_flag522_clear();
int32_t ascr_906_accept_t906b();
int32_t ascr_906_accept_t906c();
int32_t ascr_906_accept_t906a();
int32_t ascr_906_accept_item424();
int32_t ascr_906_accept_msg1();
int32_t ascr_906_accept_msg4();
int32_t ascr_906_accept_pickup2355();
int32_t ascr_906_accept_pickup2356();
int32_t ascr_906_accept_flag352_set();
void T906A_CAMERA_CONTROL(ControllerState* state);
void T906B_CAMERA_CONTROL(ControllerState* state);
void T906C_CAMERA_CONTROL(ControllerState* state);

// ---- Area 0x907: the four-socket room.
void ascr_907_main();
void ascr_907_event_setup();
void ascr_907_prefetch_0();
void ascr_907_prefetch_1();
int32_t& ascr_907_thunder();
// Group n of both stage models follows socket flag 2600 + n; a filled socket frees the pick-up.
void ascr_907_socket_groups();
int32_t ascr_907_accept_flag2596_set();
int32_t ascr_907_accept_e907a();
int32_t ascr_907_accept_e907b();
int32_t ascr_907_accept_msg0();
int32_t ascr_907_accept_item423();
int32_t ascr_907_accept_flag358_set();
int32_t ascr_907_accept_take1();
int32_t ascr_907_accept_take2();
int32_t ascr_907_accept_take3();
int32_t ascr_907_accept_take4();
int32_t ascr_907_accept_empty1();
int32_t ascr_907_accept_empty2();
int32_t ascr_907_accept_empty3();
int32_t ascr_907_accept_empty4();
int32_t ascr_907_accept_filled1();
int32_t ascr_907_accept_filled2();
int32_t ascr_907_accept_filled3();
int32_t ascr_907_accept_filled4();
int32_t ascr_907_accept_item426();
void E907A_EFFECT_CONTROL(ControllerState* state);
void E907B_EFFECT_CONTROL(ControllerState* state);
void E907B_OBJ_TRANS_CONTROL(ControllerState* state);
// The update of E907A's emitters: they follow their actor's model root by a fixed offset.
struct EffectInstance;
void ascr_907_follow_update(EffectInstance* e);
inline constexpr uint32_t kAscr907FollowMask = 0x10000002;

// ---- Area 0x908: the room beyond the sockets, where the rain starts once it has begun outside.
void ascr_908_main();
void ascr_908_event_setup();
void ascr_908_prefetch_0();
int32_t& ascr_908_thunder();
int32_t ascr_908_accept_flag363_clear();

// ---- Area 0x909: a passage on to stage 9's far side.
void ascr_909_main();
void ascr_909_prefetch_0();
void ascr_909_prefetch_1();
int32_t& ascr_909_thunder();
int32_t ascr_909_accept_flag352_clear();
int32_t ascr_909_accept_flag352_set();

// ---- Area 0x90A: the room before the castle view, with two looping sounds of its own.
void ascr_90a_main();
void ascr_90a_prefetch_0();
void ascr_90a_prefetch_1();
int32_t& ascr_90a_thunder();

// ---- Area 0x90B: the event room where the castle rises and the chain weapon is attached.
void ascr_90b_main();
void ascr_90b_event_setup();
// EDGE ANTIALIASE off while 465 <= event frame <= 719, on otherwise.
void ascr_90b_edge_switch();
int32_t ascr_90b_accept_e90ba();
int32_t ascr_90b_accept_flag3072_set();
// The six weapon-chain points as stored, and the working copy the chain was attached to.
const struct Vec4* ascr_90b_stored_points();
const struct Vec4* ascr_90b_chain_points();
void E90BA_BRELOK_CASTLE_CONTROL(ControllerState* state);
void E90BA_BREN_CONTROL(ControllerState* state);

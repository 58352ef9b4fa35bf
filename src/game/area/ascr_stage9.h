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
// the screen and sounds (`sound`) on every other draw or so, and the next one is drawn.
inline constexpr uint32_t kAscrThunderSound = 0x1406080f;
void ascr_thunder_run(int32_t& countdown, uint32_t key = 363, uint32_t sound = kAscrThunderSound);
// The rain: at set-up requested unplaced and started (flags 0x20) only while `key` is set; kept
// (flags 4) every running frame whatever the key.
void ascr_rain_start(int32_t param, uint32_t key = 363);
void ascr_rain_keep(int32_t param);
// A rain room's ambience: at set-up the first thunder drawn and the rain started; each running
// frame the rain kept and the thunder run.
void ascr_rain_room_start(int32_t& countdown, int32_t param, uint32_t key = 363);
void ascr_rain_room_frame(int32_t& countdown, int32_t param, uint32_t key = 363);

// The described effects of a list spawned with `category` (1 placed, 2 event), from a copy in
// console memory where the family reads them.
void ascr_desc_spawn(const EffectDescription* list, uint32_t count, uint32_t category);
template <size_t N>
void ascr_desc_spawn(const EffectDescription (&list)[N], uint32_t category) {
  ascr_desc_spawn(list, uint32_t(N), category);
}

// ---- The companion (class 1 kind 5) that may cross rooms 0x911-0x914 with the player.
// Near: it exists and stands below 500 from the player in x and z.
bool ascr_companion_near();
// The exits of those rooms: character 2 only while the companion is near, others always.
bool ascr_companion_gate();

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

// ---- Area 0x90C: the brazier hall. Each of its five braziers burns (fire sprites, a smoke
// emitter, a looping sound and two lights) while its game flag is set.
void ascr_90c_main();
void ascr_90c_event_setup();
void ascr_90c_prefetch_0();
void ascr_90c_prefetch_1();
int32_t& ascr_90c_thunder();
void ascr_90c_zone_groups();
// The update of every brazier instance, by the kind byte of its id: 0 fire sprite, 1 fading
// sprite, 2 smoke emitter, 3 brazier controller, 4 sound keeper.
void ascr_90c_brazier_update(EffectInstance* e);
inline constexpr uint32_t kAscr90cBrazierId = 0x03ff0720, kAscr90cKeeperId = 0x04ff0000;
// Brazier n's flag, sound and ground position.
uint32_t ascr_90c_brazier_flag(uint32_t n);
uint32_t ascr_90c_brazier_sound(uint32_t n);
// The brazier an instance belongs to, and the start alpha and countdown of a fading sprite.
uint8_t ascr_90c_brazier_of(const EffectInstance* e);
int32_t ascr_90c_accept_t90ca();
int32_t ascr_90c_accept_msg0();
int32_t ascr_90c_accept_dark0();
int32_t ascr_90c_accept_dark1();
int32_t ascr_90c_accept_dark2();
int32_t ascr_90c_accept_dark3();
int32_t ascr_90c_accept_lit0();
int32_t ascr_90c_accept_lit1();
int32_t ascr_90c_accept_lit2();
int32_t ascr_90c_accept_lit3();
int32_t ascr_90c_accept_flag3084_once();

// ---- Area 0x90D: a rain room whose event moves an enemy actor.
void ascr_90d_main();
void ascr_90d_event_setup();
void ascr_90d_prefetch_0();
int32_t& ascr_90d_thunder();
int32_t ascr_90d_accept_e90da();
void E90DA_ENEMY_CONTROL(ControllerState* state);
void E90DA_NEXT_AREA_READ(ControllerState* state);

// ---- Area 0x910: the light-orb room, an event-only room far from the playable ground.
void ascr_910_main();
void ascr_910_event_setup();
int32_t ascr_910_accept_e910a();
int32_t ascr_910_accept_flag3072_set();
// Default drawing (-1) while the camera eye is below y 30000, else none (0).
int32_t ascr_910_stage_callback(uint32_t pass, uint32_t model, uint32_t part);
// The two bobbing planes of the stage data (console memory).
struct SceneEffectItem;
const SceneEffectItem* ascr_910_planes();
void E910A_FADE_CONTROL(ControllerState* state);
void E910A_CLOTH_CONTROL(ControllerState* state);
void E910A_EFFECT_CONTROL(ControllerState* state);
inline constexpr uint32_t kAscr910OrbId = 0x181f0230, kAscr910EventMask = 0x10000002;
// The joint effects of the event: description i of its table on the actor, in form 3 or 4.
struct EffectInstance;
struct GameObject;
EffectInstance* ascr_910_joint_effect(uint32_t i, uint32_t form, uint32_t mask, GameObject* actor);
// The texture animator: two 128 x 16 copy records stepping through a sheet on alternate frames.
void ascr_910_texture_animator(EffectInstance* e);

// A copy within GS memory: a block of the texture from one place of it to another.
struct AscrCopyRecord {
  uint32_t texture;  // console address of the texture record
  uint16_t source_x, source_y, dest_x, dest_y, width, height;
};
// The copies asked for in one frame (the list starts over in the next frame); at most 8 are
// kept, `count` counts them all.
struct AscrCopyList {
  uint32_t frame = ~0u;
  uint32_t count = 0;
  const AscrCopyRecord* records[8] = {};
};
void ascr_copy_list_append(AscrCopyList& list, const AscrCopyRecord* record);
AscrCopyList& ascr_910_copy_list();

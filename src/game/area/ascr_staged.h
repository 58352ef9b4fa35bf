#pragma once
// The scripts, trigger set-ups, acceptance tests, controllers, effect routines and the stage
// object's pivot routines of stage D's areas 0xD00 and 0xD01.
#include <cstdint>

#include "sdk/vu0_types.h"

struct ControllerState;
struct EffectInstance;
struct GameObject;
struct SceneEffectItem;
struct ParticleEntry;

// Area 0xD00: the arrival point.
void ascr_d00_main();

// Area 0xD01: the hall of three events.
void ascr_d01_main();
void ascr_d01_event_setup();
int32_t ascr_d01_scene_filter(uint32_t key, uint32_t model, uint32_t part);
void ascr_d01_setup_effects();
// The packet that draws the parts of `group` of both stage models into the frame's alpha only.
void ascr_d01_draw_group_alpha(uint32_t group);
int32_t ascr_d01_accept_e1();
int32_t ascr_d01_accept_e2();
int32_t ascr_d01_accept_exit101();
// The two effect items the frame rewrites (type, points), and the switch of the objects'
// auxiliary draw and of the point chains' pre-settle that the last frame chose.
SceneEffectItem* ascr_d01_items();
uint32_t ascr_d01_aux_switch();
uint8_t ascr_d01_presettle();
inline constexpr uint32_t kAscrD01StageDescriptions = 170;

// The class-6 kind-0x9e stage object's pivot pair: a stage-model group turned and scaled about
// the area's fixed point.
void ascr_d01_sound_at_point(GameObject* object, int16_t x, int16_t y, int16_t z, float scale,
                             Mat4* out);
void ascr_d01_scr_matrix_set(GameObject* object, int16_t x, int16_t y, int16_t z, float scale,
                             Mat4* out);

void ED01C_END_PLAYER_CHANGE(ControllerState* state);
void ED01C_EFFECT_CTRL(ControllerState* state);
void ED01A_SCR_SCISSOR(ControllerState* state);
void ED01B_EFFECT_CONTROL(ControllerState* state);
void ED01C_BREN_CONTROL(ControllerState* state);
void ED01C_SCR_CTRL(ControllerState* state);
void ED01A_EFFECT_CONTROL(ControllerState* state);
void ED01A_PL_LIFE_FULL(ControllerState* state);
void ED01BB_NEXT_AREA_READ(ControllerState* state);
void ED01BC_NEXT_AREA_READ(ControllerState* state);

// The embers that rise off the event's second actor and the glows at its hand.
inline constexpr uint32_t kAscrD01EmberId = 0x00ff0002;
inline constexpr uint16_t kAscrD01EmbersEnd = 5070;
void ascr_d01_ember_spawn(GameObject* actor);
void ascr_d01_ember_main(EffectInstance* e);
void ascr_d01_ember_update(EffectInstance* e);
void ascr_d01_glow_main(EffectInstance* e);
void ascr_d01_sprite_fade_in(EffectInstance* e);
void ascr_d01_quad_fade_in(EffectInstance* e);

struct EffectDescription;

// A family-31 joint effect of kind 32 + the description's kind byte (sprite, emitter or quad)
// with its init; `last` is the second of its two start bytes. Null when none could be made.
EffectInstance* ascr_d_joint_effect(const EffectDescription* d, uint32_t category, uint8_t last);
// Group 1 of both stage models hidden while the camera stands in zone 1, else shown.
void ascr_staged_zone_groups();
// The overlay presets of the stage's halls: 7, 8 and 11, in this order.
void ascr_staged_overlays();

// Area 0xD02: the lift's lower landing.
inline constexpr uint32_t kAscrD02GlowId = 0x110b0005;
void ascr_d02_main();
void ascr_d02_event_setup();
void ascr_d02_prefetch_0();
int32_t ascr_d02_accept_t0();
void TD02A_ELEVATOR_CONTROL(ControllerState* state);

// Area 0xD03: the lift.
inline constexpr Vec4 kAscrD03LiftStep = {-1.2416667f, 1.6666666f, 0, 0};
inline constexpr Vec4 kAscrD03LiftTop = {-745, 1000, 0, 0};
void ascr_d03_main();
void ascr_d03_event_setup();
void ascr_d03_setup_effects();
void ascr_d03_prefetch_0();
void ascr_d03_prefetch_1();
// The matrix the lift gives group 1 of both stage models.
const Mat4& ascr_d03_lift_matrix();
int32_t ascr_d03_accept_question0();
int32_t ascr_d03_accept_message4();
int32_t ascr_d03_accept_t0();
int32_t ascr_d03_accept_t1();
int32_t ascr_d03_accept_question1();
int32_t ascr_d03_accept_exit_door1();
void TD03A_ELEVATOR_CONTROL(ControllerState* state);
void TD03B_LADDER_CONTROL(ControllerState* state);

// Area 0xD04: the hall above the lift.
void ascr_d04_main();
void ascr_d04_prefetch_0();
void ascr_d04_prefetch_1();

// The pivot pair of the class-6 kind-0x9e stage object in one hall: the group of a stage model
// turned and scaled about the hall's fixed point, with the hall's sounds (0 for none).
struct AscrPivot {
  Vec4 point;  // where the group turns (the matrix's translation is its negation)
  uint32_t slot, group;
  uint32_t start_sound;  // on start, flags 0
  uint32_t turn_sound;   // on every turn while the object's second sub-state byte is set, flags 0
  uint32_t keep_sound;   // on every turn, flags 4
  bool placed;           // the sounds are requested at the point, else without a position
};
void ascr_pivot_start(const AscrPivot& pivot, GameObject* object, Mat4* out);
void ascr_pivot_turn(const AscrPivot& pivot, GameObject* object, int16_t x, int16_t y, int16_t z,
                     float scale, Mat4* out);

// Area 0xD05: the core hall.
void ascr_d05_main();
void ascr_d05_event_setup();
void ascr_d05_prefetch_0();
void ascr_d05_prefetch_1();
void ascr_d05_zone_groups();
void ascr_d05_glare_switch();
int32_t ascr_d05_accept_t0();
void ascr_d05_sound_at_point(GameObject* object, int16_t x, int16_t y, int16_t z, float scale,
                             Mat4* out);
void ascr_d05_scr_matrix_set(GameObject* object, int16_t x, int16_t y, int16_t z, float scale,
                             Mat4* out);
void TD05A_CORE_CONTROL(ControllerState* state);
void TD05A_EFFECT_CONTROL(ControllerState* state);

// Area 0xD07: the stair hall.
void ascr_d07_main();
void ascr_d07_prefetch_0();
void ascr_d07_prefetch_1();
void ascr_d07_sound_at_point(GameObject* object, int16_t x, int16_t y, int16_t z, float scale,
                             Mat4* out);
void ascr_d07_scr_matrix_set(GameObject* object, int16_t x, int16_t y, int16_t z, float scale,
                             Mat4* out);

// Area 0xD08: the upper hall.
void ascr_d08_main();
void ascr_d08_prefetch_0();
void ascr_d08_prefetch_1();
void ascr_d08_zone_groups();
int32_t ascr_d08_accept_exit_door0();
int32_t ascr_d08_accept_exit_door3();
void ascr_d08_sound_at_point(GameObject* object, int16_t x, int16_t y, int16_t z, float scale,
                             Mat4* out);
void ascr_d08_scr_matrix_set(GameObject* object, int16_t x, int16_t y, int16_t z, float scale,
                             Mat4* out);

// Area 0xD09: the lift hall.
inline constexpr float kAscrD09LiftHeight = 1254.05f, kAscrD09LiftStep = 3.4834726f;
inline constexpr uint32_t kAscrD09States = 6;
void ascr_d09_main();
void ascr_d09_event_setup();
void ascr_d09_prefetch_0();
void ascr_d09_prefetch_1();
// 0: the raised state's glow (entry 5), 1: the lowered state's (entry 0), 2: the lamp's glints.
void ascr_d09_effect_set(uint32_t selector);
// The matrix the lift gives group 1 of the first stage model.
const Mat4& ascr_d09_lift_matrix();
int32_t ascr_d09_accept_asked();
int32_t ascr_d09_accept_t0();
int32_t ascr_d09_accept_t1();
int32_t ascr_d09_accept_enemy_left();
int32_t ascr_d09_accept_question_up();
void TD09A_ELEVATOR_CONTROL(ControllerState* state);
void TD09B_ELEVATOR_CONTROL(ControllerState* state);
void TD09A_EFFECT_CONTROL(ControllerState* state);

// Area 0xD0A: the landing above the lift hall.
void ascr_d0a_main();
void ascr_d0a_event_setup();
void ascr_d0a_prefetch_0();
void ascr_d0a_prefetch_1();
int32_t ascr_d0a_accept_question_up();
int32_t ascr_d0a_accept_not_asked();
int32_t ascr_d0a_accept_t0();
void TD0AA_ELEVATOR_CONTROL(ControllerState* state);

// Area 0xD0B: the last hall, two events.
void ascr_d0b_main();
void ascr_d0b_event_setup();
int32_t ascr_d0b_accept_e0();
int32_t ascr_d0b_accept_e1();
void ED0BB_EFFECT_CONTROL(ControllerState* state);
void ED0BB_SCREFC_CONTROL(ControllerState* state);
void ED0BA_EFFECT_CONTROL(ControllerState* state);
void ED0BA_PROG(ControllerState* state);

// Its effect family: kind 0 a described sprite fading in, kind 1 sparks along a path.
inline constexpr uint32_t kAscrD0bSparksId = 0x01ff0002;
inline constexpr uint32_t kAscrD0bPaths = 9, kAscrD0bSparkColours = 256;
struct AscrD0bPath {
  const Vec4* points;  // segments + 1 points, w = 1
  uint32_t segments;
  uint32_t per_call;  // sparks laid per call; 0 lays the whole path in one call
  uint16_t capacity;  // of the emitter's particle pool
  float spacing;      // between two sparks of a segment
};
// The area's spark paths and the sparks' colour table (by the low byte of the event frame);
// a test may point a path at its own points.
AscrD0bPath* ascr_d0b_paths();
uint32_t* ascr_d0b_spark_colours();
void ascr_d0b_fx_main(EffectInstance* e);
void ascr_d0b_sprite_init(EffectInstance* e, const EffectDescription* d);
void ascr_d0b_sprite_fade(EffectInstance* e);
void ascr_d0b_path_sparks(EffectInstance* e);
int32_t ascr_d0b_spark_step(ParticleEntry* entry);
void ascr_d0b_orb_params(EffectInstance* e);

#pragma once
// The scripts, trigger set-ups, acceptance tests, controllers, effect routines and the stage
// object's pivot routines of stage D's areas 0xD00 and 0xD01.
#include <cstdint>

#include "sdk/vu0_types.h"

struct ControllerState;
struct EffectInstance;
struct GameObject;
struct SceneEffectItem;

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

#pragma once
// The scripts, trigger set-ups, area callbacks, acceptance functions, stage filters and
// controllers of stage 2's rooms 0x200-0x204.
#include <cstdint>
#include <cstring>

#include "game/effect/effect_core.h"
#include "game/effect2/fx31_lightning.h"

struct ControllerState;
struct GameObject;
struct ScreenEffectModule;

// A value written into an effect's parameter block at a byte offset.
template <class T>
void ascr_param_put(EffectInstance* e, uint32_t at, T value) {
  static_assert(sizeof(T) <= sizeof(e->parameters));
  if (at + sizeof(T) <= sizeof(e->parameters))
    std::memcpy(e->parameters + at, &value, sizeof value);
}

// The family-31 path records that the rooms' ring effects follow: a null-ended list in console
// memory (its first record's address; 0 when there is no room), kFamily31PathCount records.
// Each is the area record of the lightning field that takes it.
using Family31Path = fx31::LightningArea;
inline constexpr uint32_t kFamily31PathCount = 7;
uint32_t ascr_family31_paths();

// The rising column the stage-2 events build from family-31 effects, each part filled with the
// event's own values: the flash at its foot, the pillar, the shaft around it and the rings that
// follow the path records (ring n takes path record n).
void ascr_flash_preset(EffectInstance* e, uint8_t b16, uint8_t b17);
void ascr_pillar_preset(EffectInstance* e, uint16_t h30);
void ascr_shaft_preset(EffectInstance* e, uint8_t b24, uint16_t h30);
struct AscrRingValues {
  int16_t depth_bias;
  float radius;
  uint16_t h10, h12;
  uint8_t b14;
};
void ascr_ring_preset(EffectInstance* e, uint32_t n, const AscrRingValues& v);

// The event actor in slot n, or null for an empty slot or one naming no object.
GameObject* ascr_event_slot(uint32_t slot);

// Clears `bits` on part `part` of stage model `slot`; nothing without it.
void ascr_stage_part_unflag(uint32_t slot, uint32_t part, uint32_t bits);

// The player into its passive routine (4) with its state word cleared.
void ascr_player_passive();

void ascr_200_main();
void ascr_200_triggers();
void ascr_200_prefetch_0();
int32_t ascr_200_accept0();
int32_t ascr_200_accept1();
int32_t ascr_200_accept2();
int32_t ascr_200_accept3();
void E200A_EFFECT_CONTROL(ControllerState* state);
void E200A_TORV_WEP_CHANGE(ControllerState* state);

void ascr_201_main();
void ascr_201_triggers();
void ascr_201_prefetch_0();
void ascr_201_prefetch_1();
int32_t ascr_201_accept_to_200();
int32_t ascr_201_accept_a();
int32_t ascr_201_accept_flag3072();
int32_t ascr_201_accept_b();
int32_t ascr_201_accept_d();
int32_t ascr_201_accept_to_102();
int32_t ascr_201_stage_callback(uint32_t pass, uint32_t model, uint32_t part);
// The room's stage items in console memory: four beam pairs (items 0-7), then items 8-11;
// null when there is no room for them.
struct SceneEffectItem;
inline constexpr uint32_t kBeamPairs = 4, kBeamItems = 12;
SceneEffectItem* ascr_201_items();
// The beams' frame count since the set-up.
uint32_t ascr_201_beam_counter();
// What the room asks of the layers around it, in one place so that it can be watched: the
// edge-smoothing module's search, the blood rows' hit effects and the actors' motions. The
// defaults are the services themselves; reset puts them back.
struct Room201Calls {
  ScreenEffectModule* (*module_find)(int32_t kind, ScreenEffectModule* after);
  int32_t (*hit)(GameObject* struck, GameObject* attacker, uint32_t word);
  int32_t (*hit_script)(GameObject* struck, GameObject* attacker, uint32_t word, int16_t extra);
  void (*actor_motion)(GameObject* actor, uint32_t bank, uint32_t code, uint32_t flags);
};
Room201Calls& ascr_201_calls();
void ascr_201_calls_reset();
void ascr_201_blood_a(uint32_t row);
void ascr_201_blood_b(uint32_t row);
void ascr_201_blood_d(uint32_t row);
// One smoke emitter per joint of the actor's model, each updated by ascr_201_joint_smoke_step.
void ascr_201_joint_smoke(GameObject* actor);
void ascr_201_joint_smoke_step(EffectInstance* effect);
void E201A_EFFECT_CONTROL(ControllerState* state);
void E201B_EFFECT_CONTROL(ControllerState* state);
void E201B_EFFECT_LIGHT_CONTROL(ControllerState* state);
void E201B_BREN_GUN_CONTROL(ControllerState* state);
void E201D_ANSGARDO_GUN_CONTROL(ControllerState* state);
void E201D_SOLDIER_A_GUN_CONTROL(ControllerState* state);
void E201D_SOLDIER_B_GUN_CONTROL(ControllerState* state);
void E201D_SOLDIER_C_GUN_CONTROL(ControllerState* state);
void E201D_SOLDIER_D_GUN_CONTROL(ControllerState* state);
void E201A_BREN_MACHINGUN_SET(ControllerState* state);
void E201D_BREN_MACHINGUN_SET(ControllerState* state);
void E201D_BREN_WHIP_CHANGE(ControllerState* state);
void E201A_ENEMY_BLOOD_CONTROL(ControllerState* state);
void E201B_ENEMY_BLOOD_CONTROL(ControllerState* state);
void E201D_EFFECT_CONTROL(ControllerState* state);
void E201D_SUB_EFFECT_CONTROL(ControllerState* state);
void E201A_NEXT_AREA_READ(ControllerState* state);
void E201B_ENEMY_MOTION_CONTROL(ControllerState* state);
void E201A_ENEMY_WARP_CONTROL(ControllerState* state);

void ascr_202_main();
// How the flicker blends the stage model's colours in both buffers (the shared helper unless
// replaced; null restores it).
struct StageModel;
using AscrColourBlend = void (*)(StageModel* model, int32_t set, float t);
void ascr_202_set_colour_blend(AscrColourBlend blend);
void ascr_202_triggers();
void ascr_202_prefetch_0();
void ascr_202_prefetch_1();
int32_t ascr_202_accept_sound();
int32_t ascr_202_accept_to_400();
int32_t ascr_202_accept_to_410();
int32_t ascr_202_accept_flag3072();
int32_t ascr_202_accept_key();

void ascr_203_main();
void ascr_203_triggers();
int32_t ascr_203_accept_flag262();
int32_t ascr_203_accept_flag449();
int32_t ascr_203_accept_a();
int32_t ascr_203_accept_b();
int32_t ascr_203_accept_c();
int32_t ascr_203_accept_flag448_clear();
int32_t ascr_203_accept_flag449_clear();
int32_t ascr_203_accept_flag3076();
int32_t ascr_203_accept_sound();
int32_t ascr_203_accept_msg3();
void T203B_CAMERA_CONTROL(ControllerState* state);
void E203A_OBJ_SET(ControllerState* state);
void T203B_EFFECT_CONTROL(ControllerState* state);
void E203A_EFFECT_CONTROL(ControllerState* state);
void E203C_EFFECT_CONTROL(ControllerState* state);
void E203A_NEXT_AREA_READ(ControllerState* state);

void ascr_204_main();
void ascr_204_triggers();
int32_t ascr_204_accept_item();
int32_t ascr_204_accept_t204a();
int32_t ascr_204_accept_msg0();
int32_t ascr_204_accept_msg1();
void T204A_CAMERA_CONTROL(ControllerState* state);
void T204A_EFFECT_CONTROL(ControllerState* state);

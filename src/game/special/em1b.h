#pragma once
// em1b, the special enemy of kind 0x1b: a two-bladed fighter with a front guard, a catch, shots
// of part kind 0xd1, a whirl and a second blade (model part 18) it shows for one attack. Its kind
// work, its record formats and the action steps a related kind shares live here.
//
// Think conventions: a think stores a whole state word (state, sub-state, parameter; step 0) and
// ends; busy 1 while the chosen action runs. The state words it stores:
//   (0,0,0..3) waits, (1,0,p) turn-motion attack p, (2,0,p) weapon motion p, (2,1,p) chain p,
//   (2,2,0) volley, (2,2,1) single shot, (2,3,p) whirl p, (2,4,p) second-blade attack p,
//   (5,0,0) draw-in; the reactions are (3, hit_reaction, 0), the catch (3,32,0) and the guard
//   (3,33,form).
#include <cstdint>

#include "game/object/collision_probe.h"

struct GameObject;
struct EnemyObject;
struct EffectInstance;

inline constexpr uint8_t kEm1bKind = 0x1b;

// The kind work. Bit 0 of the first two bytes is set by the draw-in and the whirl in each frame
// they run; the main clears it first. The effects read them.
struct Em1bWork {
  uint8_t draw_in_on;
  uint8_t whirl_on;
  // While non-zero, parts that follow this enemy as their target are to treat it as lost.
  uint8_t untrackable;
  // 1 once the defeat has made its effect set: a later hit on the body makes none.
  uint8_t defeat_set_made;
};

// The extra work: the collision body first (the shared body set-up keeps it there), the kind
// work after it.
struct Em1bLayout {
  CollisionBody body;
  Em1bWork work;
};
inline constexpr uint32_t kEm1bExtraWork = 368;
static_assert(sizeof(Em1bLayout) <= kEm1bExtraWork, "the kind's extra work holds its layout");

inline constexpr uint32_t kEm1bVolumes = 2;

// Null without the kind's extra work.
Em1bWork* em1b_work(GameObject* enemy);

// The record of the turn-motion attack and the catch.
struct Em1bTurnMotion {
  uint16_t motion;  // bank << 8 | motion
  uint16_t turn_step;
  uint16_t speed;  // 8.8; 0x100 plays at the motion's own speed
  uint8_t start_frame;
};

void em1b_init(GameObject* enemy);
void em1b_main(GameObject* enemy);
void em1b_volume_callback(GameObject* enemy);
// 0 when no hit took over the frame.
int32_t em1b_hit_handler(EnemyObject* enemy);
int32_t em1b_busy_release(EnemyObject* enemy);

void em1b_think(EnemyObject* enemy);
void em1b_think_passive(EnemyObject* enemy);
void em1b_think_form0(EnemyObject* enemy);
void em1b_think_form1(EnemyObject* enemy);

// The action steps.
// The turn motion: the record's motion (at its speed, from its start frame) with busy 1, turning
// by its step while the motion asks; at its end busy 0 and, with the closing motion, the idle.
void em1b_turn_motion_step(EnemyObject* enemy, const Em1bTurnMotion& record, uint32_t blend,
                           bool closing_motion);
void em1b_act_turn_motion(EnemyObject* enemy, const Em1bTurnMotion& record, uint32_t blend);
void em1b_act_wait(EnemyObject* enemy);
void em1b_act_wait_target(EnemyObject* enemy);
void em1b_act_draw_in(EnemyObject* enemy);
void em1b_act_volley(EnemyObject* enemy);
void em1b_act_single_shot(EnemyObject* enemy);
void em1b_act_whirl(EnemyObject* enemy);
void em1b_act_second_blade(EnemyObject* enemy);
void em1b_act_attack(EnemyObject* enemy);  // state 1, sub-state 0
void em1b_act_weapon(EnemyObject* enemy);
void em1b_act_chain(EnemyObject* enemy);
void em1b_act_shot(EnemyObject* enemy);
// State 3 by sub_state: the flinches, the catch (32) and the guard (33).
void em1b_react(EnemyObject* enemy);
inline constexpr uint32_t kEm1bReactions = 34;

// One shot of type 0-3; the part or null.
GameObject* em1b_shot_spawn(EnemyObject* enemy, uint32_t type);

// The blade effects: glow, sparks and two trails of one category.
void em1b_fx_spawn_set(GameObject* enemy, uint32_t category);
void em1b_fx_update(EffectInstance* effect);
// Steps sub (0 at colour A, 1 fading, 2 at B) and the fade position by 0.05 a frame toward B while
// on, back toward A while off; the alpha byte is kept.
void em1b_fx_colour_fade(EffectInstance* effect, bool on, uint32_t a, uint32_t b);
void em1b_fx_wisp_setup(EffectInstance* wisp, GameObject* owner);
void em1b_fx_trail_draw(EffectInstance* effect);

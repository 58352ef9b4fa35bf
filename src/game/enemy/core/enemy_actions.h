#pragma once
// The shared action steps the kinds' sub-state tables run, with their action records (kind
// data, fields in order), and the small helpers of the think routines. A step takes the enemy
// and its record, counts its progress in the step byte of the state word (0 on the first call,
// since writing the word clears it), owns the enemy through busy while it runs and answers
// non-zero when done, unless it ends by clearing busy only. Motion words are bank << 8 | motion.
#include <cstdint>

struct GameObject;
struct Vec4;

struct ActMotion {
  uint16_t motion;
  uint8_t hit_param;
  uint16_t turn_step;
};
struct ActMotionPair {
  uint8_t motion_a;
  uint8_t hit_param_a;
  uint16_t switch_frame;
  uint8_t motion_b;
  uint8_t hit_param_b;
  uint16_t blend_b;
  uint16_t start_frame_b;
  uint16_t turn_step;
};
struct ActMotionRec {
  uint8_t motion;
  uint8_t hit_param;
  uint16_t start_frame;
  uint16_t blend;
  uint16_t turn_step;
  int16_t turn_offset;
  uint16_t clear_at_end;
  uint32_t mode_flags;
};
struct ActMotionRecUntil {
  uint8_t motion;
  uint8_t hit_param;
  uint16_t start_frame;
  uint16_t blend;
  uint16_t end_frame;  // 0: none
  uint16_t turn_step;
  int16_t turn_offset;
  uint16_t clear_at_end;
  uint32_t mode_flags;
};
// One entry of a chain; a motion of 0xff or 0xffff ends it.
inline constexpr uint16_t kChainEnd8 = 0xff;
inline constexpr uint16_t kChainEnd16 = 0xffff;
struct ActChainEntry {
  uint16_t motion;
  uint8_t hit_param[2];
  uint16_t turn_step;
  uint8_t start_frame;
  uint8_t blend;
  uint16_t switch_frame;  // 0: at the motion's end; 0xffff: the last entry
};
struct ActMotionMove {
  uint16_t motion;
  uint16_t turn_step;
  uint16_t speed;  // layered controllers, 8.8
  uint8_t busy;
};
struct ActMotionTimed {
  uint16_t motion;
  uint16_t frames;
  uint16_t turn_step;
  uint16_t speed;
  uint8_t busy;
};
struct ActMotionThink {
  uint8_t motion;
  uint8_t think_mode;
  uint8_t think_sub;
  uint8_t think_param;
  uint16_t facing_window;
  uint16_t height_window;
  uint16_t near_distance;
};
// enemy_act_appear and enemy_act_appear2 (whose last field is the depth it rises from); the
// emerge records of the passive routine share the layout.
struct ActAppear {
  uint8_t motion;
  uint8_t think[3];  // mode, sub-mode, parameter
  uint16_t facing_window;
  uint16_t height_window;
  uint16_t effect_a;
  uint16_t effect_b;
  uint16_t rise_height;
};
struct ActAppear3 {
  uint8_t motion;
  uint8_t think[3];
  uint16_t facing_window;
  uint16_t effect_a;
  uint16_t effect_b;
  uint8_t landing_motion;
  uint16_t shake[2];
};
struct ActFlinch {
  uint8_t motion_alive;
  uint16_t blend_alive;
  uint16_t start_alive;
  uint8_t motion_dead;
  uint16_t blend_dead;
  uint16_t start_dead;
  uint8_t push_distance;
  uint8_t push_frames;
};
// enemy_act_flinch_dir takes two: behind, then ahead (within 1024 of the facing).
struct ActFlinchDir {
  uint16_t motion;
  uint16_t blend;
  uint16_t start_frame;
};
struct ActFlinchTurn {
  uint32_t motion;
  uint16_t turn_frames;
};
struct ActHeld {
  uint8_t motion;
  uint8_t recovery_motion;
  uint16_t hold_frames;
};
// enemy_act_knockback takes two halves of one byte each: behind, then ahead.
struct ActKnockback {
  uint8_t motion;
};
struct ActStagger {
  uint8_t motion;
  uint8_t recovery_motion;
};
struct ActMotionFace {
  uint16_t motion;
  uint8_t push_distance;
  uint8_t push_frames;
};
struct ActKnockdown {
  uint16_t fall_motion;
  uint8_t act_index;
  uint16_t get_up_motion;
  uint16_t lying_frames;
  uint8_t push_distance;
  uint8_t push_frames;
};
struct ActDownMotion {
  uint16_t fall_motion;
  uint16_t get_up_motion;
  uint16_t lying_frames;
};
struct ActFlinchPush {
  uint16_t motion;
  uint16_t blend;
  uint16_t start_frame;
  uint8_t act_index;
  uint16_t get_up_motion;
  uint16_t lying_frames;
  int8_t push_distance;
  uint8_t push_frames;
};
struct ActDieFacing {
  uint8_t motion;
  uint8_t follow_up;  // 255: none
  uint16_t start_frame;
  uint16_t frames;
};
struct ActDeathMotion {
  uint8_t motion;
  uint8_t blend;
  uint16_t start_frame;
  uint16_t dissolve_frame;
};
// Reaction 14: words 0 and 1 for a dead enemy by swing column, word 3 for a live one.
struct ActReactTurn {
  uint32_t motion[4];
};
// The appearance window: facing, height, near distance, count limit (0: never by counting).
struct EnemyWindow {
  uint16_t facing;
  uint16_t height;
  uint16_t near_distance;
  uint16_t count_limit;
};

// Visibility and appearance.
void enemy_reveal(GameObject* enemy);
void enemy_show(GameObject* enemy);
int32_t enemy_target_in_window(GameObject* enemy, const EnemyWindow* window);
// The emerging of an event-held enemy in the passive routine: the effect, 60 hidden frames,
// shown, the effect level rising over its motion. Reads the record's values A, B and rise height.
void enemy_act_emerge(GameObject* enemy, const ActAppear* record);
// Hands the passive routine the emerging by the kinds' emerge records (program start-up).
void enemy_act_install();

// Motion steps.
int32_t enemy_act_motion(GameObject* enemy, const ActMotion* record);
int32_t enemy_act_motion_pair(GameObject* enemy, const ActMotionPair* record);
int32_t enemy_act_motion_rec(GameObject* enemy, const ActMotionRec* record);
int32_t enemy_act_motion_rec_until(GameObject* enemy, const ActMotionRecUntil* record);
int32_t enemy_act_motion_chain(GameObject* enemy, const ActChainEntry* chain);
int32_t enemy_act_motion_move(GameObject* enemy, const ActMotionMove* record, int16_t turn_offset);
int32_t enemy_act_motion_timed(GameObject* enemy, const ActMotionTimed* record,
                               int16_t turn_offset);
int32_t enemy_act_motion_think(GameObject* enemy, const ActMotionThink* record);
int32_t enemy_act_motion_face(GameObject* enemy, const ActMotionFace* record);

// Appearances.
int32_t enemy_act_appear(GameObject* enemy, const ActAppear* record);
int32_t enemy_act_appear2(GameObject* enemy, const ActAppear* record);
int32_t enemy_act_appear3(GameObject* enemy, const ActAppear3* record);

// Hit reactions (sub-states of the reaction state).
int32_t enemy_act_flinch(GameObject* enemy, const ActFlinch* record);
int32_t enemy_act_flinch_dir(GameObject* enemy, const ActFlinchDir* records);
int32_t enemy_act_flinch_turn(GameObject* enemy, const ActFlinchTurn* record);
int32_t enemy_act_knockback(GameObject* enemy, const ActKnockback* halves);
int32_t enemy_act_held(GameObject* enemy, const ActHeld* record);
int32_t enemy_act_held2(GameObject* enemy, const ActHeld* record);
// The stun: the record's motion while the player holds on (its frames at most), standing
// locked-on; the recovery motion follows.
int32_t enemy_act_stun(GameObject* enemy, const ActHeld* record);
int32_t enemy_act_stagger(GameObject* enemy, const ActStagger* record);
int32_t enemy_act_knockdown(GameObject* enemy, const ActKnockdown* record, uint16_t blend,
                            int16_t turn);
int32_t enemy_act_down_motion(GameObject* enemy, const ActDownMotion* record);
int32_t enemy_act_flinch_push(GameObject* enemy, const ActFlinchPush* record);
int32_t enemy_act_die_facing(GameObject* enemy, const ActDieFacing* record);
int32_t enemy_act_death_motion(GameObject* enemy, const ActDeathMotion* record);
int32_t enemy_act_down_die(GameObject* enemy);
int32_t enemy_act_down_rise(GameObject* enemy);
int32_t enemy_act_react_turn(GameObject* enemy, const ActReactTurn* record);

// Predicates and helpers of the think routines.
// 1 when the background blocks the segment (only polygons of those classes, when non-zero).
int32_t enemy_segment_blocked(const Vec4& from, const Vec4& to, uint32_t classes);
int32_t enemy_los_blocked(GameObject* enemy);
// 1 when the background blocks a segment of that length from the point along the angle.
int32_t enemy_probe_wall(const Vec4& point, int16_t angle, float length);
int32_t enemy_target_ahead(GameObject* enemy);
int32_t enemy_target_is_player_flagged(GameObject* enemy);
int32_t enemy_target_dead(GameObject* enemy);
// Mode 0 the first, 1 the nearest, 2 the nearest in front; null when none.
GameObject* enemy_find_nearest(GameObject* enemy, int32_t mode);
// A damage callback that always answers 0.
int32_t enemy_damage_none(GameObject* enemy, int32_t damage);

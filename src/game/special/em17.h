#pragma once
// em17, the special enemy of kind 0x17: its kind work (in the enemy's extra work), init and main,
// and the entry points attached parts and area scripts call.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EnemyObject;

// The sprite-list record of the effect system's per-frame sprites.
struct Em17Sprite {
  uint32_t frame_data;
  uint32_t word1;
  uint32_t draw;
  uint32_t word3;
  uint32_t draw2;
  uint32_t spin_word;  // the spin in the high half
  uint32_t word6;
  uint32_t next;
  uint8_t bytes[2];
  uint8_t pad[2];
};
static_assert(sizeof(Em17Sprite) == 36);

// The kind work, in the order the program keeps it. The motion sequences are named by their
// entry in the motion table, the tint modules by their console addresses.
struct Em17Work {
  uint32_t seq_first;
  uint32_t seq_cur;
  uint8_t part_state[6];  // 0 intact, 1 cracked, 2 broken
  int16_t part_hp[6];     // negative: broken
  int16_t part_stagger[6];
  uint8_t struck_volume_index;
  uint8_t rush_repeats;
  uint16_t speed_bonus;  // 8.8 fixed point
  uint16_t turn_speed;
  uint16_t down_timer;
  uint8_t turn_repeats;
  uint8_t side;
  uint8_t held_by_chain;
  uint8_t shard_count;
  uint8_t shard_struck;
  uint8_t throw_state;  // 1 holding the player, 2 the ground shard placed
  uint8_t pinned;
  uint16_t pin_frames;
  float orb_distance;
  uint32_t frame_count;
  Em17Sprite sprites[3];
  Vec4 probe_hit[2];
  uint32_t tint_a, tint_b;
  uint8_t tint_target[4];
  uint8_t defeat_step;
  uint8_t defeat_wait;
  uint8_t downed;
  uint8_t glow_active;
  uint8_t stagger_combo;
  uint8_t no_stagger;
  uint8_t charge_active;
  uint8_t fx_front_done, fx_rear_done;
  uint8_t hit_code;
  uint8_t reaction, reaction_last;
  uint8_t glow_side;
  uint8_t part_cooldown[6];
  uint8_t combo_front_b, combo_front_a;
  uint8_t skip_rise;
  uint8_t grab_tried;
  uint8_t hit_now;
  uint8_t time_out;
  uint8_t strike_open;
  // While set (the turn in place, the recoils, the back stomp) a hit does no damage and starts
  // no reaction.
  uint8_t damage_immune;
};

// One entry of a motion sequence; motion 0xffff ends a sequence.
struct Em17MotionEntry {
  uint16_t motion;  // bank in the high byte
  uint16_t speed;   // 8.8 fixed point
  uint16_t start_flags;
  uint8_t blend;
  uint8_t busy;
};
inline constexpr uint32_t kEm17Sequences = 42;
inline constexpr uint16_t kEm17SequenceEnd = 0xffff;
// Sequence n is entries 2n (its motion) and 2n + 1 (the end marker).
extern const Em17MotionEntry Em17Motions[kEm17Sequences * 2];
// Where each state reads the table from, before state_param.
inline constexpr uint8_t kEm17StateBase[4] = {0, 3, 8, 24};

inline constexpr uint32_t kEm17Parts = 6;
inline constexpr uint32_t kEm17Volumes = 10;
// Joint points: 53 words, eight byte lists (0x40 ends a group, 0x80 the list).
inline constexpr uint32_t kEm17JointWords = 53;
extern const uint32_t Em17JointPoints[kEm17JointWords];

Em17Work* em17_work(GameObject* enemy);

void em17_init(GameObject* enemy);
void em17_main(GameObject* enemy);

// The sequence's entry (first or current) to the controller: playback speed plus the bonus on a
// layered controller, the motion (without its blend frames when no_blend), busy from the entry.
// Next moves on; at the end marker it clears hit_state and busy.
void em17_motion_start(EnemyObject* enemy, bool current, bool no_blend = false);
void em17_motion_next(EnemyObject* enemy);

// The tint step: toward tint_target by step, or a fade by 1 that switches a module off at 0.
void em17_tint_step(EnemyObject* enemy, uint8_t step);
void em17_tint_find(EnemyObject* enemy);

bool em17_defeat_test(EnemyObject* enemy);
void em17_defeat_step(EnemyObject* enemy);
void em17_step_sounds(EnemyObject* enemy);
void em17_volume_callback(GameObject* enemy);
int32_t em17_strike_test(GameObject* enemy);

// Area 0x911's event frames on the enemy of kind 0x18 (the second kind of this program): the
// tint's colour, the body glow and the fight-phase flag; nothing without that enemy.
void em18_script_event(uint32_t code);

// The hold and the lock-on point.
void em17_lockon_update(EnemyObject* enemy);
uint8_t em17_target_condition(EnemyObject* enemy);
// 1 when the hold on the player started (the calling part touched it), else 0 with nothing
// changed.
int32_t em17_grab_start(GameObject* part);
// The interaction step that runs on the held player; 1 when the hold ends.
int32_t em17_grab_step(GameObject* player);

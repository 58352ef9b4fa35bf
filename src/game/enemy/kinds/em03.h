#pragma once
// em03 (kind codes 0x03 and 0x31): the heavy fighter with a weapon part. It walks up to its
// target, swings by distance band, spins, slams, turns round, strikes a downed player, powers up
// after enough damage, and in its powered kind-0x31 form throws its weapon and keeps a screen
// effect running.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EffectInstance;
struct PartObject;
struct ParticleEntry;

inline constexpr uint8_t kEm03Kind = 0x03, kEm31Kind = 0x31;
inline constexpr uint8_t kEm03WeaponKind = 0xac, kEm31WeaponKind = 0xad;

// One step of a sequence; a step whose motion is kEm03SeqEnd ends it.
struct Em03SeqStep {
  uint16_t motion;  // bank << 8 | number
  uint16_t turn_step;
  uint16_t speed;  // 8.8
  uint16_t mode_flags;  // 0x10 added at the start; the low two bits name the track
  uint8_t blend;
  uint8_t start_frame;
  uint8_t type;  // 0 move, 2 strike, 4 counter, 5 grab, 6 slam, 8 reaction, 9 throw
  uint8_t hit_param;
  uint8_t busy;
  uint8_t no_hit_frames;
  uint16_t chain_frame;  // 0 none
};
inline constexpr uint16_t kEm03SeqEnd = 0xffff;

// The kind's block at kind_work. A running sequence is named by a word, sequence << 8 | step,
// of Em03Sequences (the tables live in the program, not in console memory).
struct Em03Work {
  uint32_t seq_first;
  uint32_t seq_cur;
  uint8_t counter_phase;
  uint8_t pad0;
  uint16_t counter_hold;
  uint8_t grab_escape;
  uint8_t powered;
  uint8_t turning;
  uint8_t hit_count;
  uint8_t is_em31;
  uint8_t dropping;
  uint8_t bite_count;
  uint8_t powered_at_grab;
  uint8_t throwing;
  uint8_t pad1[3];
  uint32_t screen_module;  // console address of the kind's post-effect module
  uint32_t glow_colour;
  uint8_t los_blocked;
  uint8_t throw_glow;
  uint16_t think_count;
  uint8_t loop_sound;
  uint8_t ended;
  uint8_t react_side;  // the knock-down's record: 1 with the attacker behind
  uint8_t pad2;
};

// The sequences, by number. Single steps of the move and attack tables come first.
enum Em03Seq : uint8_t {
  kEm03SeqMove = 0,     // Em03MoveSeqs[0..5]
  kEm03SeqAttack = 6,   // Em03AttackSeqs[0..19]
  kEm03SeqComboA = 26,  // the two-step combos
  kEm03SeqComboB,
  kEm03SeqComboC,
  kEm03SeqCounter,     // first counter
  kEm03SeqCounterFollow,
  kEm03SeqCounterSecond,
  kEm03SeqSlamRecovery,
  kEm03SeqPowerUp,
  kEm03SeqBreak,    // played by reactions
  kEm03SeqGuarded,
  kEm03Sequences
};
inline constexpr uint32_t em03_seq_word(uint32_t seq, uint32_t step = 0) { return seq << 8 | step; }

// The kind's block (null for an enemy that is not an em03 or has none).
Em03Work* em03_work(GameObject* enemy);
// The step a sequence word names (null past the tables).
const Em03SeqStep* em03_step_of(uint32_t word);
// The live weapon part (kind 0xac, or 0xad for kind 0x31), or null.
PartObject* em03_weapon(GameObject* enemy);

void em03_init(GameObject* enemy);
void em03_main(GameObject* enemy);
void em03_draw_cb(GameObject* enemy);
// Non-zero when the hit took the enemy over.
int32_t em03_hit_step(GameObject* enemy);
// Half the damage (integer) while powered.
int32_t em03_damage_cb(GameObject* enemy, int32_t damage);
// 0 without a target or not facing it within 512; 1 when the two face each other, else 2.
int32_t em03_face_to_face(GameObject* enemy, GameObject* target);
// The guard's counter, by counter_phase.
void em03_counter_start(GameObject* enemy);

// The kind's own reactions.
void em03_react_knockdown(GameObject* enemy);
void em03_react_down(GameObject* enemy);
void em03_react_collapse(GameObject* enemy);
void em03_react_heavy(GameObject* enemy);
void em03_react_death(GameObject* enemy);
void em03_react_part_off(GameObject* enemy);
void em03_react_sever(GameObject* enemy);
void em03_react_turn_away(GameObject* enemy);
void em03_react_release(GameObject* enemy);

// Thinking.
void em03_think(GameObject* enemy);
uint8_t em03_band(GameObject* enemy);
bool em03_target_turned(GameObject* enemy);
bool em03_power_test(GameObject* enemy);
int32_t em03_throw_test(GameObject* enemy);
void em03_attack_gate(GameObject* enemy, uint8_t choice, uint8_t band);
void em03_attack_choose(GameObject* enemy, bool ok, uint8_t band);
int32_t em03_downed_blow(GameObject* enemy);
uint8_t em03_player_state(GameObject* enemy);

// Sequences and the kind's own steps.
void em03_seq_start(GameObject* enemy, uint32_t mode);
void em03_seq_speed(GameObject* enemy);
void em03_seq_run(GameObject* enemy);
int32_t em03_chain_check(GameObject* enemy);
void em03_counter_push(GameObject* enemy);
void em03_power_up(GameObject* enemy);
void em03_turn_round(GameObject* enemy);
void em03_spin(GameObject* enemy);
void em03_swing(GameObject* enemy);
void em03_throw(GameObject* enemy);

// The grab: the enemy's steps of type 5 and the held player's interaction step.
void em03_grab_run(GameObject* enemy);
// 1 when the player may be seized now.
int32_t em03_grab_test(GameObject* enemy);
// 1 when the interaction is over.
int32_t em03_held_step(GameObject* player);
// At the player's motion frame: its voice (id (weapon kind << 8) | 0x4000004) or the sound at
// its model joint.
void em03_held_sound(GameObject* player, uint32_t id, int32_t frame, uint32_t joint);
// Set once the held player's voice was asked for; one byte for the whole program.
extern uint8_t em03_grab_voice_done;
void em03_appear_wait(GameObject* enemy);
void em03_appear_drop(GameObject* enemy);

// The extras of every frame and the effects.
void em03_weapon_sparks(GameObject* enemy);
void em03_guard_burst(uint32_t mode, const Vec4& point);
void em03_loop_sound(GameObject* enemy);
void em03_guard_flags(GameObject* enemy);
void em03_screen_upkeep(GameObject* enemy);
bool em03_screen_attach(GameObject* enemy, int32_t kind, uint8_t parameter);
bool em03_screen_mark(GameObject* enemy, uint8_t value);
void em03_screen_fade(GameObject* enemy, uint32_t step);
void em03_weapon_fx(GameObject* enemy);
// Called by the thrown weapon's code.
void em03_spin_fx(GameObject* part);
void em03_impact_fx(GameObject* object, const Vec4& point, const Mat4& matrix);
// An instance's own fields, in its parameter bytes.
struct Em03FxFields {
  float size;
  float radius;
  uint16_t frame;
  uint16_t spin;
  uint8_t alpha;
  uint8_t life;
  uint8_t bounces;
  uint8_t timer;
  float rise;
  float decel;
  float base_y;  // a piece's start height, a fragment's floor
  uint16_t grace;
  int8_t spin_step;
  uint8_t fade_step;
};
Em03FxFields& em03_fx_fields(EffectInstance* effect);
void em03_fx_update(EffectInstance* effect);
void em03_fx_draw(EffectInstance* effect);
// A bouncing fragment's set-up from one random value; one step of an impact trail particle
// (0 removes it).
void em03_fx_fragment_init(EffectInstance* effect, uint32_t value);
int32_t em03_fx_trail_step(ParticleEntry* particle);

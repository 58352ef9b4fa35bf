#pragma once
// em1c, the special enemy of kind 0x1c: a heavy fighter with a chain weapon (part kind 0x90) that
// it swings, throws and grabs the player with. It guards, turns a guard into a counter once it has
// taken enough stun, side-steps hits, and has two moods (its form: 0 calm, 1 roused), each with a
// think of its own. It takes em1b's record formats and turn-motion step.
//
// The state words its thinks store: (0,0,0) stand, (0,1,0) stand and calm down, (1,0,p) move
// motion p, (1,1,2..3) side steps, (2,0,p) weapon motion p, (2,2,0) throw, (2,3,0) grab lunge A,
// (2,4,0) chain grab, (2,5,p) chain p; the hit handler stores (2,1,p) dodge chains, (2,6,0) grab
// lunge B, (2,7,0) the counter, (3, hit_reaction, 0), the repel (3,32,0) and the guard (3,33,p).
#include <cstdint>

#include "game/object/collision_probe.h"
#include "game/special/em1b.h"

struct GameObject;
struct EnemyObject;
struct EffectInstance;
struct JointChain;
struct ParticleEntry;

inline constexpr uint8_t kEm1cKind = 0x1c;

struct Em1cWork {
  // 1 in a frame whose motion opens the grab window (set by the grab callback); the main clears
  // it after the state routine.
  uint8_t grab_open;
  // 1 once a hit has left this em1c below 0 hit points: its story flag is set only then.
  uint8_t defeat_told;
};

// The collision body first (the shared body set-up keeps it there), the kind work after it.
struct Em1cLayout {
  CollisionBody body;
  Em1cWork work;
};
inline constexpr uint32_t kEm1cExtraWork = 368;
static_assert(sizeof(Em1cLayout) <= kEm1cExtraWork, "the kind's extra work holds its layout");

inline constexpr uint32_t kEm1cVolumes = 3;

// Null without the kind's extra work.
Em1cWork* em1c_work(GameObject* enemy);

void em1c_init(GameObject* enemy);
void em1c_main(GameObject* enemy);
void em1c_volume_callback(GameObject* enemy);
// 1 when the player may grab the enemy now.
int32_t em1c_grab_window(GameObject* enemy);
// 255 open, 254 closed, 2 for the character-1 strike during the counter.
int32_t em1c_strike_window(GameObject* enemy);
// Non-zero when a hit took over the frame.
int32_t em1c_hit_handler(EnemyObject* enemy);
int32_t em1c_hit_core(EnemyObject* enemy);
bool em1c_dodge_test(EnemyObject* enemy);
void em1c_counter_fx(EnemyObject* enemy);

void em1c_think(EnemyObject* enemy);
void em1c_think_hidden(EnemyObject* enemy);
void em1c_think_calm(EnemyObject* enemy);
void em1c_think_roused(EnemyObject* enemy);

// The actions and reactions.
void em1c_act_turn_motion(EnemyObject* enemy, const Em1bTurnMotion& record, uint32_t blend);
void em1c_act_move0(EnemyObject* enemy);  // state 0, sub-state 0
void em1c_act_calm_down(EnemyObject* enemy);
void em1c_act_move1(EnemyObject* enemy);  // states 1 and 4-8, sub-state 0
void em1c_act_dodge(EnemyObject* enemy);
void em1c_act_weapon(EnemyObject* enemy);
void em1c_act_dodge_chain(EnemyObject* enemy);
void em1c_act_throw(EnemyObject* enemy);
void em1c_act_grab_a(EnemyObject* enemy);
void em1c_act_grab_chain(EnemyObject* enemy);
void em1c_act_chain(EnemyObject* enemy);
void em1c_act_grab_b(EnemyObject* enemy);
void em1c_act_counter(EnemyObject* enemy);
// State 3 by sub_state.
void em1c_react(EnemyObject* enemy);
inline constexpr uint32_t kEm1cReactions = 34;

// The holds the player's interaction runs: 1 when the hold is over.
int32_t em1c_hold_a(GameObject* player);
int32_t em1c_hold_chain(GameObject* player);
bool em1c_grab_possible(EnemyObject* enemy, float reach);
GameObject* em1c_shot_typed(EnemyObject* enemy, uint32_t player_joint, uint32_t flight_frames);

// The weapon's chain: all do nothing without the part or its chain.
JointChain* em1c_chain(GameObject* enemy);
void em1c_chain_control(EnemyObject* enemy);
void em1c_chain_preset(EnemyObject* enemy);
void em1c_chain_spring_set(EnemyObject* enemy, float spring, uint32_t frames);
void em1c_chain_spring_restore(EnemyObject* enemy, uint32_t frames);
void em1c_chain_length_set(EnemyObject* enemy, float length, uint32_t frames, uint32_t mode);
void em1c_chain_length_restore(EnemyObject* enemy, uint32_t frames, uint32_t mode);

// The effects.
void em1c_fx_foot_spawn(GameObject* enemy);
void em1c_fx_stream_spawn(GameObject* enemy, uint8_t joint_a, uint8_t joint_b, uint16_t frames);
void em1c_fx_swing_spawn(GameObject* enemy);
void em1c_fx_burst_spawn(const Vec4& point, const Vec4* direction);
void em1c_fx_update(EffectInstance* effect);
// The particle steps of the stream and the swing: 0 frees the particle.
int32_t em1c_fx_stream_particle(ParticleEntry* particle);
int32_t em1c_fx_swing_particle(ParticleEntry* particle);

#pragma once
// What em1d's action units share: the attack records and chains by difficulty, the motion start
// of their steps, the root lock, the blade glow and the loop sound.
#include <cstdint>

#include "game/enemy/core/enemy_actions.h"
#include "game/special/em1d_internal.h"

namespace em1d {

inline constexpr uint32_t kAttacks = 20, kAttackRecords = 4 * kAttacks;
// Bits of the first two joint records' flag words that hold the root in place: no ground
// contact correction, root motion not scaled.
inline constexpr uint32_t kRootHeld = 0x30;

uint8_t difficulty();
// The running action's counters (a dummy without extra work).
uint16_t& kind_timer(EnemyObject* e);
uint16_t& kind_timer2(EnemyObject* e);
// The record of the attack at this game's difficulty (record attack + 20 x difficulty).
const ActMotionRecUntil& record(uint32_t attack);
// Chain 0 or 1 of a difficulty.
const ActChainEntry* chain(uint32_t n, uint32_t difficulty);

// Bank-0 motion m with root motion, from frame `from`.
void motion(EnemyObject* e, uint32_t m, uint32_t blend = 0, uint32_t from = 0,
            uint32_t mode = 0x40);
void root_hold(EnemyObject* e, bool lock);
// Glow kind k (0-3) of the blade: toggled at the motion's strike signal or when forced, its
// signal kept while the action runs, and the strike effect when the blade has struck.
void blade_glow(EnemyObject* e, uint32_t k, bool force);

}  // namespace em1d

// The body's loop sound: 1 the first, 2 the second (the old one stopped), -1 none.
void em1d_loop_sound_set(EnemyObject* enemy, int32_t n);
// The interaction record the grab hands the player (0 before the first grab).
uint32_t em1d_grab_record();
// The grab on the player: placing the player before em1d, and em1d beside the player.
void em1d_grab_place_player(GameObject* player);
void em1d_grab_place_self(EnemyObject* enemy);
// The step of one dive's travel: out = the way to the destination over n frames.
void em1d_dive_destination(EnemyObject* enemy, Vec4* out, uint32_t n);

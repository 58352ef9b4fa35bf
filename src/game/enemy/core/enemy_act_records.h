#pragma once
// The action records read from a kind's byte blocks: little-endian, fields in order at the
// widths the records list (enemy_actions.h), unaligned. A block shorter than its record is
// reported once and gives a zero record (false).
#include <cstddef>
#include <cstdint>

#include "game/enemy/core/enemy_actions.h"

// Bytes of each record in a block.
inline constexpr size_t kActMotionBytes = 5;
inline constexpr size_t kActMotionPairBytes = 12;
inline constexpr size_t kActMotionRecBytes = 16;
inline constexpr size_t kActMotionRecUntilBytes = 18;
inline constexpr size_t kActChainEntryBytes = 10;
inline constexpr size_t kActMotionMoveBytes = 7;
inline constexpr size_t kActMotionTimedBytes = 9;
inline constexpr size_t kActMotionThinkBytes = 10;
inline constexpr size_t kActAppearBytes = 14;
inline constexpr size_t kActAppear3Bytes = 15;
inline constexpr size_t kActFlinchBytes = 12;
inline constexpr size_t kActFlinchDirBytes = 6;  // each of the two
inline constexpr size_t kActFlinchTurnBytes = 6;
inline constexpr size_t kActHeldBytes = 4;
inline constexpr size_t kActKnockbackBytes = 1;  // each of the two halves
inline constexpr size_t kActStaggerBytes = 2;
inline constexpr size_t kActMotionFaceBytes = 4;
inline constexpr size_t kActKnockdownBytes = 9;
inline constexpr size_t kActDownMotionBytes = 6;
inline constexpr size_t kActFlinchPushBytes = 13;
inline constexpr size_t kActDieFacingBytes = 6;
inline constexpr size_t kActDeathMotionBytes = 6;
inline constexpr size_t kActReactTurnBytes = 16;
inline constexpr size_t kEnemyWindowBytes = 8;

bool act_decode(const uint8_t* bytes, size_t size, ActMotion* out);
bool act_decode(const uint8_t* bytes, size_t size, ActMotionPair* out);
bool act_decode(const uint8_t* bytes, size_t size, ActMotionRec* out);
bool act_decode(const uint8_t* bytes, size_t size, ActMotionRecUntil* out);
bool act_decode(const uint8_t* bytes, size_t size, ActMotionMove* out);
bool act_decode(const uint8_t* bytes, size_t size, ActMotionTimed* out);
bool act_decode(const uint8_t* bytes, size_t size, ActMotionThink* out);
bool act_decode(const uint8_t* bytes, size_t size, ActAppear* out);
bool act_decode(const uint8_t* bytes, size_t size, ActAppear3* out);
bool act_decode(const uint8_t* bytes, size_t size, ActFlinch* out);
bool act_decode(const uint8_t* bytes, size_t size, ActFlinchTurn* out);
bool act_decode(const uint8_t* bytes, size_t size, ActHeld* out);
bool act_decode(const uint8_t* bytes, size_t size, ActStagger* out);
bool act_decode(const uint8_t* bytes, size_t size, ActMotionFace* out);
bool act_decode(const uint8_t* bytes, size_t size, ActKnockdown* out);
bool act_decode(const uint8_t* bytes, size_t size, ActDownMotion* out);
bool act_decode(const uint8_t* bytes, size_t size, ActFlinchPush* out);
bool act_decode(const uint8_t* bytes, size_t size, ActDieFacing* out);
bool act_decode(const uint8_t* bytes, size_t size, ActDeathMotion* out);
bool act_decode(const uint8_t* bytes, size_t size, ActReactTurn* out);
bool act_decode(const uint8_t* bytes, size_t size, EnemyWindow* out);
// The two records of enemy_act_flinch_dir and the two halves of enemy_act_knockback.
bool act_decode(const uint8_t* bytes, size_t size, ActFlinchDir (*out)[2]);
bool act_decode(const uint8_t* bytes, size_t size, ActKnockback (*out)[2]);

// A chain's entries up to its ending motion (whose entry needs only its motion word). At most
// max entries are written, the last always an ending one: a block that ends, or a chain longer
// than max - 1 entries, is cut there with one report. The entries written (0 when max is 0).
size_t act_decode_chain(const uint8_t* bytes, size_t size, ActChainEntry* out, size_t max);

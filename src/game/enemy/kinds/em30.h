#pragma once
// em30 (kind code 0x30): a summoner's minion on kind 0x00's model and motions. Up to four float
// around their summoner in formations, take the commands it writes into its own work, circle the
// player, fire projectiles and sweeping beams, and hide behind a shield that only flashes and
// pushes them away unless the player is in its special state. They have no think table: the
// command step chooses their states.
#include <cstdint>

#include "game/part/em1d_parts.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct EffectInstance;

inline constexpr uint8_t kEm30Kind = 0x30;
inline constexpr uint8_t kEm30SummonerKind = 0x1d;
inline constexpr uint32_t kEm30ProjectilePart = 0x9f, kEm30BeamPart = 0x9e;

// mflags bits.
inline constexpr uint32_t kEm30SpinNow = 0x2;      // the draw turns the model by spin_angle
inline constexpr uint32_t kEm30Moving = 0x10000;   // the slot sound
inline constexpr uint32_t kEm30MovingFast = 0x20000;  // the move sound
// signal_flags bits the effects read.
inline constexpr uint32_t kEm30BeamFiring = 0x1, kEm30BeamCharging = 0x2, kEm30Holding = 0x4;

// The kind work, at the front of the enemy's extra work.
struct Em30KindWork {
  uint32_t mflags;
  float spot_x, spot_y, spot_z;  // formation offset of the current move
  float move_speed;
  float bob_amp;
  float bob_deg;
  float bob_speed;
  uint16_t spin_angle;
  uint8_t order;  // this frame's running number among the summoner's minions
  uint8_t slot;   // minion slot (kind_bits): selects the sounds
  uint16_t delay;
  uint8_t cmd_bit;  // this minion's bit in the summoner's command_taken
  uint8_t pad;
};

// A minion reads its summoner's kind work (game/part/em1d_parts.h): it counts minion_running up,
// takes command_code by setting its bit in command_taken, stays held while command_timer runs
// and claims the summon's shared sound through summon_claim.
using Em30SummonerBlock = Em1dWork;

Em30KindWork& em30_kw(GameObject* minion);
// The summoner's block; null when the owner is not a kind-0x1d enemy with extra work.
Em30SummonerBlock* em30_summoner_block(GameObject* summoner);

void em30_init(GameObject* minion);
void em30_main(GameObject* minion);
void em30_draw_cb(GameObject* minion);
// Always 0: a minion cannot be grabbed.
int32_t em30_no_grab(GameObject* minion);
// 1 when a hit was taken.
int32_t em30_hit_step(GameObject* minion);
// The commands of the summoner, each taken once.
void em30_command_step(GameObject* minion);

// The formation offset of row n of the formation table (rows 15-18: the escort, in the
// summoner's model frame).
Vec4 em30_formation_row(uint32_t row);

// The one update of the six own-update effect kinds, chosen by the effect's kind byte.
void em30_fx_update(EffectInstance* effect);
// An own-update effect of kind 0-5 bound to the minion; null when none could be made.
EffectInstance* em30_fx_create(GameObject* minion, uint8_t kind);

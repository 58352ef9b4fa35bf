// How much a received hit takes and how long its knock-down stuns: by the share of hit points
// left, the character's variant, the guard, the challenge's setting; and the difficulty tables.
#include <algorithm>

#include "class/c_pause.h"
#include "diag/dbg_output.h"
#include "game/flow/progress.h"
#include "game/menu/challenge.h"
#include "game/player/character_records.h"
#include "game/player/pl_hit.h"
#include "game/player/player_object.h"

namespace {

constexpr int32_t kFactorByTenth[6] = {50, 60, 70, 80, 90, 100};
constexpr int32_t kVariantPct[3] = {100, 85, 65};
constexpr uint32_t kDifficulties = 4;
constexpr int32_t kRecoveryUnits = 25;
constexpr int32_t kRecoveryFramesPerUnit = 6;
constexpr int32_t kRecoveryMin = 60, kRecoveryMax = 150;

// A record whose maximum is not positive (a damaged save, a zeroed companion) counts as 1.
int32_t hp_max_of(const ActorObject* a) { return a->hp_max > 0 ? a->hp_max : 1; }

}  // namespace

uint32_t pl_hit_difficulty() {
  if (game_difficulty < kDifficulties) return game_difficulty;
  DbgReportOnce("pl_hit_difficulty", __LINE__);
  return kDifficulties - 1;
}

int32_t pl_damage_amount(GameObject* player, int32_t damage, uint32_t attr_lo, uint32_t) {
  const ActorObject* a = pl_actor(player);
  const int32_t tenth = std::clamp(a->hp * 10 / hp_max_of(a), 0, 5);
  int32_t d = damage * kFactorByTenth[tenth] / 100;
  const uint8_t variant = player->sub;
  d = d * (variant < 3 ? kVariantPct[variant] : 100) / 100;
  if ((pl_block_of(player)->player_flags2 & kPl2Guarding) && (attr_lo & kAtkUnguardable)) d /= 2;
  if (state_word_a() & kSysChallenge) {
    switch (g_Challenge.mode_option) {
      case 1:
        d = d * 2 / 3;
        break;
      case 2:
        d = d * 4 / 5;
        break;
      default:
        d /= 2;
        break;
    }
  }
  if (attr_lo & kAtkLethal) return a->hp_max + 1;
  return d;
}

void pl_recovery_time(GameObject* object, int32_t damage) {
  const ActorObject* a = pl_actor(object);
  const int64_t q = int64_t(damage) * 100 / hp_max_of(a);
  const int32_t units = q < 0 ? kRecoveryUnits : int32_t(std::min<int64_t>(kRecoveryUnits, q));
  pl_block_of(object)->hit.recovery =
      uint8_t(std::clamp(kRecoveryFramesPerUnit * units, kRecoveryMin, kRecoveryMax));
}

// The companions' random decisions over 32-bit masks: the guard chances by difficulty, the duel
// opponent's counter chances after hits in a row, and the orbs a hit knocks out of it.
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/pl_hit.h"
#include "game/player/player_state_util.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_react.h"
#include "game/player/sb_work.h"

namespace {

// Turns random numbers into yes-or-no decisions and into orb drops. A decision tests one randomly
// chosen bit of a 32-bit mask, so the number of set bits out of 32 is the chance. The two counter
// chances apply their own filters first and then share one tick and one test, with the count of
// hits in a row choosing the mask. All draws here step the same generator, so adding, dropping or
// reordering a draw changes the results that follow.
constexpr uint32_t kHitStateHeld = 0x20;
constexpr uint32_t kPl2Special = 0x80;
constexpr uint32_t kSysChallengeMode = 0x1000;
constexpr uint16_t kTickPeriod = 16;
constexpr uint8_t kCountLeast = 3;
constexpr uint16_t kOrbLife = 600;
constexpr uint8_t kOrbLarge = 0x80;
constexpr uint8_t kSb06CarryMode = 3;

struct OrbRow {
  uint8_t counts[8];
  uint8_t codes[8];
};
constexpr OrbRow kOrbRows[2] = {
    {{5, 5, 5, 6, 6, 6, 7, 7}, {2, 2, 2, 1, 130, 0, 2, 2}},
    {{6, 6, 6, 7, 7, 7, 8, 8}, {2, 2, 2, 1, 130, 0, 2, 2}},
};

uint32_t next_random() { return frand_step(g_System.fast_random[0]); }

// The low `bits` bits set; 32 and more is the whole word.
constexpr uint32_t ones(uint32_t bits) {
  return bits >= 32 ? 0xffffffffu : uint32_t((uint64_t(1) << bits) - 1);
}

bool counter_test(SbWork* w, uint32_t table, uint8_t count) {
  // The tick is read before it is counted, so the first call of a run tests.
  const bool tests = w->sb.chance_tick % kTickPeriod == 0;
  // Skipped calls count too, so a run starting at tick 0 tests on its calls 1, 17, 33 and so on.
  // Both counter chances advance this one tick.
  ++w->sb.chance_tick;
  if (!tests) return false;
  // The position comes from bits 8 to 12 of the random word, unlike sb_mask_chance, which takes
  // the lowest five.
  const uint32_t bit = (next_random() >> 8) & 31;
  return (sb_counter_mask(table, count) >> bit) & 1;
}

}  // namespace

bool sb_mask_chance(uint32_t mask) { return (mask >> (next_random() & 31)) & 1; }

// The chance grows with the row but not without drops: in table 0, row 3 has 16 bits set (16 in
// 32), row 15 has 28 and row 16 falls back to 25. Table 1 starts lower, with 12 bits for row 3.
// The mask with 31 keeps a larger row inside the table.
uint32_t sb_counter_mask(uint32_t table, uint32_t row) {
  row &= 31;
  if (table == 0) {
    if (row < 16) return ones(13 + row);
    if (row < 20) return ones(25 + (row - 16));
    return ones(29 + (row - 20) % 4);
  }
  if (row < 24) return ones(9 + row);
  return ones(29 + (row - 24) % 4);
}

bool sb_counter_chance(GameObject* o) {
  SbWork* w = sb_of(o);
  if (!sb_is_duel(w)) return false;
  if (w->sb.guard_count < kCountLeast || (sb_block(w)->hit_state & kHitStateHeld)) return false;
  return counter_test(w, 0, w->sb.guard_count);
}

bool sb_counter_chance2(GameObject* o) {
  SbWork* w = sb_of(o);
  if (!sb_is_duel(w)) return false;
  if (w->sb.evade_count < kCountLeast || (sb_block(w)->hit_state & kHitStateHeld)) return false;
  GameObject* player = obj_player();
  if (player && (pl_block_of(player)->player_flags2 & kPl2Special)) return false;
  return counter_test(w, 1, w->sb.evade_count);
}

bool sb_guard_chance(GameObject* o) {
  SbWork* w = sb_of(o);
  if (w->kind != kSbDuelKind) return false;
  constexpr uint32_t kNoGuard = 0x1 | 0x2 | 0x1000;
  // Number of passing draws out of 32 by difficulty: 1 for the first three, where only a draw of 0
  // passes, and none for the last.
  constexpr uint32_t kLimit[4] = {1, 1, 1, 0};
  constexpr int32_t kFacing = 768;
  GameObject* player = obj_player();
  if (player == nullptr || w->target.get() != player || w->state == 10) return false;
  if (pl_hit::hit_class(w) != 0 || pl_hit::kind2(w) != 1) return false;
  if (pl_hit::attr_lo(w) & kNoGuard) return false;
  const Vec4& origin = pl_hit::origin(w);
  if (obj_turn_step_to_point(w, origin.x, origin.z, kFacing) != 0) return false;
  if ((next_random() & 31) >= kLimit[pl_hit_difficulty()]) return false;
  w->sb.stance_flag = 0;
  return true;
}

void sb_hit_orbs(GameObject* o, uint32_t joint, uint32_t row) {
  SbWork* w = sb_of(o);
  // The flag is raised at the end of this function, so further calls drop nothing until it is
  // cleared elsewhere.
  if (w->sb.react_flag_a != 0) return;
  const OrbRow& r = kOrbRows[row & 1];
  GameObject* player = obj_player();
  const uint8_t pk = player ? player->kind : 0xff;
  // While carried holds, code 130 (0x82) keeps its large bit and becomes 0x82 again, and codes 0,
  // 1 and 2 become 2. sb06_player_mode answers 0 for now, so carried stays false and the codes are
  // used as drawn.
  const bool carried = !(state_word_a() & kSysChallengeMode) &&
                       (pk == 0 || pk == 1 || pk == 2 || pk == 4) &&
                       sb06_player_mode(player) == kSb06CarryMode;
  const uint32_t n = r.counts[next_random() & 7];
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t code = r.codes[next_random() & 7];
    if (carried) code = (code & kOrbLarge) ? 0x82 : 2;
    fx06_spawn(*pl_joint_point(w, joint), code, kOrbLife);
  }
  ++w->sb.react_flag_a;
}

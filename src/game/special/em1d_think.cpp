// em1d's think: three phases, each a chain of random draws weighted by the distance to the
// target, the side it stands on and the move used last. Every draw is a fresh rand_int32, in the
// order the tests are written, so that a replayed fight draws the same numbers.
#include "base/rand.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/special/em1d_internal.h"
#include "game/special/special_link.h"

namespace {

using em1d::within;

constexpr uint32_t kPlayerSpecial = 0x8000;  // of the player's first flag word

// Gives 0 to n - 1, so r(10) < 4 holds for four values in ten. In a condition with &&, a failed
// left side skips the draw, so swapping the two sides would change the numbers that later tests
// get.
uint32_t r(uint32_t n) { return rand_int32() % n; }
bool coin() { return (rand_int32() & 1) != 0; }

// State words are packed from the low byte up: state, step, number. This is state 1, step 0,
// number 5, and guard's 0x305 is state 5, step 3.
void walk(EnemyObject* e) { enemy_state_word_set(e, 0x00050001); }
void attack(EnemyObject* e, uint8_t n) { enemy_state_set(e, 2, 0, n); }
void chain(EnemyObject* e, uint8_t n) { enemy_state_set(e, 2, 1, n); }
void dive(EnemyObject* e, uint8_t s) { enemy_state_set(e, 5, s); }
void guard(EnemyObject* e) { enemy_state_word_set(e, 0x00000305); }
void summon(EnemyObject* e) { enemy_state_word_set(e, 0x00000405); }

// The ranged moves R0, R1, R2: dive 8, attack 13, attack 12.
void ranged(EnemyObject* e, uint32_t k) {
  switch (k) {
    case 0:
      dive(e, 8);
      break;
    case 1:
      attack(e, 13);
      break;
    default:
      attack(e, 12);
      break;
  }
}
// The move of the first rotation for think_param 4-11 (unused entries: -1).
constexpr int8_t kRotation[12] = {-1, -1, -1, -1, 1, 2, -1, 2, 0, -1, 0, 1};

// A move as the state word it stores; kRangedMove asks em1d_choose_ranged instead.
constexpr uint32_t attack_word(uint32_t n) { return n << 16 | 2; }
// chain_word(1) gives 0x00010102, the same state 2, step 1, number 1 that chain(e, 1) sets.
constexpr uint32_t chain_word(uint32_t n) { return n << 16 | 0x102; }
constexpr uint32_t dive_word(uint32_t s) { return s << 8 | 5; }
// kRangedMove is a marker that move catches before anything is stored; it must not equal a real
// state word.
constexpr uint32_t kWalkWord = 0x00050001, kGuardWord = 0x00000305, kRangedMove = ~0u;

void move(EnemyObject* e, uint32_t word) {
  if (word == kRangedMove)
    em1d_choose_ranged(e);
  else
    enemy_state_word_set(e, word);
}
// One of six moves by r(6).
void one_of_six(EnemyObject* e, const uint32_t (&moves)[6]) { move(e, moves[r(6)]); }

bool player_special() {
  GameObject* p = obj_player();
  return p != nullptr && (pl_block_of(p)->player_flags & kPlayerSpecial) != 0;
}

}  // namespace

// While minions live, em1d picks its own attacks. With none left it summons from the reserve, or
// moves to the next phase once the reserve is empty too.
void em1d_think_phase0(EnemyObject* e) {
  const Em1dWork* w = em1d_work(e);
  if (w == nullptr) return;
  const float d = e->target_distance;
  if (w->minion_count == 0) {
    if (w->minion_reserve == 0) {
      enemy_think_set(e, 1, 1);
      walk(e);
      // The fade is optional: the link may hold no function.
      if (const auto fade = special_link().colour_fade) fade(0, 60);
    } else if (!player_special()) {
      // While the player's flag is set the summon waits, and em1d attacks by distance instead.
      summon(e);
    } else if (d > 600.0f) {
      walk(e);
    } else if (d > 500.0f) {
      attack(e, 4);
    } else {
      static constexpr uint8_t kNear[3] = {0, 2, 3};
      attack(e, kNear[r(3)]);
    }
    return;
  }
  // think_param 1 records attack 6, which keeps this test from choosing it twice running. A move
  // from em1d_choose_near clears the mark.
  if (e->think_param == 0 && r(10) < 8) {
    attack(e, 6);
    e->think_param = 1;
    return;
  }
  if (e->think_param <= 1 && em1d_choose_near(e)) {
    e->think_param = 0;
    return;
  }
  one_of_six(e, {attack_word(0), attack_word(2), attack_word(3), attack_word(4), attack_word(6),
                 kWalkWord});
}

// False means that no move was set and the caller must choose one. Facing the target at a distance
// of 400, that happens about 48 times in 100: 30 from the first draw and 18 from the last.
bool em1d_choose_near(EnemyObject* e) {
  const float d = e->target_distance;
  if (d > 600.0f) {
    walk(e);
    return true;
  }
  // 910 is about 80 degrees and 1536 is 135, so the cases here are a target to the side, then one
  // close behind, then the rest.
  if (!within(e, 910)) {
    if (within(e, 1536) && d < 450.0f) {
      if (coin())
        attack(e, 2);
      else if (r(10) < 4)
        chain(e, 0);
      else
        attack(e, 0);
    } else if (d < 300.0f) {
      if (r(10) < 6)
        attack(e, 15);
      else
        dive(e, 1);
    } else {
      walk(e);
    }
    return true;
  }
  if (r(10) >= 7) return false;
  if (r(20) < 3) {
    dive(e, 1);
    return true;
  }
  if (d > 500.0f) {
    attack(e, 4);
    return true;
  }
  if (d < 300.0f && r(10) < 4) {
    attack(e, 3);
    return true;
  }
  if (r(10) >= 7) return false;
  attack(e, coin() ? 2 : 0);
  return true;
}

// think_param is the memory: 0 and 1 open, 3 to 11 run the first rotation, 12 is a free draw, and
// 13 to 15 hold the last move plus 13.
void em1d_choose_ranged(EnemyObject* e) {
  uint8_t& p = e->think_param;
  if (p == 0) {
    // Set before the turn test, so em1d turns at most once here and the next call starts the
    // rotation.
    p = 1;
    if (!within(e, 1024)) {
      dive(e, 1);
      return;
    }
  }
  if (p == 1) {
    const uint32_t k = r(3);
    ranged(e, k);
    // k = 1 stores 6; the next calls read entries 7 and 8, moves 2 and 0. Whichever move comes
    // first, the three calls play R0, R1 and R2 once each.
    p = uint8_t((k + 1) * 3);
  } else if (p < 12) {
    ++p;
    ranged(e, uint32_t(kRotation[p]));
    // 5, 8 and 11 are the last places of the three rotations.
    if (p % 3 == 2) p = 12;
  } else if (p == 12) {
    const uint32_t k = r(3);
    ranged(e, k);
    p = uint8_t(13 + k);
  } else {
    // The last move is p - 13; the next is one of the other two.
    const uint32_t last = p >= 15 ? 2 : uint32_t(p - 13);
    // The pairs are 1 and 2 after 0, 0 and 2 after 1, and 0 and 1 after 2, so a move does not
    // follow itself.
    const uint32_t first = last == 0 ? 1 : 0, second = last == 2 ? 1 : 2;
    const uint32_t k = coin() ? first : second;
    ranged(e, k);
    p = uint8_t(13 + k);
  }
}

void em1d_think_phase1(EnemyObject* e) {
  const float d = e->target_distance;
  // The opening rotation must finish, which sets think_param to 12, before distance and side
  // count.
  if (e->think_param < 12) {
    em1d_choose_ranged(e);
    return;
  }
  if (d > 600.0f) {
    // With the target in front this walks 52 times in 100 and goes to the ranged moves 48 times.
    if (r(10) < 2 || !within(e, 1024))
      walk(e);
    else if (r(10) < 6)
      em1d_choose_ranged(e);
    else
      walk(e);
    return;
  }
  if (!within(e, 910)) {
    if (within(e, 1536) && d < 450.0f) {
      if (r(10) < 4)
        em1d_choose_ranged(e);
      else if (coin())
        attack(e, 2);
      else if (r(10) < 4)
        chain(e, 0);
      else
        attack(e, 0);
    } else if (d < 300.0f && r(10) < 6) {
      attack(e, 15);
    } else {
      dive(e, r(10) < 6 ? 6 : 1);
    }
    return;
  }
  // Three draws in ten take an even pick of six moves. The rest go down a chain in which each test
  // draws only when those before it failed, so a new test in the middle lowers the odds of all
  // that follow.
  if (r(10) >= 7) {
    one_of_six(e, {chain_word(0), attack_word(2), attack_word(3), attack_word(4), kGuardWord,
                   kRangedMove});
  } else if (r(20) < 4) {
    dive(e, r(10) < 6 ? 6 : 1);
  } else if (d > 500.0f) {
    if (r(10) < 6)
      attack(e, 4);
    else
      em1d_choose_ranged(e);
  } else if (d < 300.0f && r(10) < 4) {
    attack(e, 3);
  } else if (r(10) >= 8) {
    em1d_choose_ranged(e);
  } else if (r(10) < 3) {
    guard(e);
  } else if (r(10) < 2) {
    em1d_choose_ranged(e);
  } else if (coin()) {
    attack(e, 2);
  } else if (r(10) < 7) {
    chain(e, 0);
  } else {
    attack(e, 0);
  }
}

// The first two calls are fixed, dive 7 and then dive 9. After them think_param stays at 2 and the
// draws decide.
void em1d_think_phase2(EnemyObject* e) {
  const float d = e->target_distance;
  if (e->think_param == 0) {
    e->think_param = 1;
    dive(e, 7);
    return;
  }
  if (e->think_param == 1) {
    dive(e, 9);
    e->think_param = 2;
    return;
  }
  if (!within(e, 910)) {
    // Distance plays no part when the target is off to the side: 20 in 100 each for attack 14 and
    // dive 9, 36 for dive 6 and 24 for dive 1.
    if (r(10) < 4) {
      if (coin())
        attack(e, 14);
      else
        dive(e, 9);
    } else {
      dive(e, r(10) < 6 ? 6 : 1);
    }
    return;
  }
  if (d > 450.0f) {
    // Out of reach it walks half of the time, with attack 10 at 35 in 100 and attack 14 at 15.
    if (r(10) < 5)
      walk(e);
    else if (r(10) < 7)
      attack(e, 10);
    else
      attack(e, 14);
    return;
  }
  if (r(10) >= 7) {
    one_of_six(e, {attack_word(14), chain_word(1), attack_word(8), dive_word(7), attack_word(16),
                   dive_word(6)});
  } else if (r(20) < 4) {
    // Within this branch dive 6 comes 42 times in 100, dive 7 18 times and dive 1 40 times.
    if (r(10) < 6)
      dive(e, r(10) < 7 ? 6 : 7);
    else
      dive(e, 1);
  } else if (d < 300.0f && r(10) < 6) {
    attack(e, 8);
  } else if (r(10) >= 8) {
    attack(e, 14);
  } else if (coin()) {
    attack(e, 16);
  } else if (r(10) < 3) {
    attack(e, 7);
  } else {
    chain(e, 1);
  }
}

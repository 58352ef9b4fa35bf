/*
 * Supplies the constant rows that decide which motion em03 plays and how it blends, turns, hits
 * and chains. A sequence is an array of steps closed by kEnd, and the em03_rows helpers fill in
 * the values that most rows share. An attack is picked in two stages: a band and a random number
 * from 0 to 31 select an entry of Em03BandPicks, and that entry is an index into Em03AttackSeqs.
 * Row order therefore matters, and the grab code also starts its attacks by number (10 to 13 and
 * 16).
 */
#pragma once
// em03's tables: the sequences, the combos, the band picks, the chance masks by difficulty, the
// move and appearance records and the hit-effect tables.
#include <array>
#include <cstdint>

#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/kinds/em03.h"
#include "game/enemy/core/kind_hit_fx.h"

namespace em03_rows {
constexpr uint16_t kFlags = 0x840, kNormal = 0x100;
// The parameters run from the most to the least often varied, not in the struct's order. s(95, 48,
// 8, kEm03Strike, 5, 1, kNormal, 0, 76) gives motion 95, turn 48, speed 0x100, flags 0x840, blend
// 8, start 0, type 2, hit 5, busy 1 and chain 76.
constexpr Em03SeqStep s(uint16_t motion, uint16_t turn, uint8_t blend, uint8_t type, uint8_t hit,
                        uint8_t busy = 1, uint16_t speed = kNormal, uint8_t start = 0,
                        uint16_t chain = 0) {
  return Em03SeqStep{motion, turn, speed, kFlags, blend, start, type, hit, busy, 0, chain};
}
// Terminator: code that walks a sequence compares the step's motion with kEm03SeqEnd, so an array
// without this entry would be read past its end.
constexpr Em03SeqStep kEnd{kEm03SeqEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
using One = std::array<Em03SeqStep, 2>;
constexpr One one(Em03SeqStep step) { return {step, kEnd}; }
}  // namespace em03_rows

inline constexpr uint8_t kEm03Move = 0, kEm03Strike = 2, kEm03Counter = 4, kEm03Grab = 5,
                         kEm03Slam = 6, kEm03Reaction = 8, kEm03Throw = 9;

// Single steps of type 0.
inline constexpr em03_rows::One Em03MoveSeqs[6] = {
    em03_rows::one(em03_rows::s(25, 0, 8, kEm03Move, 0, 0)),
    em03_rows::one(em03_rows::s(32, 24, 8, kEm03Move, 0, 1)),
    em03_rows::one(em03_rows::s(33, 24, 8, kEm03Move, 0, 1)),
    em03_rows::one(em03_rows::s(34, 24, 8, kEm03Move, 0, 0)),
    em03_rows::one(em03_rows::s(35, 24, 8, kEm03Move, 0, 0)),
    em03_rows::one(em03_rows::s(37, 0, 8, kEm03Move, 0, 1)),
};

// Written out in full because it needs blend 0 and start 14. It is shared, so a change here alters
// both Em03AttackSeqs[14] and Em03CounterSeqs[0].
inline constexpr Em03SeqStep kEm03FirstCounter{200, 0, 0x100, em03_rows::kFlags, 0, 14,
                                               kEm03Counter, 0, 1, 0, 0};

// Single steps; 14 copies the first counter step and 15 is not used.
inline constexpr em03_rows::One Em03AttackSeqs[20] = {
    em03_rows::one(em03_rows::s(81, 24, 8, kEm03Strike, 0)),
    em03_rows::one(em03_rows::s(80, 24, 8, kEm03Strike, 1)),
    em03_rows::one(em03_rows::s(82, 24, 8, kEm03Strike, 2)),
    em03_rows::one(em03_rows::s(83, 24, 8, kEm03Strike, 3)),
    em03_rows::one(em03_rows::s(96, 48, 5, kEm03Strike, 4)),
    em03_rows::one(em03_rows::s(95, 48, 5, kEm03Strike, 5)),
    em03_rows::one(em03_rows::s(93, 48, 5, kEm03Strike, 6)),
    em03_rows::one(em03_rows::s(92, 48, 5, kEm03Strike, 7)),
    em03_rows::one(em03_rows::s(85, 48, 8, kEm03Slam, 0xb)),
    em03_rows::one(em03_rows::s(97, 0, 8, kEm03Grab, 0)),
    em03_rows::one(em03_rows::s(98, 0, 8, kEm03Grab, 0)),
    em03_rows::one(em03_rows::s(100, 0, 8, kEm03Grab, 0)),
    em03_rows::one(em03_rows::s(101, 0, 8, kEm03Grab, 0)),
    em03_rows::one(em03_rows::s(99, 0, 8, kEm03Grab, 0)),
    em03_rows::one(kEm03FirstCounter),
    em03_rows::one(em03_rows::s(81, 24, 8, kEm03Strike, 0, 1, 464)),
    em03_rows::one(em03_rows::s(102, 0, 8, kEm03Grab, 0)),
    em03_rows::one(em03_rows::s(90, 24, 8, kEm03Strike, 0xe)),
    em03_rows::one(em03_rows::s(90, 256, 8, kEm03Strike, 0xf)),
    em03_rows::one(em03_rows::s(89, 256, 8, kEm03Throw, 0xc)),
};

// The two-step combos: the first step moves on at its chain frame.
using Em03Combo = std::array<Em03SeqStep, 3>;
// The first strike hands over at 76, and the second enters at start 10 instead of 0, which skips
// its opening. ComboB does the same with 95 and 20.
inline constexpr Em03Combo Em03ComboA = {
    em03_rows::s(95, 48, 8, kEm03Strike, 5, 1, em03_rows::kNormal, 0, 76),
    em03_rows::s(96, 48, 10, kEm03Strike, 4, 1, em03_rows::kNormal, 10), em03_rows::kEnd};
inline constexpr Em03Combo Em03ComboB = {
    em03_rows::s(93, 48, 8, kEm03Strike, 6, 1, em03_rows::kNormal, 0, 95),
    em03_rows::s(92, 48, 15, kEm03Strike, 7, 1, em03_rows::kNormal, 20), em03_rows::kEnd};
// Both steps turn at 256 where the other combos use 48, and the second is a throw step instead of
// a strike.
inline constexpr Em03Combo Em03ComboC = {
    em03_rows::s(96, 256, 8, kEm03Strike, 4, 1, em03_rows::kNormal, 0, 75),
    em03_rows::s(89, 256, 8, kEm03Throw, 0xc, 1, em03_rows::kNormal, 7), em03_rows::kEnd};
inline constexpr uint8_t Em03Combos3[4] = {kEm03SeqComboA, kEm03SeqComboB, kEm03SeqComboA,
                                           kEm03SeqComboB};
// Over the four slots A has two, B one and C one, so an even pick gives one half, one quarter and
// one quarter.
inline constexpr uint8_t Em03Combos31[4] = {kEm03SeqComboA, kEm03SeqComboB, kEm03SeqComboA,
                                            kEm03SeqComboC};

// The first counter, its follow-up and the second counter; the slam's recovery.
inline constexpr em03_rows::One Em03CounterSeqs[3] = {
    em03_rows::one(kEm03FirstCounter),
    em03_rows::one(em03_rows::s(201, 0, 8, kEm03Counter, 0)),
    em03_rows::one(em03_rows::s(202, 0, 8, kEm03Counter, 0)),
};
inline constexpr em03_rows::One Em03SlamRecovery =
    em03_rows::one(em03_rows::s(86, 0, 10, kEm03Slam, 0));
// Built by hand because s() always writes kFlags (0x840), and this step needs 0x850.
inline constexpr em03_rows::One Em03PowerUp = {
    Em03SeqStep{94, 8, 0x100, 0x850, 0, 0, kEm03Move, 0, 1, 0, 0}, em03_rows::kEnd};

// The reactions' break and guarded-hit motions.
inline constexpr em03_rows::One Em03BreakSeq = em03_rows::one(em03_rows::s(136, 0, 8, kEm03Reaction, 0));
inline constexpr em03_rows::One Em03GuardedSeq =
    em03_rows::one(em03_rows::s(203, 0, 8, kEm03Reaction, 0));

// The knock-down's two sides: attacker ahead, behind.
inline constexpr ActKnockdown Em03Knockdown[2] = {{0x84, 0, 0xc1, 50, 6, 3}, {0x85, 1, 0xc0, 50, 6, 3}};

// Indices into Em03AttackSeqs by band and rand & 31.
namespace em03_rows {
using Row = std::array<uint8_t, 32>;
// Repeats eight entries four times, so one entry weighs 4 in 32. A random value of 13 reads g[5].
constexpr Row rep(std::array<uint8_t, 8> g) {
  Row r{};
  for (uint32_t i = 0; i < 32; ++i) r[i] = g[i % 8];
  return r;
}
constexpr Row all(uint8_t v) {
  Row r{};
  for (auto& b : r) b = v;
  return r;
}
}  // namespace em03_rows
// In band 0 the attacks 0, 1, 2 and the grab 9 hold 8 of the 32 slots apiece. Band 1 has no grab
// and gives 12, 12 and 8 slots to 0, 1 and 2. The last two bands have a fixed answer.
inline constexpr em03_rows::Row Em03BandPicks[4] = {
    em03_rows::rep({0, 1, 2, 0, 1, 2, 9, 9}),
    em03_rows::rep({0, 1, 2, 0, 1, 0, 1, 2}),
    em03_rows::all(3),
    em03_rows::all(0),
};

// Chance masks by difficulty: bit (rand & 31) set passes.
inline constexpr uint32_t Em03AttackChance[4] = {0xffff, 0xfffff, 0xffffff, 0xfffffff};
// The number of set bits over 32 is the chance: 8, 12, 16 and 24 bits give 25, 37.5, 50 and 75
// percent.
inline constexpr uint32_t Em03NearChance[4] = {0xff, 0xfff, 0xffff, 0xffffff};
inline constexpr uint32_t Em03PlainChance[4] = {0xff, 0xfff, 0xffff, 0xffffff};
inline constexpr uint32_t Em03Em31DownChance[4] = {0xff, 0xfff, 0xffff, 0xffffff};
// A zero mask can't pass, so the lowest difficulty rules this out. The others pass 2, 5 and 8
// times in 32.
inline constexpr uint32_t Em03DownBlowChance3[4] = {0, 0x3, 0x1f, 0xff};
inline constexpr uint32_t Em03DownBlowChance31[4] = {0xff, 0xfff, 0xffff, 0xffffff};

// State 0's stand, and state 1's turns and walk: row parameter + 4 x powered.
inline constexpr ActMotionMove Em03StandRecord{25, 0, 256, 1};
// Parameter 2 while powered reads entry 2 + 4 = 6, {33, 48, 464, 0}. Both halves must list the
// motions in the same order, because powering up changes just the turn and the speed.
inline constexpr ActMotionMove Em03MoveRecords[8] = {
    {34, 24, 288, 0}, {35, 24, 288, 0}, {33, 24, 288, 0}, {32, 24, 288, 1},
    {34, 48, 464, 0}, {35, 48, 464, 0}, {33, 48, 464, 0}, {32, 48, 464, 1},
};

// The appearances of state 4 that have records (sub-state 3, the drop, has none).
inline constexpr ActMotionThink Em03AppearWait{2, 1, 0, 0, 512, 250, 200};
inline constexpr ActAppear Em03AppearRise{0x20, {1, 0, 0}, 512, 250, 250, 250, 50};
inline constexpr ActAppear Em03AppearDepth{2, {1, 0, 0}, 512, 250, 250, 250, 180};
inline constexpr ActMotionThink Em03AppearStand{0x19, 1, 0, 0, 512, 200, 200};
inline constexpr ActAppear3 Em03AppearLand{1, {1, 0, 0}, 512, 300, 300, 3, {0x500, 12}};

extern const KindFxSource Em03HitFx;

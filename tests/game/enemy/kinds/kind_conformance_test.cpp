// What every kind of EnemyKindTable owes the shared routines, one KindSpec row per kind code:
// its routines are the installed ones, its set-up leaves it in the routine main, every reaction
// code reaches a step of its reaction table, every appearance hands the enemy to its think
// modes standing, and a killing hit ends in a freed object whether the dissolve effect is made
// or not. A kind joins by adding its row to kKinds.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/kinds/em00.h"
#include "game/enemy/kinds/em01.h"
#include "game/enemy/kinds/em02.h"
#include "game/enemy/kinds/em03.h"
#include "game/enemy/kinds/em04.h"
#include "game/enemy/kinds/em05.h"
#include "game/enemy/kinds/em06.h"
#include "game/enemy/kinds/em08.h"
#include "game/enemy/kinds/em09.h"
#include "game/enemy/kinds/em0c.h"
#include "game/enemy/kinds/em15.h"
#include "game/enemy/kinds/em0b.h"
#include "game/enemy/kinds/em0e.h"
#include "game/enemy/kinds/em0f.h"
#include "game/enemy/kinds/em11.h"
#include "game/enemy/kinds/em13.h"
#include "game/enemy/kinds/em21.h"
#include "game/enemy/kinds/em25.h"
#include "game/enemy/kinds/em26.h"
#include "game/enemy/kinds/em27.h"
#include "game/enemy/kinds/em28.h"
#include "game/enemy/kinds/em29.h"
#include "game/enemy/kinds/em2a.h"
#include "game/enemy/kinds/em30.h"
#include "game/enemy/kinds/em32.h"
#include "game/enemy/kinds/em34.h"
#include "game/enemy/kinds/enemy_kind_table.h"
#include "game/object/hit_volume.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

constexpr uint16_t A = enemytest::kAnyStep;

// em00's reaction codes 0-35 by the first motion their step starts (live, struck from ahead).
constexpr uint16_t kEm00Reactions[36] = {
    0x80, 0xb9, 0xb9, 0x8b, 0x80, 0x80, 0x8d, 0xaf, 0x8d, 0x80, 0x80, 0x81,
    0xb9, A,    0x80, 0x80, 0x80, 0x80, 0x80, A,    0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xcd, 0x80, 0x80,
};

// em02's reaction codes 0-38 on its layered controller (kind 0x02).
constexpr uint16_t kEm02Reactions[39] = {
    0x81, 0x93, 0x8b, 0x94, 0x91, 0x81, 0xa5, 0xaf, 0xa5, 0x81, 0x86, 0x89, 0x8b,
    A,    A,    A,    0x81, 0x81, 0x81, A,    0x81, 0x81, 0x81, 0x81, 0x81, 0x81,
    0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xc9, 0xc8, 0xa5, 0x92, A,    A,    A,
};
// The other forms play single motions, whose words the rows do not follow.
constexpr uint16_t kAnyReactions[39] = {A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A,
                                        A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A};
// em01's reaction codes 0-37.
constexpr uint16_t kEm01Reactions[38] = {
    0x80, 0xb8, 0x8c, 0x90, 0x88, 0x80, 0x92, 0xaf, 0x92, 0x80, 0xb8, 0x81, 0x8c,
    A,    0x81, 0x87, 0x80, 0x80, 0x80, A,    0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x94, 0x80, 0x80, 0x80, 0x80, 0x80,
};

// em32's: em01's with the flinch in slot 8.
constexpr uint16_t kEm32Reactions[38] = {
    0x80, 0xb8, 0x8c, 0x90, 0x88, 0x80, 0x92, 0xaf, 0x80, 0x80, 0xb8, 0x81, 0x8c,
    A,    0x81, 0x87, 0x80, 0x80, 0x80, A,    0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x94, 0x80, 0x80, 0x80, 0x80, 0x80,
};

// em03's reaction codes 0-38 (37 plays the sequence the guard counter set, here the stand).
constexpr uint16_t kEm03Reactions[39] = {
    0x80, 0x84, 0x84, 0x8b, 0x80, 0x80, 0x8d, A,    0x80, 0x80, 0x81, 0x81, 0x84,
    A,    0x80, 0x80, 0x80, 0x80, 0x80, A,    0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xb8, 0x88, 0xcb, 0xb8, 0xb8, 0x19, 0x90,
};

// em04's reaction codes 0-35; codes 1, 4 and 15 knock kind 0x04 down and flinch kind 0x1f.
// Its appearances 10 and 11 wait until the enemy is in the camera's view, which these frames
// have none of; em04's own suite runs them in view.
constexpr uint16_t kEm04Reactions[36] = {
    0x80, 0x84, 0x86, 0x97, 0x84, 0x80, 0x92, 0xaf, 0x92, 0x80, A,    0x81,
    0x86, A,    A,    0x84, 0x80, 0x80, 0x80, A,    0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xe8, 0xc8, 0xdc, 0x80,
};
constexpr uint16_t kEm1fReactions[36] = {
    0x80, 0xa0, 0x86, 0x97, 0xa0, 0x80, 0x92, 0xaf, 0x92, 0x80, A,    0x81,
    0x86, A,    A,    0xa0, 0x80, 0x80, 0x80, A,    0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xe8, 0xc8, 0xdc, 0x80,
};

// em05's reaction codes 0-33 (34 and 35 run slot 0); codes 1, 4 knock kind 0x05 down and
// flinch kind 0x20.
constexpr uint16_t kEm05Reactions[34] = {
    0xdb, 0xde, 0xe0, 0xec, 0xde, 0xdb, 0xee, 0xf4, 0xee, 0xdb, A,    0xdc,
    0xe0, A,    A,    0xdb, 0xdb, 0xdb, 0xdb, A,    0xdb, 0xdb, 0xdb, 0xdb,
    0xdb, 0xdb, 0xdb, 0xdb, 0xdb, 0xdb, 0xdb, 0xdb, 0xcb, 0xca,
};
constexpr uint16_t kEm20Reactions[34] = {
    0xdb, 0xdf, 0xe0, 0xec, 0xdf, 0xdb, 0xee, 0xf4, 0xee, 0xdb, A,    0xdc,
    0xe0, A,    A,    0xdb, 0xdb, 0xdb, 0xdb, A,    0xdb, 0xdb, 0xdb, 0xdb,
    0xdb, 0xdb, 0xdb, 0xdb, 0xdb, 0xdb, 0xdb, 0xdb, 0xcb, 0xca,
};

// em06's reaction codes 0-35 (kinds 0x06 and 0x2d).
constexpr uint16_t kEm06Reactions[36] = {
    0x80, 0x85, 0x80, 0x87, 0x80, 0x80, 0x92, A,    0x80, 0x80, 0x80, 0x91,
    0x85, A,    0x80, 0x80, 0x80, 0x80, 0x80, A,    0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
};

// em08's and em09's reaction codes 0-31 (32-35 take the dispatcher's fallback).
constexpr uint16_t kEm08Reactions[32] = {
    0x80, 0x84, 0x84, 0xba, 0x84, 0x80, 0x8e, 0xaf, 0x80, 0x80, 0x80, 0x81, 0x84, A,    A,    0x80,
    0x80, 0x80, 0x80, A,    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
};
constexpr uint16_t kEm09Reactions[32] = {
    0x80, 0x84, 0x84, 0xba, 0x84, 0x80, 0x8e, 0x84, 0x8e, 0x80, 0x80, 0x80, 0x84, A,    0x80, 0x80,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
};

// em28's reaction codes 0-35 (kinds 0x28 and 0x33).
constexpr uint16_t kEm28Reactions[36] = {
    0x80, 0xb9, 0x84, 0x86, 0x83, 0x80, 0x8d, 0xaf, 0x80, 0x80, 0xb9, 0x81,
    0x84, A,    A,    0xb9, 0x80, 0x80, 0x80, A,    0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xc8, 0xc8, 0x8d, 0x80,
};

// em29's reaction codes 0-32; 33 and longer run slot 0.
constexpr uint16_t kEm29Reactions[33] = {
    0x80, 0x80, 0x80, 0x94, 0x8a, 0x80, 0xa5, 0xaf, 0xa5, 0x80, 0x80, 0x89, 0x85, A,    0x89,
    0x97, 0x80, 0x80, 0x80, A,    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x85,
};
// em0b's 32 codes (the codes past them run its flinch); turning flinch 11, the attribute
// knock-down of class 0 in 12.
constexpr uint16_t kEm0bReactions[32] = {
    0x80, 0x92, 0x88, 0x90, 0x92, 0x80, 0x94, A,    0x80, 0x80, A,    0x81, 0x92, A,    0x80, 0x80,
    0x80, 0x80, 0x80, A,    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
};

// em0e's 39 codes: the counter flinches fall (0x84), 6 teleports at once (0xc8).
constexpr uint16_t kEm0eReactions[39] = {
    0x80, 0x84, 0x84, 0x8b, 0x88, 0x80, 0xc8, 0x80, 0x80, 0x80, 0x80, 0x80, 0x84,
    A,    0x80, 0x87, 0x80, 0x80, 0x80, A,    0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
};

// em0f's 32 codes (32-35 run its flinch, slot 0); 19 rises from the ground.
constexpr uint16_t kEm0fReactions[32] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x80, A,    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
};

// em34's reaction codes 0-32 all flinch first.
constexpr uint16_t kEm34Reactions[33] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
                                         4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};

// em13's 35 codes: the flinches, the fall apart (12, 13, 32), the guard and the clash recoil.
constexpr uint16_t kEm13Reactions[35] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0x19, 0x19, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x19, 0xcd, 0x55,
};

// One row per kind code.
const KindSpec kKinds[] = {
    {0x00, em00_init, em00_main, nullptr, 36, kEm00Reactions, 5, 4, 200.0f},
    {0x01, em01_init, em01_main, nullptr, 38, kEm01Reactions, 12, 4, 150.0f},
    {0x02, em02_init, em02_main, nullptr, 39, kEm02Reactions, 3, 4, 150.0f},
    {0x04, em04_init, em04_main, nullptr, 36, kEm04Reactions, 10, 4, 150.0f},
    {0x05, em05_init, em05_main, nullptr, 34, kEm05Reactions, 5, 4, 150.0f},
    {0x06, em06_init, em06_main, nullptr, 36, kEm06Reactions, 3, 4, 150.0f},
    {0x03, em03_init, em03_main, nullptr, 39, kEm03Reactions, 6, 4, 150.0f},
    {0x07, em02_init, em02_main, nullptr, 39, kAnyReactions, 3, 4, 150.0f},
    {0x08, em08_init, em08_main, nullptr, 32, kEm08Reactions, 3, 4, 150.0f},
    {0x09, em09_init, em09_main, nullptr, 32, kEm09Reactions, 3, 4, 150.0f},
    {0x0c, em0c_init, em0c_main, nullptr, 35, kAnyReactions, 5, 4, 150.0f},
    {0x0b, em0b_init, em0b_main, nullptr, 32, kEm0bReactions, 3, 4, 150.0f},
    {0x0e, em0e_init, em0e_main, nullptr, 39, kEm0eReactions, 4, 4, 350.0f},
    // em0f's rises (1-3) climb out at frame 70 of a motion longer than these rows play: its own
    // suite runs them.
    {0x0f, em0f_init, em0f_main, nullptr, 32, kEm0fReactions, 1, 4, 150.0f},
    {0x10, em0b_init, em0b_main, nullptr, 32, kEm0bReactions, 3, 4, 150.0f},
    // em11's appearances leave think mode 0, whose routine picks by think_sub: its own suite
    // runs them.
    {0x11, em11_init, em11_main, nullptr, 33, kAnyReactions, 0, 4, 150.0f},
    {0x12, em00_init, em00_main, nullptr, 36, kEm00Reactions, 5, 4, 200.0f},
    // em13's sixth appearance is a still prop until an event resets it: its own suite runs it.
    {0x13, em13_init, em13_main, em13_entrance, 35, kEm13Reactions, 5, 4, 150.0f},
    {0x14, em13_init, em13_main, nullptr, 35, kEm13Reactions, 5, 4, 150.0f},
    {0x15, em15_init, em15_main, nullptr, 36, kAnyReactions, 3, 4, 150.0f},
    {0x16, em16_init, em16_main, nullptr, 36, kAnyReactions, 3, 4, 150.0f},
    {0x1e, em02_init, em02_main, nullptr, 39, kAnyReactions, 3, 4, 150.0f},
    {0x1f, em04_init, em04_main, nullptr, 36, kEm1fReactions, 10, 4, 150.0f},
    {0x20, em05_init, em05_main, nullptr, 34, kEm20Reactions, 5, 4, 150.0f},
    {0x21, em21_init, em21_main, nullptr, 39, kAnyReactions, 3, 4, 150.0f},
    {0x22, em21_init, em21_main, nullptr, 39, kAnyReactions, 3, 4, 150.0f},
    {0x23, em21_init, em21_main, nullptr, 39, kAnyReactions, 3, 4, 150.0f},
    {0x24, em21_init, em21_main, nullptr, 39, kAnyReactions, 3, 4, 150.0f},
    {0x25, em25_init, em25_main, nullptr, 36, kAnyReactions, 5, 4, 150.0f},
    {0x26, em26_init, em26_main, nullptr, 2, kAnyReactions, 0, 4, 150.0f},
    {0x27, em27_init, em27_main, nullptr, 0, kAnyReactions, 0, 4, 150.0f},
    {0x28, em28_init, em28_main, nullptr, 36, kEm28Reactions, 5, 4, 150.0f},
    {0x29, em29_init, em29_main, nullptr, 33, kEm29Reactions, 6, 4, 150.0f},
    {0x2a, em2a_init, em2a_main, nullptr, 31, kAnyReactions, 2, 4, 150.0f},
    {0x2c, em00_init, em00_main, nullptr, 36, kEm00Reactions, 5, 4, 200.0f},
    {0x2d, em06_init, em06_main, nullptr, 36, kEm06Reactions, 3, 4, 150.0f},
    {0x2e, em13_init, em13_main, nullptr, 35, kEm13Reactions, 5, 4, 150.0f},
    {0x2f, em21_init, em21_main, nullptr, 39, kAnyReactions, 3, 4, 150.0f},
    // em30 has no reaction state: its hits only push it (its own suite runs them).
    {0x30, em30_init, em30_main, nullptr, 0, nullptr, 0, 4, 150.0f},
    {0x31, em03_init, em03_main, nullptr, 39, kEm03Reactions, 6, 4, 150.0f},
    {0x32, em32_init, em32_main, nullptr, 38, kEm32Reactions, 12, 4, 150.0f},
    {0x33, em28_init, em28_main, nullptr, 36, kEm28Reactions, 5, 4, 150.0f},
    {0x34, em34_init, em34_main, nullptr, 33, kEm34Reactions, 0, 4, 150.0f},
};

constexpr uint8_t kReactionCodes = 36;
constexpr uint8_t kReactionState = 3;
constexpr uint32_t kAppearFrames = 900;
constexpr float kAppearHeight = 150.0f;
constexpr uint32_t kDeathFrames = 1200;

std::string name_of(const testing::TestParamInfo<KindSpec>& info) {
  char b[16];
  std::snprintf(b, sizeof b, "kind%02x", info.param.kind);
  return b;
}

class KindConformance : public KindWorld, public testing::WithParamInterface<KindSpec> {};

// A row without a reaction table is a kind that takes no hits: it has no hit volumes, no
// collision shapes and no way to die, and owes only its routines and its set-up.
bool takes_hits(const KindSpec& k) { return k.reactions != 0; }

// The cases about hits run on the rows of the kinds that take them.
class KindHitConformance : public KindConformance {};
std::vector<KindSpec> hit_taking_kinds() {
  std::vector<KindSpec> out;
  for (const KindSpec& k : kKinds)
    if (takes_hits(k)) out.push_back(k);
  return out;
}

TEST_P(KindConformance, InstalledRoutinesAreTheRowsAndSetUpReachesTheMain) {
  const KindSpec& k = GetParam();
  const EnemyKindRoutines& r = EnemyKindTable[k.kind];
  EXPECT_EQ(r.init, k.init);
  EXPECT_EQ(r.main, k.main);
  EXPECT_EQ(r.extra, k.extra);
  test::BoxRecorder boxes;
  EnemyObject* e = spawn(k.kind);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(listed(e));
  EXPECT_EQ(e->routine, kRoutineMain);
  EXPECT_EQ(e->per_frame, obj_code_register(k.main));
  // The shared steps glide sphere 0 between the two shapes the set-up gives the kind.
  Vec4 standing{}, lying{};
  EXPECT_EQ(enemy_shapes_of(k.kind, &standing, &lying), takes_hits(k));
  // A kind that takes no hits carries no hit volume a strike could find (em30's shield takes
  // them without a reaction state).
  if (!takes_hits(k) && k.kind != kEm30Kind)
    for (const auto& v : e->hit_volumes) EXPECT_EQ(v.get(), nullptr);
  frame();
  EXPECT_TRUE(listed(e));
  // The harness gives the model after the object is made, so a kind with swinging joints (em06)
  // finds none to bind them to at its creation; that report is the harness's, not the kind's.
  std::vector<std::string> reports;
  for (const test::Box& b : boxes.boxes())
    if (b.text != "Error class\\c_jiggle:2000 ") reports.push_back(b.text);
  EXPECT_TRUE(reports.empty()) << reports[0];
}

TEST_P(KindHitConformance, EveryReactionCodeReachesItsStep) {
  const KindSpec& k = GetParam();
  ASSERT_NE(k.reaction_motions, nullptr);
  // Codes past the shared 36 that a kind's longer table holds are its own, and owe a step too.
  const uint8_t codes = std::max(kReactionCodes, k.reactions);
  for (uint8_t code = 0; code < codes; ++code) {
    test::BoxRecorder boxes;
    EnemyObject* e = spawn(k.kind);
    ASSERT_NE(e, nullptr);
    hit_from_player(e, 0, code);
    e->hits_taken = 0;
    e->busy = 1;
    e->hit_stop = 0;
    enemy_state_set(e, kReactionState, code);
    frame();
    const bool in_table = code < k.reactions;
    EXPECT_EQ(missing_slot_reports(boxes), in_table ? 0u : 1u) << "code " << int(code);
    const uint16_t want = in_table ? k.reaction_motions[code] : k.reaction_motions[0];
    if (want != enemytest::kAnyStep)
      EXPECT_EQ(motion_of(e), want) << "code " << int(code);
    else
      EXPECT_NE(e->busy, 0) << "code " << int(code) << ": no step took the enemy";
    if (listed(e)) enemy_remove(e);
    frame(2);
  }
}

// The player's blades (volumes of hit kind 5) find the body: some volume of the kind is of a
// hit kind they may meet.
TEST_P(KindHitConformance, ThePlayersBladesCanStrikeTheBody) {
  constexpr uint32_t kPlayerBladeKind = 5;
  const KindSpec& k = GetParam();
  EnemyObject* e = spawn(k.kind);
  ASSERT_NE(e, nullptr);
  uint32_t struck = 0;
  for (const auto& v : e->hit_volumes)
    if (const HitVolume* h = v.get()) struck += hit_kind_meets(kPlayerBladeKind, h->kind);
  EXPECT_GT(struck, 0u);
}

// The kind's draw hook runs in the program's frame: while hits are held off every hit volume is
// out of the test, and they come back with the hits.
TEST_P(KindHitConformance, TheFrameSwitchesTheHitVolumesWithTheNoHitFrames) {
  const KindSpec& k = GetParam();
  // Out of its appearance first: an appearance holds hits off for as long as it runs.
  EnemyObject* e = spawn(k.kind, 0, k.wake_distance);
  ASSERT_NE(e, nullptr);
  for (uint32_t n = 0; n < kAppearFrames && e->state == k.appear_state; ++n) run();
  ASSERT_NE(e->state, k.appear_state);
  auto disabled = [&] {
    uint32_t n = 0, off = 0;
    for (const auto& v : e->hit_volumes)
      if (const HitVolume* h = v.get()) {
        ++n;
        off += (h->flags & kHitDisabled) != 0;
      }
    EXPECT_GT(n, 0u);
    return off == n ? 1 : off == 0 ? 0 : -1;
  };
  // The kind's own steps may write the count too; after every frame the volumes follow it.
  bool seen_off = false;
  for (uint32_t n = 0; n < 60; ++n) {
    if (n == 0) e->no_hit_frames = 100;
    if (n == 30) e->no_hit_frames = 0;
    run();
    const int want = e->no_hit_frames != 0 ? 1 : 0;
    seen_off |= want == 1;
    EXPECT_EQ(disabled(), want) << "frame " << n << ", no_hit_frames " << int(e->no_hit_frames);
  }
  EXPECT_TRUE(seen_off);
}

TEST_P(KindConformance, EveryAppearanceEndsStandingInAThinkMode) {
  const KindSpec& k = GetParam();
  for (uint8_t sub = 0; sub < k.appearances; ++sub) {
    EnemyObject* e = spawn(k.kind, sub, k.wake_distance, kAppearHeight);
    ASSERT_NE(e, nullptr);
    bool appeared = false;
    uint32_t n = 0;
    for (; n < kAppearFrames && listed(e); ++n) {
      run();
      if (e->state == k.appear_state && e->sub_state == sub) appeared = true;
      if (appeared && e->state != k.appear_state) break;
    }
    ASSERT_TRUE(listed(e)) << "appearance " << int(sub);
    EXPECT_TRUE(appeared) << "appearance " << int(sub) << " never ran";
    EXPECT_NE(e->state, k.appear_state) << "appearance " << int(sub) << " never ended";
    EXPECT_NE(e->think_mode, 0) << "appearance " << int(sub) << " after " << n << " frames";
    EXPECT_EQ(e->target_level, 3) << "appearance " << int(sub);
    enemy_remove(e);
    frame(2);
  }
}

TEST_P(KindHitConformance, AKillingHitEndsInAFreedObjectWithEitherDissolve) {
  const KindSpec& k = GetParam();
  for (int32_t dissolve : {1, 0}) {
    g_seams.dissolve_result = dissolve;
    EnemyObject* e = spawn(k.kind);
    ASSERT_NE(e, nullptr);
    // On its last hit point, so that a kind whose every hit costs one point dies of it too.
    e->hp = 0;
    hit_from_player(e, 100000, 0);
    uint32_t n = 0;
    while (n < kDeathFrames && listed(e)) {
      run();
      ++n;
    }
    EXPECT_FALSE(listed(e)) << "dissolve " << dissolve << ": still listed after " << n
                            << " frames, routine " << int(trace.back().routine) << " state word "
                            << std::hex << trace.back().state_word << " dispose phase "
                            << int(trace.back().dispose_phase);
    EXPECT_LT(trace.back().hp, 0);
  }
}

}  // namespace
}  // namespace kindtest

namespace enemytest {
// The row by its kind code in the test names and messages.
void PrintTo(const KindSpec& k, std::ostream* os) { *os << "kind " << int(k.kind); }
}  // namespace enemytest

namespace kindtest {
namespace {

INSTANTIATE_TEST_SUITE_P(Kinds, KindConformance, testing::ValuesIn(kKinds), name_of);
INSTANTIATE_TEST_SUITE_P(Kinds, KindHitConformance, testing::ValuesIn(hit_taking_kinds()), name_of);

// Every installed kind code with routines has a row above.
TEST(KindConformanceRows, EveryInstalledKindHasARow) {
  for (uint32_t kind = 0; kind < kEnemyKinds; ++kind) {
    const EnemyKindRoutines& r = EnemyKindTable[kind];
    if (r.init == nullptr && r.main == nullptr && r.extra == nullptr) continue;
    bool found = false;
    for (const KindSpec& k : kKinds) found |= k.kind == kind;
    EXPECT_TRUE(found) << "kind " << kind << " has routines but no conformance row";
  }
}

}  // namespace
}  // namespace kindtest

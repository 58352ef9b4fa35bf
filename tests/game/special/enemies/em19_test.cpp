// em19: its set-up, the shell and its hits, the think's choices, the warp, the beam on the
// warrior in pieces and the defeat ring.
#include "game/special/em19.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_pause.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/stage/area_state.h"
#include "special_harness.h"

namespace {

using enemytest::g_seams;
using specialtest::FlagWatch;
using specialtest::SpecialHit;

// Places an em19 in a small test world, puts it into a chosen situation by writing its state word,
// phase (kind_bits) and work block, then runs frames or calls one handler directly and reads those
// same fields back. The top byte of the state word is the step within an action, so writing it
// lets a test begin halfway through a defeat or a beam. A direct call shows one decision alone,
// while running frames also lets the think and the actions move on. The derived fixtures add a
// ring in progress, a warrior to revive and scripted actions.
constexpr uint16_t kArea = 0x80b;

// Base of the fixtures below. Its SetUp and TearDown reset state that lies outside em19 itself,
// namely game flags, the pause source and state word A, so a test that stops on a failed assertion
// halfway through a ring does not disturb the next one.
class Em19 : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    // The flags must start down. The ring test, for one, records whether 3078 was ever up during
    // its wait, and a value left from before would satisfy it on the first frame.
    for (uint32_t f : {3073u, 3074u, 3075u, 3076u, 3078u}) game_flag_clear(f);
    // 35 joints give the indices 0 to 34; joint 0 alone carries 255 in its first field, the others
    // 0.
    for (uint32_t j = 0; j < 35; ++j)
      spec_.joints.push_back({uint8_t(j == 0 ? 255 : 0), 2, j == 0 ? 0.0f : 5.0f, 0, 0});
    spec_.parts.assign(16, fixture::ModelPartSpec{});
    // Heights and distances in the tests are measured from this point. em19 is placed 200 above
    // and 600 ahead of it, and 200 is a height at which the decide test finds it neither too low
    // nor too high.
    player->position = Vec4{0, 0, 0, 1};
  }
  void TearDown() override {
    // A ring that caught the player leaves this pause on until it lets go, and a test may end
    // before that.
    pause_source_clear(kPauseE, kPausePlayerUpdate);
    state_word_a() &= ~(0x800000u | kSAEventRuns);
    SpecialWorld::TearDown();
  }
  // Returns null when the object can't be placed, so callers assert on it first. The frame run
  // here is not part of the frame counts in the tests, which start from an em19 already set up.
  EnemyObject* make(uint16_t area = kArea, uint8_t difficulty = 0) {
    Make m{kEm19Kind};
    m.area = area;
    m.difficulty = difficulty;
    m.position = {0, 200, 600, 1};
    m.model = &spec_;
    EnemyObject* e = make_special(m);
    if (e != nullptr) run_frames(e, 1);  // the class routine's init
    return e;
  }
  // A plain hit of the player's: its damage, the reaction it asks for.
  static void hit_by(EnemyObject* e, GameObject* attacker, int32_t damage, uint8_t reaction = 1) {
    // This only delivers the hit. Its effect shows once a frame runs or em19_hit_handler is
    // called, which lets a test choose whether the think runs after it.
    SpecialHit h;
    h.attacker = attacker;
    h.damage = damage;
    h.reaction = reaction;
    receive(e, h);
    e->last_hit.param20 = uint32_t(-1);
  }
  static uint32_t sounds_of(uint32_t id) {
    // The recorded list keeps growing, so a test clears g_seams.sounds before the action it wants
    // to count.
    return uint32_t(std::count_if(g_seams.sounds.begin(), g_seams.sounds.end(),
                                  [id](const enemytest::SoundCall& s) { return s.id == id; }));
  }
  // Scripted motions of `frames` frames each for the actions' motions.
  bool motions(EnemyObject* e, std::initializer_list<uint16_t> words, uint16_t frames = 3) {
    std::vector<enemytest::MotionScript> m;
    for (uint16_t w : words) m.push_back({w, frames, {}, {}});
    // The script is held in a member because tests go on using it after this call, as the beam
    // test does when it starts motion 92 by hand. A second call replaces the first script.
    motion_ = enemytest::FakeMotion(m);
    return motion_.install(e);
  }
  fixture::ModelChunkSpec spec_;
  enemytest::FakeMotion motion_{{}};
};

TEST_F(Em19, HitPointsByDifficultyInEveryArea) {
  // The area changes halfway down the table, so a set-up that worked only in 0x80b would fail on
  // the last two rows.
  struct Case {
    uint16_t area;
    uint8_t difficulty;
    int32_t hp;
  } const cases[] = {{kArea, 0, 2400}, {kArea, 1, 3400}, {0x302, 2, 4000}, {0x302, 3, 5000}};
  for (const Case& c : cases) {
    EnemyObject* e = make(c.area, c.difficulty);
    ASSERT_NE(e, nullptr) << c.hp;
    EXPECT_EQ(e->hp, c.hp);
    EXPECT_EQ(e->hp_max, c.hp);
    // Destroying and then removing the marked objects takes this em19 out before the next row
    // places its own.
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em19, InitLaysTheJointBlockAndHidesTheHeldOrbsFirstParts) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->effect_params[0], 26);
  EXPECT_EQ(e->effect_params[1], 12);
  EXPECT_EQ(e->effect_params[2], 12);
  EXPECT_EQ(e->effect_params[3], 10);
  const auto* words = reinterpret_cast<const uint32_t*>(e->effect_data[0].get());
  ASSERT_NE(words, nullptr);
  // Each of the next three words holds a value in its upper half, the mark 0x8000 and its own
  // index: word 10 is 16 << 16 | 0x8000 | 10 = 0x10800a. Words 35 and 41 have no mark and carry
  // two indices in their low bytes instead, 32 and 0 for word 35.
  EXPECT_EQ(words[0], 14u << 16 | 0x8000u);
  EXPECT_EQ(words[10], 16u << 16 | 0x8000u | 10u);
  EXPECT_EQ(words[33], 6u << 16 | 0x8000u | 33u);
  EXPECT_EQ(words[35], 11u << 16 | 32u << 8 | 0u);
  EXPECT_EQ(words[41], 9u << 16 | 20u << 8 | 19u);
  // The second block is a table of 32-bit addresses, which emu::to_ptr turns into pointers.
  // Entries may share a list, as 0 with 1 and 6 with 7 do.
  const auto* lists = reinterpret_cast<const uint32_t*>(e->effect_data[1].get());
  EXPECT_EQ(lists[0], lists[1]);
  EXPECT_EQ(lists[6], lists[7]);
  // The list has no stored length of its own: it runs up to a 0x80 byte, and the entries before
  // that must match the 26 in effect_params[0].
  const uint8_t* list0 = emu::to_ptr<uint8_t>(lists[0]);
  size_t n = 0;
  while (list0[n] != 0x80) ++n;
  EXPECT_EQ(n, 26u) << "list 0 holds the joint_point_count entries";
  const uint8_t* list3 = emu::to_ptr<uint8_t>(lists[3]);
  EXPECT_EQ(list3[0], 34);
  EXPECT_EQ(list3[5], 0x40);
  EXPECT_EQ(e->effect_data[2].get(), nullptr);
  EXPECT_EQ(e->hit_volume_count, 1);
  EXPECT_EQ(e->kind_bits, kEm19Fighting);
  PartObject* orb = em19_held_orb(e);
  ASSERT_NE(orb, nullptr) << "the equipment list hangs the orb on em19";
  ASSERT_NE(em19_resting_part(e), nullptr);
  Model* m = orb->model.get();
  ASSERT_NE(m, nullptr);
  // The bound on part_count keeps the loop inside a model that has fewer than four parts.
  for (uint32_t i = 0; i < 4 && i < m->part_count; ++i) {
    EXPECT_NE(model_part(m, i)->flags & kPartHidden, 0u) << i;
  }
}

// em19 starts with its shell closed (shell_state 0), so 50 damage costs no hit points and
// open_hits stays 0. The push begins at 30 and the frame that handles the hit already uses one,
// which leaves 29.
TEST_F(Em19, ClosedShellDeflectsAndThinkRunsInThatFrame) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  const int32_t hp = e->hp;
  g_seams.sounds.clear();
  hit_by(e, player, 50);
  run_frames(e, 1);
  EXPECT_EQ(e->hp, hp);
  EXPECT_EQ(sounds_of(0x45001902), 1u);
  EXPECT_EQ(e->think_mode, 1) << "the deflect leaves the think to run";
  EXPECT_EQ(e->push_frames, 29) << "a push over 30 frames, one of them run";
  EXPECT_EQ(em19_work(e)->open_hits, 0);
  EXPECT_EQ(em19_work(e)->shell_state, 0);
}

// The kind's own orb opens the shell: the hit damages and starts the flinch.
TEST_F(Em19, OwnOrbsHitOpensTheShellAndDamages) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  // The attacker makes the difference here: the shell is as closed as in the deflect test, but the
  // hit comes from a part of kind 193 instead of the player.
  GameObject* orb = part_spawn(e, 193, 0, 0, 0, 1);
  ASSERT_NE(orb, nullptr);
  const int32_t hp = e->hp;
  hit_by(e, orb, 50, 5);
  run_frames(e, 1);
  EXPECT_LT(e->hp, hp);
  EXPECT_EQ(e->state, 3);
  EXPECT_EQ(e->sub_state, 5);
  EXPECT_EQ(e->think_mode, 0) << "a started reaction skips the think";
  EXPECT_EQ(em19_work(e)->open_hits, 1);
  EXPECT_EQ(em19_work(e)->shell_state, 3);
  EXPECT_EQ(em19_held_orb(e)->flags & 0x2, 0) << "the held orb hidden";
  EXPECT_NE(em19_resting_part(e)->flags & 0x2, 0) << "the resting part shown";
}

// A damaging hit while the shell closes sets it back to 682: 13 frames from the last hit to
// closed.
TEST_F(Em19, SecondDamagingHitRestartsTheClosing) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  Em19Work& w = *em19_work(e);
  // State 2 lets the player's plain hit do damage. With the shell closed the same hit would be
  // deflected and the closing would never start.
  w.shell_state = 2;
  hit_by(e, player, 10);
  run_frames(e, 1);
  ASSERT_EQ(w.shell_state, 3);
  // The angle has to drop first, or finding 682 after the second hit would not prove a restart.
  run_frames(e, 5);
  EXPECT_LT(w.shell_angle, 682);
  hit_by(e, player, 10);
  run_frames(e, 1);
  EXPECT_EQ(w.shell_angle, 682);
  EXPECT_EQ(w.open_hits, 2);
  // The frame that took the hit counts as the first and leaves the angle at 682. Eleven more make
  // twelve, with the shell still closing, and the thirteenth brings it to 0.
  run_frames(e, 11);
  EXPECT_EQ(w.shell_state, 3) << "still closing at the end of the 12th frame";
  run_frames(e, 1);
  EXPECT_EQ(w.shell_state, 0);
  EXPECT_EQ(w.shell_angle, 0);
}

// The number of revivals chooses the ending: with none em19 starts the ring at step 0, and after
// one it goes to the last stand at step 10 (0x0a in the top byte). The fall itself never leaves hp
// below 1, though 50 damage is far more than the 10 left.
TEST_F(Em19, FallBelowZeroKeepsOneHitPointAndStartsTheRingOrTheLastStand) {
  struct Case {
    uint8_t revivals;
    uint32_t word;
    uint8_t phase;
  } const cases[] = {{0, 0x00000105u, kEm19Ring}, {1, 0x0a000105u, kEm19LastStand}};
  for (const Case& c : cases) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    em19_work(e)->revivals = c.revivals;
    em19_work(e)->shell_state = 2;
    e->hp = 10;
    hit_by(e, player, 50);
    // Called directly, so the state word is read as the handler wrote it, before a frame can
    // advance the step.
    em19_hit_handler(e);
    EXPECT_EQ(e->hp, 1) << int(c.revivals);
    EXPECT_EQ(state_word(e), c.word) << int(c.revivals);
    EXPECT_EQ(e->kind_bits, c.phase);
    EXPECT_EQ(e->target.get(), static_cast<GameObject*>(player));
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em19, LastStandHitSetsTheBeatenFlagAndKeepsTheState) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  e->kind_bits = kEm19LastStand;
  em19_work(e)->shell_state = 2;
  enemy_state_word_set(e, 0x0c000105u);
  // Created after the set-up, so that it reports only the flags this hit changes.
  FlagWatch flags;
  hit_by(e, player, 5);
  EXPECT_EQ(em19_hit_handler(e), 1);
  EXPECT_EQ(flags.set(), std::vector<uint32_t>{3075});
  EXPECT_EQ(e->kind_bits, kEm19Beaten);
  EXPECT_EQ(state_word(e), 0x0c000105u);
}

TEST_F(Em19, DecideInTheLaterPhasesChangesNothing) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  target_set(e, player);
  // The loop walks the phases by number from kEm19Beam to kEm19Beaten, so it depends on their
  // order: a phase in which em19 still chooses moves must not be numbered inside this range.
  for (uint8_t phase = kEm19Beam; phase <= kEm19Beaten; ++phase) {
    e->kind_bits = phase;
    enemy_state_word_set(e, 0x00010000u);
    em19_decide(e);
    EXPECT_EQ(state_word(e), 0x00010000u) << int(phase);
    EXPECT_EQ(e->kind_bits, phase);
  }
}

// Phase 0's rules by height and distance, before any random choice.
TEST_F(Em19, DecideKeepsItsHeightAndWarpsWhenTheTargetIsOutOfReach) {
  struct Case {
    float height;  // em19 above the player
    float z;       // the player's distance ahead
    uint32_t word;
  } const cases[] = {
      {100, 400, 0x0401u},   // too low: move 0
      {300, 400, 0x10000u},  // too high: hover, keeping height
      {200, 100, 0x0601u},   // too near: warp
  };
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  for (const Case& c : cases) {
    e->position = Vec4{0, c.height, 0, 1};
    e->angles.y = 0;
    player->position = Vec4{0, 0, c.z, 1};
    target_set(e, player);
    // em19_decide is called without running a frame, so the distance and angle to the target are
    // written by hand to agree with the positions above.
    e->target_hdist = c.z;
    e->target_angle = 0;
    enemy_state_word_set(e, 0);
    e->kind_bits = kEm19Fighting;
    em19_decide(e);
    EXPECT_EQ(state_word(e), c.word) << c.height << " " << c.z;
  }
  // After a warp the throw is pending.
  enemy_state_word_set(e, 0x0601u);
  // The state word also tells em19_decide which action came last: finding the warp's 0x0601 there,
  // it picks the throw instead of applying the height and distance rules again.
  em19_decide(e);
  EXPECT_EQ(state_word(e), 0x00010501u);
  EXPECT_EQ(e->kind_bits, kEm19ThrowPending);
}

// Index 7 is the last point, so in 0x80b the step on wraps to 0 and em19 lands at (350, 700). In
// 0x302 the index stays 7 and em19 comes back at x 0, z 600, where it was placed.
TEST_F(Em19, WarpMovesOnToTheNextPointOnlyInItsArea) {
  struct Case {
    uint16_t area;
    uint8_t index_before, index_after;
    float x, z;
  } const cases[] = {{kArea, 7, 0, 350, 700}, {0x302, 7, 7, 0, 600}};
  for (const Case& c : cases) {
    EnemyObject* e = make(c.area);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(motions(e, {24, 44, 45}));
    em19_work(e)->warp_index = c.index_before;
    target_set(e, player);
    e->busy = 1;
    enemy_state_word_set(e, 0x0601u);
    uint32_t frames = 0;
    // busy falls to 0 when the action ends; the cap of 200 turns a warp that never ends into a
    // failure instead of a hang.
    while (e->busy != 0 && frames < 200) {
      run_frames(e, 1);
      ++frames;
    }
    EXPECT_LT(frames, 200u);
    EXPECT_EQ(em19_work(e)->warp_index, c.index_after) << std::hex << c.area;
    EXPECT_EQ(e->position.x, c.x) << std::hex << c.area;
    EXPECT_EQ(e->position.z, c.z) << std::hex << c.area;
    EXPECT_EQ(e->flags & 0x42, 0x42) << "shown again";
    EXPECT_EQ(e->target_level, 3);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

class Em19Ring : public Em19 {
 protected:
  // em19 in the defeat's ring wait, the ring centred on the player and growing from 0.
  EnemyObject* ring() {
    EnemyObject* e = make();
    if (e == nullptr) return nullptr;
    e->kind_bits = kEm19Ring;
    e->busy = 1;
    target_set(e, player);
    // Step 3 is the wait on the ring, so the steps before it are skipped and the ring fields they
    // would need are filled in below. ring_phase stays under 2 while the ring grows, and 2 means
    // the outcome is settled.
    enemy_state_word_set(e, 0x03000105u);
    Em19Work& w = *em19_work(e);
    w.ring_active = 1;
    w.ring_phase = 0;
    w.ring_centre = player->position;
    return e;
  }
};

TEST_F(Em19Ring, PlayerAtTheFullRadiusEscapesAndTheLastStandFollows) {
  EnemyObject* e = ring();
  ASSERT_NE(e, nullptr);
  Em19Work& w = *em19_work(e);
  // The radius the ring reaches, found by growing a copy of its sum.
  float radius = 0;
  while (radius < 624.0f) radius += 5.2f;
  // By exact sums 120 steps of 5.2 make 624, but added floats can land slightly off, so the player
  // is put at the radius the same additions reach. Standing exactly on that edge counts as an
  // escape: only a smaller distance is caught.
  player->position = Vec4{radius, 0, 0, 1};
  // ring() centred the ring on the player, so the centre has to be set again once the player has
  // moved.
  w.ring_centre = Vec4{0, 0, 0, 1};
  uint32_t frames = 0;
  while (w.ring_phase < 2 && frames < 400) {
    run_frames(e, 1);
    ++frames;
  }
  ASSERT_EQ(w.ring_phase, 2);
  EXPECT_EQ(w.player_caught, 0);
  EXPECT_EQ(pause_source(kPauseE) & kPausePlayerUpdate, 0u);
  // The escape does not lead to the last stand at once: for 61 more frames the step is still short
  // of 11.
  run_frames(e, 61);
  EXPECT_NE(state_word(e) >> 24, 11u);
  run_frames(e, 1);
  EXPECT_EQ(state_word(e) >> 24, 11u) << "step 10 ran on the 62nd frame and moved on";
  EXPECT_EQ(e->kind_bits, kEm19LastStand);
  EXPECT_EQ(w.ring_active, 0);
}

TEST_F(Em19Ring, CaughtPlayerIsPutBackAndEm19RevivesWithHalfItsHitPoints) {
  EnemyObject* e = ring();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(motions(e, {24, 212}));
  Em19Work& w = *em19_work(e);
  // A distance of 100 is well inside the final radius, so the ring must catch the player.
  player->position = Vec4{100, 0, 0, 1};
  w.ring_centre = Vec4{0, 0, 0, 1};
  uint32_t frames = 0;
  while (w.ring_phase < 2 && frames < 400) {
    run_frames(e, 1);
    ++frames;
  }
  EXPECT_EQ(w.player_caught, 1);
  EXPECT_NE(pause_source(kPauseE) & kPausePlayerUpdate, 0u);
  EXPECT_NE(state_word_a() & 0x800000u, 0u);
  bool flag_seen = false;
  for (frames = 0; frames < 400 && w.ring_phase < 6; ++frames) {
    run_frames(e, 1);
    // The flag goes up and down again before phase 6, so it is polled each frame; a look at the
    // end alone would miss it.
    flag_seen = flag_seen || game_flag_test(3078);
  }
  ASSERT_EQ(w.ring_phase, 6);
  EXPECT_TRUE(flag_seen);
  EXPECT_FALSE(game_flag_test(3078));
  EXPECT_EQ(player->position.x, 500.0f);
  EXPECT_EQ(player->position.z, 1200.0f);
  EXPECT_EQ(e->position.x, 650.0f);
  EXPECT_EQ(e->angles.y, 500);
  EXPECT_EQ(pause_source(kPauseE) & kPausePlayerUpdate, 0u);
  EXPECT_EQ(state_word_a() & 0x800000u, 0u);
  run_frames(e, 3);
  // At difficulty 0 this is 2400 >> 1 = 1200. The revival counted below is what sends the next
  // fall to the last stand instead of another ring.
  EXPECT_EQ(e->hp, e->hp_max >> 1);
  EXPECT_EQ(w.revivals, 1);
  EXPECT_EQ(e->kind_bits, kEm19Fighting);
}

// Removing em19 while its ring holds the player gives the player back.
TEST_F(Em19Ring, RemovalWhileTheRingHoldsThePlayerReleasesIt) {
  EnemyObject* e = ring();
  ASSERT_NE(e, nullptr);
  Em19Work& w = *em19_work(e);
  player->position = Vec4{100, 0, 0, 1};
  w.ring_centre = Vec4{0, 0, 0, 1};
  for (uint32_t frames = 0; w.ring_phase < 2 && frames < 400; ++frames) run_frames(e, 1);
  // Confirms that the hold is on; without it the checks after the removal would pass for nothing.
  ASSERT_NE(pause_source(kPauseE) & kPausePlayerUpdate, 0u);
  // Once unlinked, em19 runs no more frames in which to finish the ring, so the release has to
  // happen in the removal itself.
  enemy_unlink(e);
  EXPECT_EQ(pause_source(kPauseE) & kPausePlayerUpdate, 0u);
  EXPECT_EQ(state_word_a() & 0x800000u, 0u);
}

// Adds the warrior, kind 0x2e, that the beam works on. Its kind_bits are 1 when whole, 2 when in
// pieces and 3 once the beam has raised it.
class Em19Beam : public Em19 {
 protected:
  EnemyObject* warrior() {
    Make m{0x2e};
    m.area = kArea;
    m.position = {0, 0, 900, 1};
    EnemyObject* w = place(m);
    if (w != nullptr) run_frames(w, 1);
    return w;
  }
};

// The warrior in pieces and em19 at half its hit points after a damaging hit: the think turns
// the beam on it.
TEST_F(Em19Beam, ThinkTurnsOnTheWarriorInPieces) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  EnemyObject* w = warrior();
  ASSERT_NE(w, nullptr);
  w->kind_bits = 2;
  e->think_mode = 1;
  e->busy = 0;
  // The think turns to the beam here with a damaging hit taken, hit points at half and the warrior
  // in pieces, all set by hand.
  em19_work(e)->open_hits = 1;
  e->hp = e->hp_max >> 1;
  em19_think(e);
  EXPECT_EQ(state_word(e), 0x05u);
  EXPECT_EQ(e->kind_bits, kEm19Beam);
  EXPECT_EQ(e->target.get(), static_cast<GameObject*>(w));
  // Whole, it is left alone.
  w->kind_bits = 1;
  // The word and phase go back to a free em19 while the hits and hit points stay as they were, so
  // the whole warrior alone explains the different target.
  enemy_state_word_set(e, 0);
  e->kind_bits = kEm19Fighting;
  em19_think(e);
  EXPECT_EQ(e->target.get(), static_cast<GameObject*>(player));
}

// A warrior freed while the beam runs ends the beam as its approach does, and nothing is written
// into the slot it leaves.
TEST_F(Em19Beam, WarriorFreedDuringTheBeamEndsIt) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  EnemyObject* w = warrior();
  ASSERT_NE(w, nullptr);
  w->kind_bits = 2;
  target_set(e, w);
  e->kind_bits = kEm19Beam;
  e->busy = 1;
  // Step 4 puts em19 in the middle of the beam, with the warrior as its target.
  enemy_state_word_set(e, 0x04000005u);
  obj_destroy(w);
  // The warrior is really gone before em19's next frame, so that frame has to notice the lost
  // target before using it.
  obj_remove_marked_all();
  run_frames(e, 1);
  EXPECT_EQ(e->kind_bits, kEm19Fighting);
  EXPECT_EQ(e->busy, 0);
  EXPECT_EQ(e->target.get(), static_cast<GameObject*>(player));
  EXPECT_EQ(em19_work(e)->beam_strikes, 0);
}

// While an event runs in em19's area, event_letter selects which flag the hook answers: letter 0
// takes down 3073 and hides the held orb, letter 1 takes down 3076.
TEST_F(Em19, AreaHookFollowsTheEventsFlags) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  state_word_a() |= kSAEventRuns;
  progress().event_letter = 0;
  PartObject* orb = em19_held_orb(e);
  ASSERT_NE(orb, nullptr);
  // The orb is shown first, so that finding it hidden afterwards is the hook's doing.
  orb->flags |= 0x2;
  game_flag_set(3073);
  FlagWatch flags;
  em19_area_hook(e);
  EXPECT_EQ(flags.cleared(), std::vector<uint32_t>{3073});
  EXPECT_EQ(orb->flags & 0x2, 0);
  progress().event_letter = 1;
  game_flag_set(3076);
  // Takes a new starting point after 3076 was raised, so that only what the hook clears is
  // reported.
  flags.mark();
  em19_area_hook(e);
  EXPECT_EQ(flags.cleared(), std::vector<uint32_t>{3076});
  // Outside its area it does nothing.
  g_AreaState.area = 0x302;
  game_flag_set(3076);
  flags.mark();
  em19_area_hook(e);
  EXPECT_TRUE(flags.cleared().empty());
  state_word_a() &= ~kSAEventRuns;
}

}  // namespace

namespace {

class Em19Act : public Em19 {
 protected:
  // em19 facing the player 400 ahead at its own height band, with scripted motions.
  EnemyObject* ready(std::initializer_list<uint16_t> words, uint16_t frames) {
    EnemyObject* e = make();
    if (e == nullptr || !motions(e, words, frames)) return nullptr;
    // em19 stands at z 600, so z 1000 puts the player 400 ahead.
    player->position = Vec4{0, 0, 1000, 1};
    target_set(e, player);
    e->think_mode = 1;
    return e;
  }
  uint32_t until_idle(EnemyObject* e, uint32_t limit = 400) {
    uint32_t frames = 0;
    while (e->busy != 0 && frames < limit) {
      run_frames(e, 1);
      ++frames;
    }
    return frames;
  }
};

// A glide chosen with parameter 1 plays its loop motion once before the end motion.
TEST_F(Em19Act, GlidePlaysItsLoopOnce) {
  EnemyObject* e = ready({36, 37, 49}, 4);
  ASSERT_NE(e, nullptr);
  e->busy = 1;
  // The third byte is the action's parameter, 1 here; the fast throw's 0x00010102 carries it in
  // the same place.
  enemy_state_word_set(e, 0x00010001u);
  std::vector<uint32_t> loop_frames;
  uint32_t f = 0;
  for (; f < 60 && e->busy != 0; ++f) {
    run_frames(e, 1);
    // There may be no current motion in a frame, and the motion number is the low byte of the word
    // returned.
    if (MotionController* c = e->motion_links.motion_current.get())
      if ((motion_get_current_motion(c) & 0xff) == 37) loop_frames.push_back(f);
  }
  EXPECT_EQ(e->busy, 0);
  ASSERT_FALSE(loop_frames.empty());
  // Counts from the first to the last frame showing motion 37, so a second pass would stretch it
  // to about 8. The limit of 5 leaves one frame of slack.
  const uint32_t loop_length = loop_frames.back() - loop_frames.front() + 1;
  EXPECT_LE(loop_length, 5u) << "one 4-frame loop, not two";
}

// The fast throw that the think starts with parameter 1 ends with busy 0 and no follow-up; its
// release sends an orb of shape 1 toward the target.
TEST_F(Em19Act, FastThrowReleasesItsOrbAndEndsWithoutAFollowUp) {
  EnemyObject* e = ready({82}, 130);
  ASSERT_NE(e, nullptr);
  e->busy = 1;
  enemy_state_word_set(e, 0x00010102u);
  e->kind_bits = kEm19ThrowPending;
  // Other parts of kind 193 may already exist, so the count is compared with this one, and the
  // thrown orb is picked out by its key 0x81.
  const uint32_t before = obj_count(4, 193, kObjMatchAny);
  uint32_t frames = 0;
  while (e->busy != 0 && frames < 400) {
    run_frames(e, 1);
    ++frames;
  }
  EXPECT_LT(frames, 400u);
  // The mask drops the step byte, which moves on during the throw, and keeps the action and its
  // parameter.
  EXPECT_EQ(state_word(e) & 0xffffff, 0x00010102u) << "no move follows";
  EXPECT_EQ(e->kind_bits, kEm19Fighting);
  EXPECT_EQ(obj_count(4, 193, kObjMatchAny), before + 1);
  PartObject* thrown = nullptr;
  for (GameObject* o = obj_first(4); o != nullptr; o = obj_next())
    if (o->kind == 193 && static_cast<PartObject*>(o)->part_key == 0x81)
      thrown = static_cast<PartObject*>(o);
  ASSERT_NE(thrown, nullptr);
  // For a thrown orb this field holds a vector of length 40 and not a point to reach.
  const Vec4& v = thrown->destination;
  EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 40.0f, 0.01f);
  EXPECT_EQ(em19_work(e)->shell_state != 1, true) << "the release closed the shell";
}

// The beam strikes at frame 52 of its strike motion: the warrior rises and the count goes up.
TEST_F(Em19Beam, BeamRaisesTheWarriorAtItsStrikeFrame) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  // At 170 frames the strike motion outlasts the 60-frame loop below, so it can't end before the
  // strike at frame 52.
  ASSERT_TRUE(motions(e, {24, 88, 92, 56, 96}, 170));
  EnemyObject* w = warrior();
  ASSERT_NE(w, nullptr);
  w->kind_bits = 2;
  target_set(e, w);
  e->kind_bits = kEm19Beam;
  e->busy = 1;
  enemy_state_word_set(e, 0x04000005u);
  // Writing the state word skipped the step that would have started the strike motion, so it is
  // started by hand.
  ASSERT_TRUE(motion_.start(e, 92, 0));
  for (uint32_t f = 0; f < 60 && em19_work(e)->beam_strikes == 0; ++f) run_frames(e, 1);
  EXPECT_EQ(em19_work(e)->beam_strikes, 1);
  EXPECT_EQ(w->kind_bits, 3);
  EXPECT_EQ(em19_work(e)->shell_state, 1);
}

}  // namespace

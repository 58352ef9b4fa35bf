// em1b: its set-up by area, the guard, the catch, the push-only hit, the defeat by area, the hit
// volumes' frames, the volley's repeats and the shots' flight.
#include "game/special/em1b.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "game/effect/effect_core.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/player/character_records.h"
#include "sdk/vu0_math.h"
#include "special_harness.h"

namespace {

using enemytest::g_seams;
using specialtest::FlagWatch;
using specialtest::SpecialHit;

// Drives the enemy through its own handlers and thinks and reads the outcome from its state word,
// hit points and volumes. make spawns it in an area and runs the frame that sets it up; hold_still
// then parks it, so that only the hit, motion or flag under test can change it. A hit goes in
// through receive and takes effect when em1b_hit_handler is called. Tests that make an enemy for
// each case destroy it and clear the marked objects before the next one.
class Em1b : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    // These are the flags a defeat sets in areas 0xd0b and 0x713. They start clear so that the
    // defeat test can see them being set.
    game_flag_clear(3073);
    game_flag_clear(3075);
    for (uint32_t j = 0; j < 23; ++j)
      spec_.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, j == 0 ? 0.0f : 5.0f, 0, 0});
    spec_.parts.assign(19, fixture::ModelPartSpec{});
  }
  EnemyObject* make(uint16_t area, uint8_t difficulty = 0, uint8_t spawn_mode = 0) {
    Make m{kEm1bKind};
    m.area = area;
    m.difficulty = difficulty;
    m.spawn_mode = spawn_mode;
    m.position = {1000, 0, 1000, 1};
    m.model = &spec_;
    EnemyObject* e = make_special(m);
    if (e != nullptr) run_frames(e, 1);  // the class routine's init
    return e;
  }
  // An enemy that keeps still: a long wait is running, so neither the think nor a new action
  // starts a motion in the frames a case runs.
  void hold_still(EnemyObject* e) {
    enemy_state_set(e, 0, 0, 0);
    e->step = 1;
    e->busy = 1;
    // The wait of 1000 far outlasts the longest run after a hold, which is nine frames.
    e->kind_word = 1000;
  }
  static bool hidden(GameObject* e, uint32_t part) {
    const ModelPart* p = model_part(e->model.get(), part);
    // A part the model does not have counts as not hidden.
    return p != nullptr && (p->flags & kPartHidden) != 0;
  }
  // Drops the top byte and keeps state, sub state and parameter, the three that word() packs.
  static uint32_t low_word(const GameObject* e) { return state_word(e) & 0xffffff; }
  static constexpr uint32_t word(uint32_t s, uint32_t sub, uint32_t p) {
    // The state sits in the lowest byte: word(3, 33, 1) is 0x012103.
    return s | sub << 8 | p << 16;
  }
  fixture::ModelChunkSpec spec_;
};

TEST_F(Em1b, FormAndHitPointsByAreaSpawnModeAndDifficulty) {
  // In these rows area 0xd0b gives form 1 in spawn modes 0 and 3, while the other two areas give
  // form 0 in mode 0 and form 1 in modes 1 and 2. The hit points follow form and difficulty: at
  // difficulty 2 form 0 has 3500 and form 1 has 4800.
  struct Case {
    uint16_t area;
    uint8_t spawn_mode, difficulty, form;
    int32_t hp;
  } cases[] = {
      {0xd0b, 0, 2, 1, 4800}, {0xd0b, 3, 0, 1, 3000}, {0x713, 0, 2, 0, 3500},
      {0x713, 1, 2, 1, 4800}, {0x209, 0, 3, 0, 4000}, {0x209, 2, 3, 1, 5400},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(c.area, c.difficulty, c.spawn_mode);
    ASSERT_NE(e, nullptr) << std::hex << c.area;
    EXPECT_EQ(e->number, c.form) << std::hex << c.area << " mode " << int(c.spawn_mode);
    EXPECT_EQ(e->hp, c.hp) << std::hex << c.area;
    EXPECT_EQ(e->hp_max, c.hp) << std::hex << c.area;
    obj_destroy(e);
    // Takes the destroyed enemy out before the next case spawns its own.
    obj_remove_marked_all();
  }
}

TEST_F(Em1b, SetUpGivesTwoVolumesOneSphereAndHidesTheSecondBlade) {
  EnemyObject* e = make(0x713);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(em1b_work(e), nullptr);
  EXPECT_EQ(e->hit_volume_count, 2);
  EXPECT_EQ(e->sphere_count, 1);
  EXPECT_TRUE(hidden(e, 18));
  EXPECT_FALSE(hidden(e, 16));
  const HitVolume* v0 = e->hit_volumes[0].get();
  const HitVolume* v1 = e->hit_volumes[1].get();
  ASSERT_NE(v0, nullptr);
  ASSERT_NE(v1, nullptr);
  EXPECT_EQ(v0->rows, 3);
  EXPECT_FLOAT_EQ(v0->start_radius, 11.0f);
  EXPECT_EQ(v0->flags & 0x80000000u, 0x80000000u);
  // Volume 1 is the wide one, 90 against 11; the catch test aims its hits at it.
  EXPECT_FLOAT_EQ(v1->start_radius, 90.0f);
  EXPECT_EQ(e->effect_params[0], 30);
  EXPECT_NE(e->effect_data[0].get(), nullptr);
  EXPECT_EQ(e->think_mode, 1);
}

TEST_F(Em1b, AGuardedHitWithoutGuardBreakingBitsTakesNoHitPoints) {
  // Bits 0x400, 0x2 and 0x1 each break the guard; 0x8000000 does not, so a nonzero flag word alone
  // is not enough.
  struct Case {
    uint32_t flags;
    bool guarded;
  } cases[] = {{0x0, true}, {0x8000000, true}, {0x400, false}, {0x2, false}, {0x1, false}};
  for (const Case& c : cases) {
    EnemyObject* e = make(0xd0b);
    ASSERT_NE(e, nullptr);
    hold_still(e);
    // No frame runs between this line and the handler, so the mark set by hand is still there when
    // the hit is judged.
    e->hit_volumes[0].get()->flags |= 0x8;  // the guard mark of this frame
    e->hit_stop = 9;
    const int32_t hp = e->hp;
    g_seams.sounds.clear();
    receive(e, SpecialHit{player, 300, 5, 0, c.flags, 0, 0, 6});
    // The handler returns nonzero for a guarded hit as well as a damaging one; only the state
    // tells them apart.
    EXPECT_NE(em1b_hit_handler(e), 0) << std::hex << c.flags;
    if (c.guarded) {
      // Sub state 33 is the guard's answer. It also clears the hit stop and leaves the hit points
      // alone.
      EXPECT_EQ(low_word(e), word(3, 33, 1)) << std::hex << c.flags;
      EXPECT_EQ(e->hit_stop, 0);
      EXPECT_EQ(e->hp, hp);
      bool sound = false;
      for (const auto& s : g_seams.sounds) sound |= s.id == 0x2d001b02u;
      EXPECT_TRUE(sound);
    } else {
      // A broken guard ends in sub state 5, the same reaction a defeat gives.
      EXPECT_EQ(low_word(e), word(3, 5, 0)) << std::hex << c.flags;
      EXPECT_LT(e->hp, hp) << std::hex << c.flags;
    }
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em1b, AHitOnTheWideVolumeIsCaughtOnlyFromCatchableDirections) {
  // Directions 8 and 2 are caught, 3 and 6 are not. The last row repeats direction 8 with flag
  // 0x2, which also breaks a guard, and the catch fails.
  struct Case {
    uint8_t direction;
    uint32_t flags;
    bool caught;
  } cases[] = {{3, 0, false}, {8, 0, true}, {2, 0, true}, {6, 0, false}, {8, 0x2, false}};
  for (const Case& c : cases) {
    EnemyObject* e = make(0x713);
    ASSERT_NE(e, nullptr);
    hold_still(e);
    receive(e, SpecialHit{player, 10, 2, 0, c.flags, 1, 0, 4});
    // Written after receive, so that this is the direction the handler reads.
    e->last_hit.direction = c.direction;
    e->hit_volumes[1].get()->record_count = 1;
    em1b_hit_handler(e);
    if (c.caught) {
      EXPECT_EQ(low_word(e), word(3, 32, 0)) << int(c.direction);
      // A catch also makes the enemy untrackable and drops its target level and hit stop to 0.
      EXPECT_EQ(em1b_work(e)->untrackable, 1);
      EXPECT_EQ(e->target_level, 0);
      EXPECT_EQ(e->hit_stop, 0);
    } else {
      // A hit that is not caught may end in another state; the test only rules out the catch.
      EXPECT_NE(low_word(e), word(3, 32, 0)) << int(c.direction);
      EXPECT_EQ(em1b_work(e)->untrackable, 0);
    }
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em1b, APushOnlyHitKeepsTheStateAndLetsTheThinkRun) {
  EnemyObject* e = make(0x713);
  ASSERT_NE(e, nullptr);
  hold_still(e);
  // The whole word is kept, top byte included, since this hit must change no part of it.
  const uint32_t before = state_word(e);
  receive(e, SpecialHit{player, 10, 5, 0, 0x8000, 0, 0, 7});
  // Zero tells the caller that no reaction was started, so the think may still run in this frame.
  EXPECT_EQ(em1b_hit_handler(e), 0);
  EXPECT_EQ(state_word(e), before);
  // The hit's last value, 7, still arrives as hit stop although the state stays.
  EXPECT_EQ(e->hit_stop, 7);
}

TEST_F(Em1b, DefeatSetsTheFlagOfItsArea) {
  struct Case {
    uint16_t area;
    std::vector<uint32_t> flags;
  } cases[] = {{0x713, {3075}}, {0xd0b, {3073}}, {0x209, {}}};
  for (const Case& c : cases) {
    EnemyObject* e = make(c.area);
    ASSERT_NE(e, nullptr);
    hold_still(e);
    e->hp = 1;
    // The watch starts after the set-up, so it reports just the flags this hit sets. Area 0x209
    // must report none.
    FlagWatch watch;
    receive(e, SpecialHit{player, 500, 5, 0, 0, 0, 0, 4});
    EXPECT_NE(em1b_hit_handler(e), 0);
    EXPECT_LT(e->hp, 0);
    EXPECT_EQ(watch.set(), c.flags) << std::hex << c.area;
    EXPECT_EQ(low_word(e), word(3, 5, 0));
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em1b, HitVolumesAreOffExactlyInTheFramesWithTheNoHitEvent) {
  EnemyObject* e = make(0x713);
  ASSERT_NE(e, nullptr);
  // The no-hit bit 0x20 stands at indexes 2, 3, 4 and 7, so the volume has to go off, come back
  // and go off again.
  const std::vector<uint32_t> keys = {0, 0, 0x20, 0x20, 0x20, 0, 0, 0x20, 0, 0};
  enemytest::FakeMotion motion({{24, 12, keys}});
  ASSERT_TRUE(motion.install(e));
  hold_still(e);
  run_frames(e, 3);  // past the guard frames a new enemy starts with
  // Parks the enemy again, as the three frames have used up part of the wait and may have moved
  // the step.
  hold_still(e);
  ASSERT_TRUE(motion.start(e, 24));
  std::vector<bool> off, event;
  for (int f = 0; f < 9; ++f) {
    // What the main reads in the frame: the running motion's keys as the frame starts.
    event.push_back((act::motion_keys(e) & 0x20) != 0);
    run_frames(e, 1);
    const HitVolume* v = e->hit_volumes[0].get();
    off.push_back((v->flags & kHitDisabled) != 0);
  }
  EXPECT_EQ(off, event);
  // Two lists without a single off frame would also be equal, so at least one is required.
  EXPECT_NE(std::count(off.begin(), off.end(), true), 0);
}

TEST_F(Em1b, TheGuardMarksStandOnlyForATargetAheadInAGuardingMotion) {
  struct Case {
    uint32_t key;
    // Angles have 4096 units to a turn: 400 is about 35 degrees and keeps the marks, 600 is about
    // 53 degrees and loses them.
    int32_t target_off;
    bool marked;
  } cases[] = {
      {0x10000000, 0, true}, {0x10000000, 400, true}, {0x10000000, 600, false}, {0, 0, false}};
  for (const Case& c : cases) {
    EnemyObject* e = make(0x713);
    ASSERT_NE(e, nullptr);
    // The key fills all 40 frames, so the result does not depend on which frame the motion has
    // reached.
    enemytest::FakeMotion motion({{24, 40, std::vector<uint32_t>(40, c.key)}});
    ASSERT_TRUE(motion.install(e));
    hold_still(e);
    run_frames(e, 3);  // past the guard frames a new enemy starts with
    hold_still(e);
    ASSERT_TRUE(motion.start(e, 24));
    run_frames(e, 1);
    // Set after the frame and right before the callback, so that the frame cannot replace the
    // angle. The mask wraps it into one turn.
    e->target_angle = uint16_t((e->angles.y + c.target_off) & 0xfff);
    em1b_volume_callback(e);
    // Both volumes must carry both bits of 0x18; a volume with just one of them counts as
    // unmarked.
    for (uint32_t i = 0; i < 2; ++i)
      EXPECT_EQ((e->hit_volumes[i].get()->flags & 0x18u) == 0x18u, c.marked)
          << std::hex << c.key << " off " << std::dec << c.target_off;
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em1b, TheModeHoldKeepsItWaitingForTheTarget) {
  EnemyObject* e = make(0x713);
  ASSERT_NE(e, nullptr);
  enemy_state_set(e, 2, 0, 1);
  // Not busy, the enemy would be free to pick a new action in this frame; the hold bit must send
  // it to state 4 instead.
  e->busy = 0;
  state_word_a() |= 0x10;
  run_frames(e, 1);
  // The word is global, so the bit is cleared before the checks and cannot hold enemies in later
  // tests.
  state_word_a() &= ~0x10u;
  EXPECT_EQ(e->state, 4);
  EXPECT_EQ(e->sub_state, 0);
  EXPECT_EQ(e->busy, 1);
}

TEST_F(Em1b, VolleyRepeatsByLostHitPointsUntilTheTargetGoesDown) {
  // At full hit points there is one volley; with 400 of 2000 left there are five. Hit points below
  // zero, or a target that is down, bring it back to one.
  struct Case {
    int32_t hp_max, hp;
    bool target_down;
    uint32_t volleys;
  } cases[] = {
      {2000, 2000, false, 1}, {2000, 400, false, 5}, {2000, -1, false, 1}, {2000, 400, true, 1}};
  for (const Case& c : cases) {
    EnemyObject* e = make(0x713);
    ASSERT_NE(e, nullptr);
    e->hp_max = c.hp_max;
    e->hp = c.hp;
    // Bit 0x8 of the player's hit state is what counts as down here.
    if (CharacterBlock* b = pl_block_of(player)) b->hit_state = c.target_down ? 0x8 : 0;
    target_set(e, player);
    enemytest::FakeMotion motion({{91, 30, {}}});
    ASSERT_TRUE(motion.install(e));
    enemy_state_set(e, 2, 2, 0);
    e->busy = 1;
    uint32_t volleys = 0;
    // The limit of 400 frames ends the loop if the action never finishes, and the busy check below
    // then fails.
    for (int f = 0; f < 400 && e->busy != 0; ++f) {
      const uint8_t before = e->step;
      run_frames(e, 1);
      // Counts entries into step 2 and not the frames spent in it, so a volley lasting several
      // frames is one.
      if (before != 2 && e->step == 2) ++volleys;
    }
    EXPECT_EQ(volleys, c.volleys) << c.hp << (c.target_down ? " down" : "");
    EXPECT_EQ(e->busy, 0);
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// The form thinks' band choice, with the draws scripted: each case lists the draws its rules take
// in order, first the ones before the band choice (an enemy in its reaction state, on screen; form
// 1 draws one more there while the target is beyond 120).
TEST_F(Em1b, TheFormThinksChooseByBandAndDraw) {
  // A first draw of 1, or a second of 8, leads to word(2, 2, 1) in form 0 before any band is
  // looked at. A target behind skips the band draw. Where a fourth draw picks the attack in sub
  // state 1, form 0 uses it as it is, 2 giving 2, while form 1 lands four higher, 2 giving 6.
  struct Case {
    uint8_t form;
    float distance;
    bool behind;
    std::vector<uint32_t> draws;
    uint32_t word;
  } cases[] = {
      {0, 900, false, {0, 1, 1}, word(1, 0, 1)},    {0, 900, false, {0, 1, 0}, word(1, 0, 0)},
      {0, 700, false, {0, 1, 0}, word(1, 0, 3)},    {0, 700, false, {0, 1, 1}, word(1, 0, 1)},
      {0, 500, false, {0, 1, 0}, word(1, 0, 4)},    {0, 500, false, {0, 1, 1, 2}, word(2, 1, 2)},
      {0, 300, false, {0, 1, 0}, word(1, 0, 5)},    {0, 300, false, {0, 1, 1, 3}, word(2, 1, 3)},
      {0, 300, false, {0, 1, 2, 1}, word(2, 0, 3)}, {0, 100, false, {0, 1, 1}, word(2, 0, 1)},
      {0, 500, true, {0, 1}, word(1, 0, 9)},        {0, 500, false, {1}, word(2, 2, 1)},
      {0, 500, false, {0, 8}, word(2, 2, 1)},       {1, 500, false, {0, 1, 1, 2}, word(2, 1, 6)},
      {1, 500, false, {0, 1, 2, 1}, word(2, 4, 1)}, {1, 300, false, {0, 1, 2}, word(2, 0, 4)},
      {1, 300, false, {0, 1, 0, 3}, word(2, 1, 7)}, {1, 100, false, {0, 0}, word(2, 1, 8)},
      {1, 100, false, {0, 3, 1}, word(2, 3, 1)},    {1, 500, false, {0, 0}, word(2, 2, 0)},
  };
  EnemyObject* e = make(0x713);
  ASSERT_NE(e, nullptr);
  // A view along +z from the origin, the enemy well inside it.
  const float h = std::sqrt(0.5f);
  // Four planes at 45 degrees: the enemy at (0, 0, 1000) gets about -707 against each, and a point
  // with x equal to z lies on the first.
  Vu0SetMatrixRows(Vu0ClipPlaneMatrix, {h, -h, 0, 0}, {0, 0, h, -h}, {-h, -h, -h, -h},
                   {0, 0, 0, 0});
  specialtest::RandomScript random;
  for (const Case& c : cases) {
    e->number = c.form;
    // One enemy serves all the cases, so everything a choice depends on is written anew each time;
    // no frame runs to refresh it.
    if (Model* m = e->model.get()) m->root.row[3] = {0, 0, 1000, 1};
    e->angles.y = 300;
    // 2048 is half a turn, which puts the target exactly behind the facing of 300.
    e->target_angle = uint16_t(c.behind ? 300 + 2048 : 300);
    e->target_distance = e->target_hdist = c.distance;
    g_EffectManager.work.counter = 0;
    enemy_state_set(e, 3, 5, 0);
    std::vector<uint32_t> draws = c.draws;
    // A braced list has its length fixed in the source, so each count is spelled out. The default
    // reads four entries, hence a case needs one to four draws.
    switch (draws.size()) {
      case 1:
        random.rand({draws[0]});
        break;
      case 2:
        random.rand({draws[0], draws[1]});
        break;
      case 3:
        random.rand({draws[0], draws[1], draws[2]});
        break;
      default:
        random.rand({draws[0], draws[1], draws[2], draws[3]});
        break;
    }
    if (c.form == 0)
      em1b_think_form0(e);
    else
      em1b_think_form1(e);
    EXPECT_EQ(low_word(e), c.word)
        << int(c.form) << " at " << c.distance << " draws " << draws.size();
    // The think must use up the script exactly; a draw too many or too few fails even if the
    // chosen state is right.
    EXPECT_EQ(random.rand_draws(), draws.size()) << int(c.form) << " at " << c.distance;
  }
}

TEST_F(Em1b, TheDrawInEndsAtOnceWithoutOrbsAndHoldsWhileTheyLast) {
  for (uint16_t orbs : {0, 3}) {
    EnemyObject* e = make(0x713);
    ASSERT_NE(e, nullptr);
    // The first motion lasts 2 frames and the second 40, so the 20 frames of the loop end well
    // inside the second.
    enemytest::FakeMotion motion({{208, 2, {}}, {209, 40, {}}});
    ASSERT_TRUE(motion.install(e));
    enemy_state_set(e, 5, 0, 0);
    e->busy = 1;
    int frames = 0;
    for (; frames < 20; ++frames) {
      // Written before every frame, so that the count the enemy sees stays the same for the whole
      // case.
      g_EffectManager.work.counter = orbs;
      run_frames(e, 1);
      // The manager holds the enemy as an emulated address, so the pointer is converted before
      // comparing.
      EXPECT_EQ(g_EffectManager.work.accumulator, emu::to_addr(e)) << "the absorber";
      if (e->busy == 0) break;
    }
    if (orbs == 0) {
      EXPECT_EQ(e->step, 3) << "ended in the first frame of its second motion";
      EXPECT_LT(frames, 6);
    } else {
      EXPECT_EQ(e->busy, 1) << "held while the orbs last and its motion runs";
      EXPECT_EQ(e->step, 2);
    }
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// The yaw is in the upper half of the packed angles; the mask keeps it within 0 to 4095.
int32_t heading(const Vec4& v) { return int32_t(calc_vec_to_angles(v) >> 16) & 0xfff; }
float length(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// Signed difference of two headings, wrapped to -2048 to 2047: shifting by 4 puts the 12-bit angle
// at the top of 16 bits, and the shift back extends its sign. For 10 and 4090 it gives 16, not
// -4080.
int32_t turn(int32_t a, int32_t b) { return int16_t(uint16_t((a - b) << 4)) >> 4; }

TEST_F(Em1b, AShotWithoutATargetFliesAlongTheFacing) {
  EnemyObject* e = make(0x713);
  ASSERT_NE(e, nullptr);
  hold_still(e);
  // A quarter turn faces +x, so the whole speed of 22 must show in x.
  e->angles.y = 1024;
  run_frames(e, 1);
  // Cleared after the frame, so that the frame cannot pick a target again before the shot.
  e->target = {};
  GameObject* shot = em1b_shot_spawn(e, 3);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->kind, 0xd1);
  EXPECT_NEAR(shot->destination.x, 22.0f, 0.01f);
  EXPECT_NEAR(shot->destination.y, 0.0f, 0.01f);
  EXPECT_NEAR(shot->destination.z, 0.0f, 0.01f);
}

TEST_F(Em1b, ShotsAtATargetKeepThePitchAndSpreadAboutTheFacing) {
  EnemyObject* e = make(0x713);
  ASSERT_NE(e, nullptr);
  hold_still(e);
  e->angles.y = 200;
  run_frames(e, 1);
  player->position = {1600, 150, 1300, 1};
  target_set(e, player);
  // Types 1 and 2 leave the facing by 56 units, about 5 degrees, to either side; type 3 flies at
  // 17 here, but at 22 without a target.
  struct Case {
    uint32_t type;
    float speed;
    int32_t off_facing;
  } cases[] = {{0, 22.0f, 0}, {3, 17.0f, 0}, {1, 17.0f, 56}, {2, 17.0f, -56}};
  Vec4 aim = player->position;
  // The expected aim is the root of the player's model, and the object's own position only when it
  // has no model.
  if (const Model* m = player->model.get()) aim = m->root.row[3];
  const Vec4 from_enemy{aim.x - e->position.x, 0, aim.z - e->position.z, 0};
  for (const Case& c : cases) {
    GameObject* shot = em1b_shot_spawn(e, c.type);
    ASSERT_NE(shot, nullptr);
    const Vec4& v = shot->destination;
    // Turned by d = yaw - (the angle from the enemy to the target) off the line from the shot.
    const Vec4 from_shot{aim.x - shot->position.x, 0, aim.z - shot->position.z, 0};
    // With the aim at the player's position, the line from the enemy is 600 by 300, a heading of
    // about 722, so d is about -522. Adding d to the line from the shot gives the expected
    // heading, which differs from the facing by the shot's offset from the enemy.
    const int32_t d = turn(200, heading(from_enemy));
    EXPECT_NEAR(length(v), c.speed, 0.01f) << c.type;
    // One unit of tolerance covers the rounding of angles to whole units.
    EXPECT_NEAR(turn(heading(v), heading(from_shot) + d), c.off_facing, 1) << c.type;
    EXPECT_GT(v.y, 0.0f) << "the pitch toward the raised target stays";
  }
}

}  // namespace

// em1d's actions on scripted motions: the attack selector and the chains by difficulty, the fan
// throw, the command roar, the part loop, the weakened fall through the down to the recovery,
// the grab's press count, the dives' destinations and the death's fade to its end.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "em1d_world.h"
#include "game/area/ascr_helpers.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/wp97_blade.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/special/em1d_act_internal.h"

namespace {

using em1dtest::Em1d;
using enemytest::MotionScript;

// Keys of a motion `length` frames long: `key` on each listed frame.
std::vector<uint32_t> keys(uint16_t length,
                           std::initializer_list<std::pair<uint16_t, uint32_t>> at) {
  std::vector<uint32_t> k(length, 0);
  for (const auto& [frame, key] : at) k[frame] |= key;
  return k;
}
MotionScript script(uint16_t motion, uint16_t length,
                    std::initializer_list<std::pair<uint16_t, uint32_t>> at = {}) {
  return MotionScript{motion, length, keys(length, at), {}};
}

uint32_t track_motion(EnemyObject* e) {
  MotionController* c = e->motion_links.motion_current.get();
  return c != nullptr && c->kind == 1
             ? motion_get_track_motion(static_cast<MotionControllerLayers*>(c), 0)
             : 0xffff;
}
// The state word without its step.
uint32_t word(const EnemyObject* e) { return enemy_state_word(e) & 0xffffff; }

void start(EnemyObject* e, uint8_t state, uint8_t sub, uint8_t param = 0) {
  enemy_state_set(e, state, sub, param);
  e->busy = 1;
}

class Em1dAct : public Em1d {
 protected:
  // Frames until the predicate holds (at most `limit`); the frames it took, or limit + 1.
  template <typename F>
  uint32_t until(EnemyObject* e, F done, uint32_t limit = 600) {
    for (uint32_t n = 1; n <= limit; ++n) {
      run_frames(e, 1);
      if (done()) return n;
    }
    return limit + 1;
  }
  static std::set<GameObject*> parts(uint8_t kind) {
    std::set<GameObject*> out;
    for (GameObject* o = obj_first(4); o != nullptr; o = obj_next())
      if (o->kind == kind) out.insert(o);
    return out;
  }
};

// From difficulty 2 attack 0 is chain 0 in the frame it starts; below, the record's swing.
TEST_F(Em1dAct, AttackZeroIsTheChainFromDifficultyTwo) {
  struct Case {
    uint8_t difficulty;
    uint32_t word_after_one;  // state, sub-state, parameter after the first frame
    uint16_t from;            // the frame motion 80 starts from
  } cases[] = {{0, 0x000002, 0}, {2, 0x000102, 6}, {3, 0x000102, 12}};
  for (const Case& c : cases) {
    EnemyObject* e = make(c.difficulty);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(scripted(e, {script(80, 200)}));
    start(e, 2, 0, 0);
    run_frames(e, 1);
    EXPECT_EQ(word(e), c.word_after_one) << int(c.difficulty);
    if (c.word_after_one == 0x000102) {
      EXPECT_EQ(e->busy, 1);
      run_frames(e, 1);
      EXPECT_EQ(e->chain_index, 0);
    }
    EXPECT_EQ(track_motion(e), 80u) << int(c.difficulty);
    auto* l = static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get());
    EXPECT_GE(motion_get_frame(l, 0), c.from);
    EXPECT_LE(motion_get_frame(l, 0), c.from + 1);
    EXPECT_EQ(e->hit_state & 0xc, 4u);
  }
}

// Chain 0 at difficulty 3 runs 80, 81 and 84 and ends; the records hand over at their frames.
TEST_F(Em1dAct, ChainZeroAtDifficultyThree) {
  EnemyObject* e = make(3);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(scripted(e, {script(80, 200), script(81, 200), script(84, 300)}));
  start(e, 2, 1, 0);
  std::vector<uint32_t> seen;
  const uint32_t n = until(e, [&] {
    if (seen.empty() || seen.back() != track_motion(e)) seen.push_back(track_motion(e));
    return e->busy == 0;
  });
  EXPECT_EQ(seen, (std::vector<uint32_t>{80, 81, 84}));
  // 85 - 12 frames of 80, 40 of 81, 170 - 50 of 84.
  EXPECT_NEAR(double(n), 73.0 + 40.0 + 120.0, 3.0);
  EXPECT_EQ(e->hit_param, 4);
}

// The fan: n parts 4096 / n apart from yaw + 0x600 downward, timers (128 / n) k + 50.
TEST_F(Em1dAct, FanThrowSpacingAndTimers) {
  struct Case {
    uint8_t difficulty;
    int32_t n, spacing, timer_step;
  } cases[] = {{0, 4, 1024, 32}, {3, 10, 409, 12}};
  for (const Case& c : cases) {
    EnemyObject* e = make(c.difficulty);
    ASSERT_NE(e, nullptr);
    std::vector<uint32_t> strike(40, 0x8);
    ASSERT_TRUE(scripted(e, {MotionScript{110, 40, strike, {}}, script(111, 10), script(112, 10)}));
    start(e, 2, 0, 14);
    const int32_t yaw = e->angles.y;
    std::set<GameObject*> known = parts(0x97);
    struct Thrown {
      uint8_t number;
      Vec4 goal;
      uint16_t timer;
    };
    std::vector<Thrown> thrown;
    for (int f = 0; f < 45 && e->step < 2; ++f) {
      run_frames(e, 1);
      for (GameObject* p : parts(0x97))
        if (known.insert(p).second) {
          const auto* w = reinterpret_cast<const BladeWork*>(p->extra_work.get());
          ASSERT_NE(w, nullptr);
          thrown.push_back({p->number, w->goal, w->timer0});
        }
    }
    ASSERT_EQ(thrown.size(), size_t(c.n)) << int(c.difficulty);
    EXPECT_EQ(e->angles.y, yaw) << "no turn without the steering key";
    const Vec4& base = e->second_vector;
    for (int32_t k = 0; k < c.n; ++k) {
      const Thrown& t = thrown[k];
      EXPECT_EQ(t.number, k);
      EXPECT_EQ(t.timer, c.timer_step * k + 50) << k;
      EXPECT_NEAR(t.goal.y, base.y + 180.0f, 0.01f);
      EXPECT_NEAR(std::hypot(t.goal.x - base.x, t.goal.z - base.z), 200.0f, 0.05f);
      const int32_t want = (yaw - c.spacing * k + 0x600) & 0xfff;
      const int32_t got = angle_of_points(base.x, base.z, t.goal.x, t.goal.z);
      const int32_t d = ((got - want + 2048) & 0xfff) - 2048;
      EXPECT_LE(std::abs(d), 1) << "part " << k << " at difficulty " << int(c.difficulty);
    }
    EXPECT_NE(e->frame_flags & 0x800, 0u);
  }
}

// The roar's draw c = 1 becomes 4 at difficulty 0 with the player's flag 0x8000; with no minion
// alive the roar goes from its waiting motion straight to motion 91.
TEST_F(Em1dAct, CommandRoarRemapAndNoMinions) {
  EnemyObject* e = make(0);
  ASSERT_NE(e, nullptr);
  Em1dWork* w = em1d_work(e);
  ASSERT_TRUE(
      scripted(e, {script(87, 3), script(89, 10, {{4, 0x1}}), script(88, 300), script(91, 10)}));
  pl_block_of(player)->player_flags |= 0x8000;
  specialtest::RandomScript rs;
  start(e, 2, 0, 6);
  ASSERT_LE(until(
                e, [&] { return e->step == 2; }, 20),
            20u);
  rs.rand({1});
  ASSERT_LE(until(
                e, [&] { return w->command_taken != kEm1dNoCommand; }, 20),
            20u);
  EXPECT_EQ(w->command_code, 4);
  EXPECT_EQ(w->command_timer, 210);
  EXPECT_EQ(em1d::kind_timer(e), 250);
  EXPECT_EQ(em1d::kind_timer2(e), 210);
  ASSERT_LE(until(
                e, [&] { return e->step == 3; }, 20),
            20u);
  EXPECT_EQ(track_motion(e), 88u);
  run_frames(e, 1);
  EXPECT_EQ(e->step, 6);
  EXPECT_EQ(track_motion(e), 91u);
  EXPECT_LE(until(
                e, [&] { return e->busy == 0; }, 20),
            20u);
}

// Without the player's flag the same draw gives command 4 for 410 frames and a roar of 450.
TEST_F(Em1dAct, CommandRoarWithoutTheRemap) {
  EnemyObject* e = make(0);
  ASSERT_NE(e, nullptr);
  Em1dWork* w = em1d_work(e);
  ASSERT_TRUE(scripted(e, {script(87, 3), script(89, 10, {{4, 0x1}}), script(88, 300)}));
  pl_block_of(player)->player_flags &= ~0x8000u;
  specialtest::RandomScript rs;
  start(e, 2, 0, 6);
  ASSERT_LE(until(
                e, [&] { return e->step == 2; }, 20),
            20u);
  rs.rand({3});
  ASSERT_LE(until(
                e, [&] { return w->command_taken != kEm1dNoCommand; }, 20),
            20u);
  EXPECT_EQ(w->command_code, 7);
  EXPECT_EQ(em1d::kind_timer(e), 290);
  EXPECT_EQ(w->command_timer, 20);
}

// Difficulty 3 loops three times: three ground waves, two loop-backs from frame 70 of 123.
TEST_F(Em1dAct, PartLoopAtDifficultyThree) {
  EnemyObject* e = make(3);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(scripted(
      e, {script(122, 10), script(123, 90, {{73, 0x8}, {76, 0x1}}), script(124, 12, {{3, 0x1}})}));
  start(e, 2, 0, 11);
  uint32_t before = obj_count(4, 0x9b, 0), waves = 0, loops = 0;
  uint8_t step = 0;
  for (int f = 0; f < 600 && e->busy != 0; ++f) {
    run_frames(e, 1);
    // A wave lives only a few frames: count the rises.
    const uint32_t alive = obj_count(4, 0x9b, 0);
    waves += alive > before ? alive - before : 0;
    before = alive;
    if (step == 3 && e->step == 2) {
      ++loops;
      auto* l = static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get());
      EXPECT_GE(motion_get_frame(l, 0), 70);
      EXPECT_EQ(track_motion(e), 123u);
    }
    step = e->step;
  }
  EXPECT_EQ(e->busy, 0);
  EXPECT_EQ(waves, 3u);
  EXPECT_EQ(loops, 2u);
}

// The weakened fall holds no_hit_frames at 2 until its signal, arms the player, falls into the
// down, and the unused down ends in the recovery to half the hit points.
TEST_F(Em1dAct, WeakenedFallDownAndRecovery) {
  EnemyObject* e = make(1);
  ASSERT_NE(e, nullptr);
  Em1dWork* w = em1d_work(e);
  ASSERT_TRUE(scripted(e, {script(149, 20, {{10, 0x1}}), script(136, 6), script(138, 400),
                           script(139, 6), script(214, 12, {{3, 0x8}, {6, 0x1}})}));
  e->hp = 40000;
  start(e, 3, 20);
  uint32_t held = 0;
  const uint32_t signal = until(e, [&] {
    if (!(w->em1d_flags & kEm1dWeakened)) held += e->no_hit_frames == 2 ? 1 : 0;
    return (w->em1d_flags & kEm1dWeakened) != 0;
  });
  EXPECT_EQ(held, signal - 2) << "held at 2 every frame after the first and before the signal";
  EXPECT_NEAR(double(signal), 11.0, 1.0);
  EXPECT_NE(pl_block_of(player)->player_flags & 0x40000, 0u);
  EXPECT_EQ(w->down_timer, 300);

  ASSERT_LE(until(
                e, [&] { return word(e) == 0x1603; }, 40),
            40u);
  const uint32_t down = until(
      e, [&] { return e->state == 5; }, 400);
  EXPECT_NEAR(double(down), 300.0 + 6.0, 3.0);
  EXPECT_EQ(word(e), 0x0205u) << "the recovery";
  EXPECT_EQ(pl_block_of(player)->player_flags & 0x40000, 0u) << "the window closes";
  ASSERT_LE(until(
                e, [&] { return e->busy == 0; }, 30),
            30u);
  EXPECT_EQ(e->hp, 60000);
  EXPECT_EQ(w->em1d_flags & (kEm1dWeakened | kEm1dRecall | kEm1dNoKnockdown), 0u);
}

// The player's special state during the down: the get-up leads into the transformation.
TEST_F(Em1dAct, DownUsedByThePlayerTransforms) {
  EnemyObject* e = make(1);
  ASSERT_NE(e, nullptr);
  Em1dWork* w = em1d_work(e);
  ASSERT_TRUE(scripted(e, {script(138, 400), script(139, 6), script(208, 40)}));
  w->em1d_flags |= kEm1dWeakened;
  w->down_timer = 300;
  start(e, 3, 22);
  run_frames(e, 5);
  pl_block_of(player)->weapon_kind = 58;
  EXPECT_LE(until(
                e, [&] { return e->state == 5; }, 20),
            20u);
  EXPECT_EQ(word(e), 0x0505u);
  run_frames(e, 1);
  EXPECT_NE(w->em1d_flags & kEm1dPhase2, 0u);
  EXPECT_EQ(e->think_sub, 2);
}

// Presses against a needed count of 60 (difficulty 3 with the draw 10): 60 throw, 36 escape,
// fewer break.
TEST_F(Em1dAct, GrabPressesDecideTheOutcome) {
  struct Case {
    uint16_t presses;
    uint8_t step;
  } cases[] = {{60, 0}, {61, 0}, {36, 1}, {35, 2}, {0, 2}};
  for (const Case& c : cases) {
    EnemyObject* e = make(3);
    ASSERT_NE(e, nullptr);
    specialtest::RandomScript rs;
    rs.rand({10});
    player->sub_state = 0;
    em1d_grab_player_step(player);
    ASSERT_EQ(player->sub_state, 1);
    player->sub_state = 2;
    // The struggle keeps its press count on the player.
    player->think_timer = c.presses;
    pl_block_of(player)->attack_row = 0;
    EXPECT_EQ(em1d_grab_player_step(player), 0);
    EXPECT_EQ(player->sub_state, 3);
    EXPECT_EQ(player->step, c.step) << c.presses;
    EXPECT_EQ(pl_block_of(player)->attack_row, c.step == 0 ? 0xa6 : 0);
  }
}

// A sub-state-9 dive at difficulty 0: on the 600 ring on the far side from the player, the rise
// back to the starting height, then the fan.
TEST_F(Em1dAct, DiveNineEndsOnTheRingFarFromThePlayer) {
  EnemyObject* e = make(0);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(scripted(e, {script(41, 6), script(42, 30, {{20, 0x1}})}));
  player->position = Vec4{kEm1dArenaCentre.x, e->position.y, kEm1dArenaCentre.z + 300, 1};
  const float height = model_joint(e->model.get(), 0)->local.row[3].y;
  start(e, 5, 9);
  float lowest = height;
  const uint32_t n = until(
      e,
      [&] {
        lowest = std::min(lowest, model_joint(e->model.get(), 0)->local.row[3].y);
        return e->state != 5;
      },
      200);
  ASSERT_LE(n, 200u);
  EXPECT_EQ(word(e), 0x0e0002u) << "attack 14 follows";
  EXPECT_NEAR(e->position.x, kEm1dArenaCentre.x, 1.0f);
  EXPECT_NEAR(e->position.z, kEm1dArenaCentre.z - 600.0f, 1.0f);
  EXPECT_NEAR(lowest, height - 200.0f, 0.01f);
  EXPECT_NEAR(model_joint(e->model.get(), 0)->local.row[3].y, height, 0.01f)
      << "a dive ends at the height it began with";
}

// Beyond the player: straight on, else a quarter turn either way, else the arena centre.
TEST_F(Em1dAct, DiveDestinationBeyondThePlayer) {
  struct Case {
    bool wall_ahead, box;
    float x, z;  // the destination
  } cases[] = {{false, false, 4000, 5100},
               {true, false, 4500, 4600},
               {false, true, kEm1dArenaCentre.x, kEm1dArenaCentre.z}};
  for (const Case& c : cases) {
    EnemyObject* e = make(0, false, Vec4{4000, 0, 4000, 1});
    ASSERT_NE(e, nullptr);
    flat_floor(0);
    if (c.wall_ahead) wall_box(3950, 4800, 4050, 4900);
    if (c.box) wall_box(3600, 4200, 4400, 5000);
    e->position = Vec4{4000, 0, 4000, 1};
    player->position = Vec4{4000, 0, 4600, 1};
    e->sub_state = 1;
    Vec4 out{};
    em1d_dive_destination(e, &out, 10);
    EXPECT_NEAR(out.x * 10, c.x - 4000, 0.5f) << c.wall_ahead << c.box;
    EXPECT_NEAR(out.z * 10, c.z - 4000, 0.5f) << c.wall_ahead << c.box;
    EXPECT_EQ(out.y, 0.0f);
  }
}

// The death: its fade runs all 200 frames even though the motion and its 30 frames are shorter,
// then the body is handed over with flag 371 and the white fade.
TEST_F(Em1dAct, DeathFadesToItsEndBeforeTheHandOver) {
  EnemyObject* e = make(0);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(scripted(e, {script(184, 10, {{3, 0x1}, {6, 0x1}})}));
  ScreenEffectModule* water = screfc_add_module(18, 1);
  ASSERT_NE(water, nullptr);
  game_flag_clear(371);
  game_record().flag_word &= ~kFlagFadeWhite;
  const size_t shakes = enemytest::g_seams.shakes.size();
  e->hp = -1;
  start(e, 3, 21);
  std::vector<float> levels;
  std::vector<uint8_t> waters;
  for (int f = 0; f < 260 && e->routine != 2; ++f) {
    run_frames(e, 1);
    levels.push_back(ascr_color_correction_level());
    waters.push_back(water->at<uint8_t>(39));
    if (e->routine != 2) EXPECT_FALSE(game_flag_test(371)) << f;
  }
  ASSERT_EQ(e->routine, 2);
  ASSERT_GE(levels.size(), 200u);
  EXPECT_FLOAT_EQ(levels[0], 1.0f);
  EXPECT_EQ(waters[0], 32);
  EXPECT_NEAR(levels[100], 0.5f, 1e-5f);
  EXPECT_EQ(waters[100], 16);
  EXPECT_NEAR(levels[199], 0.005f, 1e-6f);
  EXPECT_EQ(waters[199], 0);
  EXPECT_EQ(levels.size(), 201u) << "handed over in the frame after the last step";
  EXPECT_EQ(water->enable, 0);
  EXPECT_TRUE(game_flag_test(371));
  EXPECT_NE(game_record().flag_word & kFlagFadeWhite, 0u);
  EXPECT_EQ(em1d_loop_sound(), 0u);
  EXPECT_EQ(enemytest::g_seams.shakes.size() - shakes, 2u)
      << "a shake at each of the motion's two signals";
}

}  // namespace

namespace {

// The rush moves 50 a frame for 10 frames along the yaw at difficulty 0, signalling 0x180.
TEST_F(Em1dAct, RushCoversItsDistance) {
  EnemyObject* e = make(0);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(scripted(e, {script(114, 8), script(115, 40), script(116, 8)}));
  e->angles.y = 0;
  start(e, 2, 0, 10);
  ASSERT_LE(until(
                e, [&] { return e->step == 3; }, 40),
            40u);
  const float z = e->position.z;
  uint32_t rushing = 0;
  until(e, [&] {
    rushing += (e->frame_flags & 0x180) == 0x180 ? 1 : 0;
    return e->step != 3;
  });
  EXPECT_EQ(rushing, 10u) << "every frame of the run";
  EXPECT_NEAR(e->position.z - z, 500.0f, 1.0f);
  EXPECT_EQ(track_motion(e), 116u);
}

// Held by the player: an interaction that ends at once is the escape; the player's break (step
// 2 of its last sub-state) leads into attack 9.
TEST_F(Em1dAct, GrabbedEscapeAndBreak) {
  struct Case {
    bool interacting;
    uint8_t player_step;
    uint32_t motion, word_after;
  } cases[] = {{false, 0, 210, 0}, {true, 2, 212, 0x090002}};
  for (const Case& c : cases) {
    EnemyObject* e = make(0);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(scripted(e, {script(209, 4), script(210, 6), script(212, 6), script(80, 100)}));
    if (c.interacting) {
      Em1dWork* w = em1d_work(e);
      w->em1d_flags |= kEm1dGrabWindow;
      e->target_angle = uint16_t(e->angles.y);
      specialtest::SpecialHit h;
      h.attacker = player;
      h.damage = 10;
      receive(e, h);
      e->last_hit.param20 = uint32_t(-1);
      em1d_hit_handler(e);
      ASSERT_EQ(word(e), 0x0005u);
      e->busy = 1;
    } else {
      start(e, 5, 0);
    }
    bool saw = false;
    until(
        e,
        [&] {
          if (c.interacting && e->parameter == 2) {
            player->sub_state = 3;
            player->step = c.player_step;
          }
          saw = saw || track_motion(e) == c.motion;
          return e->state != 5 || e->busy == 0;
        },
        60);
    EXPECT_TRUE(saw) << c.motion;
    if (c.word_after != 0)
      EXPECT_EQ(word(e), c.word_after);
    else
      EXPECT_EQ(e->busy, 0);
  }
}

// The guard opens the grab window at its signal and, facing the player, strikes with row 11.
TEST_F(Em1dAct, GuardOpensTheGrabWindow) {
  EnemyObject* e = make(0);
  ASSERT_NE(e, nullptr);
  Em1dWork* w = em1d_work(e);
  ASSERT_TRUE(scripted(e, {script(102, 20, {{14, 0x8}}), script(103, 100), script(104, 20)}));
  player->position = Vec4{e->position.x, e->position.y, e->position.z + 400, 1};
  e->angles.y = 0;
  start(e, 5, 3);
  ASSERT_LE(until(
                e, [&] { return (w->em1d_flags & kEm1dGrabWindow) != 0; }, 30),
            30u);
  EXPECT_EQ(e->step, 1);
  const uint32_t held = until(
      e, [&] { return e->step == 4; }, 80);
  EXPECT_NEAR(double(held), 6.0 + 40.0, 3.0);
  EXPECT_EQ(track_motion(e), 104u);
  EXPECT_EQ(e->hit_param, 11);
  EXPECT_EQ(w->em1d_flags & kEm1dGrabWindow, 0u);
}

// The summon: minions after the first motion, command 5 for 30 frames, 150 frames of the second,
// then the roar at its commanding step.
TEST_F(Em1dAct, SummonHandsOverToTheRoar) {
  EnemyObject* e = make(1);
  ASSERT_NE(e, nullptr);
  Em1dWork* w = em1d_work(e);
  ASSERT_TRUE(scripted(e, {script(87, 6), script(88, 400), script(89, 20)}));
  start(e, 5, 4);
  ASSERT_LE(until(
                e, [&] { return e->step == 2; }, 20),
            20u);
  EXPECT_EQ(minions(), 4u);
  EXPECT_EQ(w->command_code, 5);
  const uint32_t n = until(
      e, [&] { return e->state == 2; }, 200);
  EXPECT_EQ(n, 150u);
  EXPECT_EQ(enemy_state_word(e), 0x02060002u);
  EXPECT_EQ(track_motion(e), 89u);
}

// The transformation's signal steps: the second loop sound, the water effect and the colour
// levels; phase 2 for good.
TEST_F(Em1dAct, TransformationSteps) {
  EnemyObject* e = make(1);
  ASSERT_NE(e, nullptr);
  Em1dWork* w = em1d_work(e);
  ASSERT_TRUE(scripted(e, {script(208, 40, {{5, 0x1}, {10, 0x1}, {15, 0x1}, {20, 0x1}})}));
  ScreenEffectModule* water = screfc_add_module(18, 1);
  ASSERT_NE(water, nullptr);
  water->enable = 0;
  start(e, 5, 5);
  ASSERT_LE(until(
                e, [&] { return e->step == 2; }, 20),
            20u);
  EXPECT_EQ(em1d_loop_sound(), 0x1406080fu);
  EXPECT_EQ(water->enable, 1);
  EXPECT_EQ(water->at<uint8_t>(39), 0x20);
  EXPECT_FLOAT_EQ(ascr_color_correction_level(), 1.5f);
  EXPECT_NE(e->frame_flags & 0x80, 0u);
  ASSERT_LE(until(
                e, [&] { return e->step == 3; }, 20),
            20u);
  EXPECT_FLOAT_EQ(ascr_color_correction_level(), 1.25f);
  ASSERT_LE(until(
                e, [&] { return e->busy == 0; }, 40),
            40u);
  EXPECT_EQ(e->step, 4);
  EXPECT_EQ(w->em1d_flags & (kEm1dPhase2 | kEm1dNoKnockdown), kEm1dPhase2);
  EXPECT_EQ(e->think_mode, 1);
  EXPECT_EQ(e->think_sub, 2);
}

// The landing shakes the screen in every state.
TEST_F(Em1dAct, LandingShakes) {
  EnemyObject* e = make(0);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(scripted(e, {script(82, 30, {{5, 0x800000}})}));
  enemytest::g_seams.shakes.clear();
  start(e, 2, 0, 2);
  run_frames(e, 10);
  ASSERT_EQ(enemytest::g_seams.shakes.size(), 1u);
  const auto& s = enemytest::g_seams.shakes[0];
  EXPECT_EQ(s.mode, 0);
  EXPECT_EQ(s.x, 0x300);
  EXPECT_EQ(s.y, 0x600);
  EXPECT_EQ(s.frames, 10);
}

}  // namespace

namespace {

// The blade's second volume grows from 100 to 350 over the ten frames after the signal.
TEST_F(Em1dAct, BladeGrowsItsSecondVolume) {
  EnemyObject* e = make(0);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(scripted(e, {script(85, 40, {{3, 0x8}})}));
  GameObject* blade = part_find(e, kEm1dWeaponKind, 0);
  ASSERT_NE(blade, nullptr);
  ASSERT_GE(blade->hit_volume_count, 2);
  const HitVolume* v = blade->hit_volumes[1].get();
  ASSERT_NE(v, nullptr);
  start(e, 2, 0, 5);
  run_frames(e, 1);
  EXPECT_FLOAT_EQ(v->start_radius, 100.0f);
  EXPECT_EQ(e->hit_param, 5);
  std::vector<float> radii;
  for (int f = 0; f < 16; ++f) {
    run_frames(e, 1);
    if (radii.empty() || radii.back() != v->start_radius) radii.push_back(v->start_radius);
  }
  ASSERT_EQ(radii.size(), 11u);
  for (size_t i = 0; i < radii.size(); ++i) EXPECT_FLOAT_EQ(radii[i], 100.0f + 25.0f * i) << i;
  EXPECT_FLOAT_EQ(v->end_radius, 350.0f);
}

// The flinches by side: front 128 (strong 145), the rest 129 (146).
TEST_F(Em1dAct, FlinchMotionsBySide) {
  struct Case {
    uint8_t sub, side;
    uint32_t motion;
  } cases[] = {{0, 0, 128}, {0, 1, 129}, {0, 2, 129}, {5, 3, 129}, {1, 0, 145}, {1, 2, 146}};
  for (const Case& c : cases) {
    EnemyObject* e = make(0);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(scripted(e, {script(128, 10), script(129, 10), script(145, 10), script(146, 10)}));
    e->last_hit.direction_class = c.side;
    start(e, 3, c.sub);
    run_frames(e, 1);
    EXPECT_EQ(track_motion(e), c.motion) << int(c.sub) << " " << int(c.side);
    EXPECT_LE(until(
                  e, [&] { return e->busy == 0; }, 20),
              20u);
  }
}

}  // namespace

namespace {

// Chain 1's blade glow: the strike keys open and close it, and its signal follows the record
// (kind 0, then kind 1).
TEST_F(Em1dAct, ChainOneGlowFollowsTheRecord) {
  EnemyObject* e = make(1);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(scripted(
      e, {script(93, 100, {{10, 0x8}, {30, 0x8}}), script(94, 40, {{5, 0x8}, {15, 0x8}})}));
  start(e, 2, 1, 1);
  uint32_t first = 0, second = 0;
  until(
      e,
      [&] {
        first += (e->frame_flags & 0x3000) == 0x1000 ? 1 : 0;
        second += (e->frame_flags & 0x3000) == 0x2000 ? 1 : 0;
        return e->busy == 0;
      },
      200);
  EXPECT_EQ(e->busy, 0);
  EXPECT_NEAR(double(first), 20.0, 1.0);
  EXPECT_NEAR(double(second), 10.0, 1.0);
  EXPECT_EQ(em1d_work(e)->em1d_flags & kEm1dGlow, 0u) << "off once the action ends";
}

// Held, em1d stands 203.88 from the player, turned 139 past facing it.
TEST_F(Em1dAct, GrabPlacesItselfBesideThePlayer) {
  EnemyObject* e = make(0);
  ASSERT_NE(e, nullptr);
  player->position = Vec4{e->position.x + 600, e->position.y, e->position.z, 1};
  em1d_grab_place_self(e);
  const float dx = e->position.x - player->position.x, dz = e->position.z - player->position.z;
  EXPECT_NEAR(std::hypot(dx, dz), 203.88f, 0.05f);
  EXPECT_NEAR(dx, -203.88f, 0.5f) << "on its own side of the player";
  EXPECT_NEAR(e->angles.y, 1024 + 139, 1);
}

}  // namespace

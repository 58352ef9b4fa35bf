// Stage 9's rooms 0x906-0x90B: the event acceptance of 0x906, the sockets and the actor-following
// emitters of 0x907, the one rain start of 0x908, the sounds of 0x90A, and the edge smoothing,
// the castle and the weapon chain of 0x90B.
#include <gtest/gtest.h>

#include "class/c_model.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_stage9.h"
#include "game/effect/effect_core.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/resource/c_resource.h"
#include "game/resource/c_resource_files.h"
#include "game/stage/stage_model.h"
#include "stage9_fixture.h"

namespace {

// Takes seven rooms through load, frames and events, and checks the acceptance tests, file
// requests, sound requests, effects and model matrices that result. A test sets the flags the
// set-up reads before load(), and those that stand for play afterwards. Events are driven by
// switching a controller on and writing the event frame before each controller run, so a span of
// frames can be stopped at an exact boundary and continued. The progress record and the effect
// manager are shared by the passes of a test, which is why several of them reset fields by hand.
constexpr uint32_t kRain = 0x1306080f;

class Rooms906 : public areatest::Stage9Area {
 protected:
  Rooms906()
      : Stage9Area({6, 350, 358, 359, 363, 522, 2360, 2597, 2601, 2602, 2603, 2604, 3072, 3073,
                    3074, 3076, 3078}) {}
  // One group matrix for each of groups 0-1 of both stage models.
  void stage_groups() {
    for (uint32_t slot = 0; slot < 2; ++slot) {
      StageModel* m = scr_slot_model(slot);
      // The assertion ends only this helper. A test that goes on without matrices then gets NAN
      // from castle_y() and fails there.
      ASSERT_NE(m, nullptr);
      Mat4* matrices = emu::console_static<Mat4>(2);
      ASSERT_NE(matrices, nullptr);
      m->group_count = 2;
      m->group_matrices = emu::to_addr(matrices);
    }
  }
  // The castle is group 1 of the first model, and its height is the translation row of that
  // group's matrix. NAN stands for a missing matrix because it fails every equality and tolerance
  // check.
  static float castle_y() {
    const Mat4* g = scr_group_params(scr_slot_model(0), 1);
    return g ? g->row[3].y : NAN;
  }
  // Event frames first..last of the running event, the controllers run in each.
  static void play(uint16_t first, uint16_t last) {
    ProgressRecord& p = progress();
    p.script_status = 1;
    // `last` has to be below 0xffff, as a 16-bit counter can never go beyond that value and end
    // the loop.
    for (uint16_t f = first; f <= last; ++f) {
      p.event_frame = f;
      controllers_run();
    }
  }
};

// Flag 2597 chooses between the two events, and flags 3072, 3074 and 3076 are the answered
// question. Accepting uses those three up.
TEST_F(Rooms906, AnsweredQuestionPlaysTheEventOfTheItemState) {
  enter(0x906);
  load();
  EXPECT_EQ(ascr_906_accept_t906b(), 0);
  for (bool given : {false, true}) {
    flag(2597, given);
    for (uint32_t f : {3072u, 3074u, 3076u}) flag(f);
    // With flag 2597 set, this refusal must leave the three flags alone, or the second call would
    // have nothing to accept.
    EXPECT_EQ(ascr_906_accept_t906b(), given ? 0 : 1);
    EXPECT_EQ(ascr_906_accept_t906c(), given ? 1 : 0);
    for (uint32_t f : {3072u, 3074u, 3076u}) EXPECT_FALSE(game_flag_test(f)) << f;
  }
}

// Each event of 0x907 not yet seen has its companion's file asked for, and its bit of the
// load mask set; with both seen neither is.
TEST_F(Rooms906, Room907AsksForTheCompanionOfEachEventNotYetSeen) {
  // Both companions use this one file, so it is listed if either event is still to come.
  const int32_t file = res_file_tables().sb[3];
  const struct {
    bool a_seen, b_seen;
    uint8_t mask;
  } cases[] = {{false, false, 3}, {true, false, 2}, {false, true, 1}, {true, true, 0}};
  for (const auto& c : cases) {
    flag(350, c.a_seen);
    flag(358, c.b_seen);
    // Cleared before the load, so the bits read belong to this case: bit 0 for the event of flag
    // 350, bit 1 for that of flag 358.
    progress().mask_a = 0;
    enter(0x907);
    load();
    EXPECT_EQ(progress().mask_a & 3, c.mask) << c.a_seen << c.b_seen;
    EXPECT_EQ(res_id_listed(file), c.mask != 0) << c.a_seen << c.b_seen;
  }
}

TEST_F(Rooms906, SocketFlagShowsItsGroupOnTheNextFrameAndFreesThePickup) {
  for (uint32_t n = 1; n <= 4; ++n) {
    stage_models();
    enter(0x907);
    load();
    flag(2360);
    // Sockets 1 to 4 have flags 2601 to 2604. Setting one after load() leaves it to the next frame
    // to show the group.
    flag(2600 + n);
    frame();
    for (uint32_t g = 1; g <= 4; ++g)
      for (uint32_t slot = 0; slot < 2; ++slot)
        EXPECT_EQ(stage_group_shown(slot, g), g == n) << n << " group " << g << " slot " << slot;
    EXPECT_FALSE(game_flag_test(2360)) << n;
    // The question answered, the item is taken back out: the socket empties.
    EXPECT_EQ(n == 1   ? ascr_907_accept_take1()
              : n == 2 ? ascr_907_accept_take2()
              : n == 3 ? ascr_907_accept_take3()
                       : ascr_907_accept_take4(),
              0);
    // Flag 3074 is the answer. The acceptance uses it up together with the socket's own flag, so
    // one answer empties one socket.
    flag(3074);
    EXPECT_EQ(n == 1   ? ascr_907_accept_take1()
              : n == 2 ? ascr_907_accept_take2()
              : n == 3 ? ascr_907_accept_take3()
                       : ascr_907_accept_take4(),
              1);
    EXPECT_FALSE(game_flag_test(2600 + n));
    EXPECT_FALSE(game_flag_test(3074));
    flag(2360);
    frame();
    EXPECT_FALSE(stage_group_shown(0, n));
    EXPECT_TRUE(game_flag_test(2360));  // only a filled socket frees it
    flag(2360, false);
  }
}

TEST_F(Rooms906, SkippingTheFirstEventShowsPlacedEffectsAtOnce) {
  enter(0x907);
  load();
  // Starts with nothing hidden, so bit 0 below is the event's doing.
  g_EffectManager.hidden_categories = 0;
  evop_controller_on(0);
  event_to(5);
  EXPECT_EQ(g_EffectManager.hidden_categories & 1u, 1u);
  ProgressRecord& p = progress();
  p.script_status = 3;
  controllers_run();
  EXPECT_EQ(g_EffectManager.hidden_categories & 1u, 0u);
  // Played on, the event shows them again at frame 490.
  g_EffectManager.hidden_categories = 0;
  // Puts the controller back to its start by hand, so the event can be played again without a new
  // load.
  p.controllers[0] = {1, 0, 0};
  play(1, 489);
  EXPECT_EQ(g_EffectManager.hidden_categories & 1u, 1u);
  play(490, 490);
  EXPECT_EQ(g_EffectManager.hidden_categories & 1u, 0u);
}

// An emitter keeps its distance from the fixed point (2415, 2931, 2436) and adds it to the root
// position of the actor's model. One made at x 2420 goes to x 105 when the root is at x 100.
TEST_F(Rooms906, FirstEventsEmittersFollowTheirActor) {
  effect_data(4, 2);
  enter(0x907);
  load();
  const areatest::EventActorWithPart a = areatest::event_actor_with_part(5, 3, 0x24, 1, 1);
  // The follow routine takes the position from the actor's model, so the two have to be joined
  // before the event makes the emitters.
  a.actor->model = a.model;
  evop_controller_on(0);
  event_to(1);
  constexpr uint32_t kId = 4 | 2 << 8 | 0xff0000;
  EXPECT_EQ(effect_count(kId), 5u);
  EffectInstance* e = first_effect(kId);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->owner.get(), a.actor);
  EXPECT_EQ(e->category, kAscr907FollowMask);
  EXPECT_EQ(e->update, effect_routine_id(ascr_907_follow_update));
  const Vec4 start = e->position;
  a.model->root.row[3] = Vec4{100, 200, 300, 1};
  ascr_907_follow_update(e);
  EXPECT_FLOAT_EQ(e->position.x, 100 + start.x - 2415);
  EXPECT_FLOAT_EQ(e->position.y, 200 + start.y - 2931);
  EXPECT_FLOAT_EQ(e->position.z, 300 + start.z - 2436);
  EXPECT_EQ(e->flags & kEffectKillAfter, 0);
  // Bit 0x10 on the actor ends the emitter: the next update marks it to be killed.
  a.actor->flags |= 0x10;
  ascr_907_follow_update(e);
  EXPECT_NE(e->flags & kEffectKillAfter, 0);
}

// The keep request is made in every frame, so two frames before the flag and three after it give
// five. The start is made once, though the flag stays set for three frames.
TEST_F(Rooms906, RainOfRoom908StartsOnceWhenTheEventSetsItsFlag) {
  enter(0x908);
  load();
  frame(2);
  EXPECT_EQ(requests(kRain, 0x9080, 0x20), 0u);
  flag(3072);
  frame(3);
  EXPECT_EQ(requests(kRain, 0x9080, 0x20), 1u);
  EXPECT_EQ(requests(kRain, 0x9080, 4), 5u);
  // Started by the set-up: the flag adds no second start.
  flag(3072, false);
  // Clears what the first half left, so that flag 363 alone causes the start during load().
  flag(3078, false);
  flag(363);
  enter(0x908);
  load();
  EXPECT_EQ(requests(kRain, 0x9080, 0x20), 1u);
  flag(3072);
  frame(2);
  EXPECT_EQ(requests(kRain, 0x9080, 0x20), 1u);
}

TEST_F(Rooms906, Room90aKeepsItsTwoLoopsAndTheRain) {
  for (bool rain : {false, true}) {
    flag(363, rain);
    enter(0x90a);
    load();
    // The first loop is started with flags 0 and the second with 0x20; from then on both are kept
    // with 4 once a frame.
    EXPECT_EQ(requests(0x1006080f, 0x90a0, 0, true), 1u);
    EXPECT_EQ(requests(0x1106080f, 0x90a1, 0x20), 1u);
    EXPECT_EQ(requests(kRain, 0x90a2, 0x20), rain ? 1u : 0u);
    frame(2);
    EXPECT_EQ(requests(0x1006080f, 0x90a0, 4, true), 2u);
    EXPECT_EQ(requests(0x1106080f, 0x90a1, 4), 2u);
    EXPECT_EQ(requests(kRain, 0x90a2, 4), 2u);  // whatever flag 363
  }
}

// Smoothing is off for event frames 465 to 719 inclusive. Only the frame number is set and no
// event is started, so the room goes by the number alone.
TEST_F(Rooms906, EdgeSmoothingIsOffOverTheEventsMiddleEvenOutsideIt) {
  enter(0x90b);
  load();
  ScreenEffectModule* m = screfc_find_module(10, nullptr);
  if (!m) m = screfc_add_module(10, 1);
  ASSERT_NE(m, nullptr);
  struct Case {
    uint16_t frame;
    uint8_t enable;
  } cases[] = {{464, 1}, {465, 0}, {600, 0}, {719, 0}, {720, 1}, {0, 1}, {0xffff, 1}};
  for (const Case& c : cases) {
    progress().event_frame = c.frame;
    // The opposite value is put in first, so the room must write the switch in each case for the
    // check to hold.
    m->enable = 1 - c.enable;
    frame();
    EXPECT_EQ(m->enable, c.enable) << c.frame;
  }
}

TEST_F(Rooms906, CastleRisesInItsStagesThenItsControllerStops) {
  stage_models();
  enter(0x90b);
  load();
  // The controller moves the castle through these matrices, so they are needed before the first
  // event frame.
  stage_groups();
  evop_controller_on(0);
  ControllerState& s = progress().controllers[0];
  play(1, 949);
  EXPECT_EQ(castle_y(), 0.0f);
  play(950, 950);
  EXPECT_NEAR(castle_y(), -10 + 0.372414f, 1e-4);
  play(951, 1094);
  // Frames 950 to 1094 are 145 steps of 0.372414, or 54 units, from -10 to about 44. The wider
  // tolerance allows for rounding over that many steps.
  EXPECT_NEAR(castle_y(), -10 + 145 * 0.372414f, 1e-2);
  play(1095, 1095);
  EXPECT_FLOAT_EQ(castle_y(), -57);
  play(1096, 1234);
  const float held = castle_y();
  // After the drop to -57, frames 1096 to 1234 add 139 steps of 0.55, which is 76.45, and the
  // castle holds at about 19.45 until frame 1324.
  EXPECT_NEAR(held, -57 + 139 * 0.55f, 1e-2);
  play(1235, 1324);
  EXPECT_EQ(castle_y(), held);
  play(1325, 1325);
  EXPECT_EQ(castle_y(), 0.0f);
  play(1326, 1409);
  // From 0 again, frames 1326 to 1409 give 84 steps of 0.18, or 15.12.
  EXPECT_NEAR(castle_y(), 84 * 0.18f, 1e-3);
  EXPECT_EQ(s.active, 1);
  play(1410, 1410);
  EXPECT_EQ(s.active, 0);
}

TEST_F(Rooms906, WeaponChainGetsTheSameSixPointsEveryPlay) {
  constexpr Vec4 kPoints[6] = {{3102, 990.5f, 3042, 1}, {3097, 985.5f, 3052, 1},
                               {3092, 980.5f, 3067, 1}, {3097, 960.5f, 3072, 1},
                               {3105, 980.5f, 3087, 1}, {3095, 990.5f, 3092, 1}};
  enter(0x90b);
  load();
  evop_controller_on(1);
  // Played past the start of the rise first, so the points are already displaced when the event
  // begins again.
  play(1, 1400);
  const Vec4* chain = ascr_90b_chain_points();
  ASSERT_NE(chain, nullptr);
  // Frames 1354 to 1400 are 47 steps of 0.18, so the first point has risen 8.46 units.
  EXPECT_NEAR(chain[0].y, 990.5f + 47 * 0.18f, 1e-2);  // rising from frame 1354
  for (int play_no = 0; play_no < 2; ++play_no) {
    play(1, 1325);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(chain[i].x, kPoints[i].x) << play_no << " " << i;
      EXPECT_EQ(chain[i].y, kPoints[i].y) << play_no << " " << i;
      EXPECT_EQ(chain[i].z, kPoints[i].z) << play_no << " " << i;
      // The stored points must keep their starting heights while the chain moves, since each new
      // play begins from the same values.
      EXPECT_EQ(ascr_90b_stored_points()[i].y, kPoints[i].y) << i;
    }
    // Moves the chain once more, so the second pass also has something to undo.
    play(1326, 1420);
  }
}

// The sockets' message triggers: the empty and filled tests of socket k read socket k's flag alone,
// and an empty socket speaks only once E907B was seen.
TEST_F(Rooms906, Room907sSocketMessagesReadTheirOwnSocket) {
  using Accept = int32_t (*)();
  const Accept empty[4] = {ascr_907_accept_empty1, ascr_907_accept_empty2, ascr_907_accept_empty3,
                           ascr_907_accept_empty4};
  const Accept filled[4] = {ascr_907_accept_filled1, ascr_907_accept_filled2,
                            ascr_907_accept_filled3, ascr_907_accept_filled4};
  enter(0x907);
  load();
  for (bool seen : {false, true}) {
    flag(358, seen);
    for (uint32_t n = 0; n < 4; ++n) {
      // Fills socket n and empties the other three, so a test that read a neighbour's flag would
      // answer wrongly for some n.
      for (uint32_t k = 0; k < 4; ++k) flag(2601 + k, k == n);
      for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(filled[k](), k == n ? 1 : 0) << seen << " socket " << n << " test " << k;
        // The conditional covers the whole of `k != n && seen`: an empty socket answers 1 only
        // when flag 358 is set too.
        EXPECT_EQ(empty[k](), k != n && seen ? 1 : 0) << seen << " socket " << n << " test " << k;
      }
    }
  }
}

}  // namespace

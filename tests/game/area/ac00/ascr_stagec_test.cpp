// Stage C's areas loaded and run as the program does: the two lifts' fold and ride, 0xC02's
// frozen wait before its last event, 0xC03's orb, 0xC04's hold on the way back, and 0xC0D's
// path and wisps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "../a404/stage4b_fixture.h"
#include "class/c_pause.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/area/ascr_stagec.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/event/event_controllers.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "sdk/vu0_math.h"

namespace {

class StageC : public areatest::FlagsClearedArea {
 protected:
  StageC() : FlagsClearedArea({130, 372, 373, 374, 376, 549, 1491, 3072, 3073, 3076}) {}
  // Progress, pause and effect state are shared between tests, and a failed ASSERT leaves a test
  // at once. What an event may have left behind is therefore undone here, including the freeze bit
  // of a wait that was cut short.
  void TearDown() override {
    ProgressRecord& p = progress();
    p.event_kind = p.event_letter = 0;
    for (uint32_t s = 0; s < 8; ++s) p.actor_slots[s] = 0;
    pause_source_clear(kPauseE, kAscrFreezeWaitBit);
    effect_end_category(0xffffffff);
    FlagsClearedArea::TearDown();
  }
  // Updates 0xC0D's wisp generator until its countdown reads 0: the next update sends a wisp.
  static bool run_to_the_last_wait(EffectInstance* g) {
    // Starting from -1 keeps a generator that has not set its countdown from passing as run out,
    // and the limit of 200 updates turns an endless wait into a false result.
    int16_t wait = -1;
    for (uint32_t i = 0; i < 200 && !(g->state[0] == 1 && wait == 0); ++i) {
      ascr_c0d_wisp_update(g);
      // Parameters are raw bytes, so the 16-bit countdown is copied out rather than read through a
      // cast pointer.
      std::memcpy(&wait, g->parameters + kAscrC0dCountdownAt, 2);
    }
    return wait == 0;
  }
  static Vec4 apply(const Mat4& m, const Vec4& p) {
    Vec4 out;
    Vu0ApplyMatrix(out, m, p);
    return out;
  }
};

TEST_F(StageC, LiftsFoldFlatThenRideUntilFrame300) {
  struct Case {
    uint16_t area;
    void (*controller)(ControllerState*);
    AscrLift& (*lift)();
    // The sign of the ride: 1.0 for a lift whose height and rider's y grow, -1.0 for one where
    // they fall.
    float way;
  } cases[] = {{0xc00, TC00A_ELEVATOR_CONTROL, ascr_c00_lift, 1.0f},
               {0xc01, TC01A_ELEVATOR_CONTROL, ascr_c01_lift, -1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    enter(c.area);
    load();
    // Angles count 4096 to a full turn, hence the factor of 2 pi over 4096.
    EXPECT_NEAR(c.lift().hinge[0].row[0].x,
                std::cos(float(kAscrLiftFolded) * 2 * 3.14159265f / 4096), 1e-3f)
        << "the leaves stand folded from the set-up on";
    ControllerState s{1, 0, 0};
    progress().event_frame = 1;
    c.controller(&s);
    ASSERT_EQ(s.step, 1);
    const float y0 = game_player().position.y;
    uint32_t folding = 0;
    // The event frame stays at 1 throughout, so folding is measured in controller calls and not in
    // event frames.
    while (s.step == 1 && folding < 100) {
      c.controller(&s);
      ++folding;
    }
    EXPECT_EQ(folding, 61u) << "60 folding calls, then the one that lays the leaves flat";
    EXPECT_EQ(c.lift().hinge[1].row[0].x, 1.0f);
    // The rider must not move until the leaves lie flat.
    EXPECT_EQ(game_player().position.y, y0);
    float ridden = 0, last_speed = 0;
    for (uint16_t f = 2; f < kAscrLiftStopFrame; ++f) {
      progress().event_frame = f;
      // The speed is read before the call because the lift moves by the speed it already has and
      // gains speed afterwards. Summing the later values instead would overshoot by the whole
      // gain, about 3, far beyond the tolerance of 0.01.
      last_speed = c.lift().speed;
      ridden += last_speed;
      c.controller(&s);
    }
    EXPECT_GE(c.lift().speed, 3.0f);
    // A speed just under 3.0 may still take one more step of 0.02, so the top can lie slightly
    // above 3.0 but not by more than that step.
    EXPECT_LT(c.lift().speed, 3.0f + 0.02f + 1e-4f) << "no rise once the speed is 3.0 or more";
    EXPECT_EQ(c.lift().speed, last_speed) << "the speed held at its top";
    EXPECT_NEAR(c.lift().height, c.way * ridden, 1e-2f);
    EXPECT_NEAR(game_player().position.y, y0 + c.way * ridden, 1e-2f);
    progress().event_frame = kAscrLiftStopFrame;
    // The call on the stop frame only switches the controller off; it must not add a last stretch
    // of travel.
    const float height = c.lift().height;
    c.controller(&s);
    EXPECT_EQ(s.active, 0);
    EXPECT_EQ(c.lift().height, height);
  }
}

TEST_F(StageC, HingesHangOnTheirNeighboursAndTheBase) {
  Mat4 raised;
  Vu0IdentityMatrix(raised);
  raised.row[3].y = 100;
  // At angle 0 the leaves have no turn, so each matrix must equal the plain raise by 100 exactly.
  ascr_c00_hinge_matrices(0, 100);
  const AscrLift& lift = ascr_c00_lift();
  for (const Mat4& m : lift.hinge) EXPECT_EQ(m, raised);
  EXPECT_EQ(lift.base, raised);
  // A quarter turn: each outer leaf turns about its own pivot; an inner leaf's pivot rides on
  // its outer neighbour, so it swings about the outer pivot, 50 away.
  ascr_c00_hinge_matrices(0x400, 100);
  // The outer pivots are p0 and p3, the inner ones p1 and p2, each 50 nearer the middle. The raise
  // takes their y from 1625 to 1725.
  const Vec4 p0 = {1399, 1625, 910, 1}, p1 = {1449, 1625, 910, 1};
  const Vec4 p2 = {1551, 1625, 910, 1}, p3 = {1601, 1625, 910, 1};
  const Vec4 at0 = apply(lift.hinge[0], p0), at1 = apply(lift.hinge[1], p1);
  const Vec4 at2 = apply(lift.hinge[2], p2), at3 = apply(lift.hinge[3], p3);
  EXPECT_NEAR(at0.x, 1399, 1e-3f);
  EXPECT_NEAR(at0.y, 1725, 1e-3f);
  EXPECT_NEAR(at3.x, 1601, 1e-3f);
  EXPECT_NEAR(at1.y, 1725, 1e-3f);
  // A quarter turn about x 1399 takes the inner pivot from 50 beside the outer one to 50 in front
  // of or behind it: its x becomes 1399 and its z either 860 or 960.
  EXPECT_NEAR(at1.x, 1399, 1e-2f);
  EXPECT_NEAR(std::fabs(at1.z - 910), 50, 1e-2f);
  EXPECT_NEAR(at2.x, 1601, 1e-2f);
  EXPECT_NEAR(at2.z, at1.z, 1e-2f) << "the two sides swing mirrored, to the same side";
}

// Only calls with the conditions settled count: 41 of them refuse and keep the freeze, and the
// 42nd accepts and lifts it. The extra call made at the tenth, with 549 set, is refused without
// counting and without losing the progress so far.
TEST_F(StageC, C02LastEventPassesOnThe42ndCallOfSettledConditions) {
  flag(374);
  enter(0xc02);
  load();
  game_flag_set(549);
  EXPECT_EQ(ascr_c02_event_delay_accept(), 0);
  EXPECT_EQ(state_word_b() & kAscrFreezeWaitBit, 0u) << "no wait while the event was seen";
  game_flag_clear(549);
  for (uint32_t call = 1; call < 42; ++call) {
    if (call == 10) {
      // The conditions break: the wait keeps its place and its freeze.
      game_flag_set(549);
      EXPECT_EQ(ascr_c02_event_delay_accept(), 0);
      EXPECT_NE(state_word_b() & kAscrFreezeWaitBit, 0u);
      game_flag_clear(549);
    }
    ASSERT_EQ(ascr_c02_event_delay_accept(), 0) << call;
    EXPECT_NE(state_word_b() & kAscrFreezeWaitBit, 0u) << call;
  }
  EXPECT_EQ(ascr_c02_event_delay_accept(), 1);
  EXPECT_EQ(state_word_b() & kAscrFreezeWaitBit, 0u);
}

TEST_F(StageC, C03OrbBuildsUpAtTheActorLateInTheEvent) {
  effect_data(48, 2);
  enter(0xc03);
  load();
  areatest::event_actor_with_part(3, 2, 9, 196, 1);
  ControllerState s{1, 0, 0};
  // One frame before the orb is due, so the controller may move through its steps but must not
  // make anything yet.
  progress().event_frame = 5589;
  EC03A_EFFECT_CONTROL(&s);
  EXPECT_EQ(effect_count(kAscrC03OrbId), 0u);
  progress().event_frame = 5590;
  EC03A_EFFECT_CONTROL(&s);
  EXPECT_EQ(s.step, 2);
  const EffectInstance* e = first_effect(kAscrC03OrbId);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->category, 0x10000002u);
  // The five 16-bit phases fill bytes 0 to 9 of the parameters, and the radius is a float that
  // starts at byte 12.
  const int16_t phases[5] = {30, 50, 20, 30, 20};
  EXPECT_EQ(std::memcmp(e->parameters, phases, sizeof phases), 0);
  float radius;
  std::memcpy(&radius, e->parameters + 12, 4);
  EXPECT_EQ(radius, 18.0f);
  // The event frame is still 5590, so only the step reached keeps a second orb from being made.
  EC03A_EFFECT_CONTROL(&s);
  EXPECT_EQ(effect_count(kAscrC03OrbId), 1u) << "once";
}

TEST_F(StageC, C04HoldsTheWayBackOnItsFirstVisitUntilTheHallIsQuiet) {
  enter(0xc04);
  load();
  EXPECT_TRUE(game_flag_test(1491));
  EXPECT_TRUE(game_flag_test(130));
  EXPECT_EQ(ascr_c04_last_zone(), 0xff);
  // The accumulator is written directly to stand for effects at work: while it is not zero flag
  // 130 stays set, and the first frame that finds it zero clears the flag.
  g_EffectManager.work.accumulator = 1;
  frame();
  EXPECT_TRUE(game_flag_test(130)) << "effects still running";
  g_EffectManager.work.accumulator = 0;
  frame();
  EXPECT_FALSE(game_flag_test(130));
  // A second visit does not hold it again.
  enter(0xc04);
  load();
  // Flag 1491, set by the first visit, is still set at this entry, and loading leaves 130 alone.
  EXPECT_FALSE(game_flag_test(130));
}

TEST_F(StageC, C0dPathRunsThroughTheControlPoints) {
  enter(0xc0d);
  // The spawners' object kind must be registered before loading, which is when the eight of them
  // are made.
  stage_object_set(4, 0x7e);
  load();
  EXPECT_EQ(obj_count(4, 0x7e, 0), 8u) << "the wood's arrow spawners";
  const Vec4* path = ascr_c0d_path();
  const Vec4* control = ascr_c0d_control_points();
  EXPECT_EQ(path[0].x, control[0].x);
  EXPECT_EQ(path[0].z, control[0].z);
  // Eleven control points bound ten segments of five steps, so segment i starts at path point 5
  // times i: segment 3 at point 15. The two ends meet their control points, while the inner starts
  // only come near theirs, hence the tolerances below.
  EXPECT_EQ(path[50], control[10]);
  // Each segment starts at its own control point: the middle ones a third into the four points
  // they are fitted through, the last two thirds in.
  for (uint32_t i = 1; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(path[5 * i].x, control[i].x, 3.0f);
    EXPECT_NEAR(path[5 * i].y, control[i].y, 3.0f);
    EXPECT_NEAR(path[5 * i].z, control[i].z, 6.0f);
  }
}

TEST_F(StageC, C0dWispEndsPastPoint49) {
  effect_data(2, 0);
  effect_data(1, 0);
  enter(0xc0d);
  load();
  EffectInstance* w = effect_create(0x01ff0002, 1);
  ASSERT_NE(w, nullptr);
  // A wisp made by hand starts in state 0; its first update chooses the speed, kept at byte 8, and
  // moves it to state 1.
  ascr_c0d_wisp_update(w);
  ASSERT_EQ(w->state[0], 1);
  float speed;
  std::memcpy(&speed, w->parameters + 8, 4);
  ASSERT_GE(speed, 0.1f);
  uint32_t calls = 0;
  uint8_t last_index = 0;
  while (w->state[0] == 1 && calls < 1000) {
    // The index is noted before the update, since the one that ends the wisp carries it past the
    // last point it used.
    last_index = w->parameters[kAscrC0dIndexAt];
    ascr_c0d_wisp_update(w);
    ++calls;
    // The index is used to look up the path only while the wisp is still in state 1; after that it
    // may lie beyond the points.
    if (w->state[0] == 1) {
      const Vec4& a = ascr_c0d_path()[w->parameters[kAscrC0dIndexAt]];
      ASSERT_LT(std::fabs(w->position.x - a.x), 1000.0f) << "near its path point";
    }
  }
  EXPECT_EQ(last_index, 49);
  EXPECT_EQ(w->state[0], 2);
  // The wisp ends in two updates: leaving the path sets this flag and state 2, and only the next
  // update asks for the kill.
  EXPECT_NE(w->flags & 0x1000, 0);
  EXPECT_EQ(w->flags & kEffectKillAfter, 0);
  ascr_c0d_wisp_update(w);
  EXPECT_NE(w->flags & kEffectKillAfter, 0);
}

// When its countdown runs out the generator sends one wisp, whose first step lights its glow.
TEST_F(StageC, C0dGeneratorSendsAWispThatLightsItsGlow) {
  effect_data(1, 0);
  effect_data(2, 0);
  enter(0xc0d);
  load();
  EffectInstance* g = first_effect(0x00ff0001);
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(run_to_the_last_wait(g));
  // Counts are taken just before the deciding update, so effects that the area already runs do not
  // matter.
  const uint32_t wisps = effect_count(0x01ff0002), glows = effect_count(0x02ff0001);
  ascr_c0d_wisp_update(g);
  ASSERT_EQ(effect_count(0x01ff0002), wisps + 1);
  EffectInstance* w = nullptr;
  // State 0 marks a wisp that has not been updated yet, which tells the new one from those already
  // on their way.
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == 0x01ff0002 && e->state[0] == 0) w = e;
  ASSERT_NE(w, nullptr);
  ascr_c0d_wisp_update(w);
  EXPECT_EQ(effect_count(0x02ff0001), glows + 1);
  effect_end_category(1);
}

TEST_F(StageC, C0dGeneratorWaitsEvenWhenThePoolIsFull) {
  effect_data(1, 0);
  effect_data(2, 0);
  enter(0xc0d);
  load();
  EffectInstance* g = first_effect(0x00ff0001);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->category, 1u);
  // The fillers share category 1 with the generator, so the single call at the end of the test
  // removes them all.
  uint32_t taken = 0;
  while (effect_create(0x05ff0001, 1)) ++taken;
  ASSERT_GT(taken, 0u);
  const uint32_t wisps = effect_count(0x01ff0002);
  // On to the call that finds the countdown run out, which tries for a wisp and draws the wait.
  ASSERT_TRUE(run_to_the_last_wait(g));
  int16_t wait = -1;
  ascr_c0d_wisp_update(g);
  std::memcpy(&wait, g->parameters + kAscrC0dCountdownAt, 2);
  EXPECT_EQ(effect_count(0x01ff0002), wisps);
  // The new wait is drawn even though no wisp could be made, from 32 values, 64 to 95. A full pool
  // therefore costs the generator a whole wait instead of a fresh try at each update.
  EXPECT_GE(wait, 64);
  EXPECT_LE(wait, 95);
  effect_end_category(1);
}

// ---- Area 0xC02's 'T' event.

// At frame 305 the falling chain raises its dust: three kind-1 and two kind-0 clouds along the
// chain, two kind-4 sprays below.
TEST_F(StageC, C02ChainDustRisesAtFrame305AlongTheChain) {
  effect_data(4, 0);
  enter(0xc02);
  load();
  constexpr uint32_t kEventKind0 = 0x20030004;  // bank 4 entry 0, family 3, event variant
  // The kind is stored relative to the event variant, so an id with 0x24 in its top byte is listed
  // as kind 4.
  struct Dust {
    uint32_t kind;
    Vec4 at;
    bool operator==(const Dust&) const = default;
  };
  auto dust = [] {
    std::vector<Dust> out;
    // Masking off the top byte matches bank, entry and family whatever the kind, so a cloud of an
    // unexpected kind would show up in the list too.
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if ((e->id & 0xffffff) == (kEventKind0 & 0xffffff))
        out.push_back({(e->id >> 24) - (kEventKind0 >> 24), e->position});
    // Sorting from high to low y, and from high to low x at equal y, frees the comparison from the
    // order of creation; at y 1200 the cloud at x 1780 comes before the one at 1660.
    std::sort(out.begin(), out.end(), [](const Dust& a, const Dust& b) {
      return a.at.y != b.at.y ? a.at.y > b.at.y : a.at.x > b.at.x;
    });
    return out;
  };
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  progress().event_frame = 304;
  TC02A_EFFECT_CONTROL(&s);
  EXPECT_TRUE(dust().empty());
  progress().event_frame = 305;
  TC02A_EFFECT_CONTROL(&s);
  const std::vector<Dust> want = {
      {1, {1722, 1250, 1865, 1}}, {1, {1780, 1200, 1900, 1}}, {1, {1660, 1200, 1830, 1}},
      {0, {1722, 1100, 1865, 1}}, {0, {1700, 900, 1880, 1}},  {4, {1722, 700, 1865, 1}},
      {4, {1740, 520, 1850, 1}},
  };
  EXPECT_EQ(dust(), want);
  EXPECT_EQ(s.step, 2);
  // The event frame has not moved, so the step alone must stop a second burst.
  TC02A_EFFECT_CONTROL(&s);
  EXPECT_EQ(dust().size(), want.size()) << "once";
}

// The set-up installs the 'T' event's controllers: switched on, the event player's run of them
// raises the dust on its frame.
TEST_F(StageC, C02InstallsItsControllersForTheEventToRun) {
  effect_data(4, 0);
  enter(0xc02);
  load();
  // Loading installs the controllers, so this one can only be switched on afterwards. Unlike the
  // test above, nothing here calls the effect routine by name.
  evop_controller_on(1);
  ProgressRecord& p = progress();
  p.script_status = 1;
  for (uint16_t f = 300; f <= 305; ++f) {
    p.event_frame = f;
    controllers_run();
  }
  uint32_t dust = 0;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    dust += (e->id & 0xffffff) == 0x030004;
  // Three clouds of kind 1, two of kind 0 and two sprays make seven.
  EXPECT_EQ(dust, 7u);
}

}  // namespace

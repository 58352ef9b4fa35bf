// The core strikes: the controller's schedule, the strikes' delays, warning and hit, the pillar
// and the burst, and what the destroyed core's flag ends.
#include <gtest/gtest.h>

#include <map>

#include "game/flow/progress.h"
#include "game/part/part_util.h"
#include "game/part/wp7a_core.h"
#include "trap_world.h"

namespace {

using parttest::TrapWorld;

// Steps the core's parts, kind 0x7a, by hand and counts frames: a controller that makes rows of
// strikes, the strikes, the pillar and the burst, told apart by sub. The game flag kDestroyed is
// cleared before and after each test, since a set flag ends the controller and pending strikes.
// Sound requests and stops are kept in the sound manager, so a test clears them before the frames
// it wants to judge.
constexpr uint32_t kDestroyed = 776;
constexpr uint32_t kSoundWarn = 0x1406080f, kSoundOpen = 0xa006, kSoundPillar = 0x1506080f;

class CoreStrikes : public TrapWorld {
 protected:
  void SetUp() override {
    TrapWorld::SetUp();
    game_flag_clear(kDestroyed);
  }
  void TearDown() override {
    game_flag_clear(kDestroyed);
    TrapWorld::TearDown();
  }
  static std::vector<PartObject*> of(uint8_t variant) {
    std::vector<PartObject*> out;
    // A part that has reached its end or free routine can still be listed, so it is left out here.
    for (PartObject* p : parts_of(0x7a))
      if (p->sub == variant && p->routine < kRoutineEnd) out.push_back(p);
    return out;
  }
  static void remove(PartObject* p) {
    part_go_routine(p, kRoutineFree);
    part_dispatch(p);
  }
  static uint32_t stops(uint32_t id) {
    const SoundManager& m = sound_manager();
    uint32_t n = 0;
    for (uint32_t i = 0; i < m.stop_count; ++i) n += m.stops[i].id == id;
    return n;
  }
};

TEST_F(CoreStrikes, TheScheduleRunsSixRowsOf481FramesAndStartsAgain) {
  PartObject* c = wp7a_spawn_self();
  ASSERT_NE(c, nullptr);
  part_dispatch(c);
  std::map<uint32_t, size_t> rows;  // frame -> strikes made
  for (uint32_t f = 0; f <= 6 * 481; ++f) {
    part_dispatch(c);
    const std::vector<PartObject*> strikes = of(kCoreStrike);
    // The strikes are removed in the frame they appear, so each entry counts new strikes alone.
    // Frame 2886 is 6 x 481, where the first row's ten come round again.
    if (!strikes.empty()) rows[f] = strikes.size();
    for (PartObject* s : strikes) {
      EXPECT_NE(s->position, strike_points[2]) << "no strike at the pillar's point";
      remove(s);
    }
  }
  EXPECT_EQ(rows,
            (std::map<uint32_t, size_t>{
                {0, 10}, {481, 10}, {962, 11}, {1443, 11}, {1924, 11}, {2405, 12}, {2886, 10}}));
  const std::vector<PartObject*> pillars = of(kCorePillar);
  ASSERT_EQ(pillars.size(), 1u);
  EXPECT_EQ(pillars[0]->position, (Vec4{2500, 400, 3850, 1}));
}

TEST_F(CoreStrikes, EachRowOpensTheCoreWhenItIsThere) {
  for (bool present : {false, true}) {
    SCOPED_TRACE(present);
    GameObject* core = present ? make(6, 0xa0) : nullptr;
    if (present) ASSERT_NE(core, nullptr);
    sounds_clear();
    PartObject* c = wp7a_spawn_self();
    ASSERT_NE(c, nullptr);
    // The first dispatch is the controller's init; the second makes the first row.
    part_dispatch(c);
    part_dispatch(c);
    EXPECT_EQ(of(kCoreStrike).size(), 10u) << "the strikes fall either way";
    EXPECT_EQ(sounds(kSoundOpen), present ? 1u : 0u);
    if (present) EXPECT_EQ(core->state, 1);
    for (PartObject* p : parts_of(0x7a)) remove(p);
  }
}

TEST_F(CoreStrikes, AStrikeWaitsItsDelayWarns92FramesAndHits92) {
  for (uint8_t n = 1; n <= 4; ++n) {
    SCOPED_TRACE(int(n));
    PartObject* s = wp7a_spawn_at(strike_points[5], kCoreStrike, (n - 1) * 60);
    ASSERT_NE(s, nullptr);
    part_dispatch(s);
    uint32_t warned = 0, on_from = 0, on_frames = 0, ended = 0;
    for (uint32_t f = 1; f <= 600 && ended == 0; ++f) {
      sounds_clear();
      part_dispatch(s);
      // The variable keeps the last frame with the sound, so the check below also fails if the
      // sound comes again later. For n = 3 the delay is 120: the warning falls on frame 121, the
      // volume is on from 212 to 302, and the strike ends on 303.
      if (sounds(kSoundWarn) != 0) warned = f;
      if (active_mask(s) != 0) {
        if (on_from == 0) on_from = f;
        ++on_frames;
      }
      if (s->routine >= kRoutineEnd) ended = f;
    }
    EXPECT_EQ(warned, 1u + (n - 1) * 60u);
    EXPECT_EQ(on_from, warned + 91);
    EXPECT_EQ(on_frames, 91u);
    EXPECT_EQ(ended, on_from + 91);
    EXPECT_EQ(s->attack.damage, 180);
    remove(s);
  }
}

TEST_F(CoreStrikes, WithTheCoreDestroyedAtTheStartOnlyTheBurstPlays) {
  game_flag_set(kDestroyed);
  PartObject* c = wp7a_spawn_self();
  PartObject* b = wp7a_spawn_at(Vec4{2500, 400, 3850, 1}, kCoreBurst, 0);
  ASSERT_TRUE(c != nullptr && b != nullptr);
  part_dispatch(c);
  part_dispatch(c);
  EXPECT_GE(c->routine, kRoutineEnd);
  EXPECT_TRUE(of(kCorePillar).empty());
  EXPECT_TRUE(of(kCoreStrike).empty());
  part_dispatch(b);
  uint32_t frames = 0;
  while (b->routine == kRoutineMain && frames < 200) {
    part_dispatch(b);
    effects_step();
    ++frames;
    if (frames == 1) EXPECT_EQ(effects(0x00ff052c).size(), 1u) << "the burst's fountain";
  }
  EXPECT_EQ(frames, 92u);
  EXPECT_EQ(active_mask(b), 0u);
}

TEST_F(CoreStrikes, TheDestroyedCoreEndsPendingStrikesAndSilencesThePillar) {
  PartObject* s = wp7a_spawn_at(strike_points[4], kCoreStrike, 120);
  PartObject* p = wp7a_spawn_at(strike_points[2], kCorePillar, 0);
  ASSERT_TRUE(s != nullptr && p != nullptr);
  for (int f = 0; f < 3; ++f) {
    part_dispatch(s);
    part_dispatch(p);
  }
  EXPECT_EQ(active_mask(p), 1u);
  EXPECT_EQ(p->attack.damage, 180);
  game_flag_set(kDestroyed);
  sounds_clear();
  // Emptied so that the counts below belong to the one frame in which the parts first see the
  // flag.
  sound_manager().stop_count = 0;
  part_dispatch(s);
  part_dispatch(p);
  EXPECT_GE(s->routine, kRoutineEnd) << "a pending strike ends at once";
  EXPECT_EQ(active_mask(p), 0u);
  EXPECT_EQ(stops(kSoundPillar), 1u);
  EXPECT_EQ(sounds(kSoundPillar), 0u) << "no loop request once destroyed";
  uint32_t more = 0;
  while (p->routine == kRoutineMain && more < 300) {
    part_dispatch(p);
    ++more;
  }
  // The flag does not cut the pillar off as it does the strike: the volume goes at once, but the
  // pillar stays in its main routine until the 181st frame after the one checked above.
  EXPECT_EQ(more, 181u);
}

}  // namespace

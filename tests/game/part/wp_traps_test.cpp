// The area traps: the geyser's build-up, eruption and splash volumes, the lightning strike's
// place and hit frames, the advancing wall's advance, kill and rumble.
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_pad.h"
#include "game/flow/progress.h"
#include "game/part/part_util.h"
#include "game/part/wp73_wp75.h"
#include "game/part/wp_traps.h"
#include "game/stage/area_state.h"
#include "trap_world.h"

namespace {

using parttest::TrapWorld;

constexpr EffectId kSource = 0x05ff0225, kArc = 0x01ff0225, kBubble = 0x06ff0000;
constexpr uint32_t kSoundBuildUp = 0x1406080f, kSoundSplashHit = 0x1606080f;

// Height the installed water_level_at hook reports at every point. It sits at file scope, like the
// two counters, so that the hook lambdas can reach it without capturing anything.
float g_floor = kNoWater;
uint32_t g_splashes = 0, g_kills = 0;

// Fixture whose hooks count splashes and kills instead of carrying them out. The area's own water
// starts far below everything, so an arc meets water only in a test that raises the level.
class Traps : public TrapWorld {
 protected:
  void SetUp() override {
    TrapWorld::SetUp();
    ::PartWorld w{};
    w.water_level_at = [](const Vec4&) { return g_floor; };
    w.splash_effect = [](GameObject*, const Vec4&) { ++g_splashes; };
    w.player_kill = [](GameObject*) { ++g_kills; };
    part_world_install(w);
    g_floor = kNoWater;
    // The counters outlive a test, so what the previous one left must be wiped before exact counts
    // are compared.
    g_splashes = g_kills = 0;
    // The area state is shared by all tests, so its level is saved before it is lowered and put
    // back in TearDown.
    saved_water_ = g_AreaState.water_level;
    g_AreaState.water_level = -100000.0f;
  }
  void TearDown() override {
    g_AreaState.water_level = saved_water_;
    TrapWorld::TearDown();
  }
  // One frame of the part and of the effects.
  static void step(PartObject* p) {
    // The part goes first, so an effect it creates in this frame already exists when the effects
    // take their step.
    part_dispatch(p);
    effects_step();
  }

 private:
  float saved_water_ = 0;
};

// ---- The geyser.

TEST_F(Traps, APlayerWithin150OnTheGroundStartsTheBuildUp) {
  // The limit is strict: 149 starts the build-up, exactly 150 does not. The diagonal cases show
  // that the true distance over x and z counts, not each axis by itself.
  struct Case {
    Vec4 player;
    bool starts;
  } cases[] = {
      {{149, 0, 0, 1}, true},   {{0, 900, -149, 1}, true},  // height does not count
      {{150, 0, 0, 1}, false},  {{107, 0, 107, 1}, false},  // 151.3 on the ground plane
      {{105, 0, 105, 1}, true},                             // 148.5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player.x + c.player.z);
    // Without this the previous case's source would still be running, and its sound and bubble
    // would be counted with the new one's.
    effects_clear();
    sounds_clear();
    player->position = c.player;
    wp73_effect_spawn(Vec4{0, 0, 0, 1}, 0, 5.0f);
    effects_step();
    EXPECT_EQ(sounds(kSoundBuildUp), c.starts ? 1u : 0u);
    EXPECT_EQ(effects(kBubble).size(), c.starts ? 1u : 0u);
  }
}

TEST_F(Traps, TheEruptionComes60FramesOnAndTheSourceRestsFor240) {
  player->position = Vec4{149, 0, 0, 1};
  wp73_effect_spawn(Vec4{0, 0, 0, 1}, 0, 5.0f);
  std::vector<uint32_t> arcs_from, buildups;
  bool arcs = false;
  // A round takes 60 + 240 = 300 frames, so 400 frames take in the second eruption at 360 and stop
  // short of a third build-up at 601.
  for (uint32_t f = 1; f <= 400; ++f) {
    sounds_clear();
    // Leaving in the middle of the build-up does not stop it.
    player->position.x = f >= 10 && f < 60 ? 1000.0f : 149.0f;
    effects_step();
    // Only the change from no arcs to some is recorded, so an eruption gives one entry however
    // many frames its arcs stay alive.
    if (!arcs && !effects(kArc).empty()) arcs_from.push_back(f);
    arcs = !effects(kArc).empty();
    if (sounds(kSoundBuildUp) != 0) buildups.push_back(f);
  }
  // The 60th build-up frame erupts, and the eruption throws its arcs at once; frames 61-300 are
  // quiet though the player stays close.
  EXPECT_EQ(buildups, (std::vector<uint32_t>{1, 301}));
  EXPECT_EQ(arcs_from, (std::vector<uint32_t>{60, 360}));
}

TEST_F(Traps, EachArcDropsOneSplashVolumeWhereItFirstMeetsTheWater) {
  // The source stands at 1000, so its arcs must come down 200 before they meet this surface.
  g_AreaState.water_level = 800.0f;
  player->position = Vec4{0, 1000, 0, 1};
  wp73_effect_spawn(Vec4{0, 1000, 0, 1}, 1024, 5.0f);
  // 200 frames hold one eruption, at frame 60, since the next build-up would start at 301. Only
  // effects are stepped: the splash parts are never dispatched, so they stay where they were
  // dropped and can all be counted afterwards.
  for (int f = 0; f < 200; ++f) effects_step();
  const std::vector<PartObject*> splashes = parts_of(0x72);
  ASSERT_EQ(splashes.size(), 2u);
  for (PartObject* p : splashes) {
    EXPECT_LE(p->position.y, 800.0f);
    EXPECT_GT(p->position.x, 0.0f) << "thrown along the source's yaw";
  }
  EXPECT_EQ(sounds(0x1506080f), 2u);
}

TEST_F(Traps, TheSplashVolumeStrikesForItsFirst120Frames) {
  PartObject* p = part_spawn(nullptr, 0x72, 0, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  p->position = Vec4{10, 20, 30, 1};
  // Set-up takes a dispatch of its own, which is not one of the 120 frames counted below.
  part_dispatch(p);
  ASSERT_EQ(p->hit_volume_count, 1u);
  const HitVolume* v = p->hit_volumes[0].get();
  EXPECT_EQ(v->active, 1);
  EXPECT_EQ(v->kind, 2);
  EXPECT_EQ(p->attack.damage, 70);
  EXPECT_EQ(p->attack.recovery, 10);
  for (uint32_t f = 1; f <= 120; ++f) {
    sounds_clear();
    // The test plays the part of the hit system: it reports one hit on frame 5 and takes it back
    // on the next, so the hit sound must come once and hitting must not end the volume early.
    p->hits_dealt = f == 5 ? 1 : 0;
    part_dispatch(p);
    EXPECT_EQ(sounds(kSoundSplashHit), f == 5 ? 1u : 0u) << f;
    ASSERT_EQ(p->routine, f < 120 ? kRoutineMain : kRoutineFree) << f;
  }
  // The splash effect belongs to the whole life of the volume, not to each frame.
  EXPECT_EQ(g_splashes, 1u);
}

// ---- The lightning strike.

TEST_F(Traps, TheStrikeStandsOnTheFloorUnderThePlayer) {
  // The strike stands 5 above what it finds: 37 + 5 = 42 on a floor, or 200 + 5 = 205 from the
  // player's height when the hook reports kNoWater.
  struct Case {
    const char* what;
    float floor;
    float y;
  } cases[] = {
      {"floor below the player", 37.0f, 42.0f},
      {"no floor: the player's height", kNoWater, 205.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_floor = c.floor;
    player->position = Vec4{100, 200, 50, 1};
    PartObject* p = wp75_spawn_at(player->position, 2048);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->hit_attr, 0x200u);
    part_dispatch(p);
    EXPECT_FLOAT_EQ(p->position.y, c.y);
    const auto* w = reinterpret_cast<StrikeWork*>(p->extra_work.get());
    // The lightning hangs from a point 450 above the strike's foot, whichever height the foot was
    // taken from.
    EXPECT_FLOAT_EQ(w->strike_top.y, c.y + 450.0f);
    const std::vector<EffectInstance*> lightning = effects(0x01ff012c);
    ASSERT_EQ(lightning.size(), 1u);
    EXPECT_FLOAT_EQ(lightning[0]->position.y, c.y + 450.0f);
    // The first case's lightning has to go, or the second case would find two.
    effect_kill_mask(0xffffffff);
  }
}

TEST_F(Traps, TheStrikeHitsOnFrames2To15EvenWithoutItsLightning) {
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "full effect pool" : "lightning shown");
    effects_clear();
    // Creates filler effects until the pool refuses one, so the strike's own lightning cannot be
    // created. The hit frames below must come out the same in both cases.
    if (full)
      while (effect_create(0x00ff0000, 1) != nullptr) {
      }
    PartObject* p = wp75_spawn_at(Vec4{0, 0, 0, 1}, 0);
    ASSERT_NE(p, nullptr);
    part_dispatch(p);
    EXPECT_EQ(effects(0x01ff012c).size(), full ? 0u : 1u);
    // Frames are counted after the set-up dispatch: 1 is harmless, 2 to 15 strike, and on 16 the
    // part has left its main routine, so the hit mask is no longer checked.
    for (uint32_t f = 1; f <= 16; ++f) {
      part_dispatch(p);
      if (f == 16) {
        EXPECT_GE(p->routine, kRoutineEnd);
        break;
      }
      EXPECT_EQ(active_mask(p), f >= 2 ? 1u : 0u) << f;
      EXPECT_EQ(p->routine, kRoutineMain) << f;
    }
    EXPECT_EQ(p->attack.damage, 200);
    EXPECT_EQ(p->attack.attack_flags, 0x209u);
  }
}

TEST_F(Traps, TheLightningDrawsItsBoltsOnItsSecondFrameAndFades) {
  PartObject* p = wp75_spawn_at(Vec4{0, 0, 0, 1}, 0);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  effects_step();
  EXPECT_EQ(effects(0x07ff012c).size(), 1u) << "the flash at the top";
  EXPECT_EQ(effects(0x05ff012c).size(), 0u);
  effects_step(2);
  const std::vector<EffectInstance*> bolts = effects(0x05ff012c);
  ASSERT_EQ(bolts.size(), 3u) << "the main bolt and two side bolts";
  EXPECT_EQ(effects(0x06ff0002).size(), 1u) << "the glow column";
  EXPECT_EQ(sounds(0x1106080f), 1u);
  // The side bolts stand 30 away from the strike, from the ground to the top.
  for (EffectInstance* b : bolts) {
    const float r = std::sqrt(b->position.x * b->position.x + b->position.z * b->position.z);
    // The main bolt stands on the strike's own axis, so the distance check is only for the side
    // bolts.
    if (r < 1.0f) continue;
    EXPECT_NEAR(r, 30.0f, 0.01f);
    // A bolt keeps its two ends in position and prev_position, and their height difference is the
    // strike's full 450.
    EXPECT_FLOAT_EQ(std::fabs(b->position.y - b->prev_position.y), 450.0f);
  }
  // The strike part is not dispatched any more, so the effects have to run out by themselves.
  effects_step(200);
  for (EffectId id : {0x01ff012cu, 0x04ff012cu, 0x05ff012cu, 0x06ff0002u, 0x07ff012cu, 0x08ff012cu})
    EXPECT_EQ(effects(id).size(), 0u) << std::hex << id;
}

// ---- The advancing wall.

constexpr uint32_t kWallFlag = 3072;

TEST_F(Traps, TheWallWaitsForItsFlagThenAdvances9AFrame) {
  game_flag_clear(kWallFlag);
  // The wall advances toward +z. A player this far ahead cannot fall behind it, which keeps the
  // kill out of this test.
  player->position = Vec4{0, 0, 100000, 1};
  PartObject* p = wp77_spawn_at(Vec4{12340, 1000, 8400, 1});
  ASSERT_NE(p, nullptr);
  for (int f = 0; f < 30; ++f) step(p);
  EXPECT_FLOAT_EQ(p->position.z, 8400.0f);
  EXPECT_EQ(active_mask(p), 0u);
  game_flag_set(kWallFlag);
  // The step that sees the flag arms the wall but does not move it, so the 100 steps that follow
  // give exactly 900.
  step(p);
  EXPECT_EQ(active_mask(p), 1u);
  EXPECT_EQ(p->attack.damage, 10000);
  EXPECT_EQ(effects(0x00ff0000).size(), 1u) << "the dust rides with the wall";
  for (int f = 0; f < 100; ++f) step(p);
  EXPECT_FLOAT_EQ(p->position.z, 8400.0f + 900.0f);
  EXPECT_EQ(g_kills, 0u);
  game_flag_clear(kWallFlag);
}

TEST_F(Traps, APlayerMoreThan500BehindIsKilledAndTheWallStops) {
  struct Case {
    float behind;
    bool killed;
  } cases[] = {{499, false}, {500, false}, {501, true}};
  game_flag_set(kWallFlag);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behind);
    g_kills = 0;
    PartObject* p = wp77_spawn_at(Vec4{0, 0, 1000, 1});
    ASSERT_NE(p, nullptr);
    step(p);
    step(p);  // the flag is seen
    // The next step moves the wall to 1009 before it measures, so the player is placed relative to
    // that. For 501 the player stands at 508 and is killed; for 500, at 509, and lives.
    player->position = Vec4{0, 0, 1000 + 9 - c.behind, 1};
    step(p);
    EXPECT_EQ(g_kills, c.killed ? 1u : 0u);
    step(p);
    // After a kill the wall stays at 1009; otherwise it takes a second step of 9 to 1018.
    EXPECT_FLOAT_EQ(p->position.z, c.killed ? 1009.0f : 1018.0f);
    // Sends this case's wall through its free routine so that it does not live on into the next
    // case.
    part_go_routine(p, kRoutineFree);
    part_dispatch(p);
  }
  game_flag_clear(kWallFlag);
}

TEST_F(Traps, TheWallRumblesThePadBetween200And250) {
  game_flag_set(kWallFlag);
  player->position = Vec4{0, 0, 100000, 1};
  PartObject* p = wp77_spawn_at(Vec4{0, 0, 0, 1});
  ASSERT_NE(p, nullptr);
  step(p);
  step(p);
  int lowest = 256, highest = -1;
  uint32_t ramps = 0;
  for (int f = 0; f < 400; ++f) {
    PadPort& port = g_Pad.ports[0];
    // Emptying the ramps before each step means that one found in use afterwards was started in
    // this very frame.
    for (VibrationRamp& r : port.large_motor) r = {};
    for (VibrationRamp& r : port.small_motor) r = {};
    step(p);
    bool small = false;
    for (const VibrationRamp& r : port.small_motor) small |= r.in_use != 0;
    EXPECT_TRUE(small) << f;
    for (const VibrationRamp& r : port.large_motor) {
      if (!r.in_use) continue;
      ++ramps;
      // The level carries 8 fraction bits, so the shift leaves the whole motor strength.
      const int level = r.level >> 8;
      lowest = std::min(lowest, level);
      highest = std::max(highest, level);
      EXPECT_EQ(r.step, 0);
      // A ramp holds a steady level for 6 frames and a new one comes every 4, so the large motor
      // has no gap between them.
      EXPECT_EQ(r.frames_left, 6);
    }
  }
  EXPECT_EQ(ramps, 100u) << "every fourth frame";
  // The level swings between 200 and 250. As it is sampled only every fourth frame, the extremes
  // may miss either end by one.
  EXPECT_GE(lowest, 200);
  EXPECT_LE(lowest, 201);
  EXPECT_GE(highest, 249);
  EXPECT_LE(highest, 250);
  game_flag_clear(kWallFlag);
}

}  // namespace

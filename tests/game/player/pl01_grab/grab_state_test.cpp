// State 18: the jump over a grapple point with its jump attack, the swing's hang bit, the hang
// released by the point, the drop's release press, the haul on a point whose flag is set, and
// the switch's game flags.
#include <cmath>

#include "diag/dbg_output.h"
#include "game/flow/progress.h"
#include "platform/os/message_box.h"
#include "game/player/pl01_search.h"
#include "grab_world.h"

namespace {

using grabtest::GrabWorld;
using grabtest::PointSpec;

constexpr uint32_t kLockJumpAttack = 0x100;
constexpr uint32_t kHangs = 0x40000, kCarried = 0x80000, kReleaseAsked = 0x100000;

class GrabState : public GrabWorld {
 protected:
  // Frames of the step with track 0 past its launch frames, until the state leaves 18 or the
  // step byte reaches the one given; the frames stepped.
  int run_until(uint8_t step_byte, int limit = 400) {
    for (int n = 1; n <= limit; ++n) {
      motion_script(7, false, 0);
      last_ = step();
      if (player->state != 18 || player->parameter == step_byte) return n;
    }
    return limit;
  }
  int32_t last_ = 0;
};

TEST_F(GrabState, AShortDescentDropsTheArmedJumpAttackAndALongOneStartsIt) {
  struct Case {
    float land_y;  // H - yL = 300 - land_y
    bool attack;
  } cases[] = {{181.0f, false}, {179.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.land_y);
    PointSpec p;
    p.type = 1;
    ASSERT_NE(point(p), nullptr);
    s->land_override = Vec4{300.0f, c.land_y, 0.0f, 1.0f};
    b->lockon_flags |= kLockJumpAttack;
    player->position = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    enter(0, 1);
    ASSERT_EQ(step(), 0);
    EXPECT_EQ(b->move_timer, c.attack ? 20 : 19);
    EXPECT_EQ((b->lockon_flags & kLockJumpAttack) != 0, c.attack);
    run_until(3);
    if (c.attack) {
      EXPECT_EQ(last_, 2);
      EXPECT_EQ(pl_state_word(player), 8u);
      EXPECT_EQ(b->req_action, 25);
      EXPECT_EQ(b->invuln_timer, 8);
    } else {
      EXPECT_EQ(player->state, 18);
      EXPECT_EQ(player->parameter, 3) << "the plain fall";
      run_until(4);
      EXPECT_EQ(player->parameter, 4) << "landed on the landing point";
      EXPECT_FLOAT_EQ(player->position.y, c.land_y);
    }
  }
}

TEST_F(GrabState, EveryFrameOfTheGrappleKeepsThePlayerInvulnerable) {
  ASSERT_NE(point(PointSpec{}), nullptr);
  enter(0, 0);
  for (int n = 0; n < 5; ++n) {
    b->invuln_timer = 0;
    motion_script(7, false, 0);
    step();
    EXPECT_EQ(b->invuln_timer, 2);
  }
}

TEST_F(GrabState, TheSwingHangsOnTheRopeOnceSlowedAndNeverInTheFreeFlight) {
  PointSpec p;
  p.type = 2;
  p.apex = 250.0f;
  p.hold = Vec4{0.0f, 150.0f, 0.0f, 1.0f};
  p.position = Vec4{150.0f, 300.0f, 0.0f, 1.0f};
  ASSERT_NE(point(p), nullptr);
  enter(0, 2);
  bool caught = false;
  for (int n = 0; n < 200 && player->parameter < 4; ++n) {
    motion_script(7, false, 0);
    const uint8_t before = player->parameter;
    step();
    if (before == 3) caught = true;
    if (!caught) {
      EXPECT_FALSE(b->lock_flags2 & kHangs) << "frame " << n << " step " << int(before);
    }
    if (before == 3 && (b->lock_flags2 & kHangs)) {
      EXPECT_GE(pl01_velocity(player).y, -4.0f);
      EXPECT_FLOAT_EQ(s->gravity, -1.0f);
    }
  }
  EXPECT_EQ(player->parameter, 4);
  EXPECT_TRUE(b->lock_flags2 & kHangs);
}

TEST_F(GrabState, TheHangLastsUntilThePointClearsItsBitAndCarriesThePlayerWhileItMoves) {
  PointSpec p;
  p.type = 3;
  GameObject* o = point(p);
  ASSERT_NE(o, nullptr);
  enter(0, 3);
  step();
  ASSERT_EQ(player->parameter, 2);
  ASSERT_TRUE(b->lock_flags2 & kHangs);
  pl01_grapple_velocity(o) = Vec4{2.0f, 0.0f, 0.0f, 0.0f};
  work_->timer = 3;
  b->lock_flags2 |= kCarried;
  for (int n = 0; n < 10; ++n) step();
  EXPECT_EQ(player->parameter, 2) << "hangs on";
  EXPECT_FLOAT_EQ(o->position.x, 6.0f) << "three frames of the point's move";
  EXPECT_FALSE(b->lock_flags2 & kCarried);
  b->lock_flags2 &= ~kHangs;
  step();
  EXPECT_EQ(player->parameter, 3) << "let go into the fall";
}

TEST_F(GrabState, TheDropSwingsOnUntilAPressAsksForTheRelease) {
  PointSpec p;
  p.type = 5;
  ASSERT_NE(point(p), nullptr);
  enter(0, 5);
  b->input_pressed = 0;
  EXPECT_EQ(pl01_st18_choice(player), 0);
  EXPECT_FALSE(b->lock_flags2 & kReleaseAsked);
  b->input_pressed = 0x1000;
  EXPECT_EQ(pl01_st18_choice(player), 0) << "no state change before the landing frees the player";
  EXPECT_TRUE(b->lock_flags2 & kReleaseAsked);
  b->grab_sub_kind = 6;
  b->lock_flags2 &= ~kReleaseAsked;
  pl01_st18_choice(player);
  EXPECT_FALSE(b->lock_flags2 & kReleaseAsked) << "only the drop asks";
}

TEST_F(GrabState, TheHaulOnAPointWhoseFlagIsSetOnlyPlaysTheStartAndEnds) {
  PointSpec p;
  p.type = 8;
  ASSERT_NE(point(p), nullptr);
  const Pl01GrappleLink saved = pl01_grapple_link();
  static int moves;
  moves = 0;
  for (int flag : {1, 0}) {
    SCOPED_TRACE(flag);
    moves = 0;
    pl01_grapple_link_install(
        Pl01GrappleLink{flag ? +[](GameObject*) { return 1; } : +[](GameObject*) { return 0; },
                        [](const Vec4*, uint32_t) { ++moves; }});
    enter(0, 8);
    pltest::g_motion_starts.clear();
    step();
    EXPECT_EQ(pltest::g_motion_starts.size(), 1u);
    EXPECT_EQ(player->parameter, flag ? 5 : 1);
    EXPECT_EQ(moves, flag ? 0 : 1);
    if (flag) {
      EXPECT_EQ(step(), 1);
      EXPECT_EQ(pl_state_word(player), 0u);
    }
  }
  pl01_grapple_link_install(saved);
}

TEST_F(GrabState, TheSwitchSetsItsTwoFlagsByNumberAndNoneBeyondTheTable) {
  constexpr uint16_t kPairs[7][2] = {{3074, 3072}, {3080, 3072}, {3076, 3075}, {3081, 3075},
                                     {3083, 3075}, {3078, 3077}, {3082, 3077}};
  GameObject* o = point(PointSpec{});
  ASSERT_NE(o, nullptr);
  o->class_id = 5;
  o->kind = 0x74;
  for (uint8_t number = 0; number <= 7; ++number) {
    SCOPED_TRACE(int(number));
    for (const auto& pair : kPairs)
      for (uint16_t f : pair) game_flag_clear(f);
    o->number = number;
    player->parameter = 1;  // the chain holds the switch
    pl_state_word_set(player, 4u << 8 | 18 | 1u << 16);
    track_events(0x1);
    pl01_grab_switch(player);
    for (uint8_t k = 0; k < 7; ++k) {
      const bool set = k == number;
      EXPECT_EQ(game_flag_test(kPairs[k][0]), set) << int(k);
      if (number < 7 && kPairs[k][1] != kPairs[number][1]) {
        EXPECT_FALSE(game_flag_test(kPairs[k][1])) << int(k);
      }
    }
    if (number < 7) {
      EXPECT_TRUE(game_flag_test(kPairs[number][1]));
    }
  }
}

TEST_F(GrabState, TheGrappleAimLooksForAnEnemyAsFarAsThePointsHoldRecordSays) {
  // An enemy ahead beyond the point, 300 from it.
  ASSERT_NE(add_target(2, 1, Vec4{0.0f, 300.0f, 400.0f, 1.0f}, 0x80000000), nullptr);
  for (float limit : {500.0f, 200.0f}) {
    SCOPED_TRACE(limit);
    PointSpec p;
    p.position = Vec4{0.0f, 300.0f, 100.0f, 1.0f};
    p.hold = Vec4{limit, 0.0f, 0.0f, 1.0f};
    ASSERT_NE(point(p), nullptr);
    b->lockon_flags |= 0x80;
    EXPECT_EQ(pl01_grapple_aim(player), limit > 300.0f ? 1 : 0);
  }
}

TEST_F(GrabState, AHoldOutsideTheTablesReportsOnceAndPutsThePlayerBackOnItsFeet) {
  struct Case {
    uint8_t kind, type;
  } cases[] = {{5, 0}, {0, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    const int boxes = os::message_box_count();
    for (int n = 0; n < 2; ++n) {
      enter(c.kind, c.type);
      EXPECT_EQ(step(), 1);
      EXPECT_EQ(pl_state_word(player), 0u);
    }
    EXPECT_EQ(os::message_box_count(), boxes + 1);
  }
}

// An enemy whose centre is the player's own place has no direction to pull the landing back along:
// the jump lands on the enemy's point itself.
TEST_F(GrabState, TheGrappleAimAtAnEnemyOnThePlayersPlaceLandsOnIt) {
  const Vec4 at = player->position;
  ASSERT_NE(add_target(2, 1, at, 0x80000000), nullptr);
  PointSpec p;
  p.position = Vec4{at.x, at.y + 150.0f, at.z + 100.0f, 1.0f};
  p.hold = Vec4{1000.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_NE(point(p), nullptr);
  b->lockon_flags |= 0x80;
  ASSERT_EQ(pl01_grapple_aim(player), 1);
  const Vec4& land = s->land_override;
  EXPECT_FLOAT_EQ(land.x, at.x);
  EXPECT_FLOAT_EQ(land.z, at.z);
  EXPECT_TRUE(std::isfinite(land.y));
}

// The swing on the rope plays on in both its tracks: the base swing and the lean toward the point
// layered over it advance every frame the player hangs, whether a press or a timer lets go.
TEST_F(GrabState, TheSwingBeforeTheDropOrTheTimedLetGoPlaysItsBaseAndItsLeanOn) {
  constexpr uint32_t kLayerAdvances = 0x8;  // the controller plays a layer on only when kept
  for (uint8_t type : {5, 6}) {
    SCOPED_TRACE(int(type));
    PointSpec p;
    p.type = type;
    p.frames = 100;
    ASSERT_NE(point(p), nullptr);
    enter(0, type);
    run_until(4);
    ASSERT_EQ(player->parameter, 4);
    MotionControllerLayers* c = motion();
    for (int n = 0; n < 3; ++n) {
      motion_ops(c).begin_frame(c);
      step();
      ASSERT_EQ(player->parameter, 4) << "still swinging";
      for (uint32_t track : {0u, 2u}) {
        const MotionLayer* l = motion_track_layer(c, track);
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(l->flags & kLayerAdvances) << "track " << track << ", frame " << n;
      }
    }
  }
}

// Each kind of point launches the player with its own sound: the swing and the timed let-go share
// one, the hang and the ride have theirs, the jumps and the drop the plain launch.
TEST_F(GrabState, EachPointTypeLaunchesWithItsOwnSound) {
  struct Case {
    uint8_t type;
    uint32_t sound;
  } cases[] = {{0, 0x8001e05}, {1, 0x8001e05}, {7, 0x8001e05}, {2, 0x5001e05},
               {3, 0x6001e05}, {4, 0x7001e05}, {5, 0x8001e05}, {6, 0x5001e05}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    PointSpec p;
    p.type = c.type;
    ASSERT_NE(point(p), nullptr);
    enter(0, c.type);
    pltest::g_calls = {};
    step();
    std::vector<uint32_t> played;
    for (const pltest::SoundCall& s : pltest::g_calls.sounds)
      if (!s.stop) played.push_back(s.id);
    EXPECT_EQ(played, std::vector<uint32_t>{c.sound});
  }
}

// Once the landing frees the player, a direction held with the lock-on button takes the locked
// step that way, whatever direction an earlier step left behind.
TEST_F(GrabState, ALandingFreedWithALockedDirectionStepsThatWay) {
  constexpr uint32_t kLandFree = 0x10000;
  struct Case {
    uint32_t stick;
    uint8_t stale;  // the direction an earlier step left
    uint32_t motion;
  } cases[] = {{0x20000, 4, 0x136}, {0x40000, 3, 0x137}};  // left, right
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stick);
    PointSpec p;
    p.type = 0;
    ASSERT_NE(point(p), nullptr);
    enter(0, 0);
    b->player_flags2 |= kLandFree;
    b->player_flags |= kPlLockButtonHeld;
    b->lock_move_dir = c.stale;
    pad(0x200 | c.stick);
    EXPECT_EQ(pl01_st18_choice(player), 1);
    ASSERT_EQ(player->state, kPlStLockStep);
    pltest::g_motion_starts.clear();
    motion_script(0, false, 0);
    pl_st4_step(player);
    ASSERT_FALSE(pltest::g_motion_starts.empty());
    EXPECT_EQ(pltest::g_motion_starts[0].motion_id, c.motion);
  }
}

}  // namespace

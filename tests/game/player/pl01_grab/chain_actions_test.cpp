// The chain-weapon character's action table, weapon 18's combo branches, how a locked enemy takes
// a power attack, the power dash's count and the chain throw at a grapple point not ready for it.
#include <cmath>

#include "chain_world.h"
#include "class/c_model.h"
#include "game/object/collision_sphere.h"
#include "game/player/pl01_state.h"

namespace {

using grabtest::kFirst;
using grabtest::kLast;
using grabtest::PointSpec;

class ChainActions : public grabtest::ChainWorld {};

TEST_F(ChainActions, TheStartUpInstallsTheActionStepInTheTypesSlot) {
  EXPECT_EQ(b->action_step_fn, kPl01ActionSlot);
  const PlActionStepFn installed = pl_action_step_swap(kPl01ActionSlot, nullptr);
  EXPECT_EQ(installed, &pl01_action_step);
  pl_action_step_swap(kPl01ActionSlot, installed);
}

TEST_F(ChainActions, TheTableRowsByWeaponAndTheShooterShootsWhereOthersSwing) {
  for (uint32_t w : {19u, 20u, 22u, 24u, 25u, 26u, 0u}) {
    SCOPED_TRACE(w);
    EXPECT_EQ(pl01_action_row(w), 0u);
    for (uint32_t a = 0; a < kPl01Columns; ++a)
      EXPECT_EQ(pl01_action_cell(pl01_action_row(w), a), pl01_action_cell(0, a)) << a;
  }
  struct Case {
    uint32_t weapon, action;
    Pl01Action fn;
  } cases[] = {
      {23, 0, pl_act_shoot},      {23, 3, pl_act_shoot},         {23, 4, pl_act_shoot},
      {23, 5, pl_act_shoot},      {23, 6, pl_act_shoot},         {23, 7, pl_act_shoot},
      {23, 8, pl_act_shoot},      {23, 9, pl_act_none},          {23, 16, pl_act_none},
      {23, 24, pl_act_none},      {23, 29, pl01_power_dash},     {16, 24, pl01_special_move_a},
      {18, 24, pl01_special_move_18}, {18, 0, pl01_combo_c},     {17, 0, pl01_combo_b},
      {21, 0, pl01_combo_d},      {27, 1, pl01_special_27},      {16, 1, pl_act_none},
      {16, 13, pl_act_none},      {21, 30, pl01_power_release},  {27, 2, pl01_evade},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pl01_action_cell(pl01_action_row(c.weapon), c.action), c.fn)
        << c.weapon << " " << c.action;
}

TEST_F(ChainActions, Weapon18sSecondSwingBranchesByTheChainsContactAfterFrame30) {
  struct Case {
    bool contact;
    int32_t frame;
    uint8_t next;
  } cases[] = {{true, 31, 2}, {false, 31, 3}, {true, 30, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    arm(18);
    chains[0].tip.flags = c.contact ? kLinkTouching : 0;
    b->combo_count = 0;
    player->parameter = 1;
    EXPECT_EQ(combo_c(1, c.frame, 0x1), kActStarted);
    EXPECT_EQ(b->act.combo_step, c.next);
  }
  player->parameter = 1;
  EXPECT_EQ(combo_c(1, 31, 0x1, false), kActRunning) << "the attack let go";
}

// Weapon 18's opening swings: the motion each plays and its first frame, the hit it deals, whether
// it may be cut short, its trail, and how many frames of recovery follow its end.
TEST_F(ChainActions, Weapon18sOpeningSwingsPlayTheirMotionsHitsAndRecoveries) {
  struct Case {
    uint8_t step;
    uint32_t motion, first_frame;
    uint8_t hit;
    bool no_cut;
    int recovery;
  } cases[] = {{0, 7, 1, 83, true, 0}, {1, 3, 0, 84, true, 20}, {2, 4, 0, 85, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.step));
    arm(18);
    chains[0].tip.flags = 0;
    b->action_flags[0] &= ~kActAttackHeld;
    b->act.trail_kind = 0;
    player->parameter = 0;
    pltest::g_motion_starts.clear();
    EXPECT_EQ(combo_c(c.step, 0, 0, false), kActRunning);
    ASSERT_EQ(pltest::g_motion_starts.size(), 1u);
    EXPECT_EQ(pltest::g_motion_starts[0],
              (pltest::MotionStart{0x100 | c.motion, 8, c.first_frame, 0x40}));
    EXPECT_EQ(pl_actor(player)->action_code, c.hit);
    EXPECT_EQ((b->cut_flags & 0x1) != 0, c.no_cut);
    EXPECT_EQ(b->act.trail_kind, 9);
    motion_script(12, true, 0);  // the swing ends
    int running = 0;
    int32_t r = kActRunning;
    while ((r = pl01_combo_c(player)) == kActRunning && running < 100) ++running;
    EXPECT_EQ(r, kActEnded);
    EXPECT_EQ(running, c.recovery);
  }
}

// The swing that reaches out to charge (or to throw at a grapple point): each weapon's motion and
// the frame it starts from.
TEST_F(ChainActions, TheReachingSwingPlaysEachWeaponsMotionFromItsFrame) {
  struct Case {
    uint8_t weapon;
    uint32_t motion, frame;
  } cases[] = {{16, 4, 0}, {27, 4, 0}, {17, 16, 12}, {18, 6, 8}, {21, 2, 0}, {23, 16, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.weapon));
    arm(c.weapon);
    player->parameter = 0;
    pltest::g_motion_starts.clear();
    EXPECT_EQ(pl01_charge_attack(player), kActRunning);
    ASSERT_FALSE(pltest::g_motion_starts.empty());
    EXPECT_EQ(pltest::g_motion_starts[0].motion_id, 0x100 | c.motion);
    EXPECT_EQ(pltest::g_motion_starts[0].frame, c.frame);
  }
}

// A special move's swing plays to its motion's end with nothing asked of it: no frame of it goes
// on to the next swing.
TEST_F(ChainActions, ASpecialMoveSwingRunsToItsMotionsEnd) {
  for (uint8_t weapon : {16, 17, 21, 27}) {
    SCOPED_TRACE(int(weapon));
    arm(weapon);
    pl_lockon_clear(player);
    b->act.combo_step = 0;
    b->cut_flags = 0;
    player->parameter = 0;
    motion_script(0, false, 0);
    EXPECT_EQ(pl01_special_move_a(player), kActRunning);
    EXPECT_EQ(pl01_special_move_a(player), kActRunning);
    for (int32_t frame : {1, 2, 10, 40}) {
      motion_script(frame, false, 0);
      EXPECT_EQ(pl01_special_move_a(player), kActRunning) << frame;
      EXPECT_EQ(b->act.combo_step, 0) << frame;
    }
  }
}

// A special move's swing ends when track 0's motion ends, and only then: the other tracks'
// motions ending does not end it (weapon 16's first swing has no recovery to go into).
TEST_F(ChainActions, ASpecialMoveSwingEndsWithTrackZerosMotion) {
  arm(16);
  pl_lockon_clear(player);
  b->act.combo_step = 0;
  b->cut_flags = 0;
  player->parameter = 0;
  motion_script(0, false, 0);
  pl01_special_move_a(player);
  pl01_special_move_a(player);
  ASSERT_EQ(player->parameter, 2);
  for (uint32_t track = 1; track < 4; ++track)
    if (MotionLayer* l = motion_track_layer(motion(), track)) l->state = kLayerLastStep;
  motion_script(10, false, 0);
  EXPECT_EQ(pl01_special_move_a(player), kActRunning);
  EXPECT_EQ(player->parameter, 2);
  motion_script(40, true, 0);
  EXPECT_EQ(pl01_special_move_a(player), kActEnded);
}

// The chain thrown at a lock straight overhead takes the whole up-aim with every weapon's aim rows,
// its motion started from the weapon's own frame.
TEST_F(ChainActions, AChainThrownStraightUpTakesTheFullUpAim) {
  struct Case {
    uint8_t weapon;
    uint32_t frame;
  } cases[] = {{16, 0}, {17, 5}, {18, 2}, {21, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.weapon));
    arm(c.weapon);
    GameObject* e = enemy(0);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(pl_lockon_set(player, e, -1));
    HitVolume* v = b->lock_volume.get();
    ASSERT_NE(v, nullptr);
    const Mat4* aim = model_world_matrix(player->model.get(), 10);
    ASSERT_NE(aim, nullptr);
    v->world_start = aim->row[3];
    v->world_start.y += 200.0f;
    Pl01State* s = pl01_state();
    ASSERT_NE(s, nullptr);
    s->swing_weight = 0.0f;
    pltest::g_motion_starts.clear();
    player->parameter = 1;
    EXPECT_EQ(pl01_chain_throw(player), kActRunning);
    EXPECT_FLOAT_EQ(s->swing_weight, 1.0f);
    ASSERT_EQ(pltest::g_motion_starts.size(), 2u);
    EXPECT_EQ(pltest::g_motion_starts[1].motion_id, 0x100u | 112) << "the up-aim layer";
    EXPECT_EQ(pltest::g_motion_starts[0].frame, c.frame);
    EXPECT_EQ(pltest::g_motion_starts[1].frame, c.frame);
  }
}

TEST_F(ChainActions, Weapon18sLaterSwingsCountUpToTheLevelBeforeTheLastOne) {
  arm(18);
  chains[0].tip.flags = 0;
  b->weapon_level = 1;
  b->combo_count = 0;
  uint8_t step = 3;
  std::vector<int> path;
  for (int n = 0; n < 6 && step != 6; ++n) {
    player->parameter = 0;
    ASSERT_EQ(combo_c(step, 5, 0x1), kActStarted);
    step = b->act.combo_step;
    path.push_back(step);
  }
  EXPECT_EQ(path, (std::vector<int>{5, 5, 5, 6}));
  EXPECT_EQ(b->combo_count, 4);
}

TEST_F(ChainActions, TheLockedEnemyAnswersThePowerAttackByItsKindFlags) {
  struct Case {
    uint32_t flags;
    int32_t charge;
    int32_t answer;
  } cases[] = {{0x40, 3, 2}, {0x80, 1, 2}, {0x80, 2, 3}, {0x84, 2, 0}, {0x4, 0, 0},
               {0x8, 0, 1},  {0xc, 0, 0},  {0x0, 0, 3},  {0x48, 0, 2}, {0x1, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    charge(c.charge);
    GameObject* e = enemy(c.flags);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(pl_lockon_set(player, e, -1));
    EXPECT_EQ(pl01_enemy_answer(player), c.answer);
  }
  pl_lockon_clear(player);
  EXPECT_EQ(pl01_enemy_answer(player), 3) << "no lock";
  ASSERT_NE(point(PointSpec{}), nullptr);
  EXPECT_EQ(pl01_enemy_answer(player), 3) << "not an enemy";
}

TEST_F(ChainActions, ThePowerDashRunsNoFramesCloserThanItsStoppingDistance) {
  struct Case {
    float distance;
    uint16_t frames;
  } cases[] = {{100.0f, 0}, {180.0f, 0}, {0.0f, 0}, {420.0f, 10}, {200.0f, 0}};
  for (const Case& c : cases) EXPECT_EQ(pl01_dash_frames(c.distance), c.frames) << c.distance;
}

TEST_F(ChainActions, TheChainThrowLeavesAPointNotReadyAloneAndShootsAtAReadyOne) {
  for (uint8_t ready : {0, 1}) {
    SCOPED_TRACE(int(ready));
    arm(16);
    PointSpec p;
    p.ready = ready;
    GameObject* o = point(p);
    ASSERT_NE(o, nullptr);
    o->model = player->model;  // the tip aims at the point's first joint
    b->action = 16;
    b->act.combo_step = 0;
    pl_state_word_set(player, 8 | 1u << 16);  // step 1: the lock is taken
    pltest::g_motion_starts.clear();
    player->countdown = 0;
    motion_script(1, false, 0);
    EXPECT_EQ(pl01_chain_throw(player), kActRunning);
    ASSERT_EQ(player->parameter, 2);
    ASSERT_FALSE(pltest::g_motion_starts.empty());
    EXPECT_EQ(pltest::g_motion_starts[0].motion_id, 0x100u | 113);
    motion_script(2, false, 0x1);
    EXPECT_EQ(pl01_chain_throw(player), kActRunning);
    EXPECT_EQ(player->parameter, 3);
    EXPECT_EQ(player->countdown, ready ? 8 : 0) << "a throw keeps the player's volumes off";
  }
}

TEST_F(ChainActions, Weapon17sReachingSwingPullsItsFirstChainBackToLengthOverEightFrames) {
  arm(17);
  for (int i = 0; i < 2; ++i) {
    chains[i].mode = kChainModeSettleFree;
    for (uint32_t j = kFirst; j <= kLast; ++j) chains[i].joints[j].length = 1.0f;
  }
  player->parameter = 0;
  EXPECT_EQ(pl01_charge_attack(player), kActRunning);
  EXPECT_EQ(chains[0].mode, kChainModeSettleFollow);
  EXPECT_EQ(chains[1].mode, kChainModeSettleFree) << "the second chain is left alone";
  for (uint32_t j = kFirst + 1; j <= kLast; ++j) {
    SCOPED_TRACE(j);
    EXPECT_FLOAT_EQ(chains[0].joints[j].length_to, chains[0].joints[j].base_length);
    EXPECT_EQ(chains[0].joints[j].length_total, 8);
    EXPECT_EQ(chains[1].joints[j].length_total, 0);
  }
  EXPECT_EQ(chains[0].tip.length_total, 8);
}

TEST_F(ChainActions, Weapon17sThrowWeighsItsUpAndDownAimFromNearlyLevel) {
  // Its rows: level at -0.0731 degrees, full up at 90, full down at -43.1405.
  struct Case {
    float dy;  // the lock's height over the aim joint, 200 ahead
    uint32_t layer;
    float weight;
  } cases[] = {{200.0f, 112, 0.50041f}, {-72.794f, 114, 0.46269f}, {-400.0f, 114, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dy);
    arm(17);
    GameObject* e = enemy(0);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(pl_lockon_set(player, e, -1));
    HitVolume* v = b->lock_volume.get();
    ASSERT_NE(v, nullptr);
    const Mat4* aim = model_world_matrix(player->model.get(), 10);
    ASSERT_NE(aim, nullptr);
    v->world_start = aim->row[3];
    v->world_start.x += 200.0f;
    v->world_start.y += c.dy;
    Pl01State* s = pl01_state();
    ASSERT_NE(s, nullptr);
    pltest::g_motion_starts.clear();
    player->parameter = 1;
    EXPECT_EQ(pl01_chain_throw(player), kActRunning);
    ASSERT_EQ(pltest::g_motion_starts.size(), 2u);
    EXPECT_EQ(pltest::g_motion_starts[1].motion_id, 0x100u | c.layer);
    EXPECT_NEAR(s->swing_weight, c.weight, 2e-5f);
  }
}

TEST_F(ChainActions, TheThrowsAimStartsAtItsWeaponsFrameAndAtALaterOneOnATypeOnePoint) {
  struct Case {
    uint8_t weapon;
    uint32_t type;
    uint32_t frame;
  } cases[] = {{16, 0, 0}, {16, 1, 21}, {17, 0, 5}, {17, 1, 19},
               {18, 0, 2}, {18, 1, 22}, {21, 0, 5}, {21, 1, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.weapon) << " type " << c.type);
    arm(c.weapon);
    PointSpec p;
    p.type = c.type;
    GameObject* o = point(p);
    ASSERT_NE(o, nullptr);
    pltest::g_motion_starts.clear();
    player->parameter = 1;
    EXPECT_EQ(pl01_chain_throw(player), kActRunning);
    ASSERT_FALSE(pltest::g_motion_starts.empty());
    for (const pltest::MotionStart& m : pltest::g_motion_starts) EXPECT_EQ(m.frame, c.frame);
  }
}

// Every row of weapons 16, 17 and 21's combos: the motion each swing plays and its first frame and
// flags, the hit it deals, whether it may be cut short, its trail and turn, and how many frames of
// recovery follow its end.
TEST_F(ChainActions, EachWeaponsComboSwingsPlayTheirMotionsHitsAndRecoveries) {
  struct Case {
    uint8_t weapon, step;
    uint32_t motion, first_frame, flags;
    uint8_t hit;
    bool no_cut;
    uint8_t trail;
    int16_t face;
    int recovery;
  } cases[] = {
      {16, 0, 2, 0, 0x40, 83, true, 0, 0, 20},  {16, 1, 3, 0, 0x40, 84, true, 0, 0, 20},
      {16, 2, 4, 0, 0x840, 85, true, 0, 0, 20}, {16, 3, 22, 0, 0x40, 86, false, 0, 0, 0},
      {17, 0, 2, 0, 0x40, 83, true, 3, 0, 20},  {17, 1, 3, 0, 0x40, 84, true, 3, 0, 20},
      {17, 2, 4, 0, 0x40, 85, true, 3, 0, 20},  {17, 3, 5, 0, 0x40, 86, false, 3, 0, 0},
      {21, 0, 2, 0, 0x40, 83, true, 6, 45, 0},  {21, 1, 3, 0, 0x40, 84, true, 21, 4018, 0},
      {21, 2, 4, 3, 0x40, 85, true, 6, 50, 0},  {21, 3, 5, 0, 0x40, 86, true, 21, 4018, 0},
      {21, 4, 6, 0, 0x40, 87, false, 6, 96, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.weapon) << " " << int(c.step));
    arm(c.weapon);
    const Pl01Action combo = pl01_action_cell(pl01_action_row(c.weapon), 0);
    b->action = 0;
    b->act.combo_step = c.step;
    b->act.trail_kind = 0xff;
    b->face_offset = 0;
    b->action_flags[0] &= ~kActAttackHeld;
    player->parameter = 0;
    motion_script(0, false, 0);
    pltest::g_motion_starts.clear();
    EXPECT_EQ(combo(player), kActRunning);
    ASSERT_EQ(pltest::g_motion_starts.size(), 1u);
    EXPECT_EQ(pltest::g_motion_starts[0],
              (pltest::MotionStart{0x100 | c.motion, 8, c.first_frame, c.flags}));
    EXPECT_EQ(pl_actor(player)->action_code, c.hit);
    EXPECT_EQ((b->cut_flags & 0x1) != 0, c.no_cut);
    EXPECT_EQ(b->act.trail_kind, c.trail);
    EXPECT_EQ(b->face_offset, c.face);
    motion_script(12, true, 0);  // the swing ends
    int running = 0;
    int32_t r = kActRunning;
    while ((r = combo(player)) == kActRunning && running < 100) ++running;
    EXPECT_EQ(r, kActEnded);
    EXPECT_EQ(running, c.recovery);
  }
}

// A special move aimed at a lock blends its up layer in as the lock rises from the row's middle
// angle to its upper one, and its down layer as it sinks to the lower one: full at the bound,
// short of full inside it, and the other layer on the far side of the middle.
TEST_F(ChainActions, ASpecialMovesAimLayerFollowsTheLocksElevationBetweenTheRowsAngles) {
  struct Row {
    uint8_t weapon, step;
    float middle, upper, lower;
    uint32_t up, down;
  } rows[] = {
      {16, 0, -8.8272f, 88.5588f, -40.437f, 134, 136},
      {16, 1, 3.435f, 62.679f, -43.0341f, 37, 38},
      {17, 0, 1.4744f, 57.0f, -51.7903f, 37, 38},
      {17, 1, -0.0731f, 90.0f, -43.1405f, 112, 114},
      {21, 0, -3.2559f, 52.1505f, -39.2798f, 41, 38},
      {21, 1, 0.8641f, 56.9637f, -54.9207f, 42, 43},
      {21, 2, 0.1067f, 60.0794f, -45.2921f, 112, 114},
  };
  for (const Row& r : rows) {
    const float near_middle = 0.03f * std::fabs(r.middle);
    struct Aim {
      float elevation;
      bool up;
      float least, most;
    } aims[] = {{r.upper, true, 0.999f, 1.0f},
                {r.upper - 2.0f, true, 0.5f, 0.99f},
                {r.lower, false, 0.999f, 1.0f},
                {r.lower + 2.0f, false, 0.5f, 0.99f},
                {r.middle + near_middle, true, 0.0f, 0.01f},
                {r.middle - near_middle, false, 0.0f, 0.01f}};
    for (const Aim& a : aims) {
      SCOPED_TRACE(testing::Message()
                   << int(r.weapon) << " row " << int(r.step) << " at " << a.elevation);
      arm(r.weapon);
      GameObject* e = enemy(0);
      ASSERT_NE(e, nullptr);
      ASSERT_TRUE(pl_lockon_set(player, e, -1));
      HitVolume* v = b->lock_volume.get();
      ASSERT_NE(v, nullptr);
      const Mat4* joint = model_world_matrix(player->model.get(), 10);
      ASSERT_NE(joint, nullptr);
      const float rad = a.elevation * 3.14159265f / 180.0f;
      v->world_start = joint->row[3];
      v->world_start.y += 200.0f * std::sin(rad);
      v->world_start.z += 200.0f * std::cos(rad);
      Pl01State* s = pl01_state();
      ASSERT_NE(s, nullptr);
      s->swing_weight = -1.0f;
      b->act.combo_step = r.step;
      player->parameter = 1;
      pltest::g_motion_starts.clear();
      EXPECT_EQ(pl01_special_move_a(player), kActRunning);
      ASSERT_EQ(pltest::g_motion_starts.size(), 2u);
      EXPECT_EQ(pltest::g_motion_starts[1].motion_id, 0x100u | (a.up ? r.up : r.down));
      EXPECT_GE(s->swing_weight, a.least);
      EXPECT_LE(s->swing_weight, a.most);
    }
  }
}

// Weapon 17's chain springs back to its own length as the throw starts, over four frames, and as
// the reaching swing starts, over eight; the other weapons leave the length as it is.
TEST_F(ChainActions, Weapon17sChainTakesBackItsLengthAsTheThrowAndTheReachStart) {
  struct Case {
    uint8_t weapon;
    bool throw_start;
    int frames;
  } cases[] = {{17, true, 4}, {17, false, 8}, {16, true, 0}, {16, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.weapon) << (c.throw_start ? " throw" : " reach"));
    arm(c.weapon);
    ChainLink& tip = chains[0].tip;
    const float base = tip.base_length;
    tip.length = base + 40.0f;
    tip.flags &= ~kLinkLengthBlend;
    player->parameter = 0;
    if (c.throw_start)
      EXPECT_EQ(pl01_chain_throw(player), kActRunning);
    else
      EXPECT_EQ(pl01_charge_attack(player), kActRunning);
    if (c.frames == 0) {
      EXPECT_FALSE(tip.flags & kLinkLengthBlend);
      EXPECT_FLOAT_EQ(tip.length, base + 40.0f);
      continue;
    }
    for (int f = 1; f < c.frames; ++f) chain_link_blend_length_step(&tip);
    EXPECT_GT(tip.length, base + 1.0f) << "a frame short";
    chain_link_blend_length_step(&tip);
    EXPECT_FLOAT_EQ(tip.length, base);
  }
}

// The window strike's body sphere: variants 0 and 2 reach with the action sphere on its joint while
// they swing and give the body sphere back at the motion's end, on joints 8 and 12; variant 1
// only moves the sphere's second point to the aux vector, at once.
TEST_F(ChainActions, TheWindowStrikeReachesWithTheActionSphereAndGivesTheBodyOneBack) {
  arm(16);
  ASSERT_GE(player->sphere_count, 1u);
  CollisionSphere* s0 = player->spheres.get();
  const Vec4 body = b->coll_spheres[0], action = b->coll_spheres[2], aux = b->coll_spheres[3];
  const Vec4 mark{1.0f, 2.0f, 3.0f, 1.0f};
  ASSERT_NE(action, aux);
  ASSERT_NE(action, body);
  struct Case {
    uint8_t variant;
    bool reaches;
    int16_t end_frames;  // the body sphere's blend at the end; -1: left as it is
  } cases[] = {{0, true, 8}, {1, false, -1}, {2, true, 12}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.variant));
    collision_sphere_set(player, 0, mark, 99);
    s0->target_offset = mark;
    s0->offset_request = 0;
    b->act.strike_variant = k.variant;
    pl_action_start(player, kActWindowStrike, 0);
    motion_script(0, false, 0);
    EXPECT_EQ(pl01_window_strike(player), kActRunning);
    EXPECT_EQ(s0->target_size, k.reaches ? action : mark);
    if (k.reaches) EXPECT_EQ(s0->size_frames, 1);
    EXPECT_EQ(s0->target_offset, k.reaches ? mark : aux);
    EXPECT_EQ(s0->offset_request, k.reaches ? 0 : 1);
    if (!k.reaches) EXPECT_EQ(s0->offset_frames, 0);
    motion_script(40, true, 0);
    EXPECT_EQ(pl01_window_strike(player), kActEnded);
    EXPECT_EQ(s0->target_size, k.end_frames < 0 ? mark : body);
    EXPECT_EQ(s0->size_frames, k.end_frames < 0 ? 99 : k.end_frames);
  }
}

}  // namespace

// em01: the sequence player's move, strike and turn-round steps, the attack mode by difficulty,
// the distance bands, the drop's wake and its fall, and what a hit does to the hidden part and
// the limb joints.
#include <cstring>
#include <set>
#include <utility>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/enemy/kinds/em01.h"
#include "game/object/collision_sphere.h"
#include "game/object/targeting.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

using enemytest::script_rand;

constexpr uint8_t kEm01 = 0x01;
constexpr uint32_t kJoints = 34, kParts = 8;
constexpr uint16_t kObjVisibleBit = 0x2;

class Em01 : public KindWorld {
 protected:
  // An em01 with the kind's own joints and parts, through its set-up frame; the player ahead is
  // its target.
  EnemyObject* make(uint8_t spawn_mode = 0, float ahead = 1000.0f, float height = 0.0f) {
    EnemyObject* e = make_enemy(kEm01);
    if (e == nullptr) return nullptr;
    e->position = kEnemyAt;
    e->position.y = height;
    e->spawn_mode = spawn_mode;
    e->angles.y = 0;
    fixture::ModelChunkSpec spec;
    spec.parts.assign(kParts, fixture::ModelPartSpec{});
    for (uint32_t j = 0; j < kJoints; ++j)
      spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0, j == 0 ? 0.0f : 1.0f, 0});
    give_model(e, spec);
    if (!motion.install(e)) return nullptr;
    place_player(e, ahead);
    frame();
    follow(e);
    e->target = player;
    e->target_point = &player->position;
    return e;
  }
  // Standing, out of its appearance, with its part shown, playing sequence n from its start.
  void play(EnemyObject* e, uint32_t n, uint8_t state) {
    Em01Work* w = em01_work(e);
    w->seq.limb_pose = 1;
    w->seq.seq_first = w->seq.seq_cur = n << 8;
    e->busy = 1;
    enemy_think_set(e, 1);
    enemy_state_set(e, state, 1);
  }
  static int16_t joint_z(GameObject* e, uint32_t j) {
    return model_joint(e->model.get(), j)->angles[2];
  }
  static bool part5_hidden(GameObject* e) {
    return (model_part(e->model.get(), 5)->flags & kPartHidden) != 0;
  }
};

TEST_F(Em01, MoveStepsChainIntoTheStrikeAndEndIdle) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  play(e, 16, 0);
  Em01Work* w = em01_work(e);
  std::vector<uint32_t> steps;
  std::vector<uint8_t> no_hit;
  uint8_t strike_param = 0xff;
  for (uint32_t n = 0; n < 400 && e->busy != 0; ++n) {
    run();
    if (steps.empty() || steps.back() != w->seq.seq_cur) {
      steps.push_back(w->seq.seq_cur);
      no_hit.push_back(e->no_hit_frames);
    }
    if ((w->seq.seq_cur & 0xff) == 2 && e->busy != 0) strike_param = e->hit_param;
  }
  EXPECT_EQ(steps, (std::vector<uint32_t>{16 << 8, 16 << 8 | 1, 16 << 8 | 2, 16 << 8 | 3}));
  ASSERT_GE(no_hit.size(), 2u);
  EXPECT_EQ(no_hit[0], 56);
  EXPECT_EQ(no_hit[1], 41);
  EXPECT_EQ(strike_param, 2);
  EXPECT_EQ(e->busy, 0);
}

TEST_F(Em01, TurnRoundStepLiesLowAndTurnsHalfRoundAtItsEnd) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  play(e, 10, 0);
  run();
  const CollisionSphere& s = e->spheres.get()[0];
  EXPECT_EQ(s.target_size.x, 5.0f);
  EXPECT_EQ(s.target_size.y, 50.0f);
  EXPECT_NE(e->hit_state & 0x2, 0u);
  run(3);
  EXPECT_EQ(s.size.x, 5.0f) << "lying within 4 frames";
  EXPECT_EQ(s.size.y, 50.0f);
  int32_t yaw = e->angles.y;
  uint32_t n = 0;
  for (; n < 200 && e->step != 2; ++n) {
    yaw = e->angles.y;
    run();
  }
  ASSERT_EQ(e->step, 2) << "the step's motion never ended";
  EXPECT_EQ(e->angles.y, (yaw + 2048) & 0xfff);
  EXPECT_EQ(e->hit_state & 0x2, 0u);
  EXPECT_EQ(s.target_size.x, 45.0f);
  EXPECT_EQ(s.target_size.y, 170.0f);
  run(4);
  EXPECT_EQ(s.size.x, 45.0f) << "standing within 4 frames";
  EXPECT_EQ(s.size.y, 170.0f);
}

TEST_F(Em01, AttackModeOneByDifficultyOverTheRandomBit) {
  const uint32_t want[4] = {8, 12, 16, 24};
  for (uint8_t d : {0, 3}) {
    game_record().difficulty = d;
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    TargetTable* table = target_table();
    for (auto& s : table->player.slots) s = TargetAttacker{};
    table->player.slots[0] = TargetAttacker{400.0f, emu::cptr<GameObject>(e)};
    ASSERT_NE(target_slot_index(e), 0xff);
    Em01Work* w = em01_work(e);
    uint32_t mode1 = 0;
    for (uint32_t bit = 0; bit < 32; ++bit) {
      w->view.in_view = 0;
      w->seq.los_blocked = 0;
      // The random bit, then the mode-0 pick; the player is in its ordinary state class.
      script_rand({bit, 0, 0, 0});
      em01_attack_choose(e, 1, 3);
      mode1 += e->state == 2;
    }
    EXPECT_EQ(mode1, want[d]) << "difficulty " << int(d);
    for (auto& s : table->player.slots) s = TargetAttacker{};
    enemy_remove(e);
    frame(2);
  }
}

// Band 2's mode-1 row alternates the far strike (pick 2, sequence 16) with pick 3 (sequence
// 17): out of view the first cell's far strike is taken; wholly in view it is drawn again until
// a cell of pick 3 comes up.
TEST_F(Em01, BandTwosFarStrikeIsTakenOutOfViewAndDrawnAgainInView) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  TargetTable* table = target_table();
  for (auto& s : table->player.slots) s = TargetAttacker{};
  table->player.slots[0] = TargetAttacker{400.0f, emu::cptr<GameObject>(e)};
  Em01Work* w = em01_work(e);
  for (const auto& [in_view, sequence] : {std::pair{0, 16u}, std::pair{1, 17u}}) {
    w->view.in_view = uint8_t(in_view);
    w->seq.los_blocked = 0;
    enemytest::script_fast_random(0);  // the first draw: cell 0
    script_rand({0, 0, 0, 0});         // the attack chance taken: mode 1
    em01_attack_choose(e, 1, 2);
    EXPECT_EQ(e->state, 2) << "in view " << in_view;
    EXPECT_EQ(w->seq.seq_first >> 8, sequence) << "in view " << in_view;
  }
  for (auto& s : table->player.slots) s = TargetAttacker{};
}

TEST_F(Em01, RangeBandEdgesMoveWithTheJitter) {
  struct Case {
    uint32_t jitter;
    float distance;
    uint8_t band;
  };
  const Case cases[] = {{0, 629.0f, 3}, {0, 630.0f, 4}, {3, 269.0f, 0}, {3, 270.0f, 1},
                        {0, 179.0f, 0}, {0, 180.0f, 1}, {1, 459.0f, 2}, {1, 460.0f, 3}};
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  for (const Case& c : cases) {
    place_player(e, c.distance);
    enemytest::script_fast_random(c.jitter << 8);
    EXPECT_EQ(em01_range_band(e), c.band) << "distance " << c.distance << " jitter " << c.jitter;
  }
}

TEST_F(Em01, DropWaitsHiddenUntilTheTargetComesNear) {
  EnemyObject* at_once = make(0x03, 3000.0f, 150.0f);
  ASSERT_NE(at_once, nullptr);
  run(2);
  EXPECT_NE(at_once->flags & kObjVisibleBit, 0) << "nibble 0 drops at once";
  enemy_remove(at_once);
  frame(2);

  EnemyObject* e = make(0x53, 501.0f, 150.0f);
  ASSERT_NE(e, nullptr);
  run(5);
  EXPECT_EQ(e->state, 4);
  EXPECT_EQ(e->flags & kObjVisibleBit, 0) << "still hidden at 501";
  EXPECT_EQ(e->no_hit_frames, 255);
  place_player(e, 500.0f);
  run(2);
  EXPECT_NE(e->flags & kObjVisibleBit, 0) << "woken at 500";
  enemy_remove(e);
  frame(2);

  EnemyObject* placed = make(0x53, 3000.0f, 150.0f);
  ASSERT_NE(placed, nullptr);
  placed->placed_flags = 1;
  run(590);
  EXPECT_EQ(placed->flags & kObjVisibleBit, 0);
  run(12);
  EXPECT_NE(placed->flags & kObjVisibleBit, 0) << "the wait ran out";
}

TEST_F(Em01, LongDropLandsOnTheFloorItReaches) {
  EnemyObject* e = make(0x03, 3000.0f, 3000.0f);
  ASSERT_NE(e, nullptr);
  run();
  ASSERT_EQ(e->state, 4);
  for (uint32_t n = 0; n < 120 && e->state == 4; ++n) run();
  EXPECT_EQ(e->state, 0);
  EXPECT_NEAR(e->position.y, 0.0f, 0.01f);
  EXPECT_EQ(e->target_level, 3);
  EXPECT_TRUE(g_seams.deaths.empty());
}

TEST_F(Em01, DropWithNoFloorEndsTheEnemy) {
  EnemyObject* e = make(0x03, 3000.0f, 150.0f);
  ASSERT_NE(e, nullptr);
  // Far off the floor's grid: nothing under it.
  e->position.x = e->prev_position.x = 20000.0f;
  uint32_t n = 0;
  for (; n < 300 && e->routine == kRoutineMain; ++n) run();
  EXPECT_LE(n, 245u) << "still falling at " << e->position.y;
  EXPECT_EQ(e->hp, -1);
  EXPECT_EQ(e->routine, 2) << "the death has started";
  for (n = 0; n < 1200 && listed(e); ++n) run();
  EXPECT_FALSE(listed(e)) << "never freed";
}

TEST_F(Em01, HitShowsTheHiddenPartOrSnapsTheLimbsOpen) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(part5_hidden(e));
  enemy_state_set(e, 0);
  e->busy = 1;
  hit_from_player(e, 1, 0);
  frame();
  EXPECT_FALSE(part5_hidden(e));
  EXPECT_EQ(em01_work(e)->seq.limb_pose, 1);
  enemy_remove(e);
  frame(2);

  EnemyObject* f = make();
  ASSERT_NE(f, nullptr);
  f->fast_mode = 1;
  em01_work(f)->seq.limb_pose = 1;
  enemy_state_set(f, 0);
  f->busy = 1;
  hit_from_player(f, 1, 0);
  frame();
  EXPECT_EQ(joint_z(f, 25), 398);
  EXPECT_EQ(joint_z(f, 28), 398);
  EXPECT_EQ(joint_z(f, 26), 3698);
  EXPECT_EQ(joint_z(f, 29), 3698);
  EXPECT_TRUE(part5_hidden(f)) << "fast mode leaves the part alone";
}

// A drop fast enough to pass more than the body's floor probe in its last frame still stands on
// the floor it reached, as a short one does.
TEST_F(Em01, ADropLandsOnItsFloorHoweverFastItFalls) {
  // From 9690 the last frame of the fall ends 250 under the floor.
  for (float height : {150.0f, 3000.0f, 9690.0f}) {
    EnemyObject* e = make(0x03, 3000.0f, height);
    ASSERT_NE(e, nullptr);
    run();
    ASSERT_EQ(e->state, 4) << "from " << height;
    for (uint32_t n = 0; n < 200 && e->state == 4; ++n) run();
    EXPECT_EQ(e->state, 0) << "from " << height;
    EXPECT_NEAR(e->position.y, 0.0f, 0.01f) << "from " << height;
    run(5);
    EXPECT_NEAR(e->position.y, 0.0f, 0.01f) << "from " << height << ", five frames on";
    EXPECT_TRUE(g_seams.deaths.empty()) << "from " << height;
    enemy_remove(e);
    frame(2);
  }
}

// The bursting leap's pieces each show a cell of their frame list drawn at random.
TEST_F(Em01, TheBurstsPiecesEachStartOnACellOfTheirListDrawnAtRandom) {
  constexpr uint8_t kBank = 0x24, kEntry = 1;
  constexpr uint32_t kPieceId = 0x01ff0124, kCells = 8;
  g_System.resident_top = 0x1000000;
  effect_pool_build(256);
  std::vector<fixture::EffectFrame> cells;
  for (uint16_t i = 0; i < kCells; ++i) cells.push_back(fixture::EffectFrame{i, 20});
  const std::vector<uint8_t> blob = fixture::effect_blob({cells, cells});
  auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
  std::memcpy(at, blob.data(), blob.size());
  effect_register_data(emu::to_addr(at), kBank, kEntry, uint32_t(blob.size()));

  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  em01_parts(e).m->leap_vel = Vec4{0.0f, 10.0f, 5.0f, 0.0f};
  g_System.fast_random[0] = 0x2545f491;
  em01_debris_spawn(e);
  effect_update_all(0);  // the burst throws its pieces, which start in the same pass
  std::set<uint16_t> images;
  size_t pieces = 0;
  for (const EffectInstance* x = g_EffectManager.active_head.get(); x; x = x->next.get()) {
    if (x->id != kPieceId) continue;
    ++pieces;
    ASSERT_NE(x->frame.get(), nullptr);
    EXPECT_LT(x->frame->image, kCells);
    images.insert(x->frame->image);
  }
  ASSERT_GE(pieces, 16u);
  EXPECT_GE(images.size(), 4u) << "of " << pieces << " pieces";
}

// A hit flagged to keep the action leaves it in the step it was in, held for the hit's stun;
// once its stun passes the limit, or without the flag, it reacts.
TEST_F(Em01, AHitThatKeepsTheActionLeavesItInItsStepHeldForTheStun) {
  constexpr uint32_t kKeepAction = 0x8000;
  struct Case {
    const char* what;
    uint32_t flags;
    uint16_t stun;
    bool kept;
  };
  const Case cases[] = {{"kept", kKeepAction, 0, true},
                        {"without the flag", 0, 0, false},
                        {"stunned past the limit", kKeepAction, 900, false}};
  for (const Case& c : cases) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    play(e, 16, 2);
    run(3);
    ASSERT_EQ(e->state, 2) << c.what;
    const uint8_t sub = e->sub_state;
    e->stun = c.stun;
    hit_from_player(e, 1, 0, c.flags);
    e->last_hit.hit_stun = 12;
    run();
    EXPECT_EQ(e->state == 2 && e->sub_state == sub, c.kept) << c.what;
    EXPECT_EQ(e->state == 3, !c.kept) << c.what;
    if (c.kept) {
      EXPECT_GT(e->hit_stop, 0) << c.what;
    }
    enemy_remove(e);
    frame(2);
  }
}

// A flinch plays the motion of the side it was struck from and slides it back over four frames.
TEST_F(Em01, AFlinchPlaysItsSidesMotionAndSlidesForFourFrames) {
  for (uint8_t side = 0; side < 4; ++side) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    hit_from_player(e, 0, 0);
    e->hits_taken = 0;
    e->last_hit.direction_class = side;
    e->busy = 1;
    enemy_state_set(e, 3, 0);
    uint32_t moved = 0;
    for (int i = 0; i < 10; ++i) {
      const Vec4 before = e->position;
      run();
      if (i == 0) {
        EXPECT_EQ(motion_of(e), 0x80u + side) << "side " << int(side);
      }
      moved += before.x != e->position.x || before.z != e->position.z;
    }
    EXPECT_EQ(moved, 4u) << "side " << int(side);
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
}  // namespace kindtest

namespace kindtest {
namespace {

// The unfolding swings the first pair of limbs apart over motion frames 30 to 45, 24 a frame
// each way, before the motion's end snaps every limb open.
TEST_F(Em01, TheUnfoldingSwingsTheFirstLimbPairApartOverFrames30To45) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  Em01Work* w = em01_work(e);
  w->seq.limb_pose = 1;
  w->seq.seq_first = w->seq.seq_cur = 16 << 8;
  e->busy = 1;
  enemy_think_set(e, 1);
  enemy_state_set(e, 0, 2);
  const int16_t a0 = joint_z(e, 25), b0 = joint_z(e, 26), c0 = joint_z(e, 27);
  auto* c = static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get());
  for (uint32_t n = 0; n < kMotionFrames && (e->step == 0 || motion_get_frame(c, 0) < 50); ++n)
    run();
  ASSERT_EQ(motion_get_frame(c, 0), 50);
  EXPECT_EQ(joint_z(e, 25) & 0xfff, (a0 + 16 * 24) & 0xfff);
  EXPECT_EQ(joint_z(e, 26) & 0xfff, (b0 - 16 * 24) & 0xfff);
  EXPECT_EQ(joint_z(e, 27), c0) << "the joint between the pairs stays";
}

}  // namespace
}  // namespace kindtest

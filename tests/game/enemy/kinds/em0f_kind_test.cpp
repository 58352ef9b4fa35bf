// em0f on the program's kind table: its choice by where the target stands (the back attack's
// cone), the rise held while the enemies are held, the strike window with the special-attack
// rule, the dying fade and the ring request it leaves, the reaction codes past its table, the
// refused light hit, its set-up's texture layer, and the joint scale its pose and blend keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "box_recorder.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_data.h"
#include "class/c_system.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_motion.h"
#include "game/enemy/core/enemy_set.h"
#include "game/enemy/kinds/em0f.h"
#include "game/object/motion_callbacks.h"
#include "game/object/obj_angle_heading.h"
#include "kinds_fixture.h"
#include "sdk/vu0_math.h"

namespace {

using kindtest::g_seams;
using kindtest::KindWorld;
using kindtest::MotionScript;
using kindtest::script_rand;

constexpr uint32_t kModeHold = 0x10, kModeChallenge = 0x1000;
constexpr int32_t kBehind = 2048;
constexpr uint16_t kBuriedFrames = 100, kDyingFrames = 200;
constexpr uint16_t kAttackMotion = 0x50;
constexpr int kMatAlpha = 8;

float row_length(const Vec4& r) { return std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z); }

class Em0fKind : public KindWorld {
 protected:
  void SetUp() override {
    KindWorld::SetUp();
    // The buried motion is long enough to climb out at frame 70, the dying flinch outlasts the
    // fade, and the first attack carries the strike window's bit on every frame.
    std::vector<MotionScript> m = kindtest::every_motion(kindtest::kMotionFrames);
    m[0x01].length = kBuriedFrames;
    m[0xb8].length = kDyingFrames;
    m[kAttackMotion].keys.assign(kindtest::kMotionFrames, enemy_window_motion_bit());
    motion = enemytest::FakeMotion{m};
  }
  void TearDown() override {
    g_System.state_b &= ~(kModeHold | kModeChallenge);
    KindWorld::TearDown();
  }
  // The target at that angle off the enemy's facing and that far, measured.
  void target_at(EnemyObject* e, int32_t angle, float distance) {
    Vec4 at = e->position;
    obj_offset_rotated(at, Vec4{0.0f, 0.0f, distance, 1.0f}, e->angles.y + angle);
    player->position = at;
    e->target = player;
    e->target_point = &player->position;
    enemy_target_measure(e);
  }
  // In its dying flinch (hp below 0, reaction 0 struck from ahead), after the flinch's first
  // frame.
  EnemyObject* dying() {
    EnemyObject* e = spawn(kEm0fKind);
    if (e == nullptr) return nullptr;
    e->hp = -1;
    hit_from_player(e, 0, 0);
    e->hits_taken = 0;
    e->busy = 1;
    e->hit_stop = 0;
    enemy_state_set(e, 3, 0);
    frame();
    return e;
  }
  static MotionControllerLayers* layers(GameObject* e) {
    MotionController* c = e->motion_links.motion_current.get();
    return c != nullptr && c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
  }
  // The flinch at motion frame f, called as its state routine would.
  static void flinch_at(EnemyObject* e, int32_t f) {
    motion_set_position(layers(e), f << 8, 0);
    em0f_flinch(e);
  }
  static uint32_t alpha_of(GameObject* e) {
    return model_part(e->model.get(), 0)->material_packet[kMatAlpha + 1];
  }
  size_t sounds_of(uint32_t id) const {
    size_t n = 0;
    for (const auto& s : g_seams.sounds) n += s.id == id && !s.stop;
    return n;
  }
};

TEST_F(Em0fKind, TheChoiceFollowsWhereTheTargetStandsAndWhatItJustDid) {
  const uint32_t half = enemytest::rand_word_of(0.5), fifth = enemytest::rand_word_of(0.2);
  const struct {
    const char* name;
    int32_t angle;
    float distance;
    uint8_t state, sub, param;  // the state word before
    uint32_t n;                 // draws of the choice
    uint32_t draws[2];
    uint8_t want_state, want_sub, want_param;
    float wake;  // 0: not drawn
  } cases[] = {
      {"behind, inside the cone", kBehind + 0xa0, 300.0f, 0, 0, 0, 0, {}, 2, 0, 2, 0},
      {"behind, the cone's other side", kBehind - 0xa0, 300.0f, 0, 0, 0, 0, {}, 2, 0, 2, 0},
      {"just outside the cone turns toward it", kBehind + 0xc0, 300.0f, 0, 0, 0, 0, {}, 1, 1, 1, 0},
      {"the other way round", kBehind - 0xc0, 300.0f, 0, 0, 0, 0, {}, 1, 1, 0, 0},
      {"behind but beyond 320", kBehind + 0x40, 330.0f, 0, 0, 0, 0, {}, 1, 1, 1, 0},
      {"facing, right after attack 0", 0, 200.0f, 2, 0, 0, 0, {}, 0, 0, 0, 0},
      {"facing, right after attack 1", 0, 200.0f, 2, 0, 1, 2, {1, 1}, 2, 0, 1, 0},
      {"facing near, an even draw crawls", 0, 200.0f, 0, 0, 0, 2, {0, half}, 1, 0, 0, 145.0f},
      {"facing far crawls", 0x100, 500.0f, 0, 0, 0, 1, {fifth}, 1, 0, 0, 130.0f},
  };
  EnemyObject* e = spawn(kEm0fKind);
  ASSERT_NE(e, nullptr);
  for (const auto& c : cases) {
    enemy_state_set(e, c.state, c.sub, c.param);
    target_at(e, c.angle, c.distance);
    em0f_work(e)->wake_dist = 0.0f;
    if (c.n == 1) script_rand({c.draws[0]});
    if (c.n == 2) script_rand({c.draws[0], c.draws[1]});
    em0f_choose(e);
    EXPECT_EQ(e->state, c.want_state) << c.name;
    EXPECT_EQ(e->sub_state, c.want_sub) << c.name;
    EXPECT_EQ(e->parameter, c.want_param) << c.name;
    EXPECT_FLOAT_EQ(em0f_work(e)->wake_dist, c.wake) << c.name;
  }
}

// With a wall between them it crawls around toward a target within its sight (600 and, by a
// draw of 0 to 7, up to 700 more) and stays idle for one past it.
TEST_F(Em0fKind, BehindAWallItCrawlsTowardATargetWithinItsSightAndIdlesPastIt) {
  EnemyObject* e = spawn(kEm0fKind);
  ASSERT_NE(e, nullptr);
  wall_box(e->position.x - 500.0f, e->position.z + 100.0f, e->position.x + 500.0f,
           e->position.z + 200.0f);
  const struct {
    float distance;
    uint32_t sight_draw;
    uint8_t want_state;
  } cases[] = {{599.0f, 0, 1}, {601.0f, 0, 0}, {1299.0f, 7, 1}, {1301.0f, 7, 0}};
  for (const auto& c : cases) {
    enemy_state_set(e, 0, 0, 0);
    player->position = Vec4{e->position.x, e->position.y, e->position.z + c.distance, 1.0f};
    e->target = player;
    e->target_point = &player->position;
    enemy_target_measure(e);
    script_rand({1, c.sight_draw});  // the target is kept, then the sight's draw
    em0f_think(e);
    EXPECT_EQ(e->state, c.want_state) << c.distance;
    EXPECT_EQ(e->sub_state, 0) << c.distance;
  }
}

TEST_F(Em0fKind, ItStaysBuriedWhileTheEnemiesAreHeldAndRisesOnceFreed) {
  g_System.state_b |= kModeHold;
  EnemyObject* e = spawn(kEm0fKind, 1);
  ASSERT_NE(e, nullptr);
  run(40);
  EXPECT_EQ(e->state, 4);
  EXPECT_EQ(e->sub_state, 1);
  EXPECT_EQ(e->step, 1);
  EXPECT_EQ(e->flags & kObjVisible, 0);
  EXPECT_NE(e->no_hit_frames, 0);
  EXPECT_EQ(e->target_level, 0);
  EXPECT_EQ(motion_of(e), 0x01u);

  g_System.state_b &= ~kModeHold;
  g_seams.shapes.clear();
  run();
  EXPECT_EQ(e->step, 2);
  EXPECT_NE(e->flags & kObjVisible, 0);
  ASSERT_EQ(g_seams.shapes.size(), 1u);
  EXPECT_TRUE(g_seams.shapes[0].standing);
  EXPECT_EQ(g_seams.shapes[0].frames, 20);
  // It climbs out at frame 70 of the buried motion, then hands itself to the think.
  uint32_t n = 0;
  for (; n < kBuriedFrames && e->step == 2; ++n) run();
  EXPECT_EQ(e->step, 3);
  EXPECT_GE(n, 69u);
  EXPECT_EQ(motion_of(e), 0x1au);
  EXPECT_EQ(e->think_mode, 1);
  EXPECT_EQ(e->target_level, 3);
  for (n = 0; n < 200 && e->state == 4; ++n) run();
  EXPECT_NE(e->state, 4);
}

TEST_F(Em0fKind, TheStrikeWindowWithAndWithoutTheSpecialAttackRule) {
  EnemyObject* e = spawn(kEm0fKind);
  ASSERT_NE(e, nullptr);
  // In its first attack, whose frames carry the window's bit.
  e->busy = 1;
  enemy_state_set(e, 2, 0, 0);
  run(2);
  ASSERT_EQ(motion_of(e), kAttackMotion);
  const struct {
    const char* name;
    bool special;
    uint8_t character;
    float distance;
    bool window_bit;
    uint8_t want;
  } cases[] = {
      {"special, character 0 near", true, 0, 150.0f, true, 1},
      {"special, character 0 middle", true, 0, 300.0f, true, 2},
      {"special, character 0 far", true, 0, 400.0f, true, 0},
      {"special, character 2", true, 2, 400.0f, true, 255},
      {"special, character 0 without the bit", true, 0, 150.0f, false, 1},
      {"character 3 at 220", true, 3, 220.0f, true, 1},
      {"character 3 at 221", true, 3, 221.0f, true, 0},
      {"character 3 without the bit", true, 3, 150.0f, false, 254},
      {"no special, character 0 past 360", false, 0, 361.0f, true, 254},
      {"no special, character 2 at 400", false, 2, 400.0f, true, 255},
  };
  const uint8_t kind = player->kind;
  // The cases with the bit first; then the running frame's keys are cleared.
  for (const bool with_bit : {true, false}) {
    if (!with_bit) enemy_motion_flags_clear(e->motion_links.motion_current.get());
    for (const auto& c : cases) {
      if (c.window_bit != with_bit) continue;
      enemytest::player_window_strike(c.special);
      player->kind = c.character;
      player->position = Vec4{e->position.x + c.distance, e->position.y, e->position.z, 1.0f};
      EXPECT_EQ(em0f_strike_window(e), c.want) << c.name;
    }
  }
  player->kind = kind;
  enemytest::player_window_strike(false);
}

TEST_F(Em0fKind, TheDyingFlinchFadesByItsFrameAndAtFrame136DiesAndAsksForARing) {
  EnemyObject* e = dying();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(motion_of(e), 0xb8u);
  const uint8_t before = enemy_set().ring_request;
  for (const int32_t f : {0, 45, 90, 135}) {
    flinch_at(e, f);
    EXPECT_EQ(alpha_of(e), uint32_t((180 - f) * 128 / 180)) << f;
    EXPECT_EQ(e->routine, kRoutineMain) << f;
  }
  flinch_at(e, 136);
  EXPECT_EQ(alpha_of(e), 32u);
  ASSERT_EQ(e->routine, kRoutineEnd);
  EXPECT_EQ(e->state, 1);
  EXPECT_EQ(enemy_set().ring_request, before + 1);
  EXPECT_EQ(enemy_set().ring_centre.x, e->position.x);
  EXPECT_EQ(enemy_set().ring_yaw, e->angles.y);
  EXPECT_EQ(sounds_of(0x24000f02), 1u);
  // Its own fade stands for the disposal's (190 frames long): routine 2 frees it at once.
  for (int n = 0; n < 6 && listed(e); ++n) run();
  EXPECT_FALSE(listed(e));
}

TEST_F(Em0fKind, ADyingFlinchThatEndsBeforeTheFadeStillSkipsTheDisposal) {
  // A dying motion of 60 frames: the flinch's own end starts the death before the fade's.
  motion = enemytest::FakeMotion{kindtest::every_motion(kindtest::kMotionFrames)};
  EnemyObject* e = dying();
  ASSERT_NE(e, nullptr);
  uint32_t n = 0;
  for (; n < 100 && listed(e); ++n) run();
  EXPECT_FALSE(listed(e));
  EXPECT_LT(n, 70u) << "the disposal's fade ran";
}

TEST_F(Em0fKind, TheRingIsAskedForOnlyOutsideAChallengeWithFewCreaturesAndAPlainKill) {
  const struct {
    const char* name;
    uint32_t mode;
    uint32_t creatures;
    uint32_t flags, attr;
    bool asked;
  } cases[] = {
      {"a plain kill", 0, 0, 0, 0, true},
      {"eleven creatures live", 0, 11, 0, 0, true},
      {"twelve creatures live", 0, 12, 0, 0, false},
      {"a challenge runs", kModeChallenge, 0, 0, 0, false},
      {"a special kill", 0, 0, 0x1, 0, false},
      {"hit flag 0x80000", 0, 0, 0x80000, 0, false},
      {"attribute 0x800", 0, 0, 0, 0x800, false},
  };
  for (const auto& c : cases) {
    EnemyObject* e = dying();
    ASSERT_NE(e, nullptr);
    std::vector<EnemyObject*> creatures;
    for (uint32_t i = 0; i < c.creatures; ++i) creatures.push_back(make_enemy(0x25));
    g_System.state_b = (g_System.state_b & ~kModeChallenge) | c.mode;
    hit_flags(e) = c.flags;
    hit_attr(e) = c.attr;
    g_seams.sounds.clear();
    const uint8_t before = enemy_set().ring_request;
    flinch_at(e, 150);
    EXPECT_EQ(e->routine, kRoutineEnd) << c.name;
    EXPECT_EQ(enemy_set().ring_request, before + (c.asked ? 1 : 0)) << c.name;
    EXPECT_EQ(sounds_of(0x24000f02), c.asked ? 1u : 0u) << c.name;
    g_System.state_b &= ~kModeChallenge;
    for (EnemyObject* k : creatures) enemy_remove(k);
    run(3);
  }
}

TEST_F(Em0fKind, ReactionCodesPastItsTableRunTheFlinchOfTheSide) {
  const struct {
    uint8_t code, side;
    uint32_t flags;
    uint16_t motion;
    size_t reports;
  } cases[] = {
      {34, 2, 0, 0x82, 1},  // past the 32 slots: slot 0, reported
      {35, 1, 0, 0x81, 1},
      {9, 3, 0, 0x83, 0},           // a live heavy hit flinches
      {9, 0, 0x80000000, 0x18, 0},  // or staggers
  };
  for (const auto& c : cases) {
    test::BoxRecorder boxes;
    EnemyObject* e = spawn(kEm0fKind);
    ASSERT_NE(e, nullptr);
    hit_from_player(e, 0, c.code, c.flags);
    e->last_hit.direction_class = c.side;
    e->hits_taken = 0;
    e->busy = 1;
    e->hit_stop = 0;
    enemy_state_set(e, 3, c.code);
    frame();
    EXPECT_EQ(motion_of(e), c.motion) << int(c.code);
    EXPECT_EQ(missing_slot_reports(boxes), c.reports) << int(c.code);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em0fKind, ALightHitIsTakenAsAPushAndAHeavierOneTakesOver) {
  const struct {
    uint8_t reaction;
    bool takes_over;
  } cases[] = {{0, false}, {1, true}};
  for (const auto& c : cases) {
    EnemyObject* e = spawn(kEm0fKind);
    ASSERT_NE(e, nullptr);
    e->busy = 1;
    enemy_state_set(e, 0);
    run(2);
    g_seams.sounds.clear();
    hit_from_player(e, 10, c.reaction);
    frame();
    EXPECT_EQ(e->state, c.takes_over ? 3 : 0) << int(c.reaction);
    if (c.takes_over)
      EXPECT_EQ(e->sub_state, c.reaction);
    else
      EXPECT_EQ(e->push_frames, 9u) << "a push of 10 frames, one of them run";
    EXPECT_EQ(sounds_of(0x22002804), 1u) << int(c.reaction);
    // The frame of the hit shakes the body off its wobble.
    EXPECT_FLOAT_EQ(em0f_work(e)->wobble.wobble, kEm0fWobbleHit) << int(c.reaction);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em0fKind, TheWobbleSwingsBetweenItsBoundsAndTheLayerScrollsWithIt) {
  EnemyObject* e = spawn(kEm0fKind);
  ASSERT_NE(e, nullptr);
  const Em0fWork& w = *em0f_work(e);
  // Away from the bounds the layer scrolls eight times as far as the body wobbles.
  const float wobble = w.wobble.wobble, scroll = w.overlay.scroll;
  run(10);
  ASSERT_LT(std::fabs(w.wobble.wobble), kEm0fWobbleLimit);
  EXPECT_NEAR(w.overlay.scroll - scroll, 8.0f * (w.wobble.wobble - wobble), 1e-5f);
  EXPECT_NE(w.wobble.wobble, wobble);
  float low = 0.0f, high = 0.0f;
  for (int n = 0; n < 300; ++n) {
    run();
    low = std::min(low, w.wobble.wobble);
    high = std::max(high, w.wobble.wobble);
  }
  EXPECT_FLOAT_EQ(high, kEm0fWobbleLimit);
  EXPECT_FLOAT_EQ(low, -kEm0fWobbleLimit);
}

TEST_F(Em0fKind, TheSetUpHangsTheLayerNodesOnTheFirstPartAndSetsItsPackets) {
  EnemyObject* e = spawn(kEm0fKind);
  ASSERT_NE(e, nullptr);
  Em0fWork* w = em0f_work(e);
  ASSERT_NE(w, nullptr);
  ModelPart* part = model_part(e->model.get(), 0);
  EXPECT_EQ(model_part_list_find(part, kEm0fOverlayKey), &w->overlay.head);
  EXPECT_EQ(model_part_list_find(part, kEm0fWobbleKey), &w->wobble.head);
  EXPECT_EQ(w->overlay.alpha[0], 0x68u);
  EXPECT_EQ(w->overlay.alpha[1], 0x80u);
  EXPECT_EQ(w->overlay.colour, 0x80808080u);
  EXPECT_FLOAT_EQ(w->wobble.wobble_speed, 0.001f);
  EXPECT_GE(w->wake_dist, 120.0f);
  EXPECT_LT(w->wake_dist, 170.0f);
  EXPECT_EQ(w->drip_timer, kEm0fDripFrames);
  // No texture 0x10f02 in VRAM here: the screen-copy pass, but no overlay pass.
  EXPECT_NE(part->flags & 0x80, 0u);
  EXPECT_EQ(part->flags & 0x2000, 0u);
  const uint32_t* packet = emu::to_ptr<uint32_t>(emu::to_ptr<uint32_t>(part->strip_textures)[0]);
  EXPECT_EQ(packet[4], 0xa8120200u);
  EXPECT_EQ(packet[5], 6u);
  EXPECT_EQ(packet[8], 0x80u);
  EXPECT_EQ(packet[9], 0x80u);
  EXPECT_EQ(packet[10], 0x3bu);
  MotionController* c = e->motion_links.motion_current.get();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->callback[kMotionCallbackBlendWord], uint32_t(kMotionCallbackEm0fBlend));
  EXPECT_NE(e->model.get()->flags & kModelFlagWorldFrozen, 0u);
}

TEST_F(Em0fKind, ThePoseCarriesAJointsScaleDownTheChain) {
  EnemyObject* e = spawn(kEm0fKind);
  ASSERT_NE(e, nullptr);
  Model* m = e->model.get();
  // The root joint stretched twice along x; its child one unit along x and y from it.
  ModelJoint* root = model_joint(m, 0);
  ModelJoint* child = model_joint(m, 1);
  Vu0IdentityMatrix(root->local);
  root->local.row[0] = Vec4{2.0f, 0.0f, 0.0f, 0.0f};
  Vu0IdentityMatrix(child->local);
  child->local.row[3] = Vec4{1.0f, 1.0f, 0.0f, 1.0f};
  e->angles = AngleVec{};
  em0f_pose(e);
  const Mat4* world = model_world_matrix(m, 1);
  ASSERT_NE(world, nullptr);
  EXPECT_FLOAT_EQ(world->row[3].x, e->position.x + 2.0f);
  EXPECT_FLOAT_EQ(world->row[3].y, e->position.y + 1.0f);
  EXPECT_FLOAT_EQ(row_length(world->row[0]), 2.0f);
  EXPECT_FLOAT_EQ(row_length(world->row[1]), 1.0f);
}

TEST_F(Em0fKind, TheBlendKeepsTheRowLengthsBetweenItsTwoPoses) {
  EnemyObject* e = spawn(kEm0fKind);
  ASSERT_NE(e, nullptr);
  Model* m = e->model.get();
  std::vector<Mat4> pose(m->joint_count);
  for (uint32_t j = 0; j < m->joint_count; ++j) {
    Mat4& a = model_joint(m, j)->blend_source;
    Vu0IdentityMatrix(a);
    a.row[0] = Vec4{3.0f, 0.0f, 0.0f, 0.0f};
    Vu0IdentityMatrix(pose[j]);
    pose[j].row[3] = Vec4{0.0f, 5.0f, 0.0f, 1.0f};
  }
  em0f_blend_cb(static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get()),
                pose.data(), 0, 0.25f);
  // Row 0: 3 x 0.25 + 1 x 0.75; the others stay unit; the translation is the pose's.
  EXPECT_NEAR(row_length(pose[2].row[0]), 1.5f, 1e-5f);
  EXPECT_NEAR(row_length(pose[2].row[1]), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(pose[2].row[3].y, 5.0f);
}

}  // namespace

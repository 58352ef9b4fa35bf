// Kind sb02, player character 2's computer-controlled form: the ledge jumps of the follow, the
// attack choice with its reaches and line test, the aim, its hit points and the jump query the
// push trigger waits on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "enemy_harness.h"
#include "fixtures/fixtures.h"
#include "game/object/collision_sphere.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_motion.h"
#include "game/player/player_services.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb02.h"
#include "game/player/sb_target.h"
#include "game/stage/area_state.h"
#include "hero_double_world.h"
#include "sdk/vu0_math.h"

namespace {

using sbtest::HeroDoubleWorld;

uint32_t g_enemy_hit_state = 0;

class Sb02Test : public HeroDoubleWorld {
 protected:
  void SetUp() override {
    HeroDoubleWorld::SetUp();
    weapon_models({32, 0x21});
    saved_link_ = pl_action_link();
    PlActionLink link = saved_link_;
    link.hit_state = [](GameObject*) { return g_enemy_hit_state; };
    pl_action_link_install(link);
    g_enemy_hit_state = 0;
  }
  void TearDown() override {
    pl_action_link_install(saved_link_);
    HeroDoubleWorld::TearDown();
  }
  // A placed sb02 (number 0: it follows), past its init.
  SbWork* ready(Vec4 at = Vec4{1000, 0, 1000, 1}) {
    SbWork* w = double_of(2, 32);
    if (w == nullptr) return nullptr;
    w->position = at;
    step(w);
    sb_block(w)->collide_flags = 3;  // standing where it is: the test world has no floor
    w->position = at;
    return w;
  }
  enemytest::FakeMotion motions{{{78, 6, {}}, {73, 6, {}}, {70, 6, {}}, {75, 6, {}}, {76, 6, {}}}};

  static void face(SbWork* w, const Vec4& p) {
    obj_set_yaw_matrix(w, obj_angle_to_point(w, p.x, p.z));
  }

 private:
  PlActionLink saved_link_;
};

TEST_F(Sb02Test, FollowingOnTheLedgeItJumpsDownFromTheStandPointUnlessThePlayerIsClose) {
  const Vec4 stand{9201.0f, 649.0f, 8067.0f, 1.0f};
  const Vec4 facing{9205.0f, 900.0f, 7937.0f, 1.0f};
  struct Case {
    Vec4 at;        // the character's place, 20 from the stand point or far from it
    float player_x;  // the player 200 below
    uint32_t word;   // state, sub-state and step
    bool moved;
  };
  const Case cases[] = {
      {{9215.0f, 649.0f, 8081.0f, 1.0f}, 8600.0f, 0xa0601, true},
      {{9215.0f, 649.0f, 8081.0f, 1.0f}, 9000.0f, 0x0, false},
      {{9301.0f, 649.0f, 8067.0f, 1.0f}, 8600.0f, 0x10101, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player_x);
    g_AreaState.area = 0;
    SbWork* w = ready(c.at);
    ASSERT_NE(w, nullptr);
    g_AreaState.area = 0x400;
    player->position = Vec4{c.player_x, 449.0f, 8067.0f, 1.0f};
    face(w, facing);
    w->busy = 0;
    pl_state_word_set(w, 0x1);
    w->sb.retarget_count = kSbRetargetFrames;  // the targeting's full update this frame
    step(w);
    EXPECT_EQ(pl_state_word(w) & 0xffffff, c.word);
    if (c.moved) {
      EXPECT_EQ(w->position.x, stand.x);
      EXPECT_EQ(w->position.z, stand.z);
      EXPECT_EQ(w->angles.y, 2048);
      EXPECT_TRUE(sb02_is_jumping());
    } else {
      EXPECT_EQ(w->position.x, c.at.x);
      EXPECT_FALSE(sb02_is_jumping());
    }
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

// The down jumps of the other rooms: each puts the character on its stand point, turned to the
// row's yaw (the one of room 0x405 with the player level with it).
TEST_F(Sb02Test, TheOtherRoomsDownJumpsPutTheCharacterOnTheStandPointAtItsYaw) {
  struct Case {
    uint16_t area;
    Vec4 stand, facing;
    float player_dy;
  };
  const Case cases[] = {
      {0x403, {8000, 649, 8062, 1}, {8011, 901, 7939, 1}, -200.0f},
      {0x405, {6477, 652, 8069, 1}, {6478, 902, 7938, 1}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    g_AreaState.area = 0;
    SbWork* w = ready(Vec4{c.stand.x + 10.0f, c.stand.y, c.stand.z + 10.0f, 1.0f});
    ASSERT_NE(w, nullptr);
    g_AreaState.area = c.area;
    player->position = Vec4{c.stand.x - 600.0f, c.stand.y + c.player_dy, c.stand.z, 1.0f};
    face(w, c.facing);
    w->busy = 0;
    pl_state_word_set(w, 0x1);
    w->sb.retarget_count = kSbRetargetFrames;
    step(w);
    EXPECT_EQ(pl_state_word(w) & 0xffffff, 0xa0601u);
    EXPECT_EQ(w->position.x, c.stand.x);
    EXPECT_EQ(w->position.z, c.stand.z);
    EXPECT_EQ(w->angles.y, 2048);
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

TEST_F(Sb02Test, ItCarriesWeapon32InHand16AndOnlyForVariantOneTheExtraObject) {
  ASSERT_EQ(asset_register(place(fixture::model_chunk(skeleton(1, 2))), 132, 6, 176, 0, 0, 0), 1);
  for (uint8_t variant : {0, 1, 2}) {
    SCOPED_TRACE(int(variant));
    sbtest::g_hero_variant = variant;
    SbWork* w = double_of(2, 5, 3);
    ASSERT_NE(w, nullptr);
    step(w);
    EXPECT_EQ(sb_block(w)->weapon_kind, 32) << "whatever the placement says";
    EXPECT_EQ(sb_block(w)->weapon_level, 0);
    EXPECT_EQ(parts_of(w, 0x20), 1);
    EXPECT_EQ(parts_of(w, 0x21), 1);
    GameObject* weapon = part_find(w, 0x20, 0);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(tie_of(weapon, 0), bone_of(w, 16));
    if (const ModelJoint* grip = model_joint(weapon->model.get(), 0)) {
      EXPECT_EQ(grip->local.row[3], (Vec4{-7.63f, -1.842f, 7.65f, 1.0f})) << "held in the palm";
      EXPECT_EQ(grip->angles[0], 1024);
      EXPECT_EQ(grip->angles[2], 3072);
    } else {
      ADD_FAILURE() << "the weapon has no grip joint";
    }
    int extra = 0;
    for (GameObject* c = obj_first(6); c; c = obj_next()) extra += c->kind == 176 && c->owner.get() == w;
    EXPECT_EQ(extra, variant == 1 ? 1 : 0);
    destroy_class(6);
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

TEST_F(Sb02Test, TheExtraObjectWearsItsTextureFromTheCharactersTextureArea) {
  // The start-up's texture areas, and the extra object's texture where the area file puts it;
  // the manager is emptied again after, as its records live in this test's memory.
  struct VramAfter {
    ~VramAfter() { vram_init(); }
  } after;
  sys_vram_setup();
  fixture::TexSetSpec spec;
  spec.textures = {{3, 3, 0, 0, 0}};
  const fixture::Bytes set = fixture::texture_set(spec);
  TextureRecord* texture =
      vram_register_set(emu::to_ptr<uint8_t>(place(set)), 1, 6 | 176 << 8, kVramLookUpOnly);
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(asset_register(place(fixture::model_chunk(skeleton(1, 2))), 132, 6, 176, 0, 0, 0), 1);
  sbtest::g_hero_variant = 1;
  SbWork* w = double_of(2, 5, 3);
  ASSERT_NE(w, nullptr);
  step(w);
  GameObject* extra = nullptr;
  for (GameObject* c = obj_first(6); c; c = obj_next())
    if (c->kind == 176 && c->owner.get() == w) extra = c;
  ASSERT_NE(extra, nullptr);
  ASSERT_NE(extra->model.get(), nullptr);
  EXPECT_EQ(extra->model->texture_set, emu::to_addr(texture));
}

// The extra object lives on the work heap with its character: leaving the area, which clears the
// heap's objects, takes both, and clearing the pools of other owners leaves it hanging on.
TEST_F(Sb02Test, TheExtraObjectLeavesWithTheAreasObjectsAndWithNoPool) {
  ASSERT_EQ(asset_register(place(fixture::model_chunk(skeleton(1, 2))), 132, 6, 176, 0, 0, 0), 1);
  sbtest::g_hero_variant = 1;
  SbWork* w = double_of(2, 5, 3);
  ASSERT_NE(w, nullptr);
  step(w);
  const auto extras = [] {
    int n = 0;
    for (GameObject* c = obj_first(6); c; c = obj_next()) n += c->kind == 176;
    return n;
  };
  ASSERT_EQ(extras(), 1);
  for (uint32_t pool = 1; pool <= 7; ++pool) obj_destroy_pool(pool);
  EXPECT_EQ(extras(), 1) << "no pool holds it";
  obj_destroy_pool(0);  // what leaving the area does first
  EXPECT_EQ(extras(), 0);
  EXPECT_EQ(obj_first(kSbClass), nullptr);
}

TEST_F(Sb02Test, WithoutItsWeaponPartItReportsOnceAndGoesOn) {
  asset_init();  // no part model: every creation fails as with a full pool
  asset_new(kSbClass, kAssetAny, kAssetAny, 0);
  test::BoxRecorder boxes;
  SbWork* w = double_of(2, 32);
  SbWork* v = double_of(2, 32);
  ASSERT_TRUE(w && v);
  step(w, 3);
  step(v, 3);
  EXPECT_EQ(parts_of(w, 0x20), 0);
  EXPECT_EQ(w->routine, kRoutineMain);
  EXPECT_EQ(v->routine, kRoutineMain);
  size_t reports = 0;
  for (const test::Box& b : boxes.boxes())
    reports += b.text.rfind("Error sb_weapon_part:", 0) == 0;
  EXPECT_EQ(reports, 1u) << "one for the site, whatever the characters";
}

TEST_F(Sb02Test, TheLedgeJumpsPlayTheirPiecesAndGiveTheCharacterItsCollisionBack) {
  struct Case {
    uint32_t word;
    std::vector<uint32_t> pieces;
    int16_t turn;
  };
  const Case cases[] = {{0x80501, {78, 73, 70}, 2048}, {0xa0601, {70, 75, 76}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    SbWork* w = ready();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(motions.install(w));
    CharacterBlock* b = sb_block(w);
    const int16_t yaw = w->angles.y;
    w->busy = 1;
    pl_state_word_set(w, c.word);
    std::vector<uint32_t> played;
    int frames = 0;
    for (; frames < 60; ++frames) {
      step(w);
      if (w->busy == 0) break;
      const uint32_t m = pl_current_motion(w);
      if (played.empty() || played.back() != m) played.push_back(m);
      EXPECT_EQ(b->collide_flags, 7u);
      EXPECT_EQ(b->invuln_timer, 1);
      EXPECT_TRUE(w->sphere_flags & kSphereFixed);
      EXPECT_FALSE(w->flags & 0x40);
    }
    ASSERT_LT(frames, 60);
    EXPECT_EQ(played, c.pieces);
    EXPECT_EQ((w->angles.y - yaw) & 0xfff, c.turn);
    EXPECT_EQ(b->collide_flags & 7u, 0u);
    EXPECT_FALSE(w->sphere_flags & kSphereFixed);
    EXPECT_TRUE(w->flags & 0x40);
    EXPECT_FLOAT_EQ(w->push_weight, 0.8f);
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

TEST_F(Sb02Test, TheAttackChoiceKeepsEachKindToItsReachAndToAClearLine) {
  struct Case {
    uint8_t lone;
    uint32_t hit_state;  // the enemy's: 0 idle, 0x4 attacking, 0x40 stunned
    uint32_t column;
    float h;
    bool wall;
    bool faced;
    uint8_t kind;
    bool picked;
  };
  const Case cases[] = {
      {0, 0x0, 5, 250.0f, false, true, 1, false},  // kind 1 wants 300 or more
      {0, 0x0, 5, 350.0f, false, true, 1, true},
      {0, 0x0, 5, 900.0f, false, true, 1, false},  // strictly less than the reach
      {0, 0x40, 0, 140.0f, false, true, 6, true},  // kind 6 only below 150
      {0, 0x40, 0, 160.0f, false, true, 6, false},
      {0, 0x0, 6, 240.0f, false, true, 3, true},
      {0, 0x0, 6, 260.0f, false, true, 3, false},
      {0, 0x4, 7, 100.0f, false, true, 0xff, false},
      {1, 0x4, 22, 100.0f, false, true, 245, false},
      {1, 0x4, 30, 100.0f, false, true, 245, false},
      {1, 0x4, 7, 100.0f, false, true, 2, true},
      {0, 0x0, 0, 400.0f, false, false, 0xff, false},  // not faced
      {0, 0x0, 0, 400.0f, false, true, 0, true},
      {0, 0x40, 19, 140.0f, false, true, 6, true},  // the stunned row's second half
      {0, 0x40, 28, 250.0f, false, true, 0, true},
      {0, 0x0, 0, 400.0f, true, true, 0xff, false},  // a wall between (it stays): no choice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.column << " " << c.h << " " << c.wall);
    if (c.wall) {
      flat_floor(-100.0f);  // below the line
      wall_box(0.0f, 1150.0f, 2000.0f, 1250.0f);
    }
    SbWork* w = ready();
    EnemyObject* e = enemy_at(1000.0f, 0.0f, 1000.0f + c.h);
    ASSERT_TRUE(w && e);
    face(w, e->position);
    if (!c.faced) obj_set_yaw_matrix(w, (w->angles.y + 2048) & 0xfff);
    w->sb.enemy = e;
    w->target = e;
    w->sb.lone_enemy = c.lone;
    g_enemy_hit_state = c.hit_state;
    sb02_work(w)->attack_kind = 0xff;
    enemytest::script_fast_random(c.column << 8);
    EXPECT_EQ(sb02_attack_pick(w), c.picked);
    EXPECT_EQ(sb02_work(w)->attack_kind, c.kind);
    destroy_class(2);
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

TEST_F(Sb02Test, KindFiveIsAlwaysTurnedIntoTwoOrFour) {
  SbWork* w = ready();
  EnemyObject* e = enemy_at(1000.0f, 0.0f, 1100.0f);
  ASSERT_TRUE(w && e);
  face(w, e->position);
  w->sb.enemy = e;
  w->target = e;
  w->sb.lone_enemy = 1;
  g_enemy_hit_state = 0x4;
  bool seen[8] = {};
  // Column 0 (kind 5) with other low bits, which the next value's bit 8 comes from.
  for (uint32_t low = 0; low < 8; ++low) {
    enemytest::script_fast_random(low << 5);
    sb02_attack_pick(w);
    const uint8_t kind = sb02_work(w)->attack_kind;
    ASSERT_TRUE(kind == 2 || kind == 4) << low << " gave " << int(kind);
    seen[kind] = true;
  }
  EXPECT_TRUE(seen[2] && seen[4]);
}

TEST_F(Sb02Test, TheAimWeighsUpAndDownFromItsLevelAndIsLevelWhereThePointsMeet) {
  struct Case {
    float pitch;
    uint8_t side;
    float weight;
  };
  const Case cases[] = {{42.4f, 0, 1.0f},      {60.0f, 0, 1.0f},   {21.33f, 0, 0.5f},
                        {0.26f, 1, 0.0f},      {-39.086f, 1, 1.0f}, {-50.0f, 1, 1.0f},
                        {-19.413f, 1, 0.5f}};
  for (const Case& c : cases) {
    const Sb02Aim a = sb02_aim_of(c.pitch);
    EXPECT_EQ(a.side, c.side) << c.pitch;
    EXPECT_NEAR(a.weight, c.weight, 1e-4f) << c.pitch;
  }
  SbWork* w = ready();
  EnemyObject* e = enemy_at(0, 0, 0);
  ASSERT_TRUE(w && e);
  target_on_aim_point(w, e, 14);
  const Sb02Aim a = sb02_aim_pitch(w);
  EXPECT_FALSE(std::isnan(a.weight));
  EXPECT_EQ(a.side, 1);
  EXPECT_NEAR(a.weight, sb02_aim_of(0.0f).weight, 1e-6f);
}

TEST_F(Sb02Test, ItsHitPointsAre4736EveryFrameAndOnlyTheFirstOnesLedgeJumpHoldsThePush) {
  SbWork* w = ready();
  ASSERT_NE(w, nullptr);
  expect_hp_kept(w);
  struct Case {
    uint8_t number, state, sub_state;
    bool jumping;
  };
  const Case cases[] = {{0, 1, 5, true},  {0, 1, 6, true},  {0, 1, 4, false},
                        {0, 2, 5, false}, {1, 1, 5, false}, {0, 1, 7, false}};
  for (const Case& c : cases) {
    w->number = c.number;
    w->state = c.state;
    w->sub_state = c.sub_state;
    EXPECT_EQ(sb02_is_jumping(), c.jumping)
        << int(c.number) << " " << int(c.state) << " " << int(c.sub_state);
    EXPECT_EQ(sb02_hold_test(), c.jumping);
  }
}

TEST_F(Sb02Test, TheWaitByTheRaftEndsOnceTheCharacterIsFartherThan250FromIt) {
  // The wait's last step (the frame hook's, on touching the raft) holds while the raft stands
  // within reach; without a raft it ends at once.
  obj_descriptor_install(5, nullptr);
  struct Case {
    bool raft;
    float distance;
    bool waits;
  };
  const Case cases[] = {
      {true, 100.0f, true}, {true, 250.0f, true}, {true, 251.0f, false}, {false, 0.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.raft << " " << c.distance);
    SbWork* w = ready();
    ASSERT_NE(w, nullptr);
    GameObject* raft = nullptr;
    if (c.raft) {
      raft = obj_create(ObjectCreateParams{5, 85, 0, 0, 0, 0, 0});
      ASSERT_NE(raft, nullptr);
      raft->number = 0;
      raft->position =
          Vec4{w->position.x + c.distance * 0.6f, 0, w->position.z - c.distance * 0.8f, 1};
    }
    pl_state_word_set(w, 0x02100801);  // move sub-state 8, row 16, its last step
    w->busy = 1;
    w->sb.kind_timer = 180;
    sb_block(w)->move_timer = 0;
    sb_block(w)->collide_flags |= 4;
    step(w);
    EXPECT_EQ(w->busy, c.waits ? 1 : 0);
    EXPECT_EQ((sb_block(w)->collide_flags & 4) != 0, c.waits);
    destroy_class(5);
    destroy_class(kSbClass);
  }
}

TEST_F(Sb02Test, TheAimedShotFiresAfterTheHoldItsDrawGives) {
  // Two or three seconds of aim by the draw's low two bits, then the shot's aim blend.
  struct Case {
    uint32_t draw;
    int frames;  // frames of the hold before the step that fires
  };
  const Case cases[] = {{0, 121}, {1, 181}, {2, 121}, {3, 181}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw);
    SbWork* w = ready();
    EnemyObject* e = enemy_at(1000.0f, 0.0f, 1300.0f);
    ASSERT_TRUE(w && e);
    face(w, e->position);
    w->sb.goal_angle = uint16_t(w->angles.y);
    w->sb.enemy = e;
    w->target = e;
    w->sb.enemy_ready = 1;
    pl_state_word_set(w, 2);  // the attack's aimed shot that fires
    enemytest::script_fast_random(c.draw);
    sb02_state_step(w);
    ASSERT_EQ(w->parameter, 1);
    int held = 0;
    while (w->parameter == 1 && held < 400) {
      sb02_state_step(w);
      ++held;
    }
    EXPECT_EQ(held, c.frames);
    EXPECT_EQ(w->parameter, 2);
    destroy_class(2);
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

std::vector<uint32_t> g_started;
uint32_t record_started(GameObject*, uint32_t id, uint32_t, uint32_t, uint32_t) {
  g_started.push_back(id);
  return 1;
}

TEST_F(Sb02Test, TheShotsAimBlendLaysTheUpMotionOverAHigherEnemyAndTheDownOneOverALower) {
  struct Case {
    float enemy_y;
    uint32_t layer;
  };
  for (const Case& c : {Case{2000.0f, 0x114}, Case{-2000.0f, 0x115}}) {
    SCOPED_TRACE(c.enemy_y);
    SbWork* w = ready();
    EnemyObject* e = enemy_at(1000.0f, c.enemy_y, 1300.0f);
    ASSERT_TRUE(w && e);
    face(w, e->position);
    w->sb.goal_angle = uint16_t(w->angles.y);
    w->sb.enemy = e;
    w->target = e;
    w->sb.enemy_ready = 1;
    // Locked on to the enemy's volume, as the lock-on upkeep of the frame leaves it.
    HitVolume* volume = emu::console_static<HitVolume>(1);
    ASSERT_NE(volume, nullptr);
    volume->flags = 0x10000000u;  // a volume of a lock class
    volume->world_start = e->position;
    e->target_class = 3;
    CharacterBlock* b = sb_block(w);
    b->lockon_flags |= kLockOn;
    b->lockon_target = static_cast<GameObject*>(e);
    b->lock_volume = volume;
    ASSERT_TRUE(pl_lockon_target_valid(w));
    pl_state_word_set(w, 2);
    enemytest::script_fast_random(0);
    for (int i = 0; i < 400 && w->parameter != 2; ++i) sb02_state_step(w);
    ASSERT_EQ(w->parameter, 2);
    g_started.clear();
    const PlMotionStartFn previous = pl_motion_start_swap(record_started);
    sb02_state_step(w);
    pl_motion_start_swap(previous);
    EXPECT_EQ(g_started, (std::vector<uint32_t>{0x113, c.layer}));
    destroy_class(2);
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

TEST_F(Sb02Test, AHomeMarkedCharacterInTheHomeAreaKeepsToThePostThere) {
  // Bit 7 of the number marks the home form: in area 0x203 it drops the mark and keeps within
  // 100 of the post, elsewhere (or without the mark) it keeps its own home.
  const Vec4 post{18820.0f, 387.3f, 21626.2f, 1.0f};
  struct Case {
    uint16_t area;
    uint8_t number;
    float from_post;  // the character's place, this far along x from the post (its own home)
    uint8_t number_after;
    uint32_t word;  // 0 stands, 0x10101 walks home
  };
  const Case cases[] = {
      {0x203, 0x81, 90.0f, 1, 0x0},       {0x203, 0x81, 110.0f, 1, 0x10101},
      {0x204, 0x81, 110.0f, 0x81, 0x0},   {0x203, 0x01, 110.0f, 1, 0x0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.area << " " << int(c.number) << " " << c.from_post);
    g_AreaState.area = 0;
    const Vec4 at{post.x + c.from_post, post.y, post.z, 1.0f};
    SbWork* w = ready(at);
    ASSERT_NE(w, nullptr);
    g_AreaState.area = c.area;
    player->position = Vec4{at.x, at.y, at.z + 200.0f, 1.0f};
    w->number = c.number;
    w->sb.sub_mode = 1;
    w->sb.mode = 0;
    w->sb.home_point = at;
    w->sb.home_radius = 100.0f;
    w->busy = 0;
    pl_state_word_set(w, 0x1);
    step(w);
    EXPECT_EQ(w->number, c.number_after);
    EXPECT_EQ(pl_state_word(w) & 0xffffff, c.word);
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

// A move row without an end frame of its own frees the character when its motion ends, not
// while it runs.
TEST_F(Sb02Test, AMoveRowWithoutAnEndFrameFreesTheCharacterWhenItsMotionEnds) {
  SbWork* w = ready();
  ASSERT_NE(w, nullptr);
  pl_state_word_set(w, 0x20001);  // row 2 of the moves
  w->busy = 1;
  sb02_state_step(w);
  ASSERT_EQ(w->step, 1);
  MotionLayer* l = motion_track_layer(pl_layers(w), 0);
  ASSERT_NE(l, nullptr);
  for (int i = 0; i < 3; ++i) {
    l->state = 0;
    sb02_state_step(w);
    EXPECT_EQ(w->busy, 1) << i;
  }
  l->state = kLayerLastStep;
  sb02_state_step(w);
  EXPECT_EQ(w->busy, 0);
}

// Watching its home (sub-mode 3): away from it the character walks back; at home it idles on
// row 4, or, with the player farther than 500, on row 4 or 5 by a random bit.
TEST_F(Sb02Test, WatchingItsHomeItWalksBackOrIdlesThere) {
  struct Case {
    float from_home, player_z;
    uint32_t word, or_word;
  };
  const Case cases[] = {{0.0f, 200.0f, 0x40000, 0x40000},
                        {0.0f, 600.0f, 0x40000, 0x50000},
                        {150.0f, 200.0f, 0x10101, 0x10101}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from_home << " " << c.player_z);
    const Vec4 at{1000.0f, 0.0f, 1000.0f, 1.0f};
    SbWork* w = ready(at);
    ASSERT_NE(w, nullptr);
    player->position = Vec4{at.x, at.y, at.z + c.player_z, 1.0f};
    w->number = 3;
    w->sb.mode = 0;
    w->sb.sub_mode = 3;
    w->sb.home_point = Vec4{at.x + c.from_home, at.y, at.z, 1.0f};
    w->sb.home_radius = 100.0f;
    w->busy = 0;
    pl_state_word_set(w, 0x1);
    step(w);
    const uint32_t word = pl_state_word(w) & 0xffffff;
    EXPECT_TRUE(word == c.word || word == c.or_word) << std::hex << word;
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

TEST_F(Sb02Test, TheBehaviourRulesFollowAFarPlayerAndFightWhenThePlayerFightsOrOnADraw) {
  // In order: a player farther than 320 is followed; a player in an attack (state 8) brings
  // the fight; a draw of more than 20 brings it too. The fight first draws the weapon, then
  // attacks preferring enemies of kind 4.
  struct Case {
    float player_dist;
    uint8_t player_state;  // 0 idle, 8 attacking
    uint32_t draw;
    uint8_t drawn;
    uint32_t word;
  };
  const Case cases[] = {
      {330.0f, 0, 0, 1, 0x10701},  {320.5f, 0, 0, 1, 0x10701}, {320.0f, 8, 0, 1, 0x2},
      {100.0f, 8, 0, 0, 0x100},    {100.0f, 0, 21, 1, 0x2},    {100.0f, 0, 21, 0, 0x100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.player_dist << " " << int(c.player_state) << " "
                                      << c.draw << " " << int(c.drawn));
    SbWork* w = ready();
    EnemyObject* e = enemy_at(1000.0f, 0.0f, 1200.0f);
    ASSERT_TRUE(w && e);
    w->target = e;
    w->sb.enemy_ready = 1;
    w->sb.player_dist = c.player_dist;
    w->sb.prefer_kind = 0;
    w->sb.kind_timer = 99;
    sb02_work(w)->drawn = c.drawn;
    player->state = c.player_state;
    enemytest::script_fast_random(c.draw);
    EXPECT_TRUE(sb02_rules(w));
    EXPECT_EQ(pl_state_word(w) & 0xffffff, c.word);
    if (c.word == 0x10701) {
      EXPECT_EQ(w->sb.kind_timer, 0);
      EXPECT_EQ(w->sb.kind_value, 320.0f) << "the follow's walk ends within this";
    }
    if (c.word == 0x2) {
      EXPECT_EQ(w->sb.prefer_kind, 4);
    }
    EXPECT_EQ(sb02_work(w)->drawn, 1);
    player->state = 0;
    destroy_class(2);
    destroy_class(4);
    destroy_class(kSbClass);
  }
  // At 320 an idle player is not followed, and a draw of 20 brings no fight.
  SbWork* w = ready();
  ASSERT_NE(w, nullptr);
  w->sb.player_dist = 320.0f;
  sb02_work(w)->drawn = 1;
  enemytest::script_fast_random(20);
  sb02_rules(w);
  EXPECT_NE(pl_state_word(w) & 0xffffff, 0x10701u);
  EXPECT_NE(pl_state_word(w) & 0xffffff, 0x2u);
}

TEST_F(Sb02Test, TheAttackTakenByTheDrawAgainstADownedOrAStunnedEnemy) {
  // Each draw's attack kind, '-' for none: a downed enemy with others about mostly gets kind 0
  // and one draw in eight kind 1 (two in the upper half have nothing); a stunned lone enemy
  // gets kind 6 and two draws in eight kind 4.
  struct Case {
    uint8_t lone;
    uint32_t hit_state;
    const char* kinds;  // by the draw's column, 0-31
  };
  const Case cases[] = {
      {0, 0x2, "00000001000000010000001-0000001-"},
      {1, 0x40, "66666644666666446666664466666644"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hit_state);
    SbWork* w = ready();
    EnemyObject* e = enemy_at(1000.0f, 0.0f, 1100.0f);
    ASSERT_TRUE(w && e);
    face(w, e->position);
    w->sb.enemy = e;
    w->target = e;
    w->sb.lone_enemy = c.lone;
    g_enemy_hit_state = c.hit_state;
    std::string taken;
    for (uint32_t column = 0; column < 32; ++column) {
      // The draw's low bits give the next draw, which only the either-or kind 5 reads: every
      // one of them must give the column's kind.
      char seen = 0;
      for (uint32_t low = 0; low < 8; ++low) {
        sb02_work(w)->attack_kind = 0x7f;
        enemytest::script_fast_random(column << 8 | low << 5);
        sb02_attack_pick(w);
        const uint8_t kind = sb02_work(w)->attack_kind;
        const char k = kind == 0xff ? '-' : char('0' + kind);
        if (low == 0) seen = k;
        else if (k != seen) seen = '?';
      }
      taken += seen;
    }
    EXPECT_EQ(taken, c.kinds);
    destroy_class(2);
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

TEST_F(Sb02Test, InRoom0x400APlayerAboveAndNearTurnsTheCharacterToTheLedgeStandPoint) {
  struct Case {
    uint16_t area;
    bool pointed;
  };
  const Case cases[] = {{0x400, true}, {0x401, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    g_AreaState.area = 0;
    SbWork* w = ready(Vec4{8600.0f, 649.0f, 8400.0f, 1.0f});
    ASSERT_NE(w, nullptr);
    g_AreaState.area = c.area;
    player->position = Vec4{8600.0f, 800.0f, 8600.0f, 1.0f};  // 151 above, 200 away
    w->sb.enemy_ready = 1;
    w->target_point = nullptr;
    sb02_area_points(w);
    const Vec4* p = w->target_point.get();
    if (c.pointed) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->x, 9201.0f);
      EXPECT_EQ(p->y, 649.0f) << "the target distance measures to it in three dimensions";
      EXPECT_EQ(p->z, 8067.0f);
      EXPECT_EQ(w->sb.enemy_ready, 0) << "the point comes before any enemy";
    } else {
      EXPECT_EQ(p, nullptr);
      EXPECT_EQ(w->sb.enemy_ready, 1);
    }
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

// Mode 3 fights only while the player stays within the home radius: farther, the character is
// back to its sub-mode with its weapon put away at once.
TEST_F(Sb02Test, TheNearFightEndsOnceThePlayerIsFartherThanTheHomeRadius) {
  struct Case {
    float player_dist;
    uint8_t mode;
  };
  const Case cases[] = {{200.0f, 3}, {201.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player_dist);
    SbWork* w = ready();
    EnemyObject* e = enemy_at(1000.0f, 0.0f, 1300.0f);
    ASSERT_TRUE(w && e);
    face(w, e->position);
    w->sb.enemy = e;
    w->target = e;
    w->number = 4;
    w->sb.mode = 3;
    w->sb.engaged = 1;
    w->sb.enemy_ready = 1;
    w->sb.home_radius = 200.0f;
    w->sb.player_dist = c.player_dist;
    w->sb.retarget_count = 0;  // no full targeting update this frame
    w->busy = 0;
    sb02_work(w)->drawn = 1;
    step(w);
    EXPECT_EQ(w->sb.mode, c.mode);
    EXPECT_EQ(sb02_work(w)->drawn, c.mode == 3 ? 1 : 0);
    if (c.mode == 0) {
      EXPECT_EQ(w->sb.sub_mode, 4);
      EXPECT_EQ(w->sb.engaged, 0);
    }
    destroy_class(2);
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

// The line to the enemy is drawn to its joint 0, and for kind 37 to 30 above it: behind a wall
// whose top hides the joint from the character's eye such an enemy is still seen.
TEST_F(Sb02Test, TheLineToAKind37EnemyIsDrawnThirtyAboveItsJoint) {
  for (uint8_t kind : {37, 1}) {
    SCOPED_TRACE(int(kind));
    SbWork* w = ready();
    EnemyObject* e = make_enemy(kind);
    ASSERT_TRUE(w && e);
    // The wall's top 50 below the eye, at 5/6 of the way: the line to a joint 75 below the eye
    // passes 12.5 under it, the line to 30 above that 12.5 over it.
    const float eye = sb_eye_point(w).y;
    flat_floor(eye - 1050.0f);
    wall_box(0.0f, 1150.0f, 2000.0f, 1250.0f);
    e->routine = kRoutineMain;
    e->position = Vec4{1000.0f, eye - 75.0f, 1300.0f, 1.0f};
    Model* m = give_model(e, 1);
    ASSERT_NE(m, nullptr);
    Mat4* joint = emu::to_ptr<Mat4>(m->world);
    Vu0IdentityMatrix(*joint);
    joint->row[3] = e->position;
    face(w, e->position);
    w->sb.enemy = e;
    w->target = e;
    w->sb.lone_enemy = 0;
    g_enemy_hit_state = 0;
    sb02_work(w)->attack_kind = 0xff;
    enemytest::script_fast_random(0);  // column 0: kind 0, within its reach
    EXPECT_EQ(sb02_attack_pick(w), kind == 37);
    destroy_class(2);
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

}  // namespace

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "fx04_dissolve_traces.h"
#include "fx04_fixture.h"
#include "game/enemy/core/enemy_object.h"

namespace fx04test {
namespace {

TEST(Fx04Startup, TheProgramRunsFamilyFourOverItsWorld) {
  ASSERT_TRUE(test::program_startup().started);
  EXPECT_EQ(effect_routine(g_EffectManager.families[4]), &fx04_main);
  const Fx04World& w = fx04_world();
  EXPECT_NE(w.object, nullptr);
  EXPECT_NE(w.enemy, nullptr);
  EXPECT_NE(w.dispose_phase, nullptr);
  EXPECT_NE(w.set_dispose_phase, nullptr);
  EXPECT_NE(w.angle_to_point, nullptr);
}

TEST_F(Fx04, TheLastHitChoosesTheDissolve) {
  struct Case {
    uint32_t hit_flags;
    uint8_t attr;
    uint32_t hit_state, hit_flags2;
    uint8_t hit_kind;
    uint32_t kind_flags;
    uint8_t enemy_kind;
    uint8_t bank, kind;
    uint32_t sound;
    uint8_t mode;
  };
  constexpr uint32_t D = 0x1100050f;
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0x100, 1, 6, 2, D, 0},       // defaults
      {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},           // no kind flag: plain
      {1, 31, 0, 0, 0, 0x100, 1, 2, 1, 0, 0},      // attr 31
      {1, 33, 0, 0, 0, 0x100, 1, 6, 4, 0, 0},      // attrs 32, 33
      {1, 36, 0, 0, 0, 0, 1, 6, 2, D, 8},          // attrs 34-42
      {1, 63, 0, 0, 0, 0, 1, 6, 2, D, 10},         // attr 63
      {1, 60, 0, 0, 0, 0x4001, 1, 0, 0, 0, 0},     // shell rule, body shell
      {1, 109, 0x200, 0, 0, 0, 1, 6, 3, 0, 0x40},  // shell rule, blown
      {0, 0, 0x100, 0, 0, 0x100, 1, 6, 3, 0, 0},   // hit state 0x100
      {0x40000000, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // shell flag, kind bit 0x1
      {0x20000000, 0, 0, 0, 0, 0, 1, 6, 2, D, 0},  // forced defaults
      {0, 0, 0, 1, 0, 0, 1, 6, 2, D, 0},           // second flags bit 0
      {2, 115, 0, 0, 0, 0, 1, 6, 8, D, 1},         // sideways
      {2, 0, 0, 0, 0, 0, 1, 6, 2, D, 1},           // flag 0x2
      {0, 0, 0, 0, 7, 0, 1, 6, 2, D, 1},           // hit kind 7
      {0, 0, 0, 0, 0, 0, 15, 0, 7, 0, 0x04},       // kind 15: plain becomes 7
      {0, 0, 0, 0, 0, 0x100, 37, 6, 2, D, 0x08},   // kind 37 keeps a non-plain choice
      {1, 31, 0, 0, 0, 0, 28, 2, 7, 0, 0},         // kind 28 always 7
      {0, 0, 0, 0, 0, 0, 46, 6, 2, D, 0},          // kinds 19, 20, 46, 48 forced
      {0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0x84},       // the kind's row mode bits
      {0, 0, 0, 0, 0, 0, 99, 0, 0, 0, 0},          // past the rows: the zero row
  };
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    update();
    record->hit_flags = c.hit_flags;
    record->hit_attr = c.attr;
    record->hit_state = c.hit_state;
    record->hit_flags2 = c.hit_flags2;
    record->hit_kind = c.hit_kind;
    record->enemy_kind_flags = c.kind_flags;
    record->enemy_kind = c.enemy_kind;
    ASSERT_EQ(fx04_spawn_enemy_reaction(enemy), 1);
    ASSERT_EQ(live().size(), 1u);
    EffectInstance* e = live()[0];
    const std::string at = std::to_string(c.hit_flags) + "/" + std::to_string(c.attr) + "/" +
                           std::to_string(c.enemy_kind);
    EXPECT_EQ(family_of(e), 4) << at;
    EXPECT_EQ(bank_of(e), c.bank) << at;
    EXPECT_EQ(kind_of(e), c.kind) << at;
    fx04::Fields f{e};
    EXPECT_EQ(f.sound(), c.sound) << at;
    EXPECT_EQ(f.mode(), c.mode) << at;
    EXPECT_EQ(e->owner.get(), enemy);
    EXPECT_EQ(e->category, 0x8000000u);
    EXPECT_EQ(f.child_category(), 0x8000400u);
  }
}

// The program's reader of a dying enemy: its last hit chooses the dissolve, and the step the
// dissolve sets goes back into the enemy's dispose record.
TEST_F(Fx04, TheProgramReadsTheEnemysLastHitAndTakesBackTheStep) {
  use_program_world();
  auto* e = emu::console_static<EnemyObject>(1);
  ASSERT_NE(e, nullptr);
  e->alive = 1;
  e->class_id = 2;
  e->kind = 1;
  e->position = Vec4{0, 0, 0, 1};
  e->model = enemy->model;
  e->last_hit.attack_flags = 1;
  e->last_hit.attack_id = 31;
  e->kind_flags = 0x100;
  e->dispose.param_a = 3;  // the fade step
  ASSERT_EQ(fx04_spawn_enemy_reaction(e), 1);
  ASSERT_EQ(live().size(), 1u);
  EXPECT_EQ(bank_of(live()[0]), 2);
  EXPECT_EQ(kind_of(live()[0]), 1);
  e->dispose.phase = 4;
  update();
  EXPECT_EQ(e->dispose.phase, 5);
  EXPECT_EQ(int16_t(e->dispose.param_a), 12) << "kind 1 dissolves four times as fast";
}

TEST_F(Fx04, TheStateWordsTurnTheHitOfFlagTwo) {
  record->hit_flags = 2;
  state_word_0() |= 0x10;
  ASSERT_EQ(fx04_spawn_enemy_reaction(enemy), 1);
  EXPECT_EQ(kind_of(live()[0]), 0);
  effect_kill_mask(0xffffffff);
  update();
  state_word_a() |= 0x40000000;  // event mode
  ASSERT_EQ(fx04_spawn_enemy_reaction(enemy), 1);
  state_word_a() &= ~0x40000000u;
  state_word_0() &= ~0x10u;
  EffectInstance* e = live()[0];
  EXPECT_EQ(kind_of(e), 2);
  EXPECT_EQ(e->category, 0x40000000u);
  EXPECT_EQ(fx04::Fields{e}.child_category(), 0x40000402u);
}

TEST_F(Fx04, TheDissolvePointsAwayFromTheAttacker) {
  record->hit_from = Vec4{0, 0, 100, 1};  // straight ahead: angle 0
  record->hit_flags = 1;
  record->hit_attr = 10;  // a quarter turn more
  ASSERT_EQ(fx04_spawn_enemy_reaction(enemy), 1);
  EXPECT_EQ(live()[0]->angle_y, (0 - 2048 + 1024) & 0xfff);
}

TEST_F(Fx04, NoFreeInstanceMeansTryAgain) {
  while (effect_create(0x00040006, 1)) {
  }
  EXPECT_EQ(fx04_spawn_enemy_reaction(enemy), 0);
}

TEST_F(Fx04, ADissolveWaitsForPhaseFourAndAnswersFive) {
  enemy->dispose.phase = 3;
  EffectInstance* early = dissolve(7);
  update();
  EXPECT_FALSE(alive(early));
  EXPECT_EQ(enemy->dispose.phase, 3);
  enemy->dispose.phase = 4;
  EffectInstance* e = dissolve(7);
  update();
  ASSERT_TRUE(alive(e));
  EXPECT_EQ(enemy->dispose.phase, 5);
}

TEST_F(Fx04, TheWalkFlagsEachReachedVertexOnceAndQueuesOneCommandAGroup) {
  enemy->dispose.phase = 4;
  EffectInstance* e = dissolve(7);
  record->dissolve_radius = 0;
  update();  // start and a walk that reaches nothing
  EXPECT_EQ(gone(), 0u);
  EXPECT_EQ(vertex_commands().size(), 2u);
  // Lengths: group 0 sqrt(1 + y^2), group 1 sqrt(4 + y^2).
  record->dissolve_radius = 11;
  update();
  EXPECT_EQ(gone(), 4u);  // y = 0 and 10 of both groups
  EXPECT_TRUE(is_gone(0, 1));
  EXPECT_FALSE(is_gone(0, 2));
  const auto commands = vertex_commands();
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[2], emu::to_addr(groups[0]));
  EXPECT_EQ(commands[3], emu::to_addr(groups[1]));
  record->dissolve_radius = 40;
  update();
  EXPECT_EQ(gone(), 8u);
  for (uint32_t g = 0; g < kGroups; ++g)
    for (uint32_t v = 0; v < kVertices; ++v) EXPECT_EQ(flags[g][v], kVertexGone);
  EXPECT_EQ(vertex_commands().size(), 6u);
  enemy->dispose.phase = 6;
  update();
  EXPECT_EQ(enemy->dispose.phase, 7);
  EXPECT_FALSE(alive(e));  // kind 7 ends as soon as it answers
  EXPECT_EQ(vertex_commands().size(), 6u);
}

TEST_F(Fx04, KindFourReleasesFromTheLowestVertexUp) {
  enemy->dispose.phase = 4;
  dissolve(4, 6);
  record->dissolve_size = 8;
  record->dissolve_radius = 10;  // heights below 2 x 10 - 8 = 12
  update();
  EXPECT_TRUE(is_gone(0, 0) && is_gone(0, 1) && is_gone(1, 0) && is_gone(1, 1));
  EXPECT_EQ(gone(), 4u);
  record->dissolve_radius = 16;  // below 24
  update();
  EXPECT_EQ(gone(), 6u);
  EXPECT_TRUE(is_gone(0, 2) && !is_gone(0, 3));
}

TEST_F(Fx04, KindEightWidensASlabFromTheMiddlePlane) {
  enemy->dispose.phase = 4;
  dissolve(8, 6);
  record->dissolve_radius = 2;  // |x| below 2: group 0 only
  update();
  EXPECT_EQ(gone(), 4u);
  EXPECT_TRUE(is_gone(0, 3) && !is_gone(1, 0));
}

TEST_F(Fx04, AParticleDissolveLetsItsParticlesDieAfterAnsweringSix) {
  enemy->dispose.phase = 4;
  EffectInstance* e = dissolve(1, 2);
  update();
  ASSERT_TRUE(alive(e));
  ASSERT_NE(e->buffer, 0u);
  record->dissolve_radius = 100;
  update();
  const uint32_t made = live_particles(e);
  EXPECT_GE(made, 1u);
  enemy->dispose.phase = 6;
  update();
  EXPECT_EQ(enemy->dispose.phase, 7);
  EXPECT_EQ(e->state[1], 1);
  ASSERT_TRUE(alive(e));
  int guard = 0;
  while (alive(e) && guard++ < 400) update();
  EXPECT_FALSE(alive(e));
  EXPECT_LT(guard, 400);
}

TEST_F(Fx04, AnOwnerBeingRemovedEndsTheWalk) {
  enemy->dispose.phase = 4;
  EffectInstance* e = dissolve(7);
  update();
  enemy->flags |= 0x08;
  update();
  EXPECT_FALSE(alive(e));
}

TEST_F(Fx04, AVertexOnAJointTheModelLacksIsGoneWithoutAParticle) {
  enemy->dispose.phase = 4;
  EffectInstance* e = dissolve(1, 2);
  auto* joints = const_cast<uint8_t*>(groups[0]->joints.get());
  for (uint32_t v = 0; v < kVertices; ++v) joints[v] = 2 << 2;
  record->group_count = 1;
  record->dissolve_radius = 100;
  update();
  update();
  EXPECT_EQ(gone(), 4u);
  EXPECT_EQ(live_particles(e), 0u);
}

TEST_F(Fx04, ABusyFrameThinsTheStreakDissolves) {
  enemy->dispose.phase = 4;
  for (int i = 0; i < 3; ++i) {
    dissolve(2);
    update();  // each steps once this frame
    enemy->dispose.phase = 4;
  }
  EXPECT_EQ(g_EffectManager.work.byte_counter, 3 + 2 + 1);
  g_EffectManager.work.byte_counter = 3;
  EffectInstance* late = dissolve(2);
  for (EffectInstance* e : live())
    if (e != late) effect_kill(e);
  update();
  EXPECT_EQ(fx04::Fields{late}.particle_every(), 5);
  EXPECT_EQ(fx04::Fields{late}.shard_every(), 9);
  effect_kill_mask(0xffffffff);
  update();
  enemy->dispose.phase = 4;
  g_EffectManager.work.byte_counter = 2;
  EffectInstance* quiet = dissolve(2);
  update();
  EXPECT_EQ(fx04::Fields{quiet}.particle_every(), 3);
}

TEST_F(Fx04, TheShellShatterIsForClassesZeroToThreeWithJointTables) {
  EXPECT_EQ(fx04_attach_to_model(enemy, 0), 0);  // no joint tables
  enemy->effect_data[0] = emu::cptr<uint8_t>(emu::to_addr(record));
  enemy->effect_data[1] = emu::cptr<uint8_t>(emu::to_addr(record));
  enemy->class_id = 5;
  EXPECT_EQ(fx04_attach_to_model(enemy, 0), 0);
  EXPECT_TRUE(live().empty());
  enemy->class_id = 2;
  enemy->flags = 0x800;
  ASSERT_EQ(fx04_attach_to_model(enemy, 1), 1);
  EXPECT_EQ(enemy->flags, 0);
  ASSERT_EQ(live().size(), 1u);
  EffectInstance* e = live()[0];
  EXPECT_EQ(kind_of(e), 12);
  EXPECT_EQ(e->category, 0x40400u);
  update();
  EXPECT_FALSE(alive(e));
}

TEST_F(Fx04, AFallingShardWithoutBounceStopsAtItsFirstBounceThenFades) {
  EffectInstance* s = effect_create(0x15040006, 0x8000400);
  ASSERT_NE(s, nullptr);
  fx04::shard_setup(s);
  fx04::ShardFields f{s};
  f.bounce() = 0;
  f.bounces() = 3;
  s->position = Vec4{300, 20, 300, 1};
  s->acceleration.y = -0.4f;
  const float rest = f.radius();
  int guard = 0;
  while (s->position.y > rest && guard++ < 100) update();
  ASSERT_FLOAT_EQ(s->position.y, rest);  // on the floor, raised by its radius
  EXPECT_EQ(f.bounces(), 2);
  update();
  EXPECT_EQ(f.bounces(), 1);
  EXPECT_FLOAT_EQ(s->position.y, rest);
  update();
  EXPECT_EQ(f.bounces(), 0);
  EXPECT_EQ(s->state[0], 2);
  EXPECT_FALSE(s->flags & kEffectFrameStep);
  const uint8_t a = uint8_t(s->colour >> 24);
  update();
  EXPECT_EQ(uint8_t(s->colour >> 24), a - 8);
  EXPECT_FLOAT_EQ(s->position.y, rest);
}

// A shard that never lands lives out its life, then ends on its first frame off screen.
TEST_F(Fx04, AShardThatNeverLandsEndsOffScreenOnceItsLifeRunsOut) {
  EffectInstance* s = effect_create(0x15040006, 0x8000400);
  ASSERT_NE(s, nullptr);
  fx04::shard_setup(s);
  s->position = Vec4{300, 2000, -100000, 1};  // above the floor and far behind the view
  s->velocity = Vec4{0, 0, 0, 0};
  s->acceleration = Vec4{0, 0, 0, 0};
  int frames = 0;
  while (alive(s) && frames < 1000) {
    update();
    ++frames;
  }
  EXPECT_EQ(frames, 251);
}

TEST_F(Fx04, TheShellShattersIntoShardsAroundTheModelRoot) {
  enemy->effect_data[0] = emu::cptr<uint8_t>(emu::to_addr(record));
  enemy->effect_data[1] = emu::cptr<uint8_t>(emu::to_addr(record));
  record->dissolve_size = 40;  // 40 / 8 + 4 shards
  enemy->model->root.row[3] = Vec4{500, 100, 500, 1};
  ASSERT_EQ(fx04_attach_to_model(enemy, 0), 1);
  update();
  std::vector<EffectInstance*> shards;
  for (EffectInstance* e : live())
    if (kind_of(e) == 20) shards.push_back(e);
  ASSERT_EQ(shards.size(), 9u);
  EXPECT_EQ(g_sounds, std::vector<uint32_t>{0x1400040f});
  for (EffectInstance* s : shards) {
    EXPECT_EQ(s->category, 0x40400u);
    const float dx = s->position.x - 500, dy = s->position.y - 100, dz = s->position.z - 500;
    // Reach (r + 1) x 40 / 4 with r in [0, 1], after one step of flight.
    EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 21.0f + 13.0f);
    EXPECT_FLOAT_EQ(s->acceleration.y, -0.4f);
  }
}

TEST_F(Fx04, EachDissolveKindStartsWithItsSoundAndRadiusStep) {
  struct Case {
    uint8_t kind;
    uint32_t chosen;  // the choice's sound
    std::vector<uint32_t> sounds;
    int16_t step;  // the enemy's step of 12 after the start
  };
  const Case cases[] = {
      {0, 0, {0x600050f}, 12},           {1, 0, {0x17000104}, 48},
      {2, 0x1100050f, {0x1100050f}, 48}, {2, 0, {}, 48},
      {3, 0, {0x1400040f}, 60},          {4, 0, {0x29000304}, 16},
      {8, 0x1100050f, {0x1100050f}, 48}, {7, 0, {}, 12},
  };
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    update();
    g_sounds.clear();
    enemy->dispose.phase = 4;
    record->dissolve_step = 12;
    EffectInstance* e = dissolve(c.kind);
    fx04::Fields{e}.set_sound(c.chosen);
    update();
    EXPECT_EQ(g_sounds, c.sounds) << int(c.kind);
    EXPECT_EQ(record->dissolve_step, c.step) << int(c.kind);
  }
}

std::vector<EffectInstance*> of_kind(uint8_t kind) {
  std::vector<EffectInstance*> v;
  for (EffectInstance* e : active_list())
    if (family_of(e) == 4 && kind_of(e) == kind) v.push_back(e);
  return v;
}

TEST_F(Fx04, AShatteredBodyThrowsBlownShardsOnlyInTheBlownMode) {
  struct Case {
    uint8_t mode;
    uint8_t shard_kind;
  };
  for (const Case c : {Case{0x40, 20}, Case{0, 21}}) {
    effect_kill_mask(0xffffffff);
    update();
    for (uint16_t* f : flags) std::fill(f, f + kVertices, uint16_t(0));
    enemy->dispose.phase = 4;
    record->dissolve_radius = 100;  // the start and the first walk in one step
    EffectInstance* e = dissolve(3, 6, c.mode);
    update();
    EXPECT_FALSE(e->flags & kEffectVisible);
    const auto made = of_kind(c.shard_kind);
    ASSERT_EQ(made.size(), 1u) << int(c.mode);  // vertex 0 of the eight
    EXPECT_EQ(made[0]->category, 0x8000400u);
    const Vec4& v = made[0]->velocity;
    if (c.shard_kind == 20) {
      EXPECT_GT(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f);
    } else {
      EXPECT_EQ(v.y, 0.0f);
    }
    EXPECT_FLOAT_EQ(made[0]->acceleration.y, -0.4f);
  }
}

// A blown push starts at a strength of 12 to 24 and weakens by one with each walk; the shards
// fall (kind 21) from the walk that brings it to 0 or below.
TEST_F(Fx04, ABlownPushLastsUntilItsStrengthReachesZero) {
  enemy->dispose.phase = 4;
  EffectInstance* e = dissolve(3, 6, 0x40);
  update();
  fx04::Fields f{e};
  ASSERT_EQ(f.blown(), 0);
  const float left = e->acceleration.z;  // after the first walk's step
  ASSERT_GE(left, 11.0f);
  ASSERT_LT(left, 23.0f);
  int walks = 0;
  while (!f.blown() && walks < 200) {
    update();
    ++walks;
  }
  EXPECT_EQ(walks, int(std::ceil(left)));
  EXPECT_LE(e->acceleration.z, 0.0f);
  EXPECT_GT(e->acceleration.z, -1.0f);
}

TEST_F(Fx04, AKindZeroWalkTrailsWispsAndRaisesPuffs) {
  enemy->dispose.phase = 4;
  record->dissolve_size = 40;  // puffs 40 / 4 + 10 above the vertex
  EffectInstance* e = dissolve(0, 6);
  update();
  record->dissolve_radius = 100;  // all eight vertices at once
  update();
  // One particle in every 4 (vertices 0 and 4), a wisp with every second particle, a puff with
  // every 20th vertex.
  EXPECT_EQ(live_particles(e), 2u);
  EXPECT_EQ(of_kind(17).size(), 1u);
  const auto puffs = of_kind(16);
  ASSERT_EQ(puffs.size(), 1u);
  EXPECT_EQ(bank_of(puffs[0]), 2);
  EXPECT_EQ(puffs[0]->category, 0x8000400u);
  EXPECT_NEAR(puffs[0]->position.y, 20.0f, 2.5f);  // vertex 0 at height 0, raised by 20
}

TEST_F(Fx04, GlowsSwellHoldAndFade) {
  enemy->dispose.phase = 4;
  dissolve(1, 2);
  update();
  record->dissolve_radius = 100;
  update();
  const auto glows = of_kind(18);
  ASSERT_EQ(glows.size(), 1u);
  EffectInstance* g = glows[0];
  std::vector<int> alphas;
  while (alive(g) && alphas.size() < 40) {
    update();
    alphas.push_back(int(g->colour >> 24));
  }
  ASSERT_GE(alphas.size(), 4u);
  EXPECT_EQ(std::vector<int>(alphas.begin(), alphas.begin() + 4),
            (std::vector<int>{16, 24, 31, 31}));
  EXPECT_FALSE(alive(g));
  EXPECT_EQ(alphas.back() % 2, 1);  // 31 falls by 2 to 1 and then ends
}

TEST_F(Fx04, StreakDissolvesThrowSpritesThatShrinkAway) {
  enemy->dispose.phase = 4;
  dissolve(2);
  update();
  record->dissolve_radius = 100;
  update();
  EXPECT_FALSE(of_kind(19).empty());
  size_t plain = 0;
  for (EffectInstance* e : active_list()) plain += family_of(e) == 0xff;
  EXPECT_GE(plain, 1u);
  EffectInstance* t = of_kind(19)[0];
  const uint16_t first = t->scale;
  update();
  EXPECT_LT(t->scale, first);
  int guard = 0;
  while (alive(t) && guard++ < 200) update();
  EXPECT_FALSE(alive(t));
}

// What a dissolve of each kind and density makes, one line a case: on each frame the live
// instances change, the frame and the count of each family:kind; at frames 10, 30 and 59 the sum
// of every instance's x, y and z (rounded), which the motions of the shards and sprites decide;
// and at the end the vertices gone.
TEST_F(Fx04, EachDissolveKindAndDensityRunsAsItsTraceHolds) {
  std::string all;
  for (uint8_t kind : {0, 1, 2, 3, 4, 8})
    for (uint8_t mode : {0, 0x04, 0x08, 0x10}) {
      effect_kill_mask(0xffffffff);
      update();
      for (uint16_t* f : flags) std::fill(f, f + kVertices, uint16_t(0));
      enemy->dispose.phase = 4;
      record->dissolve_step = 12;
      record->dissolve_radius = 0;
      dissolve(kind, 6, mode);
      std::ostringstream s;
      s << int(kind) << "/" << int(mode) << ":";
      std::string last;
      for (int f = 0; f < 60; ++f) {
        if (f == 1) record->dissolve_radius = 100;
        update();
        std::map<uint32_t, int> counts;
        for (EffectInstance* e : active_list()) ++counts[uint32_t(family_of(e)) << 8 | kind_of(e)];
        std::ostringstream now;
        for (const auto& [k, n] : counts) now << " " << (k >> 8) << ":" << (k & 0xff) << "x" << n;
        if (now.str() != last) s << " |" << f << now.str();
        last = now.str();
        if (f == 10 || f == 30 || f == 59) {
          float x = 0, y = 0, z = 0;
          for (EffectInstance* e : active_list())
            x += e->position.x, y += e->position.y, z += e->position.z;
          s << " @" << f << "(" << std::lround(x) << "," << std::lround(y) << "," << std::lround(z)
            << ")";
        }
      }
      s << " gone=" << gone();
      all += s.str() + "\n";
    }
  EXPECT_EQ(all, kDissolveTraces);
}

}  // namespace
}  // namespace fx04test

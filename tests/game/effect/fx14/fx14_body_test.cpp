#include <map>
#include <vector>

#include "box_recorder.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "fx14_fixture.h"
#include "game/effect/effect_services.h"
#include "sdk/vu0_math.h"

namespace fx14test {
namespace {

using namespace fx14;

TEST_F(Fx14Test, OnObjectTypeSevenMakesNothingAndTypeFourOnlyTheSpecialWeaponGlows) {
  EXPECT_EQ(fx14_spawn_on_object_answer(character, 7), 0);
  EXPECT_EQ(active_count(), 0);
  arm(1);  // part kind 13: kinds 4 and 5
  EXPECT_EQ(fx14_spawn_on_object_answer(character, 4), 1);
  EXPECT_EQ(active_count(), 2);
  ASSERT_EQ(count_kind(4), 1);
  ASSERT_EQ(count_kind(5), 1);
  EXPECT_EQ(params(of_kind(4)[0]).end_mode, 2);
  EXPECT_EQ(of_kind(4)[0]->category, 0x3000000u);
}

TEST_F(Fx14Test, OnObjectTypeSixMakesFourWideRingsAndAnswersZero) {
  EXPECT_EQ(fx14_spawn_on_object_answer(character, 6), 0);
  ASSERT_EQ(count_kind(3), 4);
  for (EffectInstance* e : of_kind(3)) {
    EXPECT_EQ(e->owner.addr, 0u);
    EXPECT_EQ(e->colour >> 24, 0x70u);
    EXPECT_EQ(params(e).alpha_step, -7);
  }
}

TEST_F(Fx14Test, OnObjectTypeZeroWaitsThirtyUpdatesAndStartsTheRowNineHandGlowAtOnce) {
  set_glow_list({0, 1, 2, 3});
  ASSERT_EQ(fx14_spawn_on_object_answer(character, 0), 1);
  update();
  ASSERT_EQ(count_kind(2), 1);
  EXPECT_EQ(params(of_kind(2)[0]).set_row, 9);
  EXPECT_EQ(params(of_kind(2)[0]).counter, 30 - 1);  // made in this pass, stepped once
  EffectInstance* burst = of_kind(8)[0];
  update(30);
  EXPECT_EQ(particles(burst), 0);
  EXPECT_TRUE(sounds().empty());
  update();
  EXPECT_EQ(particles(burst), 4 + 6);  // the fixed glows and the first moving sparks
  ASSERT_EQ(sounds().size(), 1u);
  EXPECT_EQ(sounds()[0].id, 0x1900050Fu);
  EXPECT_EQ(count_kind(9), 1);
  EXPECT_EQ(params(of_kind(9)[0]).end_mode, 2);
}

// Shown, the burst fades in over three updates to 47, holds to its 23rd update, fades out by
// tenths over ten more and then ends.
TEST_F(Fx14Test, TheBurstFadesInOverThreeHoldsToItsTwentyThirdAndFadesOutOverTen) {
  set_glow_list({0, 1, 2, 3});
  ASSERT_EQ(fx14_spawn_on_object_answer(character, 1), 1);  // kind 8 without delay
  EffectInstance* burst = of_kind(8)[0];
  std::vector<uint32_t> alphas;
  for (int n = 0; n < 60 && !ending(burst); ++n) {
    update();
    if (burst->flags & kEffectVisible) alphas.push_back(burst->colour >> 24);
  }
  std::vector<uint32_t> want{15, 31};
  want.insert(want.end(), 21, 47);
  for (int t = 9; t >= 0; --t) want.push_back(47u * uint32_t(t) / 10);
  EXPECT_EQ(alphas, want);
  update(60);
  EXPECT_EQ(count_kind(8), 0);
}

TEST_F(Fx14Test, ShortAndEmptyGlowListsStepTheSparksWithoutDividingByZero) {
  for (const std::vector<uint8_t>& list : {std::vector<uint8_t>{}, std::vector<uint8_t>{3, 5}}) {
    SCOPED_TRACE(list.size());
    effect_kill_mask(0xffffffff);
    set_glow_list(list);
    fx14_spawn_on_object_answer(character, 1);  // kind 8 without delay
    update(3);
    ASSERT_EQ(count_kind(8), 1);
    // Fixed glows per joint and six moving sparks per update, none for an empty list.
    EXPECT_EQ(particles(of_kind(8)[0]), list.empty() ? 0 : int32_t(list.size()) + 12);
  }
}

TEST_F(Fx14Test, TheBodyTintGlowsUntilItsCategoryEnds) {
  set_glow_list({0, 4, 8});
  fx14_spawn_on_object_answer(character, 5);
  update(400);
  ASSERT_EQ(count_kind(21), 1);
  EffectInstance* e = of_kind(21)[0];
  EXPECT_EQ(particles(e), 3);
  EXPECT_EQ(first_particle(e)->scale, fx14_scale(0, true) + 50);
  effect_end_category(0x10000);
  EXPECT_EQ(count_kind(21), 0);
}

// Each listed joint's fixed glow of the burst has that joint's size, half again as large; joints
// past the size table, and every joint of a kind-1 owner, take 400.
TEST_F(Fx14Test, TheBurstsFixedGlowOfEachJointTakesThatJointsSize) {
  struct Case {
    uint8_t owner_kind;
    std::map<uint32_t, uint16_t> scales;  // by joint
  };
  const Case cases[] = {
      {0,
       {{0, 750},
        {1, 660},
        {2, 660},
        {3, 390},
        {4, 300},
        {5, 660},
        {6, 660},
        {7, 390},
        {8, 300},
        {9, 0},
        {10, 600}}},
      {1, {{0, 600}, {3, 600}, {4, 600}, {8, 600}, {9, 600}, {10, 600}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.owner_kind));
    effect_kill_mask(0xffffffff);
    character->kind = c.owner_kind;
    std::vector<uint8_t> joints;
    for (const auto& [joint, scale] : c.scales) joints.push_back(uint8_t(joint));
    set_glow_list(joints);
    // Kind 8 without delay: the first update makes its pool, the second its glows.
    ASSERT_EQ(fx14_spawn_on_object_answer(character, 1), 1);
    update(2);
    ASSERT_EQ(count_kind(8), 1);
    ParticlePool* pool = emu::to_ptr<ParticlePool>(of_kind(8)[0]->buffer);
    std::map<uint32_t, uint16_t> scales;
    for (uint16_t i = pool->active_head; i != kParticleNone; i = particle_entry(pool, i)->next) {
      const auto* p = reinterpret_cast<const Particle*>(particle_entry(pool, i));
      if (p->word() != kNoJointCode) scales[joints.at(p->first)] = p->scale;
    }
    EXPECT_EQ(scales, c.scales);
  }
  character->kind = 0;
}

TEST_F(Fx14Test, AGatherStreakOfSpeedOneTenthReachesTheHandInEightToTenUpdates) {
  for (float start : {0.0f, 0.2f}) {
    SCOPED_TRACE(start);
    effect_kill_mask(0xffffffff);
    fx14_spawn_player_burst(character, 600);
    ASSERT_EQ(count_kind(24), 2);
    EffectInstance* e = nullptr;
    for (EffectInstance* g : of_kind(24))
      if (params(g).end_mode == 1) e = g;
    ASSERT_NE(e, nullptr);
    update();
    ParticlePool* p = pool(e);
    ASSERT_EQ(p->type, 1);
    auto* s = reinterpret_cast<Streak*>(particle_entry(p, p->active_head));
    const uint16_t index = s->index;
    s->t = start;
    s->speed = 0.1f;
    // No more streaks: the one under watch is alone with those already made.
    e->flags |= kEffectFamilyMark;
    e->state[0] = 2;
    int updates = 0;
    auto alive = [&] {
      for (uint16_t i = p->active_head; i != kParticleNone; i = particle_entry(p, i)->next)
        if (i == index) return true;
      return false;
    };
    e->flags &= uint16_t(~kEffectFamilyMark);
    while (alive() && updates < 20) {
      update();
      ++updates;
    }
    EXPECT_GE(updates, 8);
    EXPECT_LE(updates, 10);
  }
}

TEST_F(Fx14Test, TheBurstMakesTwoGathersAndAPulseWithItsSoundSeries) {
  set_glow_list({0, 1});
  fx14_spawn_player_burst(character, 10);
  ASSERT_EQ(count_kind(25), 1);
  EffectInstance* pulse = of_kind(25)[0];
  EXPECT_EQ(pulse->category, 0x4000004u);
  EXPECT_EQ(params(pulse).counter, 100);
  update(130);
  std::vector<uint32_t> ids;
  for (const SoundCall& c : sounds()) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{0x0A00030F, 0x0B00030F, 0x0C00030F}));
  EXPECT_NEAR(sounds()[0].at.y, 100.0f, 1e-4f);  // the owner's joint 10
  EXPECT_EQ(count_kind(25), 0);
}

TEST_F(Fx14Test, TheSpecialAuraFadesInHoldsOneHundredFiftyThenFadesOutOverTen) {
  set_glow_list({0, 1, 2});
  block()->player_flags |= kFx14SpecialMode;
  ASSERT_EQ(fx14_spawn_on_object_answer(character, 2), 1);  // kind 9, end mode 2
  EffectInstance* e = of_kind(9)[0];
  update();
  // Its body glow and, for character kind 0, the chain glow follow it.
  EXPECT_EQ(count_kind(11), 1);
  EXPECT_EQ(count_kind(12), 1);
  EXPECT_EQ(params(of_kind(11)[0]).end_mode, 2);
  EXPECT_EQ(e->colour >> 24, 31u * 1 / 10);
  update(9);
  EXPECT_EQ(e->colour >> 24, 31u);
  block()->player_flags &= ~kFx14SpecialMode;
  // The hold of 150 runs out on update 150, which starts the fade even with the special mode
  // long over.
  update(140);
  EXPECT_EQ(e->colour >> 24, 31u);
  update();
  EXPECT_EQ(e->colour >> 24, 31u * 9 / 10);
  update(8);
  EXPECT_FALSE(ending(e));
  update();
  EXPECT_TRUE(ending(e));
  update(40);
  EXPECT_EQ(count_kind(9), 0);
  EXPECT_EQ(count_kind(11), 0);
  EXPECT_EQ(count_kind(12), 0);
}

TEST_F(Fx14Test, TheSpinAuraDrawsFourEqualCornersAndStopsWhenTheArenaIsFull) {
  set_glow_list({0, 1, 2});
  EffectInstance* e = effect_create(0x0A0E0003, 0x1000000);
  ASSERT_NE(e, nullptr);
  e->owner = character;
  params(e).end_mode = 1;
  update();
  ASSERT_EQ(effect_routine(e->draw), &fx14_draw);
  ASSERT_EQ(particles(e), 3 + 6);
  // A camera that takes every point of the scene.
  Vu0SetMatrixRows(CameraScreenMatrix, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},
                   {16384, 16384, 1000, 8});
  Vu0SetMatrixRows(CameraClipMatrix, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1000});
  CameraDepthRow = Vec4{};
  Vu0ClipPlaneMatrix = Mat4{};
  sys_arena_select();
  const uint32_t before = g_System.packet_cursor;
  fx14_draw(e);
  constexpr uint32_t kStride = (72 + 15) & ~15u;  // the arena hands out whole quadwords
  ASSERT_EQ(g_System.packet_cursor - before, 9u * kStride);
  for (uint32_t n = 0; n < 9; ++n) {
    const auto* w = emu::to_ptr<uint32_t>(before + kStride * n);
    EXPECT_EQ(w[1], 0x94380156u | 0x48u << 11);
    EXPECT_EQ(w[14], w[15]);
    EXPECT_EQ(w[14], w[16]);
    EXPECT_EQ(w[14], w[17]);
  }
  // Room for less than one record in whole quadwords: nothing more is written, and the arena
  // is not asked for what it does not have.
  test::BoxRecorder boxes;
  g_System.packet_end = g_System.packet_cursor + kStride - 1;
  const uint32_t full = g_System.packet_cursor;
  fx14_draw(e);
  EXPECT_EQ(g_System.packet_cursor, full);
  EXPECT_EQ(boxes.reports("class\\c_system", 1747), 0u);
}

}  // namespace
}  // namespace fx14test

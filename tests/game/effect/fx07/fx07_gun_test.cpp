// The part routines of guns: what each index makes, the flash line's life, the case's bounces
// and the muzzle burst's sparks and smoke.
#include "game/effect/fx07_gun.h"
#include "class/c_pause.h"
#include "fx07_scene.h"
#include "game/sound/sound_manager.h"
#include "game/stage/area_state.h"

namespace {

using fx07_test::Fx07Test;

TEST_F(Fx07Test, PartRoutinesMakeTheirGunEffects) {
  struct Case {
    uint8_t owner_class, index;
    int32_t made;
    size_t flashes, cases, lines, bursts, lasers;
  };
  const Case cases[] = {
      {2, 0, 2, 1, 1, 0, 0, 0},  // flash and case
      {1, 1, 5, 1, 1, 3, 0, 0},  // and a main line with the row's two extra lines
      {0, 2, 7, 1, 1, 5, 0, 0},  // four extra lines
      {2, 1, 0, 0, 0, 0, 0, 0},  // only characters of classes 0 and 1 fire this way
      {2, 3, 4, 1, 1, 1, 1, 0},  // main line and muzzle burst
      {2, 5, 0, 0, 0, 0, 0, 0}, {2, 6, 1, 0, 0, 0, 0, 1},
      {2, 7, 0, 0, 0, 0, 0, 0},  // past the table
  };
  for (const Case& c : cases) {
    carrier->class_id = c.owner_class;
    EXPECT_EQ(fx07_dispatch_part(part, c.index), c.made) << int(c.index);
    EXPECT_EQ(of_kind(4).size(), c.flashes) << int(c.index);
    EXPECT_EQ(of_kind(5).size(), c.cases) << int(c.index);
    EXPECT_EQ(of_kind(6).size(), c.lines) << int(c.index);
    EXPECT_EQ(of_kind(2).size(), c.bursts) << int(c.index);
    EXPECT_EQ(of_kind(8).size(), c.lasers) << int(c.index);
    effect_kill_mask(0xffffffff);
  }
  EXPECT_EQ(fx07_dispatch_part(nullptr, 0), 0);
}

TEST_F(Fx07Test, AFlashLineDiesOnItsFourthUpdate) {
  ASSERT_EQ(fx07_dispatch_part(part, 3), 4);
  for (int i = 1; i <= 3; ++i) {
    update();
    EXPECT_EQ(of_kind(6).size(), 1u) << i;
  }
  update();
  EXPECT_TRUE(of_kind(6).empty());
}

TEST_F(Fx07Test, ASpentCaseSoundsOnEachLandingButTheLast) {
  carrier->class_id = 1;
  g_AreaState.least_height = -60;
  ASSERT_EQ(fx07_dispatch_part(part, 1), 5);
  EffectInstance* c = of_kind(5).at(0);
  update();
  ASSERT_EQ(c->state[0], 1);
  fx07::gun(c).bounces = 3;
  sound_manager().request_count = 0;
  int landings = 0;
  for (int i = 0; i < 200 && c->state[0] == 1; ++i) {
    const uint8_t before = fx07::gun(c).bounces;
    update();
    if (fx07::gun(c).bounces != before) ++landings;
  }
  EXPECT_EQ(c->state[0], 2);
  EXPECT_EQ(landings, 3);
  EXPECT_FLOAT_EQ(c->position.y, -58.0f);
  int sounds = 0;
  for (uint32_t i = 0; i < sound_manager().request_count; ++i)
    if (sound_manager().requests[i].id == 0x09001704u) ++sounds;
  EXPECT_EQ(sounds, 2);
  g_AreaState.least_height = 0;
}

TEST_F(Fx07Test, TheMuzzleBurstThrowsSparksThenLaysSmokeForTwentyFrames) {
  ASSERT_EQ(fx07_dispatch_part(part, 3), 4);
  auto children = [&] {
    size_t n = 0;
    for (EffectInstance* e : of_kind(2)) n += fx07::gun(e).member == 1;
    return n;
  };
  auto leaders = [&] { return of_kind(2).size() - children(); };
  update();
  EXPECT_EQ(children(), 32u);
  update();
  EXPECT_EQ(children(), 36u);
  for (int i = 0; i < 18; ++i) update();
  EXPECT_EQ(leaders(), 1u);
  update();
  EXPECT_EQ(leaders(), 0u);
}

TEST_F(Fx07Test, TheLaserShowsOnlyWhileItsCarrierSaysSo) {
  carrier->class_id = 0;
  ASSERT_EQ(fx07_dispatch_part(part, 6), 1);
  EffectInstance* e = of_kind(8).at(0);
  update();
  EXPECT_FALSE(e->flags & kEffectVisible);
  pl_block_of(carrier)->player_flags2 = 0x2000;
  update();
  EXPECT_TRUE(e->flags & kEffectVisible);
  // The beam starts at the local start point on joint 0.
  EXPECT_FLOAT_EQ(e->position.z, 48.5f);
  part->flags = kObjActive;  // no longer shown
  update();
  EXPECT_FALSE(e->flags & kEffectVisible);
}

// The laser's dot shows the frames of bank 2 (the scene gives every other bank frames of 2).
TEST_F(Fx07Test, TheLaserTakesItsFramesFromBankTwo) {
  const std::vector<std::vector<fixture::EffectFrame>> lists(32, {{0, 9, false}, {0, 1, true}});
  const std::vector<uint8_t> blob = fixture::effect_blob(lists);
  std::memcpy(fx07_test::g_scene->blob, blob.data(), blob.size());
  // The same size as the scene's blob: the copy of bank 2 is overwritten where it lies.
  effect_register_data(emu::to_addr(fx07_test::g_scene->blob), 2, 0, uint32_t(blob.size()));
  carrier->class_id = 0;
  ASSERT_EQ(fx07_dispatch_part(part, 6), 1);
  EffectInstance* e = of_kind(8).at(0);
  update();
  ASSERT_NE(e->frame.get(), nullptr);
  EXPECT_EQ(e->frame->duration, 9);
}

}  // namespace

namespace {

using fx07_test::Fx07Test;

TEST_F(Fx07Test, GunsOfAnEventDrawOnTheSecondWordAndTheirFlickerOnTheMain) {
  struct Case {
    bool event;
    bool first_main, first_second;  // which words the first update steps
  };
  for (const Case& c : {Case{false, true, false}, Case{true, false, true}}) {
    carrier->class_id = 1;
    if (c.event) state_word_a() |= 0x40000000;
    ASSERT_EQ(fx07_dispatch_part(part, 1), 5);
    EXPECT_EQ(of_kind(4).at(0)->category & 2, c.event ? 2u : 0u);
    const uint32_t main0 = g_System.fast_random[0], second0 = g_System.fast_random[1];
    update();
    EXPECT_EQ(g_System.fast_random[0] != main0, c.first_main) << c.event;
    EXPECT_EQ(g_System.fast_random[1] != second0, c.first_second) << c.event;
    if (c.event) {
      // The flash lines' flicker of their second update takes the other word.
      const uint32_t main1 = g_System.fast_random[0];
      update();
      EXPECT_NE(g_System.fast_random[0], main1);
    }
    state_word_a() &= ~0x40000000u;
    effect_kill_mask(0xffffffff);
  }
}

}  // namespace

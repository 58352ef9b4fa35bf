/*
 * Checks which effect instances fx13_spawn_on_enemy creates, by looking them up by id among the
 * live effects. The tests use enemies of kinds 0x28 and 0x33, which get a motes emitter, and of
 * kind 5, which gets a gate. Tests that follow the motes over time advance them with frame(), one
 * step per call.
 */
#include <gtest/gtest.h>

#include "../fx_family_fixture.h"
#include "class/c_pause.h"
#include "game/effect/effect_services.h"

namespace {

using fxtest::FamilyTest;

constexpr uint32_t kMotesEmitter = 0x00FF0000;
constexpr uint32_t kMote = 0x01FF0003;
constexpr uint32_t kGate = 0x010D0004;

struct MotesCase {
  uint8_t kind;
  int32_t lying_flat;
  float height, width, depth;
};

class Em28Motes : public FamilyTest, public ::testing::WithParamInterface<MotesCase> {};

TEST_P(Em28Motes, MakeTwoMotesAFrameFor61FramesAndNoGate) {
  const MotesCase c = GetParam();
  GameObject* o = enemy(c.kind, {{0, 50, 0, 1}});
  EXPECT_EQ(fx13_spawn_on_enemy(o, c.lying_flat, c.height, c.width, c.depth), 0);
  ASSERT_EQ(count(kMotesEmitter), 1u);
  // Two motes in each of 61 frames make 122. The emitter is gone by then, so the extra frame below
  // must leave the count as it is.
  for (int f = 0; f < 61; ++f) frame();
  EXPECT_EQ(count(kMote), 122u);
  EXPECT_EQ(count(kMotesEmitter), 0u);
  frame();
  EXPECT_EQ(count(kMote), 122u);
  EXPECT_EQ(count(kGate), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Em28Motes,
                         ::testing::Values(MotesCase{0x28, 0, 100, 100, 50},
                                           MotesCase{0x33, 1, 0, 0, 0},
                                           MotesCase{0x28, 7, -5, 300, -20}));

TEST_F(FamilyTest, NullEnemyMakesNothing) {
  EXPECT_EQ(fx13_spawn_on_enemy(nullptr, 0, 100, 100, 50), 1);
  EXPECT_EQ(active(), 0u);
}

TEST_F(FamilyTest, EventModeTakesTheEventCategory) {
  GameObject* o = enemy(5, {});
  // The bit is read when the gate is made: the first gate gets category 0x10000002, and after the
  // word is cleared the second gets 0x40000.
  state_word_a() |= 0x40000000;
  fx13_spawn_on_enemy(o, 0, 100, 100, 50);
  ASSERT_EQ(count(kGate), 1u);
  EXPECT_EQ(live(kGate)[0]->category, 0x10000002u);
  state_word_a() = 0;
  fx13_spawn_on_enemy(o, 0, 100, 100, 50);
  EXPECT_EQ(live(kGate)[1]->category, 0x40000u);
}

TEST_F(FamilyTest, MotesStartAtTheRootJointAndDarkenAlongTheRamp) {
  GameObject* o = enemy(0x28, {{10, 50, -20, 1}});
  fx13_spawn_on_enemy(o, 0, 0, 0, 0);
  frame();  // the emitter makes two motes; they set themselves up in the same pass
  std::vector<EffectInstance*> motes = live(kMote);
  ASSERT_EQ(motes.size(), 2u);
  EffectInstance* m = motes[0];
  EXPECT_NEAR(m->position.x, 10, 30);
  EXPECT_NEAR(m->position.y, 50, 20);
  EXPECT_EQ(m->colour, 0x7F5C5B51u);  // the ramp's first entry, alpha kept
  const float y0 = m->position.y;
  uint32_t last = m->colour & 0xffffff;
  for (int f = 0; f < 20; ++f) {
    frame();
    const uint32_t rgb = m->colour & 0xffffff;
    // Only the lowest byte is compared; on its way from 0x51 to 0x02 it may hold its value for a
    // frame but not rise.
    EXPECT_LE(rgb & 0xff, last & 0xff);
    last = rgb;
  }
  EXPECT_GE(m->position.y, y0);  // it never sinks
  // With the first frame and the loop's 20, this makes 61 frames.
  for (int f = 0; f < 40; ++f) frame();
  EXPECT_EQ(m->colour, 0x7F060202u);  // the cycle stops on the ramp's last entry
}

}  // namespace

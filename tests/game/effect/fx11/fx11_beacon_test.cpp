// Beacons from their spawners: what they make, how they wait for their flags and fade.
#include "fx11_fixture.h"
#include "game/effect/effect_services.h"

namespace fx11test {
namespace {

using Beacons = Fx11Test;

TEST_F(Beacons, GlintsOfNoColourMakeOnlyTheTallBeacon) {
  EXPECT_EQ(fx11_spawn_glints(0, 0, 0, 0), 1);
  const auto b = live(id_of(0));
  ASSERT_EQ(b.size(), 1u);
  EXPECT_FLOAT_EQ(b[0]->position.x, 1600.0f);
  EXPECT_FLOAT_EQ(b[0]->position.y, 1840.0f);
  EXPECT_EQ(b[0]->parameters[1], 1);  // mode 1
  EXPECT_EQ(b[0]->parameters[7], 1);  // no ring
}

TEST_F(Beacons, GlintsMakeOneBeaconPerColourAndNoneFromAFullPool) {
  // Three of the arguments are not zero, so three glints and the tall beacon make four.
  EXPECT_EQ(fx11_spawn_glints(1, 0, 3, 2), 4);
  // Creation returns null once no slot is left, which ends the loop with the pool full.
  while (effect_create(id_of(3), 1)) {
  }
  EXPECT_EQ(fx11_spawn_glints(0, 0, 0, 0), 0);
}

TEST_F(Beacons, WaitingBeaconRisesAfterItsFlagWithItsRingAndMotes) {
  fx11_spawn_glints(1, 0, 0, 0);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(count(id_of(2, 2)), 0u);  // still waiting for flag 3198
  game_flag_set(3198);
  frame();
  EXPECT_EQ(count(id_of(2, 2)), 32u);
  EffectInstance* b = nullptr;
  // The tall beacon has the same id but mode 1, so the glint is picked out by mode 0.
  for (EffectInstance* e : live(id_of(0)))
    if (e->parameters[1] == 0) b = e;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(alpha(b), 3);
  // At 3 a step the alpha needs 32 steps to reach 96; forty frames also show that it stops there.
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_EQ(alpha(b), 96);
  EXPECT_GT(count(id_of(1, 2)), 0u);
  for (EffectInstance* r : live(id_of(2, 2))) EXPECT_EQ(alpha(r), (96 >> 2) + 8);
}

TEST_F(Beacons, FadingGlintEmitsThenFadesAndTakesItsRingWithIt) {
  const Vec4 at{0, 0, 0, 1};
  fx11_spawn_glint(&at, 0x80);  // mode 2, no wait
  frame();
  const auto b = live(id_of(0));
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(alpha(b[0]), 96);
  EXPECT_EQ(count(id_of(2, 2)), 32u);
  int steps = 0;
  // The cap keeps a beacon that never ends from hanging the test.
  while (count(id_of(0)) && steps < 400) {
    frame();
    ++steps;
  }
  // 120 emitting steps, 32 fading by 3, one more to end.
  EXPECT_GE(steps, 150);
  EXPECT_LE(steps, 156);
  // The ring goes by the frame after its beacon.
  frame();
  EXPECT_EQ(count(id_of(2, 2)), 0u);
}

TEST_F(Beacons, GlintStyleBitsChooseModeWaitSoundsAndColour) {
  struct Case {
    uint8_t style, mode, wait, sound, bits, colour;
  };
  // The top two bits are the mode, and modes 0 and 1 wait. Bit 0x20 turns the sound from 0xff to 0
  // and the bits from 4 to 7. The low bits are the colour: 0xc3 is mode 3, no wait, colour 3.
  for (const Case c : {Case{0x00, 0, 1, 0xff, 4, 0}, Case{0x40, 1, 1, 0xff, 4, 0},
                       Case{0x80, 2, 0, 0xff, 4, 0}, Case{0xc3, 3, 0, 0xff, 4, 3},
                       Case{0x22, 0, 1, 0, 7, 2}}) {
    effect_pool_build(1024);
    fxtest::register_bank(0);
    const Vec4 at{0, 0, 0, 1};
    fx11_spawn_glint(&at, c.style);
    const auto b = live(id_of(0));
    ASSERT_EQ(b.size(), 1u);
    const uint8_t* p = b[0]->parameters;
    EXPECT_EQ(p[0], c.sound);
    EXPECT_EQ(p[1], c.mode);
    EXPECT_EQ(p[2], c.wait);
    EXPECT_EQ(p[3], c.bits);
    EXPECT_EQ(p[6], c.colour);
  }
}

}  // namespace
}  // namespace fx11test

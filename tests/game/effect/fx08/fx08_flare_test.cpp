/*
 * Follows the flare and the screen flash that an impact makes, from spawn to end. The tests spawn
 * at a point chosen for where it projects, step with update(), and then read either the flare work
 * area or the records that draw() puts into bucket 1022. The first update after a spawn sets the
 * effect up, so life and alpha start to fall with a later one. Tests that run several cases kill
 * the old effects and update once before the next spawn, so that live() and the work area show the
 * current case.
 */
#include <cmath>

#include "fx08_fixture.h"
#include "game/effect/fx08_flare.h"
#include "game/effect/fx08_world.h"

namespace fx08test {
namespace {

using drawtest::rd16;
using drawtest::rd32;

// A hair off the axis, so that the projection's rounding lands on the whole pixel.
constexpr Vec4 kCentre{0.01f, 0.01f, 512, 1};   // projects onto (2048, 2048)
// At z 512 one world unit covers one pixel, so 100 units to the right is 100 pixels.
constexpr Vec4 kRight{100.01f, 0.01f, 512, 1};  // projects onto (2148, 2048)
// The style is the second byte of the packed argument. The top byte selects the half line and bits
// 16 up carry a group's streak style. style(4) equals 0x400, the same number as the category
// passed just before it, so the two are easy to swap.
constexpr uint32_t style(uint32_t s) { return s << 8; }

// A plain TEST without the fixture, because the handler and the world pointers have to come from
// the program's start-up.
TEST(Fx08Startup, TheProgramRunsFamilyEightOverItsWorld) {
  ASSERT_TRUE(test::program_startup().started);
  EXPECT_EQ(effect_routine(g_EffectManager.families[8]), &fx08_main);
  EXPECT_NE(fx08_world().player, nullptr);
  EXPECT_NE(fx08_world().weapon_part_kind, nullptr);
}

// Drawing counts the hold down, and updating lowers the life only once the hold is 0. With a hold
// of 5, five draws bring it to 0 while the four updates between them leave the life at 48; the
// next update makes it 47.
TEST_F(Fx08, AHeldFlareKeepsItsRowsAndLifeUntilTheDrawCountedTheHoldDown) {
  ASSERT_EQ(fx08_spawn_impact(&kCentre, 0x400, style(1), 5), 0);
  ASSERT_EQ(live().size(), 1u);
  EffectInstance* e = live()[0];
  fx08::FlareFields f{e};
  update();  // set-up
  EXPECT_EQ(f.life(), 48);
  const fx08::FlareWork& w = fx08::flare_work();
  for (int frame = 0; frame < 5; ++frame) {
    // Records of the previous draw would otherwise be counted again.
    prim_list_clear(&g_PrimLists[kPrimListMain]);
    draw();
    const auto r = far_records();
    ASSERT_EQ(r.size(), 20u) << frame;
    for (uint32_t i = 0; i < 20; ++i)
      EXPECT_EQ(rd32(r[i].at, 8), w.elements[i].row.colour) << frame << " " << i;
    // Stops after the fifth draw without an update, so that the hold is 0 while the life is still
    // untouched.
    if (frame == 4) break;
    update();
    EXPECT_EQ(f.life(), 48) << frame;
  }
  EXPECT_EQ(f.hold(), 0);
  update();
  EXPECT_EQ(f.life(), 47);
  prim_list_clear(&g_PrimLists[kPrimListMain]);
  draw();
  const auto r = far_records();
  ASSERT_EQ(r.size(), 20u);
  for (uint32_t i = 0; i < 20; ++i) {
    const int32_t a = int32_t(w.elements[i].row.colour >> 24);
    // Once the hold is over, an element is drawn with a tenth less alpha than its row, at least 1
    // less and never below 0: 56 becomes 51, 5 becomes 4.
    EXPECT_EQ(rd32(r[i].at, 8) >> 24, uint32_t(std::max(0, a - std::max(1, a / 10))));
  }
  // Takes the life from 47 to 1; the update after that brings it to 0 and ends the flare.
  update(46);
  EXPECT_TRUE(alive(e));
  update();
  EXPECT_FALSE(alive(e));
}

// On a half line the light 100 pixels out gives s = 50, and 50 x 3.2 = 160 pixels per 100 units of
// element position. Element 0 at -120 then lies 192 to the right of the light and element 19 at
// 333 lies 532 to its left, 532.8 being cut. The full line has s = 35.79, hence 114.5 pixels and
// the offsets 137 and 381.
TEST_F(Fx08, FlareElementsLieOnTheLineThroughTheScreenCentre) {
  struct Case {
    Vec4 light;
    uint8_t half;
    int32_t x0, x4, x19;  // centres of elements 0 (-120), 4 (0) and 19 (333)
  };
  // Offsets trunc(trunc(d x s x 3.2) / 100) with d = -100 and s = 100 / sqrt(78080) x distance,
  // or distance / 2 for a half line.
  const Case cases[] = {
      {kCentre, 0, 2048, 2048, 2048},
      {kCentre, 1, 2048, 2048, 2048},
      {kRight, 0, 2148 + 137, 2148, 2148 - 381},
      {kRight, 1, 2148 + 192, 2148, 2148 - 532},
  };
  // Projected coordinates are in sixteenths of a pixel. These checks come first because the
  // expected positions hold only if the lights project onto those pixels.
  ASSERT_EQ(drawtest::at(kCentre.x, kCentre.y, kCentre.z).x >> 4, 2048);
  ASSERT_EQ(drawtest::at(kCentre.x, kCentre.y, kCentre.z).y >> 4, 2048);
  ASSERT_EQ(drawtest::at(kRight.x, kRight.y, kRight.z).x >> 4, 2148);
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    update();
    ASSERT_EQ(fx08_spawn_impact(&c.light, 0x400, style(1) | uint32_t(c.half) << 24, 0), 0);
    update();
    const fx08::FlareWork& w = fx08::flare_work();
    EXPECT_EQ(w.elements[0].x, c.x0) << c.light.x << " " << int(c.half);
    EXPECT_EQ(w.elements[4].x, c.x4);
    EXPECT_EQ(w.elements[19].x, c.x19);
    for (const fx08::FlareElement& el : w.elements) EXPECT_EQ(el.y, 2048);
    // Only the centred light has x below 1. Its distance from the centre is 0, so all its elements
    // fall on one spot.
    if (c.light.x < 1) {
      for (const fx08::FlareElement& el : w.elements) EXPECT_EQ(el.x, 2048);
    }
  }
}

TEST_F(Fx08, ElementSpritesTakeTheirShapeFromTheShiftTable) {
  ASSERT_EQ(fx08_spawn_impact(&kCentre, 0x400, style(0), 0), 0);
  update();
  // Style 0 also makes a flash, whose record would land in the same bucket and break the count of
  // 20.
  for (EffectInstance* e : live())
    if (kind_of(e) == 1) effect_kill(e);
  draw();
  const auto r = far_records();
  ASSERT_EQ(r.size(), 20u);
  // Element 3: size 624, shifts (2, 3); element 4: size 512, shifts (0, 6).
  EXPECT_EQ(rd16(r[3].at, 40), 2 * (624 >> 2) * 16);
  // The shifted size is half the extent, and the record holds the full extent in sixteenths: 624
  // >> 3 is 78, so 156 pixels or 2496.
  EXPECT_EQ(rd16(r[3].at, 42), 2 * (624 >> 3) * 16);
  EXPECT_EQ(rd16(r[4].at, 40), 2 * 512 * 16);
  EXPECT_EQ(rd16(r[4].at, 42), 2 * (512 >> 6) * 16);
  // The left edge is the centre less the half width: 2048 - 156 = 1892 pixels.
  EXPECT_EQ(rd32(r[3].at, 32) & 0xffff, uint32_t((2048 - (624 >> 2)) * 16));
}

// The spawn still succeeds for a point behind the view; only the drawing is left out.
TEST_F(Fx08, AFlareOffScreenDrawsNothing) {
  const Vec4 behind{0, 0, -512, 1};
  ASSERT_EQ(fx08_spawn_impact(&behind, 0x400, style(1), 0), 0);
  update();
  draw();
  EXPECT_TRUE(far_records().empty());
}

// Styles 0 and 4 add a flash to the flare, and styles 2 and 3 take the flare from bank 7. Style 4
// drops the requested hold of 9 and uses 0. Styles 6 and 255 make nothing yet still return 0.
TEST_F(Fx08, ImpactsByStyle) {
  struct Made {
    uint8_t kind, bank;
    bool operator==(const Made&) const = default;
  };
  struct Case {
    uint32_t style;
    uint8_t hold;  // the flare's
    std::vector<Made> made;
  };
  const Case cases[] = {
      {0, 9, {{0, 2}, {1, 2}}}, {1, 9, {{0, 2}}}, {2, 9, {{0, 7}}}, {3, 9, {{0, 7}}},
      {4, 0, {{0, 2}, {1, 0}}}, {5, 9, {{0, 2}}}, {6, 0, {}},       {255, 0, {}},
  };
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    update();
    EXPECT_EQ(fx08_spawn_impact(&kCentre, 0x400, style(c.style), 9), 0);
    std::vector<Made> made;
    for (EffectInstance* e : live()) {
      made.push_back({kind_of(e), bank_of(e)});
      if (kind_of(e) == 0) {
        EXPECT_EQ(fx08::FlareFields{e}.hold(), c.hold) << c.style;
        EXPECT_EQ(fx08::FlareFields{e}.style(), c.style);
      }
    }
    EXPECT_EQ(made, c.made) << c.style;
  }
  // Only the null position is reported with 1. The last case left nothing alive, so the empty list
  // shows that this call made nothing either.
  EXPECT_EQ(fx08_spawn_impact(nullptr, 0x400, style(0), 0), 1);
  EXPECT_TRUE(live().empty());
}

// Every style listed makes the bank 0 flash, and style 5 makes nothing else. Style 0 adds a streak
// and two kind 3 effects. The lists are compared in order, so the order of creation counts too.
TEST_F(Fx08, ImpactGroupsByStyle) {
  struct Case {
    uint32_t style;
    std::vector<std::pair<uint8_t, uint8_t>> made;  // kind, bank
  };
  const Case cases[] = {
      {0, {{2, 2}, {3, 5}, {3, 5}, {0, 2}, {1, 0}}},
      {1, {{0, 2}, {1, 0}}},
      {2, {{0, 7}, {1, 0}}},
      {4, {{0, 2}, {1, 0}}},
      {5, {{1, 0}}},
  };
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    update();
    fx08_spawn_impact_group(&kCentre, nullptr, 0x400, style(c.style) | 3u << 16);
    std::vector<std::pair<uint8_t, uint8_t>> made;
    for (EffectInstance* e : live()) {
      made.emplace_back(kind_of(e), bank_of(e));
      EXPECT_EQ(e->category, 0x400u);
      if (kind_of(e) == 2) {
        EXPECT_EQ(fx08::StreakFields{e}.style(), 3);
      }
    }
    EXPECT_EQ(made, c.made) << c.style;
  }
}

TEST_F(Fx08, AFlashFadesByStepsOfSixThenOneAndEndsAfterTwentySteps) {
  fx08_spawn_impact(&kCentre, 0x400, style(4), 0);
  EffectInstance* flash = nullptr;
  for (EffectInstance* e : live())
    if (kind_of(e) == 1) flash = e;
  ASSERT_NE(flash, nullptr);
  fx08::FlareFields f{flash};
  update();
  EXPECT_EQ(f.flash_alpha(), 79);
  EXPECT_EQ(flash->blend, 4);
  std::vector<int> alphas;
  for (int step = 0; step < 20; ++step) {
    update();
    ASSERT_TRUE(alive(flash)) << step;
    alphas.push_back(f.flash_alpha());
  }
  const std::vector<int> expected = {73, 67, 61, 55, 49, 43, 37, 31, 25, 19,
                                     13, 7,  1,  0,  0,  0,  0,  0,  0,  0};
  EXPECT_EQ(alphas, expected);
  // Thirteen steps of 6 take 79 down to 1 and the fourteenth takes the last 1. Alpha 0 does not
  // end the flash: it stays for six more steps until its life is used up, and the update after
  // that removes it.
  EXPECT_EQ(f.life(), 0);
  update();
  EXPECT_FALSE(alive(flash));
}

TEST_F(Fx08, AFlashCoversTheScreen) {
  fx08_spawn_impact_group(&kCentre, nullptr, 0x400, style(5));
  update();
  draw();
  const auto r = far_records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(rd32(r[0].at, 4) >> 26, 6u);
  // Alpha 0x4f is 79, the value set by the first update, before any fading.
  EXPECT_EQ(rd32(r[0].at, 8), 0x4f7f7f7fu);
  // In sixteenths of a pixel 0x7000 is 1792 and 0x7900 is 1936, which is 256 left of and 112 above
  // the centre at 2048. The 512 by 224 sprite is therefore centred on the screen.
  EXPECT_EQ(rd32(r[0].at, 16), 0x79007000u);
  EXPECT_EQ(rd16(r[0].at, 24), 512 * 16);
  EXPECT_EQ(rd16(r[0].at, 26), 224 * 16);
}

}  // namespace
}  // namespace fx08test

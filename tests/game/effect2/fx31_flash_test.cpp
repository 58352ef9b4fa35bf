// Family 31's flashes, their burst and the screen ripple with its drawing.
#include <cmath>

#include "class/c_system.h"
#include "class/c_vram.h"
#include "fx31_fixture.h"
#include "game/effect/effect_draw.h"
#include "game/effect2/fx20.h"
#include "game/effect2/fx31_flash.h"

namespace fx31test {
namespace {

using drawtest::rd32;

// Builds flashes of kinds 2 and 11 and counts what they leave among the live instances. The
// particles of a burst are all kind 15, so the tests tell them apart by colour; a twin is an
// instance of the flash's own kind that is not the flash itself. The counters read the live list,
// so tests whose cases leave children behind kill everything and run one update before the next
// case.
class Fx31Flash : public Fx31 {
 protected:
  // A flash of that kind (bank 2) at z 2000 with its phases, radius 40 and options.
  EffectInstance* flash(uint8_t kind, int first, int hold, int out, uint8_t options) {
    EffectInstance* e = make(kind);
    set16(e, 0, first);
    set16(e, 2, hold);
    set16(e, 4, out);
    fx2::set_param_float(e, 16, 40.0f);
    e->parameters[24] = options;
    e->position = Vec4{0, 0, 2000, 1};
    return e;
  }
  static uint32_t rgb(const EffectInstance* e) { return e->colour & 0xffffff; }
  static const DomeBuffer* disc(const EffectInstance* e) {
    return emu::to_ptr<DomeBuffer>(e->buffer);
  }
  // Scene particles of that colour (their alpha aside: the life programs change it).
  static size_t count15(uint32_t colour) {
    size_t n = 0;
    for (const EffectInstance* p : of(31, 15)) n += (p->colour & 0xffffff) == (colour & 0xffffff);
    return n;
  }
  // Glares not yet counted, marked as counted.
  static size_t new_glares() {
    // state[3] serves as the test's own mark: a glare that has been counted holds 1 and is skipped
    // later, so each call returns the glares made since the last one although the older ones may
    // still be alive.
    size_t n = 0;
    for (EffectInstance* p : of(31, 15))
      if ((p->colour & 0xffffff) == 0x7f7f7f && p->state[3] == 0) {
        p->state[3] = 1;
        ++n;
      }
    return n;
  }
  static size_t family8() {
    size_t n = 0;
    for (const EffectInstance* x : live()) n += fx2test::family_of(x) == 8;
    return n;
  }
  static std::vector<EffectInstance*> others(uint8_t kind, const EffectInstance* e) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* x : of(31, kind))
      if (x != e) out.push_back(x);
    return out;
  }
};

// Particles are recognised by these colours. The top byte counts only where a test compares the
// whole colour, which it does straight after fx31_burst, before an update can change the alpha;
// count15 masks it out.
constexpr uint32_t kGlare = 0x707f7f7f, kRing = 0x70a08878, kDebris = 0x001f1f1f;

TEST_F(Fx31Flash, ABrightFlashWithAShortHoldMakesNoTwinNorBurstButStillGreys) {
  // With a hold of 10 the count runs from 9 down to 0 and so does not pass 12, the value at which
  // the twin and the burst are made.
  EffectInstance* e = flash(2, 1, 10, 4, 0x01);
  update();
  EXPECT_EQ(fx2::alpha(e), 255);
  EXPECT_EQ(e->blend, 1);
  std::vector<uint32_t> greys;
  for (int n = 0; n < 10; ++n) {
    update();
    greys.push_back(rgb(e) & 0xff);
  }
  // The grey is 255 * (12 - count) / 12, cut to an integer: count 9 gives 255 * 3 / 12 = 63, count
  // 8 gives 85, and count 0 gives the full 255.
  EXPECT_EQ(greys, (std::vector<uint32_t>{63, 85, 106, 127, 148, 170, 191, 212, 233, 255}));
  EXPECT_EQ(rgb(e), 0xffffffu);
  EXPECT_TRUE(others(2, e).empty());
  EXPECT_TRUE(of(31, 15).empty());
}

TEST_F(Fx31Flash, ABrightFlashHoldingLongerMakesOneTwinAndOneBurstAtCountTwelve) {
  EffectInstance* e = flash(2, 1, 20, 4, 0x01 | 0x04);
  fx2::set_param_float(e, 20, 30.0f);
  update(8);  // the set-up frame and seven held ones: 19 down to 13
  EXPECT_TRUE(others(2, e).empty());
  EXPECT_EQ(family8(), 0u);
  update();
  const auto twins = others(2, e);
  ASSERT_EQ(twins.size(), 1u);
  const EffectInstance* t = twins[0];
  EXPECT_EQ(t->id & 0xff, 0u);
  // The twin has phase lengths of its own and does not copy the first and hold of its maker, which
  // were 1 and 20. Its options are 0, so it takes the plain path and makes no twin or burst in
  // turn.
  EXPECT_EQ(fx2::param_s16(t, 0), 7);
  EXPECT_EQ(fx2::param_s16(t, 2), 6);
  EXPECT_EQ(fx2::param_s16(t, 4), 4);
  EXPECT_FLOAT_EQ(fx2::param_float(t, 16), 40.0f * 1.09f);
  EXPECT_EQ(fx2::param_float(t, 20), 30.0f);
  EXPECT_EQ(t->parameters[24], 0);
  // A plain flash: the warm colour at half alpha.
  EXPECT_EQ(rgb(t), 0xa88858u);
  EXPECT_EQ(t->depth_bias, -16);
  // Option 0x04 selects the small burst, the same 3 glares, 3 rings, 16 debris and 1 impact as in
  // the first row of the burst table below.
  EXPECT_EQ(count15(kGlare), 3u);
  EXPECT_EQ(count15(kRing), 3u);
  EXPECT_EQ(count15(kDebris), 16u);
  EXPECT_EQ(family8(), 1u);  // the impact
  // Eleven more frames take the count from 12 to 1. The twin and the rings must not increase,
  // which shows that the trigger is the single frame at 12 and not every frame from there on.
  update(11);
  EXPECT_EQ(others(2, e).size(), 1u);
  EXPECT_EQ(count15(kRing), 3u);
}

TEST_F(Fx31Flash, AFadingFlashRisesAndShrinksByOneMinusCosine) {
  EffectInstance* e = flash(2, 1, 1, 4, 0);
  fx2::set_param_float(e, 20, 30.0f);
  // One frame of the first phase and one of hold bring the flash to its fade, state 3.
  update(2);
  EXPECT_EQ(e->state[0], 3);
  std::vector<float> ys, sizes;
  for (int n = 0; n < 3; ++n) {
    update();
    ys.push_back(e->position.y);
    sizes.push_back(disc(e)->base_radius);
  }
  for (int n = 0; n < 3; ++n) {
    // Angles have 4096 units to a turn, so 1024 is a quarter turn spread over the 4 fade frames.
    // Frame 1 uses 256: the cosine is 0.924, so the flash rises 30 * 0.076 = 2.28 and the radius
    // is 40 * 0.924 = 36.96.
    const float c = 1.0f - calc_cos((n + 1) * 1024 / 4);
    EXPECT_NEAR(ys[n], 30.0f * c, 1e-4) << n;
    EXPECT_NEAR(sizes[n], 40.0f * (1.0f - c), 1e-4) << n;
  }
  // The fourth frame of the fade ends the flash, so a fade length of 4 shows three smaller discs.
  update();
  EXPECT_FALSE(alive(e));
}

TEST_F(Fx31Flash, TheDiscFacesTheEyeEveryFrame) {
  EffectInstance* e = flash(2, 4, 4, 4, 0);
  update();
  const DomeBuffer* b = disc(e);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->ring_exponent, 2);
  EXPECT_EQ(b->segment_exponent, 5);
  EXPECT_EQ(b->start_latitude, 3);
  EXPECT_EQ(e->draw_kind, 15);
  EXPECT_NEAR(b->axis.z, -1.0f, 1e-6);
  // The first position gives an axis along -z and this one an axis along -x, which both point at
  // an eye in the origin. Moving the flash between two updates proves that the axis is worked out
  // again and not kept from the set-up frame.
  e->position = Vec4{2000, 0, 0, 1};
  update();
  EXPECT_NEAR(b->axis.x, -1.0f, 1e-6);
}

TEST_F(Fx31Flash, ABurstThrowsGlaresAnImpactRingsAndDebrisByItsOptions) {
  struct Case {
    uint8_t options;
    int32_t once;
    size_t glares, rings, debris, impacts;
  };
  // Option 0x04 cuts the burst down, option 0x02 drops the glares, and a nonzero once leaves a
  // single glare, or nothing when 0x02 is set as well.
  const Case cases[] = {{0x04, 0, 3, 3, 16, 1},
                        {0x00, 0, 4, 8, 128, 1},
                        {0x02, 0, 0, 8, 128, 1},
                        {0x00, 1, 1, 0, 0, 0},
                        {0x02, 1, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    // The flash is not updated before fx31_burst is called on it, so its own set-up adds no twin
    // or burst to the counts.
    EffectInstance* e = flash(11, 4, 20, 4, c.options);
    set16(e, 30, 100);
    // This holds the number of live instances before the burst. The impact is found as the
    // remainder of what was made: in the first case 23 - 3 - 3 - 16 = 1.
    const size_t impacts = live().size();
    fx31_burst(e, c.once);
    const size_t made = live().size() - impacts;
    EXPECT_EQ(count15(kGlare), c.glares) << int(c.options) << c.once;
    EXPECT_EQ(count15(kRing), c.rings) << int(c.options) << c.once;
    EXPECT_EQ(count15(kDebris), c.debris) << int(c.options) << c.once;
    EXPECT_EQ(made - c.glares - c.rings - c.debris, c.impacts) << int(c.options) << c.once;
    for (const EffectInstance* p : of(31, 15)) {
      if (p->colour == kGlare) {
        EXPECT_NEAR(p->position.z, 2000.0f - 140.0f, 1e-3);  // toward the eye by 100 + radius
        EXPECT_EQ(p->parameters[0], 1);
        EXPECT_EQ(p->parameters[3], 8);
        EXPECT_EQ(fx2::param_s16(p, 12), 112);
      } else if (p->colour == kRing) {
        EXPECT_EQ(p->position.z, 2000.0f);
        EXPECT_EQ(p->draw_kind, 12);
        EXPECT_EQ(p->parameters[0], 4);
        EXPECT_EQ(p->parameters[20], 5);
        EXPECT_EQ(p->velocity.x, -10.0f);
      } else if (p->colour == kDebris) {
        EXPECT_EQ(p->flags, 0x19);
        EXPECT_EQ(p->prev_position.z, 2000.0f);
        // Debris flies outward five times as fast as it rises, whatever its direction.
        EXPECT_NEAR(std::hypot(p->velocity.x, p->velocity.z), 5.0f * p->velocity.y, 1e-3);
        // The acceleration works against the motion. Debris thrown straight along z has no x
        // velocity, so its product is zero and the small positive bound lets it pass.
        EXPECT_LT(p->acceleration.x * p->velocity.x, 1e-6);
      }
    }
    for (EffectInstance* x : live()) fx2::kill(x);
    update();
  }
}

TEST_F(Fx31Flash, TheDebrisSpreadsEvenlyInYaw) {
  EffectInstance* e = flash(11, 4, 20, 4, 0x04 | 0x02);
  fx31_burst(e, 0);
  std::vector<int> yaws;
  for (const EffectInstance* p : of(31, 15))
    if (p->colour == kDebris)
      yaws.push_back(int(std::lround(std::atan2(p->velocity.x, p->velocity.z) * 2048 / M_PI)) &
                     0xfff);
  std::sort(yaws.begin(), yaws.end());
  ASSERT_EQ(yaws.size(), 16u);
  for (int j = 0; j < 16; ++j) EXPECT_NEAR(yaws[j], j * 256, 2) << j;
}

TEST_F(Fx31Flash, ABrightBurstFlashGoesBlackAndFadesWithoutARippleWhenItHasNoDarkFrames) {
  EffectInstance* e = flash(11, 2, 14, 3, 0x01 | 0x02);
  update();
  EXPECT_EQ(of(31, 11).size(), 2u);  // and its twin
  // The first update and these 15 make 16 frames, the 2 of growth and the 14 of hold. The dark
  // length at parameter 28 is left at zero, so the flash goes on to state 4 without waiting in
  // state 3 and makes no ripple.
  update(15);
  EXPECT_EQ(rgb(e), 0u);
  EXPECT_EQ(e->state[0], 4);
  EXPECT_EQ(updates_until_gone(e, 100), 3);
  EXPECT_TRUE(of(31, 14).empty());
  // Option 0x02 leaves the glares out of the burst and of every frame.
  EXPECT_EQ(new_glares(), 0u);
}

TEST_F(Fx31Flash, ABrightBurstFlashRampsBlackGlaresEachFrameAndEndsInOneRipple) {
  EffectInstance* e = flash(11, 2, 14, 3, 0x01 | 0x04);
  set16(e, 28, 4);
  update();
  EXPECT_EQ(new_glares(), 3u + 1u);  // the set-up's burst, then this growth frame's glare
  // The radius grows with the sine: after 1 of 2 growth frames the angle is 1024 / 2 = 512, an
  // eighth of a turn, so the disc has 40 * 0.707 = 28.3.
  EXPECT_NEAR(disc(e)->base_radius, 40.0f * calc_sin(512), 1e-4);
  std::vector<uint32_t> greys;
  for (int n = 0; n < 15; ++n) {
    update();
    EXPECT_EQ(new_glares(), 1u) << n;
    greys.push_back(rgb(e) & 0xff);
  }
  // The first three entries are the last growth frame and counts 13 and 12. From count 11 on the
  // grey is 255 * count / 12, so 233 down to 0, the reverse of the ramp of kind 2.
  EXPECT_EQ(std::vector<uint32_t>(greys.begin() + 3, greys.end()),
            (std::vector<uint32_t>{233, 212, 191, 170, 148, 127, 106, 85, 63, 42, 21, 0}));
  EXPECT_EQ(e->state[0], 3);
  // Parameter 28 asked for 4 dark frames. Three pass without a ripple and the fourth makes it.
  update(3);
  EXPECT_TRUE(of(31, 14).empty());
  update();
  const auto ripples = of(31, 14);
  ASSERT_EQ(ripples.size(), 1u);
  const EffectInstance* w = ripples[0];
  EXPECT_EQ(w->parameters[0], 1);
  EXPECT_EQ(fx2::param_s16(w, 2), 48);
  EXPECT_EQ(fx2::param_float(w, 4), 100.0f);
  EXPECT_EQ(fx2::param_float(w, 8), 8.0f);
  EXPECT_EQ(w->parameters[16], 1);
  EXPECT_EQ(w->parameters[17], 8);
  EXPECT_NEAR(w->position.z, 1900.0f, 1e-3);
}

TEST_F(Fx31Flash, TheTwinOfAShortHoldHoldsOneFrameAndEndsAfterItsFade) {
  struct Case {
    int hold, twin_hold;
  };
  // The twin holds for the flash's hold less 12, but at least one frame: 20 gives 8, while 12 and
  // 10 would give 0 and -2 and are raised to 1.
  for (const Case c : {Case{10, 1}, Case{12, 1}, Case{20, 8}}) {
    EffectInstance* e = flash(11, 2, c.hold, 3, 0x01 | 0x02);
    update();
    const auto twins = others(11, e);
    ASSERT_EQ(twins.size(), 1u);
    const EffectInstance* t = twins[0];
    EXPECT_EQ(fx2::param_s16(t, 4), 12);
    EXPECT_FLOAT_EQ(disc(t)->base_radius, 40.0f * 1.09f);
    // The twin has already run one frame in the pass that made it, hence the minus 1. The limit of
    // 70000 is above 65536, so a count that wrapped around sixteen bits would show up as a wrong
    // number of frames.
    EXPECT_EQ(updates_until_gone(t, 70000), c.twin_hold - 1 + 12) << c.hold;
    for (EffectInstance* x : live()) fx2::kill(x);
    update();
  }
}

TEST_F(Fx31Flash, APlainBurstFlashGrowsHoldsAndFadesWithoutChildren) {
  EffectInstance* e = flash(11, 2, 2, 4, 0);
  update();
  EXPECT_EQ(e->colour, 0x7fa88858u);
  EXPECT_EQ(updates_until_gone(e, 100), 1 + 2 + 4);
  EXPECT_EQ(live().size(), 0u);
}

TEST_F(Fx31Flash, AFlashWithoutItsBufferEndsInItsFirstFrame) {
  // A heap of 16 bytes has no room for the disc's buffer, so the allocation in the set-up frame
  // fails.
  heap_init(game_heap(), emu::to_ptr<uint8_t>(drawtest::kHeapAt), 16);
  for (uint8_t kind : {2, 11}) {
    EffectInstance* e = flash(kind, 2, 20, 4, 0x01);
    update();
    EXPECT_FALSE(alive(e)) << int(kind);
  }
}

// ---- The ripple ----

class Fx31Ripple : public Fx31 {
 protected:
  // Mode 1 runs the wave outward and mode 0 inward; generations is how many further ripples may
  // follow, and next is the frame at which a ripple makes its successor.
  EffectInstance* ripple(uint8_t mode, int frames, uint8_t generations = 0, uint8_t next = 0) {
    EffectInstance* e = make(14, 0);
    e->parameters[0] = mode;
    set16(e, 2, frames);
    fx2::set_param_float(e, 4, 400.0f);
    fx2::set_param_float(e, 8, 40.0f);
    e->parameters[16] = generations;
    e->parameters[17] = next;
    e->position = Vec4{0, 0, 2000, 1};
    return e;
  }
};

TEST_F(Fx31Ripple, AnUnknownModeEndsInTheFirstFrameWithoutDrawing) {
  EffectInstance* e = ripple(2, 48);
  update();
  EXPECT_FALSE(alive(e));
  EXPECT_EQ(e->draw, 0u);
}

TEST_F(Fx31Ripple, TheWaveRunsOutOrInOverItsFrames) {
  struct Case {
    uint8_t mode;
    std::vector<int> waves;
    float z;
  };
  // The wave covers the 48 steps between -8 and 40 in the given frames, here 6 a frame. Outward it
  // shows -8 + 6 = -2 first and 34 in the seventh frame; the eighth would reach 40 and ends it.
  // Mode 0 also stands 400 nearer the eye, the value at parameter 4.
  const Case cases[] = {{1, {-2, 4, 10, 16, 22, 28, 34}, 2000.0f},
                        {0, {34, 28, 22, 16, 10, 4, -2}, 1600.0f}};
  for (const Case& c : cases) {
    EffectInstance* e = ripple(c.mode, 8);
    std::vector<int> waves;
    for (int n = 0; n < 7; ++n) {
      update();
      waves.push_back(fx2::param_s16(e, 12));
    }
    EXPECT_EQ(waves, c.waves) << int(c.mode);
    EXPECT_NEAR(e->position.z, c.z, 1e-3);
    EXPECT_NEAR(e->velocity.z, -1.0f, 1e-6);
    EXPECT_EQ(e->draw, effect_routine_id(fx31_kind_dispatch));
    update();
    EXPECT_FALSE(alive(e));
  }
}

TEST_F(Fx31Ripple, AGrowingRippleAddsASmallerLongerOneAtItsFrame) {
  EffectInstance* e = ripple(1, 48, 1, 8);
  update(7);
  EXPECT_EQ(of(31, 14).size(), 1u);
  update();
  const auto all = of(31, 14);
  ASSERT_EQ(all.size(), 2u);
  const EffectInstance* c = all[0] == e ? all[1] : all[0];
  EXPECT_EQ(c->parameters[0], 1);
  // The successor lives 48 + 8 = 56 frames and has three quarters of the size and height, 300 and
  // 30. Its generations drop from 1 to 0, so it makes no ripple of its own when it reaches frame
  // 8.
  EXPECT_EQ(fx2::param_s16(c, 2), 56);
  EXPECT_EQ(fx2::param_float(c, 4), 300.0f);
  EXPECT_EQ(fx2::param_float(c, 8), 30.0f);
  EXPECT_EQ(c->parameters[16], 0);
  EXPECT_EQ(c->parameters[17], 8);
  EXPECT_EQ(updates_until_gone(e, 100), 40);
  EXPECT_EQ(of(31, 14).size(), 1u);
}

TEST_F(Fx31Ripple, AWaveOutsideTheRingsShowsNothing) {
  EffectInstance* e = ripple(1, 48);
  update();
  // These are the two ends of the wave's run. A ring has weight only within less than 8 of the
  // wave, so at -8 and 40 no ring has any.
  for (int wave : {-8, 40}) {
    set16(e, 12, wave);
    const size_t before = drawtest::records().size();
    fx31_kind_dispatch(e);
    EXPECT_EQ(drawtest::records().size(), before) << wave;
  }
}

TEST_F(Fx31Ripple, TheRingsAroundTheWaveShowThePictureBehindDisplaced) {
  EffectInstance* e = ripple(1, 48);
  update();
  set16(e, 12, 16);
  // An arbitrary but recognisable register value: finding it in the texture record of a strip
  // proves that the strip samples the frame buffer picture.
  g_System.frame_buffer_tex[0] = 0x624020100ull;
  g_EffectManager.work.frame_word = 0;
  const size_t before = drawtest::records().size();
  fx31_kind_dispatch(e);
  const auto strips = records_of(29, before);
  // Rings 9-23 have weight: the pairs (8, 9) .. (23, 24) give 16 rows of four strips.
  ASSERT_EQ(strips.size(), 16u * 4u);
  bool displaced = false;
  for (const drawtest::Record& r : strips) {
    EXPECT_EQ(r.bucket, 1023u);
    EXPECT_EQ((r.code() >> 20) & 0x3f, 10u);
    const auto* t = emu::to_ptr<TextureRecord>(rd32(r.at, 16));
    EXPECT_EQ(t->tex0, 0x624020100ull);
    for (int v = 0; v < 10; ++v) {
      // The vertices start 24 bytes into the record and take 16 bytes each: packed screen x and y
      // at 0, the colour at 8 and the packed texture position at 12.
      const uint8_t* w = r.at + 24 + 16 * v;
      const IVec4 at{int32_t(rd32(w, 0) & 0xffff), int32_t(rd32(w, 0) >> 16), 0, 0};
      // A vertex whose texture position differs from its own clamped screen position shows a
      // displaced part of the picture. One such vertex is enough, since those without weight stay
      // in place.
      displaced |= rd32(w, 12) != fx20_screen_xy_clamp(at);
      EXPECT_TRUE(rd32(w, 8) == 0x7f7f7f7fu || rd32(w, 8) == 0x007f7f7fu);
    }
  }
  EXPECT_TRUE(displaced);
  EXPECT_EQ(g_EffectManager.work.frame_word & 1u, 1u);
  // Without a wave height every vertex shows what lies under it.
  fx2::set_param_float(e, 8, 0.0f);
  const size_t flat = drawtest::records().size();
  fx31_kind_dispatch(e);
  for (const drawtest::Record& r : records_of(29, flat))
    for (int v = 0; v < 10; ++v) {
      const uint8_t* w = r.at + 24 + 16 * v;
      const IVec4 at{int32_t(rd32(w, 0) & 0xffff), int32_t(rd32(w, 0) >> 16), 0, 0};
      EXPECT_EQ(rd32(w, 12), fx20_screen_xy_clamp(at));
    }
}

TEST_F(Fx31Ripple, ASmallWaveNearTheCentreLightsTheFan) {
  EffectInstance* e = ripple(1, 48);
  update();
  set16(e, 12, 1);
  const size_t before = drawtest::records().size();
  fx31_kind_dispatch(e);
  const auto all = records_of(29, before);
  size_t fans = 0;
  // Records with 3 vertices are the triangles between the centre and ring 1; the strips have 10.
  // With the wave at 1 the centre lies within its reach, so the fan is drawn too.
  for (const drawtest::Record& r : all) fans += ((r.code() >> 20) & 0x3f) == 3;
  EXPECT_EQ(fans, 16u);
  // Rings 1-8 have weight: the pairs (1, 2) .. (8, 9).
  EXPECT_EQ(all.size() - fans, 8u * 4u);
}

}  // namespace
}  // namespace fx31test

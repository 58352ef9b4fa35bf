// Family 31's flare, spark and scene particle, and the ground rings with their drawing.
#include <algorithm>
#include <array>
#include <climits>
#include <set>

#include "fx31_fixture.h"
#include "game/effect/trail_buffer.h"

namespace fx31test {
namespace {

using drawtest::rd32;

// ---- Flare ----

TEST_F(Fx31, AFlareMakesItsTwinGlowAndSparksAndFadesOutLast) {
  EffectInstance* f = make(8);
  // Parameter 8 is the length of the first phase and parameter 10 that of the phase that emits
  // sparks.
  set16(f, 8, 3);
  set16(f, 10, 30);
  update();
  EXPECT_EQ(f->colour, 0x7fa08878u);
  EXPECT_EQ(f->scale, 72);
  EXPECT_EQ(f->state[0], 1);
  const auto twins = of(31, 8);
  ASSERT_EQ(twins.size(), 2u);
  // Nothing is assumed about the order in which the two flares are listed.
  EffectInstance* twin = twins[0] == f ? twins[1] : twins[0];
  EXPECT_EQ(twin->parameters[14], 1);
  // The twin came with the same phases and ran its set-up frame in the same pass.
  EXPECT_EQ(fx2::param_s16(twin, 8), 2);
  EXPECT_EQ(fx2::param_s16(twin, 10), 30);
  // The twin has half of each colour channel, a0 88 78 becoming 50 44 3c, and twice the size, 144
  // against 72.
  EXPECT_EQ(twin->colour, 0x7f50443cu);
  EXPECT_EQ(twin->scale, 144);
  // The first phase is counted in the set-up frame: 3 frames, then 30 of emitting.
  update(2);
  EXPECT_EQ(f->state[0], 2);
  size_t sparks = 0;
  for (int n = 0; n < 30; ++n) {
    update();
    for (EffectInstance* s : of(31, 9))
      if (s->state[3] == 0) {
        s->state[3] = 1;
        ++sparks;
        EXPECT_EQ(s->depth_bias, -20);
        EXPECT_EQ(fx2::param_s16(s, 24), 64);
        EXPECT_EQ(fx2::param_s16(s, 26), 127);
      }
  }
  // With gaps of 4 to 7 frames, 30 frames hold at least 30 / 7 = 4 and at most 30 / 4 = 7 sparks.
  EXPECT_GE(sparks, 4u);  // one every 4-7 frames
  EXPECT_LE(sparks, 7u);
  EXPECT_EQ(f->state[0], 3);
  // Then it fades by 0.025 a frame while the intensity stays above 0.025.
  update();
  // The alpha and both sizes are taken from the intensity and cut to integers: 0.975 * 127 gives
  // 123, 0.975 * 72 gives 70 and 0.975 * 144 gives 140.
  EXPECT_EQ(fx2::alpha(f), int(0.975f * 127));
  EXPECT_EQ(f->scale, uint16_t(0.975f * 72));
  EXPECT_EQ(twin->scale, uint16_t(0.975f * 144));
  EXPECT_LE(updates_until_gone(f, 60), 40);
}

TEST_F(Fx31, AFlareAtTheLastIntensityEndsWithoutASmallerFrame) {
  EffectInstance* f = make(8);
  // Marked as a twin, the flare makes no twin of its own, so the test has a single flare to
  // follow.
  f->parameters[14] = 1;
  update();
  f->state[0] = 3;
  // 0.025 is exactly the step and not above it, so the flare must end before it writes a new alpha
  // or size. The 9 and 33 set below are values the fade would not produce here, and they have to
  // survive.
  fx2::set_param_float(f, 16, 0.025f);
  fx2::set_alpha(f, 9);
  f->scale = 33;
  update();
  EXPECT_FALSE(alive(f));
  EXPECT_EQ(fx2::alpha(f), 9);
  EXPECT_EQ(f->scale, 33);
}

// ---- Spark ----

TEST_F(Fx31, ASparkLivesItsLifeWordAndAZeroLifeWrapsAround) {
  struct Case {
    int16_t life;
    int frames;
  };
  // The life is lowered first and then compared with zero. A life of 1 ends in the first frame,
  // while 0 becomes 0xffff and needs 65535 more frames, 65536 in all. The limit of 70000 leaves
  // room for that.
  for (const Case c : {Case{1, 1}, Case{5, 5}, Case{0, 65536}}) {
    EffectInstance* s = make(9);
    set16(s, 10, c.life);
    EXPECT_EQ(updates_until_gone(s, 70000), c.frames) << c.life;
  }
}

TEST_F(Fx31, ASparkOfAnUnknownVariantEndsInItsFirstFrame) {
  EffectInstance* s = make(9);
  s->parameters[14] = 3;
  // A life of 100 makes sure that the spark does not end because its time ran out.
  set16(s, 10, 100);
  update();
  EXPECT_FALSE(alive(s));
}

TEST_F(Fx31, ASparkSitsOnItsOwnersJointAndEndsWhenTheOwnerLeaves) {
  GameObject* o = character(2, {{0, 0, 0}, {10, 20, 30}});
  EffectInstance* s = make(9);
  s->owner = o;
  // The value selects joint 1, the one at 10, 20, 30, as the position checks below show.
  fx2::set_param_u32(s, 28, 0x8001);
  set16(s, 10, 100);
  set16(s, 24, 100);
  set16(s, 26, 15);
  s->parameters[14] = 2;
  update();
  EXPECT_EQ(s->position.x, 10.0f);
  EXPECT_EQ(s->position.z, 30.0f);
  EXPECT_EQ(s->draw_kind, 2);
  EXPECT_EQ(s->colour, 0x1fa08878u);
  // The size is the base at parameter 24 plus a random part under the mask at parameter 26, so 100
  // + 0 to 15.
  EXPECT_GE(s->scale, 100);
  EXPECT_LE(s->scale, 115);
  // This flag marks the owner as leaving. The spark still has most of its 100 frames left, so only
  // the owner can be the reason for its end.
  o->flags |= 0x10;
  update();
  EXPECT_FALSE(alive(s));
}

// ---- Scene particle ----

class Fx31Particle : public Fx31 {
 protected:
  // A fade or decay particle: full alpha 100, phase lengths in, hold and out.
  EffectInstance* particle(uint8_t motion, int in, int hold, int out) {
    EffectInstance* e = make(15);
    e->parameters[0] = motion;
    e->parameters[2] = 100;
    set16(e, 6, in);
    set16(e, 8, hold);
    set16(e, 10, out);
    e->scale = 200;
    return e;
  }
};

TEST_F(Fx31Particle, TheFadeProgramRisesHoldsAndFalls) {
  EffectInstance* e = particle(0, 4, 2, 4);
  std::vector<int> alphas;
  // The loop may run past the end, so the alpha is read only while the particle lives.
  for (int n = 0; n < 12 && alive(e); ++n) {
    update();
    if (alive(e)) alphas.push_back(fx2::alpha(e));
  }
  // The alpha rises by 100 / 4 = 25 a frame, stays for the 2 hold frames and falls by 25. The
  // tenth frame, 4 + 2 + 4, ends the particle and adds no entry.
  EXPECT_EQ(alphas, (std::vector<int>{25, 50, 75, 100, 100, 100, 75, 50, 25}));
  EXPECT_FALSE(alive(e));
}

TEST_F(Fx31Particle, WithoutHoldAndFadeOutItKeepsFullAlphaForever) {
  EffectInstance* e = particle(0, 3, 0, 0);
  update(500);
  ASSERT_TRUE(alive(e));
  EXPECT_EQ(fx2::alpha(e), 100);
  // With both later lengths zero the particle rests in phase 3. Here a zero length means no end,
  // unlike the life of a spark, where it wraps around.
  EXPECT_EQ(e->state[2], 3);
}

TEST_F(Fx31Particle, TheHoldFlickersWithinTheMask) {
  EffectInstance* e = particle(0, 1, 200, 1);
  // In the fade program parameter 3 is a mask for the flicker: the hold shows 100 less a random 0
  // to 15, hence 85 to 100.
  e->parameters[3] = 15;
  std::set<int> seen;
  for (int n = 0; n < 150; ++n) {
    update();
    // The first frame is the one-frame rise and is left out. The 150 frames stay inside the hold
    // of 200, so no fading alpha gets into the set.
    if (n > 0) seen.insert(fx2::alpha(e));
  }
  EXPECT_GE(*seen.begin(), 85);
  EXPECT_LE(*seen.rbegin(), 100);
  EXPECT_GT(seen.size(), 8u);
}

TEST_F(Fx31Particle, ASizeChangeThatReachesZeroEndsItInThatFrame) {
  for (uint8_t motion : {0, 1}) {
    EffectInstance* e = particle(motion, 100, 0, 0);
    fx2::set_alpha(e, 100);
    e->parameters[3] = 1;
    // From 200 the size goes 150, 100, 50, 0, and the frame that reaches 0 ends the particle. The
    // rise of 100 frames and the decay loss of 1 are slow enough not to end it sooner.
    set16(e, 12, -50);
    // Decay's first frame only sets its phase; then each frame takes 50 off the size.
    EXPECT_EQ(updates_until_gone(e, 10), motion == 0 ? 4 : 5) << int(motion);
  }
}

TEST_F(Fx31Particle, TheDecayProgramsFirstCallOnlySetsItsPhase) {
  EffectInstance* e = particle(1, 0, 0, 0);
  fx2::set_alpha(e, 30);
  // In the decay program parameter 3 is the alpha lost per frame, parameter 12 the change of size
  // and parameter 14 the turn.
  e->parameters[3] = 10;
  set16(e, 12, 5);
  set16(e, 14, 4095);
  e->rotation = 7;
  update();
  EXPECT_EQ(e->state[2], 1);
  EXPECT_EQ(fx2::alpha(e), 30);
  EXPECT_EQ(e->scale, 200);
  EXPECT_EQ(e->rotation, 7);
  update();
  EXPECT_EQ(fx2::alpha(e), 20);
  EXPECT_EQ(e->scale, 205);
  // The rotation wraps at 4096: 7 + 4095 = 4102, which leaves 6, so 4095 turns back by one unit.
  EXPECT_EQ(e->rotation, 6);
  // 20 and 10 left: the alpha that is not above the loss ends it.
  EXPECT_EQ(updates_until_gone(e, 10), 2);
}

TEST_F(Fx31Particle, AnOrbitCirclesItsCentreAndGrows) {
  EffectInstance* e = particle(2, 1, 0, 0);
  // prev_position holds the centre. Parameter 20 is the height above it, 24 the radius, 28 the
  // angle and 30 the turn per frame; velocity y and z are what the height and the radius gain per
  // frame.
  e->prev_position = Vec4{100, 10, 200, 1};
  fx2::set_param_float(e, 20, 5.0f);
  fx2::set_param_float(e, 24, 50.0f);
  set16(e, 28, 1024);
  set16(e, 30, 1024);
  e->velocity = Vec4{0, 1, 2, 0};
  update();
  // The first frame uses the starting values: at angle 1024 the whole radius of 50 lies along x,
  // so x is 100 + 50. The second has angle 2048, radius 52 and height 6, which gives z 200 - 52 =
  // 148 and y 10 + 6 = 16.
  EXPECT_NEAR(e->position.x, 150.0f, 1e-3);
  EXPECT_NEAR(e->position.y, 15.0f, 1e-3);
  EXPECT_NEAR(e->position.z, 200.0f, 1e-3);
  update();
  EXPECT_NEAR(e->position.x, 100.0f, 1e-3);
  EXPECT_NEAR(e->position.y, 16.0f, 1e-3);
  EXPECT_NEAR(e->position.z, 148.0f, 1e-3);
}

TEST_F(Fx31Particle, AStreakWithoutATrailOrABufferMotionWithoutABufferEndsAtOnce) {
  for (uint8_t motion : {3, 4}) {
    EffectInstance* e = particle(motion, 0, 0, 0);
    e->draw_kind = 1;  // neither a trail kind nor a ring kind
    // With an alpha left, the particle can only end because the data its motion needs is absent.
    fx2::set_alpha(e, 50);
    update();
    EXPECT_FALSE(alive(e)) << int(motion);
  }
}

TEST_F(Fx31Particle, AStreaksPointsRunAlongItsDirectionByItsLength) {
  EffectInstance* e = particle(3, 0, 0, 0);
  e->draw_kind = 16;
  fx2::set_alpha(e, 50);
  e->position = Vec4{10, 0, 0, 1};
  e->velocity = Vec4{0, 2, 0, 0};
  // Parameter 20 is the starting length and 24 the growth per frame, so after the two updates
  // below the length is 4 + 2 * 4 = 12.
  fx2::set_param_float(e, 20, 4.0f);
  fx2::set_param_float(e, 24, 4.0f);
  // The first push of a new trail fills it at the position; from the next frame on the points
  // keep what the streak sets.
  update(2);
  ASSERT_TRUE(alive(e));
  // Point 0 stays at the position and point 4 is the far end; point 2 lies halfway, at 24 / 2 =
  // 12. The velocity serves as a direction here and does not move the particle.
  const Vec4* p = fx2::trail_points(e);
  EXPECT_EQ(p[0].y, 0.0f);
  EXPECT_EQ(p[4].y, 24.0f);  // length 12 x direction 2
  EXPECT_EQ(p[2].y, 12.0f);
  EXPECT_EQ(p[2].x, 10.0f);
}

TEST_F(Fx31Particle, AJointOffsetParticleStandsAtTheOffsetJointPointOrTheFixedHeight) {
  GameObject* o = character(2, {{0, 0, 0}, {100, 50, 0}});
  for (uint8_t fixed : {0, 1}) {
    EffectInstance* e = particle(6, 1, 0, 0);
    e->owner = o;
    e->parameters[16] = 1;
    e->parameters[20] = fixed;
    fx2::set_param_u32(e, 24, 300);
    // The velocity is the offset from the joint and takes in the acceleration before the first
    // placement, so it is 1, 2, 13 and x becomes 100 + 1. With the fixed flag the joint's height
    // of 50 is replaced by 300, which gives 302 in place of 52.
    e->velocity = Vec4{0, 0, 10, 0};
    e->acceleration = Vec4{1, 2, 3, 0};
    update();
    EXPECT_EQ(e->position.x, 101.0f);
    EXPECT_EQ(e->position.y, fixed ? 302.0f : 52.0f);
    EXPECT_EQ(e->position.z, 13.0f);
  }
}

TEST_F(Fx31Particle, AFrontSpriteLandsInBucket1022AtTheFarthestDepth) {
  EffectInstance* e = particle(0, 1, 0, 0);
  e->position = Vec4{0, 0, 1000, 1};
  e->colour = 0x7f7f7f7f;
  e->scale = 4096;
  e->draw = effect_routine_id(fx31_kind_dispatch);
  const size_t before = drawtest::records().size();
  fx31_kind_dispatch(e);
  const auto sprites = records_of(9, before);
  ASSERT_EQ(sprites.size(), 1u);
  // The bucket is fixed and does not follow from the particle's own depth at z 1000.
  EXPECT_EQ(sprites[0].bucket, 1022u);
  EXPECT_EQ(rd32(sprites[0].at, 48), 0xffffffu);
}

TEST_F(Fx31Particle, AGroundDiscIsAFanOfShadedTrianglesDarkAtTheRim) {
  EffectInstance* e = particle(0, 1, 0, 0);
  // Parameter 1 selects the flat disc on the ground in place of the sprite.
  e->parameters[1] = 1;
  e->position = Vec4{0, -100, 1000, 1};
  e->colour = 0x40302010;
  e->scale = 1000;
  const size_t before = drawtest::records().size();
  fx31_kind_dispatch(e);
  const auto tris = records_of(19, before);
  ASSERT_EQ(tris.size(), 32u);
  for (const drawtest::Record& r : tris) {
    // The two rim corners are black and the third, the centre, has the particle's colour, so the
    // shading runs out towards the rim.
    EXPECT_EQ(rd32(r.at, 8), 0u);
    EXPECT_EQ(rd32(r.at, 16), 0u);
    EXPECT_EQ(rd32(r.at, 20), 0x40302010u);
    const int32_t deepest =
        std::max({int32_t(rd32(r.at, 28)), int32_t(rd32(r.at, 36)), int32_t(rd32(r.at, 44))});
    // The triangle is sorted by its deepest corner; the shift by 6 turns a depth into a bucket
    // number.
    EXPECT_EQ(r.bucket, uint32_t(deepest >> 6));
  }
  // Rim point 8 (a quarter turn) lies 88.3875 out along x.
  EXPECT_NEAR((float(rd32(tris[8].at, 24) & 0xffff) / 16.0f - 2048.0f) * 1000.0f / 512.0f, 88.3875f,
              0.2f);
}

// ---- Ground rings ----

class Fx31Ring : public Fx31 {
 protected:
  // A kind-0 ring with phase lengths and waits p[0..8] (parameters 0, 2, ..., 16).
  EffectInstance* ring(uint8_t kind, std::initializer_list<int> p, int from = 100, int to = 200) {
    EffectInstance* e = make(kind);
    int at = 0;
    for (int v : p) set16(e, uint32_t(at++ * 2), v);
    set16(e, 28, from);
    set16(e, 30, to);
    e->position = Vec4{0, -100, 2000, 1};
    return e;
  }
  static bool rects_linked(const EffectInstance* e) {
    // The list must hold the three rects of this ring and nothing else, in order, with head, tail
    // and the closing null all right.
    const auto* r = emu::to_ptr<UvRect>(e->buffer);
    return r && g_ScrollLayers.head.get() == &r[0] && r[0].link.get() == &r[1] &&
           r[1].link.get() == &r[2] && g_ScrollLayers.tail.get() == &r[2] && !r[2].link;
  }
  static size_t listed() {
    size_t n = 0;
    // The bound of 10 ends the walk even if the links form a loop.
    for (const UvRect* r = g_ScrollLayers.head.get(); r && n < 10; r = r->link.get()) ++n;
    return n;
  }
  static uint8_t ring_alpha(const EffectInstance* e) { return e->parameters[20]; }
  static uint8_t disc_alpha(const EffectInstance* e) { return e->parameters[21]; }
};

TEST_F(Fx31Ring, AKindZeroRingLivesItsNinePhasesAndScrollsItsRectsEveryFrame) {
  EffectInstance* e = ring(0, {4, 3, 5, 2, 6, 1, 4, 2, 5});
  int frames = 0;
  while (frames < 100) {
    frame();
    ++frames;
    // The rects go onto the list in the ending frame too.
    ASSERT_EQ(listed(), 3u) << frames;
    if (!alive(e)) break;
    ASSERT_TRUE(rects_linked(e)) << frames;
  }
  EXPECT_EQ(frames, 4 + 3 + 5 + 2 + 6 + 1 + 4 + 2 + 5);
}

TEST_F(Fx31Ring, TheRingsRectsScrollTheTexturesBands) {
  EffectInstance* e = ring(0, {4, 3, 5, 2, 6, 1, 4, 2, 5});
  frame();
  const auto* r = emu::to_ptr<UvRect>(e->buffer);
  ASSERT_NE(r, nullptr);
  struct Rect {
    uint16_t x, y, w, h;
    int16_t du, dv;
  };
  // The second and third bands adjoin, 256 + 40 = 296, and scroll in opposite directions at
  // different speeds.
  const Rect want[3] = {
      {0, 448, 64, 64, 128, 0}, {0, 256, 256, 40, 256, 0}, {0, 296, 256, 40, -384, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r[i].x, want[i].x);
    EXPECT_EQ(r[i].y, want[i].y);
    EXPECT_EQ(r[i].w, want[i].w);
    EXPECT_EQ(r[i].h, want[i].h);
    EXPECT_EQ(r[i].du, want[i].du);
    EXPECT_EQ(r[i].dv, want[i].dv);
    EXPECT_EQ(r[i].texture_set, e->texture);
  }
  EXPECT_EQ(e->rotation, 64);
  EXPECT_EQ(e->draw, effect_routine_id(fx31_kind_dispatch));
}

TEST_F(Fx31Ring, ThePhasesFadeTheRingTheDiscAndEaseTheRadius) {
  // The phases take turns with waits of one frame: ring in, disc in, radius, disc out and ring
  // out. Entry n of the lists belongs to frame n + 1.
  EffectInstance* e = ring(0, {4, 1, 4, 1, 4, 1, 4, 1, 4}, 100, 200);
  std::vector<int> rings, discs;
  std::vector<float> radii;
  for (int n = 0; n < 25 && alive(e); ++n) {
    frame();
    rings.push_back(ring_alpha(e));
    discs.push_back(disc_alpha(e));
    radii.push_back(fx2::param_float(e, 24));
  }
  // The ring alpha is 127 * c / 4 cut to an integer, so 31, 63, 95, 127. The fade out at the end
  // takes the same values away from 127 and gives 96, 64, 32.
  EXPECT_EQ(std::vector<int>(rings.begin(), rings.begin() + 4),
            (std::vector<int>{31, 63, 95, 127}));
  // Frames 6-9 fade the disc in, 16-19 out (255 x c / 4 XOR 0xff).
  EXPECT_EQ(std::vector<int>(discs.begin() + 5, discs.begin() + 9),
            (std::vector<int>{63, 127, 191, 255}));
  EXPECT_EQ(std::vector<int>(discs.begin() + 15, discs.begin() + 19),
            (std::vector<int>{192, 128, 64, 0}));
  // Frames 11-14: 100 + 100 sin(256 c), then the end radius.
  EXPECT_EQ(radii[9], 100.0f);
  EXPECT_NEAR(radii[10], 100.0f + 100.0f * calc_sin(256), 1e-3);
  EXPECT_NEAR(radii[12], 100.0f + 100.0f * calc_sin(768), 1e-3);
  EXPECT_EQ(radii[13], 200.0f);
  // Frames 21-23 fade the ring out; frame 24 ends it.
  EXPECT_EQ(std::vector<int>(rings.begin() + 20, rings.begin() + 23),
            (std::vector<int>{96, 64, 32}));
  EXPECT_FALSE(alive(e));
  EXPECT_EQ(rings.size(), 24u);
}

TEST_F(Fx31Ring, AWaitOrAHoldOfZeroRunsThroughTheSixteenBitWrap) {
  struct Case {
    uint8_t kind;
    std::initializer_list<int> p;
    int frames;
  };
  // Kind 0 runs through all nine lengths, and its zero wait costs 65536 frames: 1 + 65536 + 7 =
  // 65544. Kind 20 uses only the first, eighth and ninth as rise, hold and fade, so the zeros
  // between them cost nothing and only a zero hold wraps.
  const Case cases[] = {
      {0, {1, 0, 1, 1, 1, 1, 1, 1, 1}, 1 + 65536 + 7},
      {20, {2, 0, 0, 0, 0, 0, 0, 0, 3}, 2 + 65536 + 3},
      {20, {2, 0, 0, 0, 0, 0, 0, 5, 3}, 2 + 5 + 3},
  };
  for (const Case& c : cases) {
    EffectInstance* e = ring(c.kind, c.p);
    EXPECT_EQ(updates_until_gone(e, 70000), c.frames) << int(c.kind);
  }
}

TEST_F(Fx31Ring, AShortRingHoldsAndNeverShowsTheDisc) {
  EffectInstance* e = ring(20, {2, 0, 0, 0, 0, 0, 0, 3, 2});
  fx2::set_param_float(e, 24, 150.0f);
  std::vector<int> rings;
  const size_t before = drawtest::records().size();
  for (int n = 0; n < 7 && alive(e); ++n) {
    frame();
    rings.push_back(ring_alpha(e));
    EXPECT_EQ(disc_alpha(e), 0);
    // The drawing is called by hand, and only while the ring lives, so that the records can show
    // which parts are drawn.
    if (alive(e)) fx31_kind_dispatch(e);
  }
  // The rise gives 127 / 2 = 63 and then 127, the hold keeps it for 3 frames and the fade gives
  // 127 - 63 = 64. The last frame ends the ring without writing a new alpha, so 64 appears twice.
  EXPECT_EQ(rings, (std::vector<int>{63, 127, 127, 127, 127, 64, 64}));
  EXPECT_FALSE(alive(e));
  EXPECT_EQ(fx2::param_float(e, 24), 150.0f);
  EXPECT_TRUE(records_of(12, before).empty());
  EXPECT_FALSE(records_of(15, before).empty());
}

TEST_F(Fx31Ring, ARingWhoseOwnerLeavesStaysWhereTheOwnerWas) {
  GameObject* o = character(2, {{0, 0, 0}});
  o->position = Vec4{300, 40, 900, 1};
  EffectInstance* e = ring(0, {4, 3, 5, 2, 6, 1, 4, 2, 5});
  e->owner = o;
  frame();
  EXPECT_EQ(e->position.x, 300.0f);
  // The ring takes x and z from its owner but keeps its own height of -100.
  EXPECT_EQ(e->position.y, -100.0f);
  EXPECT_EQ(e->position.z, 900.0f);
  o->flags |= 0x08;
  // The owner moves after it is marked as leaving; a ring that still followed it would jump to the
  // origin.
  o->position = Vec4{0, 0, 0, 1};
  frame();
  EXPECT_EQ(e->owner.get(), nullptr);
  EXPECT_EQ(e->position.x, 300.0f);
  EXPECT_TRUE(alive(e));
}

TEST_F(Fx31Ring, ARingWithoutItsBlockEndsBeforeItDraws) {
  // A heap of 64 bytes is too small for the ring's block. The empty list below shows that the ring
  // ends before it links any rects.
  heap_init(game_heap(), emu::to_ptr<uint8_t>(drawtest::kHeapAt), 64);
  EffectInstance* e = ring(0, {4, 3, 5, 2, 6, 1, 4, 2, 5});
  frame();
  EXPECT_FALSE(alive(e));
  EXPECT_FALSE(g_ScrollLayers.head);
}

TEST_F(Fx31Ring, TheMeshIsABandSeenFromBothSidesAWallInTwoPassesAndTheDisc) {
  EffectInstance* e = ring(0, {1, 1, 1, 1, 1, 1, 1, 1, 1});
  frame();  // ring in
  frame();  // wait
  frame();  // disc in
  ASSERT_EQ(ring_alpha(e), 127);
  ASSERT_EQ(disc_alpha(e), 255);
  fx2::set_param_float(e, 24, 100.0f);
  const size_t before = drawtest::records().size();
  fx31_kind_dispatch(e);
  const auto quads = records_of(15, before);
  // There are 32 segments with one quad for each side.
  ASSERT_EQ(quads.size(), 64u);
  for (const drawtest::Record& r : quads) {
    EXPECT_EQ(rd32(r.at, 8), 0x7f787050u);
    EXPECT_EQ(rd32(r.at, 16), e->texture.addr);
  }
  // The second quad of a segment takes the first's corners backwards (x y at 40, 56, 80, 96).
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(rd32(quads[0].at, std::array{40, 56, 80, 96}[k]),
              rd32(quads[1].at, std::array{96, 80, 56, 40}[k]));
  const auto strips = records_of(30, before);
  ASSERT_EQ(strips.size(), 8u);
  for (size_t s = 0; s < strips.size(); ++s) {
    const drawtest::Record& r = strips[s];
    // Eighteen vertices make 9 pairs and so 8 segments; four strips cover the 32 segments, and two
    // passes make 8 strips.
    EXPECT_EQ((r.code() >> 19) & 0x7f, 36u) << s;  // 18 vertices
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int v = 0; v < 18; ++v) {
      const int32_t z = int32_t(rd32(r.at, 24 + 24 * v + 4));
      lo = std::min(lo, z);
      hi = std::max(hi, z);
    }
    // Within a pass the strips 1 and 2 are sorted by their lowest depth and the strips 0 and 3 by
    // their highest.
    const uint32_t q = s % 4;
    EXPECT_EQ(r.bucket, uint32_t(((q == 1 || q == 2) ? lo : hi) >> 6)) << s;
  }
  const auto discs = records_of(12, before);
  ASSERT_EQ(discs.size(), 32u);
  for (const drawtest::Record& r : discs) {
    EXPECT_EQ(rd32(r.at, 8), 0xff000000u);
    // Unlike the ground disc of the particle, these triangles are sorted by the smallest of their
    // three depths.
    const int32_t nearest =
        std::min({int32_t(rd32(r.at, 20)), int32_t(rd32(r.at, 28)), int32_t(rd32(r.at, 36))});
    EXPECT_EQ(r.bucket, uint32_t(nearest >> 6));
  }
}

}  // namespace
}  // namespace fx31test

// Family 31's light domes: the growing dome with its sparks and embers, the full dome with its
// ground ring and glows, and the dome's mesh.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "fx31_fixture.h"
#include "game/effect2/fx31_dome.h"

namespace fx31test {
namespace {

using drawtest::rd32;
using drawtest::rdf;

// Runs the two kinds of light dome through growth or fade-in, hold and fade-out, and checks the
// children they make, their scrolling texture rects and the strips they draw. The fill height in
// angle_x, 0 to 896, is split into seven row bytes of up to 128 each, and both the sparks and the
// mesh depend on those rows. The fixture sets the phase lengths, radius and option bits before the
// first frame, when the dome takes its memory block and reads its set-up.
class Fx31Dome : public Fx31 {
 protected:
  void SetUp() override {
    Fx31::SetUp();
    const std::vector<fixture::EffectFrame> list = {{0, 250}, {0, 0}};
    place.reg(38, 0, fixture::effect_blob(std::vector(14, list)));
  }
  // A dome of that kind from bank 48 with its three phase lengths and radius 100.
  EffectInstance* dome(uint8_t kind, int first, int hold, int out, uint8_t options = 0) {
    EffectInstance* e = make(kind, 48);
    set16(e, 0, first);
    set16(e, 2, hold);
    set16(e, 4, out);
    fx2::set_param_float(e, 16, 100.0f);
    e->parameters[24] = options;
    e->position = Vec4{0, -100, 2000, 1};
    return e;
  }
  // The kind-9 sparks not yet counted, marked as counted.
  static std::vector<EffectInstance*> new_sparks() {
    // As with the chain's sparks, state[3] is the test's own mark, so each call returns only the
    // sparks thrown since the last one.
    std::vector<EffectInstance*> out;
    for (EffectInstance* s : of(31, 9))
      if (s->state[3] == 0) {
        s->state[3] = 1;
        out.push_back(s);
      }
    return out;
  }
  static std::vector<EffectInstance*> glows() {
    std::vector<EffectInstance*> out;
    for (EffectInstance* p : of(31, 15))
      if (p->parameters[0] == 0) out.push_back(p);  // the embers orbit
    return out;
  }
  static std::vector<int> rows(const EffectInstance* e) {
    return std::vector<int>(e->parameters + 8, e->parameters + 15);
  }
};

TEST_F(Fx31Dome, AOneFrameGrowthIsFullAtOnceAndThrowsASparkFromEveryRow) {
  EffectInstance* e = dome(1, 1, 5, 4);
  frame();
  // Growth adds 896 divided by the first phase length per frame, so a length of 1 fills all seven
  // rows in the first frame.
  EXPECT_EQ(e->angle_x, 896);
  EXPECT_EQ(rows(e), std::vector<int>(7, 128));
  EXPECT_EQ(e->state[0], 2);
  const auto sparks = new_sparks();
  ASSERT_EQ(sparks.size(), 7u);
  // Each leaves at radius + 20 from the centre, pitched up into its own row of 128.
  std::map<int, int> per_row;
  for (const EffectInstance* s : sparks) {
    EXPECT_EQ(s->id & 0xff, 5u);
    EXPECT_EQ(s->depth_bias, -20);
    EXPECT_EQ(fx2::param_s16(s, 24), 48);
    EXPECT_EQ(fx2::param_s16(s, 26), 255);
    const Vec4 d{s->position.x - e->position.x, s->position.y - e->position.y,
                 s->position.z - e->position.z, 0};
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 120.0f, 0.01f);
    // Angles count 2048 to a half turn, so a row of 128 spans 11.25 degrees and seven rows reach
    // 78.75. The sign of y is dropped because only the steepness picks the row.
    const float pitch = std::asin(std::fabs(d.y) / 120.0f) * 2048.0f / float(M_PI);
    // Adding 0.5 absorbs float error at a row's lower edge: 127.9 becomes 128.4 and counts as row
    // 1, not row 0.
    ++per_row[int(pitch + 0.5f) / 128];
  }
  for (int k = 0; k < 7; ++k) EXPECT_EQ(per_row[k], 1) << k;
  // Eight embers circle it as soon as its first row is full.
  EXPECT_EQ(of(31, 15).size(), 8u);
}

TEST_F(Fx31Dome, TheDomeGrowsRowByRowAndSparksOnOddCountsFromFullRowsOnly) {
  // Four growth frames add 224 each. At 672 the rows hold 128 five times and then 32, so five rows
  // are full and five sparks leave.
  EffectInstance* e = dome(1, 4, 3, 4, 0x04);
  std::vector<int> fills, sparks;
  for (int n = 0; n < 4; ++n) {
    frame();
    fills.push_back(e->angle_x);
    sparks.push_back(int(new_sparks().size()));
  }
  EXPECT_EQ(fills, (std::vector<int>{224, 448, 672, 896}));
  // 224: row 0 full; 672: rows 0-4 full; the even counts throw none.
  EXPECT_EQ(sparks, (std::vector<int>{1, 0, 5, 0}));
  // One frame into the hold the rows still read 128, so the fill stops at 896 and does not run on.
  frame();
  EXPECT_EQ(rows(e), std::vector<int>(7, 128));
}

TEST_F(Fx31Dome, ItHoldsThenFadesOutAndAHoldOfZeroLastsTheSixteenBitWrap) {
  EffectInstance* e = dome(1, 2, 2, 4, 0x04);
  std::vector<int> alphas;
  while (alive(e) && alphas.size() < 20) {
    frame();
    alphas.push_back(fx2::alpha(e));
  }
  // Two frames of growth and two of hold stay at 127. The fade then takes quarters of 128, not of
  // 127: 96, 64, 32, 0.
  EXPECT_EQ(alphas, (std::vector<int>{127, 127, 127, 127, 96, 64, 32, 0}));
  EffectInstance* held = dome(1, 1, 0, 2, 0x04);
  // The hold is counted down before it is tested, so 0 wraps to 65535 and needs 65536 frames to
  // come back to 0. The growth frame and two fade frames are added to that, and the limit of 70000
  // lies above the sum.
  EXPECT_EQ(updates_until_gone(held, 70000), 1 + 65536 + 2);
}

TEST_F(Fx31Dome, TheDomeScrollsItsTwoRectsEveryFrame) {
  EffectInstance* e = dome(1, 3, 3, 3);
  frame();
  const auto* r = emu::to_ptr<UvRect>(e->buffer);
  ASSERT_NE(r, nullptr);
  // The rects lie in the dome's own block and are linked in order, r[0] first. They cover two
  // bands, one below the other, and scroll at right angles to each other at equal speed.
  ASSERT_EQ(g_ScrollLayers.head.get(), &r[0]);
  EXPECT_EQ(r[0].link.get(), &r[1]);
  EXPECT_EQ(g_ScrollLayers.tail.get(), &r[1]);
  EXPECT_EQ((std::array<int, 6>{r[0].x, r[0].y, r[0].w, r[0].h, r[0].du, r[0].dv}),
            (std::array<int, 6>{0, 0, 256, 128, 384, -512}));
  EXPECT_EQ((std::array<int, 6>{r[1].x, r[1].y, r[1].w, r[1].h, r[1].du, r[1].dv}),
            (std::array<int, 6>{0, 128, 256, 128, -512, -384}));
  EXPECT_EQ(e->draw, effect_routine_id(fx31_kind_dispatch));
}

TEST_F(Fx31Dome, AFullDomeFadesInOverItsGroundRing) {
  EffectInstance* e = dome(21, 4, 2, 3, 0x04);
  frame();
  EXPECT_EQ(e->angle_x, 896);
  // This kind has its full height from the start and fades in instead: one frame of four gives 127
  // / 4, cut to 31.
  EXPECT_EQ(fx2::alpha(e), 31);
  const auto rings = of(31, 20);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0]->id & 0xff, 48u);
  // The ring receives the dome's three phase lengths and radius at offsets of its own, so it runs
  // in step with the dome.
  EXPECT_EQ(fx2::param_s16(rings[0], 0), 4);
  EXPECT_EQ(fx2::param_s16(rings[0], 14), 2);
  EXPECT_EQ(fx2::param_s16(rings[0], 16), 3);
  EXPECT_EQ(fx2::param_float(rings[0], 24), 100.0f);
  // Three embers a frame with option 0x04, from its first frame on.
  EXPECT_EQ(of(31, 15).size(), 3u);
  // One of the four fade-in frames has already passed, so three remain before the hold of 2 and
  // the fade of 3.
  EXPECT_EQ(updates_until_gone(e, 100), 3 + 2 + 3);
}

TEST_F(Fx31Dome, TheFullDomesGlowsFollowItsOptionBits) {
  struct Glow {
    uint8_t bank;
    uint32_t colour;
    uint16_t size;
    uint8_t draw_kind;
    float distance;  // from the eye along the line to the dome; 0: at the dome, raised by lift
    float lift;
    bool front;
  };
  struct Case {
    uint8_t options;
    std::vector<Glow> glows;
  };
  // For radius 100 this comes to 2489, the fraction being cut off.
  const uint16_t flat = uint16_t(int32_t(100.0f * 2.2f * 11.313817f));
  const Case cases[] = {
      {0x10 | 0x20, {{38, 0x847460, 0x800, 1, 500, 0, false}}},
      {0x10, {{38, 0x847460, flat, 6, 0, 2, false}}},
      {0x40 | 0x08, {{2, 0x847460, 0x1000, 1, 0, 0, true}}},
      {0x80, {{38, 0x847460, 0x800, 1, 500, 0, false}, {38, 0x423a30, 0x800, 1, 300, 0, false}}},
  };
  for (const Case& c : cases) {
    EffectInstance* e = dome(21, 4, 2, 3, c.options | 0x04);
    // With the dome straight ahead of the eye on the z axis, a glow's distance from the eye is
    // simply its z. Option 0x80 adds a second glow 200 nearer, at 300, with each colour channel
    // halved.
    e->position = Vec4{0, 0, 2000, 1};
    set16(e, 30, 500);
    frame();
    const auto made = glows();
    ASSERT_EQ(made.size(), c.glows.size()) << int(c.options);
    for (size_t i = 0; i < made.size(); ++i) {
      const Glow& g = c.glows[i];
      const EffectInstance* p = made[i];
      EXPECT_EQ(p->id & 0xff, g.bank) << int(c.options);
      EXPECT_EQ(p->colour & 0xffffff, g.colour);
      EXPECT_EQ(p->scale, g.size);
      EXPECT_EQ(p->draw_kind, g.draw_kind);
      EXPECT_EQ(p->parameters[2], 63);
      EXPECT_EQ(p->parameters[3], 7);
      EXPECT_EQ(fx2::param_s16(p, 6), 4);
      EXPECT_EQ(fx2::param_s16(p, 8), 2);
      EXPECT_EQ(fx2::param_s16(p, 10), 3);
      EXPECT_EQ(p->draw == effect_routine_id(fx31_kind_dispatch), g.front);
      EXPECT_NEAR(p->position.z, g.distance != 0 ? g.distance : 2000.0f, 1e-3);
      EXPECT_NEAR(p->position.y, g.lift, 1e-3);
    }
    // The ring and glows are separate effects, so they are killed along with the dome; otherwise
    // the next case would count them too.
    for (EffectInstance* x : live()) fx2::kill(x);
    update();
  }
}

TEST_F(Fx31Dome, TheMeshJoinsTheFilledRowsInTwoPassesFadingUpward) {
  EffectInstance* e = dome(1, 100, 5, 5);
  frame();
  // The fill is set by hand to stop partway up the third row. The row bytes are derived from it,
  // so they must be rebuilt before drawing.
  e->angle_x = 300;  // rows 128, 128, 44
  fx31_dome_rows(e);
  fx2::set_alpha(e, 112);
  const size_t before = drawtest::records().size();
  fx31_kind_dispatch(e);
  const auto strips = records_of(30, before);
  ASSERT_EQ(strips.size(), 3u * 2u * 4u);
  const int tops[3] = {128, 256, 300};
  for (size_t s = 0; s < strips.size(); ++s) {
    const drawtest::Record& r = strips[s];
    // Strips come in the order row, pass, quarter, with four quarters to a pass and two passes to
    // a row: strip 13 is row 1, second pass, quarter 1.
    const size_t k = s / 8, pass = (s / 4) % 2, q = s % 4;
    EXPECT_EQ(rd32(r.at, 16), e->texture.addr);
    EXPECT_EQ((r.code() >> 19) & 0x7f, 36u) << s;
    // The upper ring's colour and v, at the second vertex.
    const int h = tops[k];
    // Alpha falls linearly with height and would reach 0 at 896. From 112 the three tops get 96,
    // 80 and 74, the last cut from 74.5.
    EXPECT_EQ(rd32(r.at, 24 + 24 + 8), 0x606060u | uint32_t(112 * (896 - h) / 896) << 24) << s;
    const float q1 = rdf(r.at, 24 + 24 + 12);
    // The stored v is multiplied by the vertex's q, so it is divided out first. For the top at 128
    // this leaves 0.21875, and the second pass lies 0.25 further on.
    EXPECT_NEAR(rdf(r.at, 24 + 24 + 20) / q1, (1024 - h) * 0.25f / 1024.0f + 0.25f * pass, 1e-4)
        << s;
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int v = 0; v < 18; ++v) {
      const int32_t z = int32_t(rd32(r.at, 24 + 24 * v + 4));
      lo = std::min(lo, z);
      hi = std::max(hi, z);
    }
    // Quarters 1 and 2 are sorted by their smallest z and quarters 0 and 3 by their largest, each
    // divided by 64, so the expected bucket depends on the quarter.
    EXPECT_EQ(r.bucket, uint32_t(((q == 1 || q == 2) ? lo : hi) >> 6)) << s;
  }
  // The base ring: the instance alpha at v 0.25.
  EXPECT_EQ(rd32(strips[0].at, 24 + 8), 0x70606060u);
  EXPECT_NEAR(rdf(strips[0].at, 24 + 20) / rdf(strips[0].at, 24 + 12), 0.25f, 1e-4);
  // Nothing while the first row is empty.
  e->angle_x = 0;
  fx31_dome_rows(e);
  const size_t after = drawtest::records().size();
  fx31_kind_dispatch(e);
  EXPECT_EQ(drawtest::records().size(), after);
}

TEST_F(Fx31Dome, ADomeWithoutItsBlockEndsInItsFirstFrame) {
  // The game heap is cut to 64 bytes, too little for the dome's block, so its allocation fails.
  heap_init(game_heap(), emu::to_ptr<uint8_t>(drawtest::kHeapAt), 64);
  for (uint8_t kind : {1, 21}) {
    EffectInstance* e = dome(kind, 4, 4, 4);
    frame();
    EXPECT_FALSE(alive(e)) << int(kind);
    // The scroll rects live in that block, so without it none may be left linked in the global
    // list.
    EXPECT_FALSE(g_ScrollLayers.head);
  }
}

}  // namespace
}  // namespace fx31test

/*
 * Checks the vertex strips drawn for effect trails by decoding the bytes of the emitted records. A
 * test fills a trail buffer through the fixture's trail(), calls draw(), then reads records() and
 * written(); expected positions come from projecting the same points with at(). Straight strips
 * put a pair of vertices at each point in one record, while curves are sampled from a cubic and
 * emit a record per segment. Tests that loop over cases call SetUp() again first, so the record
 * and byte counts belong to one case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "effect_draw_support.h"
#include "game/effect/trail_buffer.h"

namespace {

using namespace drawtest;

// Point 0 is the newest end of a trail and rising indices lead to the faded tail. trail() has to
// run before draw(), since it creates the instance, attaches the buffer and fills in the points.
class DrawTrails : public EffectDraw {
 public:
  // An instance of `kind` on image 1 with a trail of n + 1 points (f(k) for point k) drawn to
  // count c.
  TrailBuffer* trail(uint8_t kind, uint8_t n, uint8_t c, uint8_t tail,
                     const std::function<Vec4(int)>& f) {
    e = make(kind, 0, 0, 0, 1);
    e->blend = 1;
    // The argument packs kind, n, tail and a 1 into its four bytes from the lowest up: kind 3 with
    // n 10 and tail 0 gives 0x01000a03.
    EXPECT_EQ(trail_create(e, kind | uint32_t(n) << 8 | uint32_t(tail) << 16 | 1u << 24), 1);
    auto* t = emu::to_ptr<TrailBuffer>(e->buffer);
    const int rows = kind == 4 ? 2 : 1;
    // Kind 4 stores two rows back to back, so with n = 5 f is asked for points 0-5 of the first
    // row and 6-11 of the second.
    for (int k = 0; k < rows * (n + 1); ++k) t->points.get()[k] = f(k);
    // Written straight into the buffer after creation, so a test can also set a count that the row
    // cannot satisfy.
    t->drawn = c;
    return t;
  }
  // Set by the latest trail() call and null before it; tests read its colour or change its buffer
  // between trail() and draw().
  EffectInstance* e = nullptr;
};

Vec4 along_x(int k) { return Vec4{30.0f * float(k), 0, 1000, 1}; }

// Vertex v of a kind-29 (16-byte) or kind-30 (24-byte) strip.
struct StripVertex {
  uint16_t x, y;  // 12.4 around 2048, so above 32767
  int32_t z;
  uint32_t colour;
  float u, v;  // texel units for kind 29, S / Q and T / Q for kind 30
};
// Decodes vertex v from the raw record. The caller keeps v below vertices_of(r), as nothing here
// checks it. Both layouts share the first 12 bytes; after them kind 29 has two 16-bit coordinates
// and kind 30 has the floats Q, S and T.
StripVertex strip_vertex(const Record& r, uint32_t v) {
  const bool stq = prim_kind(r.code()) == 30;
  // Vertices follow a 24-byte header, so vertex 2 starts at byte 56 in a kind-29 record and at
  // byte 72 in a kind-30 one.
  const uint8_t* at = r.at + 24 + v * (stq ? 24 : 16);
  StripVertex s{rd16(at, 0), rd16(at, 2), int32_t(rd32(at, 4)), rd32(at, 8), 0, 0};
  if (stq) {
    s.u = rdf(at, 16) / rdf(at, 12);
    s.v = rdf(at, 20) / rdf(at, 12);
  } else {
    s.u = rd16(at, 12);
    s.v = rd16(at, 14);
  }
  return s;
}
// The count sits in bits 20-25 of the code, which limits a record to 63 vertices.
uint32_t vertices_of(const Record& r) { return (r.code() >> 20) & 0x3f; }

TEST_F(DrawTrails, AStripFadesToTheTailAndLaysTheImageByItsKind) {
  // Image 1: u 32, v 48, width 160, height 128 (1/16 texel); no texture record: a unit texel.
  struct Case {
    uint8_t kind;
    uint32_t record;
    // Point j's minus and plus vertices.
    std::function<float(int)> mu, mv, pu, pv;
  };
  auto k = [](float v) { return [v](int) { return v; }; };
  // Kinds 3 and 16 run u along the trail and keep v at the image's bottom (48 + 128 = 176) or top
  // (48); kinds 18 and 19 run v along it and keep u at the left (32) or right (32 + 160 = 192).
  // The kind-30 rows hold the same values divided by 16, such as 176 / 16 = 11.
  const std::vector<Case> cases = {
      {3, 29, [](int j) { return 32.0f + 20 * j; }, k(176), [](int j) { return 32.0f + 20 * j; },
       k(48)},
      {18, 29, k(32), [](int j) { return 48.0f + 16 * j; }, k(192),
       [](int j) { return 48.0f + 16 * j; }},
      {16, 30, [](int j) { return (32.0f + 20 * j) / 16; }, k(11),
       [](int j) { return (32.0f + 20 * j) / 16; }, k(3)},
      {19, 30, k(2), [](int j) { return (48.0f + 16 * j) / 16; }, k(12),
       [](int j) { return (48.0f + 16 * j) / 16; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    SetUp();
    // Drawn count 8 is less than n = 10, so the fade and the image steps are shown to be shares of
    // the drawn part: 128 / 8 = 16 in alpha, 160 / 8 = 20 in u and 128 / 8 = 16 in v.
    trail(c.kind, 10, 8, 0, along_x);
    draw();
    const std::vector<Record> rs = records();
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(prim_kind(rs[0].code()), c.record);
    ASSERT_EQ(vertices_of(rs[0]), 18u);
    EXPECT_EQ(written(), 24 + 18 * (c.record == 29 ? 16u : 24u));
    for (int j = 0; j <= 8; ++j) {
      SCOPED_TRACE(j);
      const StripVertex m = strip_vertex(rs[0], 2 * j), p = strip_vertex(rs[0], 2 * j + 1);
      // The colour's low 24 bits come from the instance and the top byte is the fade: point 3 has
      // 128 - 48 = 80, point 8 has 0.
      EXPECT_EQ(m.colour, (e->colour & 0xffffff) | uint32_t(128 - 16 * j) << 24);
      EXPECT_EQ(p.colour, m.colour);
      EXPECT_NEAR(m.u, c.mu(j), 1e-4f);
      EXPECT_NEAR(m.v, c.mv(j), 1e-4f);
      EXPECT_NEAR(p.u, c.pu(j), 1e-4f);
      EXPECT_NEAR(p.v, c.pv(j), 1e-4f);
    }
  }
}

TEST_F(DrawTrails, TheWidthFacesTheCameraAndShrinksWithDepth) {
  // Half width: 512 x scale / 16 over the view depth, across the screen direction.
  struct Case {
    const char* name;
    std::function<Vec4(int)> f;
    int32_t ox, oy;  // of point 0, minus vertex = (x - ox, y + oy)
  };
  // With scale 4096 the numerator is 512 x 4096 / 16 = 131072. Over depth 1000 that is 131.07, cut
  // to 131, and over 2000 it is 65.5, cut to 65.
  const std::vector<Case> cases = {
      {"along x at 1000", along_x, 0, 131},
      {"along x at 2000",
       [](int k) {
         return Vec4{30.0f * float(k), 0, 2000, 1};
       },
       0, 65},
      {"along y at 1000",
       [](int k) {
         return Vec4{0, 30.0f * float(k), 1000, 1};
       },
       131, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    trail(3, 4, 4, 0, c.f);
    draw();
    const std::vector<Record> rs = records();
    ASSERT_EQ(rs.size(), 1u);
    const Vec4 p0 = c.f(0);
    const IVec4 s = at(p0.x, p0.y, p0.z);
    const StripVertex m = strip_vertex(rs[0], 0), p = strip_vertex(rs[0], 1);
    EXPECT_EQ(m.x, uint16_t(s.x - c.ox));
    EXPECT_EQ(m.y, uint16_t(s.y + c.oy));
    EXPECT_EQ(p.x, uint16_t(s.x + c.ox));
    EXPECT_EQ(p.y, uint16_t(s.y - c.oy));
  }
}

TEST_F(DrawTrails, TheDirectionAtATurnAveragesTheTwoSegments) {
  // Right, then up: at point 2 the direction is half of each segment's (arithmetic halving).
  const auto f = [](int k) {
    return k < 2 ? Vec4{30.0f * float(k), 0, 1000, 1} : Vec4{30, 30.0f * float(k - 1), 1000, 1};
  };
  trail(3, 4, 4, 0, f);
  draw();
  const std::vector<Record> rs = records();
  ASSERT_EQ(rs.size(), 1u);
  IVec4 s[3];
  for (int k = 0; k < 3; ++k) s[k] = at(f(k).x, f(k).y, f(k).z);
  // The sum reduces to s[2].x - s[0].x, so point 2 uses the segment that reaches it and the one
  // before, not the one that leaves it.
  const int32_t dx = (s[1].x - s[0].x + s[2].x - s[1].x) >> 1;
  const int32_t dy = (s[1].y - s[0].y + s[2].y - s[1].y) >> 1;
  const float len = std::sqrt(float(dx * dx + dy * dy)), k = 512.0f * 4096 / 16;
  // The offset is the direction turned by a quarter, hence dy feeds ox and dx feeds oy. Were dx
  // and dy equal, each would be 131.07 / 1.414, cut to 92.
  const int32_t ox = int32_t(k * float(dy) / (1000 * len)),
                oy = int32_t(k * float(dx) / (1000 * len));
  // Either segment taken alone would leave one offset at zero, so both being positive shows that
  // the two were combined.
  ASSERT_GT(ox, 0);
  ASSERT_GT(oy, 0);
  EXPECT_EQ(strip_vertex(rs[0], 4).x, uint16_t(s[2].x - ox));
  EXPECT_EQ(strip_vertex(rs[0], 4).y, uint16_t(s[2].y + oy));
  EXPECT_EQ(strip_vertex(rs[0], 5).x, uint16_t(s[2].x + ox));
  EXPECT_EQ(strip_vertex(rs[0], 5).y, uint16_t(s[2].y - oy));
}

TEST_F(DrawTrails, StripsStartAtTheFirstPointThatMovedAndProjects) {
  struct Case {
    const char* name;
    uint8_t c;
    std::function<Vec4(int)> f;
    uint32_t vertices;  // 0: nothing drawn
    int first;          // the point the strip starts at
  };
  // A drawn count c covers points 0 to c, two vertices each: count 2 gives 6, and count 6 would
  // give 14. Skipping two points at the front, or losing points 5 and 6 at the tail, leaves five
  // points and so 10 vertices. Of the equal points, the last one starts the strip.
  const std::vector<Case> cases = {
      {"all points equal", 6,
       [](int) {
         return Vec4{0, 0, 1000, 1};
       },
       0, 0},
      {"drawn count 1", 1, along_x, 0, 0},
      {"drawn count 2", 2, along_x, 6, 0},
      {"the newest two behind the camera", 6,
       [](int k) {
         return k < 2 ? Vec4{0, 0, -100, 1} : along_x(k);
       },
       10, 2},
      {"the newest three at one place", 6, [](int k) { return k < 3 ? along_x(0) : along_x(k); },
       10, 2},
      {"the tail behind the camera ends the strip", 6,
       [](int k) {
         return k > 4 ? Vec4{0, 0, -100, 1} : along_x(k);
       },
       10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    trail(3, 8, c.c, 0, c.f);
    draw();
    const std::vector<Record> rs = records();
    ASSERT_EQ(rs.size(), c.vertices ? 1u : 0u);
    if (!c.vertices) {
      EXPECT_EQ(written(), 0u);
      continue;
    }
    EXPECT_EQ(vertices_of(rs[0]), c.vertices);
    const Vec4 p = c.f(c.first);
    // x alone can be compared with the bare projection, because a strip along x is widened in y.
    EXPECT_EQ(strip_vertex(rs[0], 0).x, uint16_t(at(p.x, p.y, p.z).x));
    EXPECT_EQ(rs[0].bucket, bucket_at(1000));
  }
}

// All 41 points would need 82 vertices, more than the six-bit count can hold. The strip stops at
// 62, which is 31 whole pairs and 24 + 62 * 16 = 1016 bytes.
TEST_F(DrawTrails, ALongStripEndsWhereTheRecordsCountIsFull) {
  trail(3, 40, 40, 0, [](int k) { return Vec4{float(k), 0, 1000, 1}; });
  draw();
  const std::vector<Record> rs = records();
  ASSERT_EQ(rs.size(), 1u);
  // 124 << 19 equals 62 << 20, which is the vertex count in its field.
  EXPECT_EQ(rs[0].code(), (0x7400015cu + (124u << 19)) | 0x44u << 11);
  EXPECT_EQ(written(), 24 + 62 * 16u);
}

// Points on a parabola: a cubic through the wrong four points would not pass where the right one
// does.
Vec4 parabola(int k) { return Vec4{30.0f * float(k), 3.0f * float(k * k), 1000, 1}; }

TEST_F(DrawTrails, ACurveOfThreeSegmentsFollowsTheCubicThroughPointsZeroToThree) {
  for (uint8_t kind : {5, 20}) {
    SCOPED_TRACE(int(kind));
    SetUp();
    trail(kind, 5, 3, 0, parabola);
    draw();
    const std::vector<Record> rs = records();
    ASSERT_EQ(rs.size(), 3u);
    Vec4 pts[4] = {parabola(0), parabola(1), parabola(2), parabola(3)}, coeffs[4];
    calc_cubic_coeffs(coeffs, pts);
    const float starts[3] = {0, 0.333f, 0.666f}, ends[3] = {0.333f, 0.666f, 1.0f};
    // The alpha at the segment ends is 128 x (3 - r) / 3 cut to a whole number: 128, 85, 42, 0.
    const int32_t alphas[4] = {128, 85, 42, 0};
    for (int r = 0; r < 3; ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(prim_kind(rs[r].code()), 30u);
      ASSERT_EQ(vertices_of(rs[r]), 22u);
      for (int k = 0; k <= 10; ++k) {
        Vec4 p;
        // Sample 10 takes the segment's end value itself, so it meets the next segment's first
        // sample. In the last segment ten steps would reach 0.999 instead of 1.
        calc_cubic_eval(p, coeffs, k == 10 ? ends[r] : starts[r] + float(k) * 0.0333f);
        const IVec4 s = at(p.x, p.y, p.z);
        const StripVertex a = strip_vertex(rs[r], 2 * k), b = strip_vertex(rs[r], 2 * k + 1);
        // The width is added to one vertex and taken from the other, so their midpoint lies on the
        // curve to within rounding.
        EXPECT_NEAR((a.x + b.x) / 2.0, s.x, 1.0) << k;
        EXPECT_NEAR((a.y + b.y) / 2.0, s.y, 1.0) << k;
        // Halfway through the first segment this is (5 * 85 + 5 * 128) / 10 = 106.
        const uint32_t alpha = uint32_t((k * alphas[r + 1] + (10 - k) * alphas[r]) / 10);
        EXPECT_EQ(a.colour >> 24, alpha) << k;
      }
    }
    // The coordinate along the trail: u for kind 5, v from the bottom for kind 20, in tenths of
    // a segment's share.
    const StripVertex first = strip_vertex(rs[0], 0), last = strip_vertex(rs[2], 20);
    if (kind == 5) {
      EXPECT_NEAR(first.u, 2.0f, 1e-4f);
      EXPECT_NEAR(last.u, 12.0f, 1e-3f);
      EXPECT_NEAR(first.v, 11.0f, 1e-4f);
    } else {
      EXPECT_NEAR(first.v, 11.0f, 1e-4f);
      EXPECT_NEAR(last.v, 3.0f, 1e-3f);
      EXPECT_NEAR(first.u, 2.0f, 1e-4f);
    }
  }
}

TEST_F(DrawTrails, ARejectedCurvePointEndsItsSegmentsStrip) {
  // Points 3 on behind the camera: the last segment's curve crosses z = 0.
  trail(5, 5, 3, 0, [](int k) { return k < 3 ? parabola(k) : Vec4{90, 27, -2000, 1}; });
  draw();
  const std::vector<Record> rs = records();
  ASSERT_GE(rs.size(), 1u);
  uint32_t total = 0;
  for (const Record& r : rs) {
    EXPECT_LE(vertices_of(r), 22u);
    total += vertices_of(r);
  }
  // Three full segments would have 3 x 22 = 66 vertices, so fewer means that samples were dropped.
  EXPECT_LT(total, 66u);
  // The bytes have to match the stated counts, so a dropped sample may leave no vertex data
  // behind.
  EXPECT_EQ(written(), 24 * rs.size() + 24 * total);
}

TEST_F(DrawTrails, ARibbonRunsBetweenItsBaseAndTipCurvesWithoutWidth) {
  // Base row points 0-5, tip row points 6-11: the tips 50 above the bases.
  trail(4, 5, 3, 0, [](int k) {
    Vec4 p = parabola(k % 6);
    if (k >= 6) p.y += 50;
    return p;
  });
  draw();
  const std::vector<Record> rs = records();
  ASSERT_EQ(rs.size(), 3u);
  Vec4 base[4], tip[4], cb[4], ct[4];
  for (int k = 0; k < 4; ++k) {
    base[k] = parabola(k);
    tip[k] = base[k];
    tip[k].y += 50;
  }
  calc_cubic_coeffs(cb, base);
  calc_cubic_coeffs(ct, tip);
  for (int k = 0; k <= 10; ++k) {
    SCOPED_TRACE(k);
    Vec4 p, q;
    const float t = k == 10 ? 0.333f : float(k) * 0.0333f;
    calc_cubic_eval(p, cb, t);
    calc_cubic_eval(q, ct, t);
    const StripVertex a = strip_vertex(rs[0], 2 * k), b = strip_vertex(rs[0], 2 * k + 1);
    // Exact equality holds here, unlike for kinds 5 and 20, because the vertices are the projected
    // curve points with no offset added.
    EXPECT_EQ(a.x, uint16_t(at(p.x, p.y, p.z).x));
    EXPECT_EQ(a.y, uint16_t(at(p.x, p.y, p.z).y));
    EXPECT_EQ(b.y, uint16_t(at(q.x, q.y, q.z).y));
    EXPECT_NEAR(a.v, 11.0f, 1e-4f);  // the base takes the image's bottom
    EXPECT_NEAR(b.v, 3.0f, 1e-4f);
  }
}

TEST_F(DrawTrails, ACurveNeedsFourPointsInItsRow) {
  // A curved trail's row holds at least four points; one that holds fewer, or a drawn count
  // beyond its row, draws nothing.
  struct Case {
    uint8_t n, c;
  };
  // Count 6 lies beyond n = 5, and count 0 leaves no segment to draw.
  for (const Case& c : {Case{5, 6}, Case{5, 0}}) {
    SetUp();
    trail(5, c.n, c.c, 0, parabola);
    draw();
    EXPECT_EQ(written(), 0u);
  }
  SetUp();
  TrailBuffer* t = trail(5, 5, 2, 0, parabola);
  // Shortens the row to three points after a valid creation. Count 2 still fits n = 2, so the
  // row's length is what stops the drawing.
  t->n = 2;
  draw();
  EXPECT_EQ(written(), 0u);
}

}  // namespace

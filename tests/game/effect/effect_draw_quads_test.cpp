#include <gtest/gtest.h>

#include <string>

#include "class/c_vram.h"
#include "effect_draw_support.h"

namespace {

using namespace drawtest;

// Vertex k of a kind-15 quad (or kind-14 triangle): its xy, depth, S, T and Q offsets.
struct QuadVertexAt {
  int xy, z, s, t, q;
};
constexpr QuadVertexAt kQuadVertex[4] = {
    {40, 44, 24, 28, 32}, {56, 60, 48, 52, 36}, {80, 84, 64, 68, 72}, {96, 100, 88, 92, 76}};

struct Seen {
  uint32_t xy;
  int32_t z;
  float s, t;  // S / Q and T / Q
};
Seen vertex(const Record& r, int k) {
  const QuadVertexAt& v = kQuadVertex[k];
  const float q = rdf(r.at, v.q);
  return {rd32(r.at, v.xy), int32_t(rd32(r.at, v.z)), rdf(r.at, v.s) / q, rdf(r.at, v.t) / q};
}
float seen_x(const Seen& s) { return float(s.xy & 0xffff); }
float seen_y(const Seen& s) { return float(s.xy >> 16); }

class DrawQuads : public EffectDraw {
 public:
  // A 64 x 32 texture record for the normalised coordinates.
  TextureRecord* texture() {
    auto* t = emu::console_static<TextureRecord>(1);
    *t = TextureRecord{};
    t->width_log2 = 6;
    t->height_log2 = 5;
    return t;
  }
  // The instance's buffer as four corners.
  void corners(EffectInstance* e, const std::vector<Vec4>& c) {
    auto* v = static_cast<Vec4*>(heap_alloc(game_heap(), 64, 16));
    for (int k = 0; k < 4; ++k) v[k] = c[k];
    e->buffer = emu::to_addr(v);
    e->flags |= kEffectCornerQuad;
  }
};

TEST_F(DrawQuads, TheCornersLieOnASquareTurnedAboutTheVertical) {
  constexpr float r = 88.3875f;  // scale 1000
  struct Case {
    const char* name;
    int16_t angle_y;
    uint16_t rotation;
    Vec4 corner[4];  // offsets from the centre
  };
  const std::vector<Case> cases = {
      {"unturned", 0, 0, {{0, 0, r, 0}, {r, 0, 0, 0}, {-r, 0, 0, 0}, {0, 0, -r, 0}}},
      {"a quarter turn of angle and rotation",
       1000,
       24,
       {{r, 0, 0, 0}, {0, 0, -r, 0}, {0, 0, r, 0}, {-r, 0, 0, 0}}},
      {"the angle wraps",
       -4096 + 2048,
       0,
       {{0, 0, -r, 0}, {-r, 0, 0, 0}, {r, 0, 0, 0}, {0, 0, r, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    EffectInstance* e = make(2, 0, 0, 1000, 1);
    e->scale = 1000;
    e->angle_y = c.angle_y;
    e->rotation = c.rotation;
    e->texture = texture();
    draw();
    const std::vector<Record> rs = records();
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].bucket, bucket_at(1000));
    // Image 1: u 32 to 192 of 64 texels, v 48 to 176 of 32, in 1/16 texel.
    const float u[4] = {0.03125f, 0.1875f, 0.03125f, 0.1875f};
    const float v[4] = {0.09375f, 0.09375f, 0.34375f, 0.34375f};
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      const Seen s = vertex(rs[0], k);
      const Vec4& o = c.corner[k];
      EXPECT_NEAR(seen_x(s), screen(o.x, 1000 + o.z), 1.0f);
      EXPECT_NEAR(seen_y(s), screen(0, 1000 + o.z), 1.0f);
      EXPECT_NEAR(s.z, kDepthScale / (1000 + o.z), 1.0f);
      EXPECT_NEAR(s.s, u[k], 1e-5f);
      EXPECT_NEAR(s.t, v[k], 1e-5f);
    }
  }
}

// A quad whose corner 3 lies behind the camera; the centre and the edge midpoints project.
const std::vector<Vec4> kLostCorner = {
    {-20, 0, 100, 1}, {20, 0, 100, 1}, {-20, 0, 140, 1}, {20, 0, -10, 1}};

TEST_F(DrawQuads, ASplitQuadKeepsTheQuadrantsWhoseMidpointsProject) {
  EffectInstance* e = make(6, 0, 0, 82.5f);
  e->blend = 9;
  corners(e, kLostCorner);
  draw();
  const std::vector<Record> rs = records();
  ASSERT_EQ(rs.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(rs[k].code(), 0x3c400054u | 0x64u << 11) << k;
  EXPECT_EQ(rs[3].code(), 0x38380053u | 0x64u << 11);
  EXPECT_EQ(written(), 3 * 104u + 88u);
  // Quadrant 0: corner 0, the midpoints of edges 0-1 and 0-2, the centre.
  EXPECT_EQ(vertex(rs[0], 0).xy, xy_at(-20, 0, 100));
  EXPECT_EQ(vertex(rs[0], 1).xy, xy_at(0, 0, 100));
  EXPECT_EQ(vertex(rs[0], 2).xy, xy_at(-20, 0, 120));
  EXPECT_EQ(vertex(rs[0], 3).xy, xy_at(0, 0, 82.5f));
  EXPECT_EQ(rs[0].bucket, bucket_at(82.5f));
  // Quadrant 3 without its corner: the midpoints of edges 1-3 and 2-3 and the centre.
  EXPECT_EQ(vertex(rs[3], 0).xy, xy_at(0, 0, 82.5f));
  EXPECT_EQ(vertex(rs[3], 1).xy, xy_at(20, 0, 45));
  EXPECT_EQ(vertex(rs[3], 2).xy, xy_at(0, 0, 65));
  EXPECT_EQ(rs[3].bucket, bucket_at(45));
  // The midpoints take the averaged texture coordinates (image 0: 256 texels of 1/16 each,
  // without a texture record a unit texel).
  EXPECT_NEAR(vertex(rs[3], 1).s, 16.0f, 1e-4f);
  EXPECT_NEAR(vertex(rs[3], 1).t, 8.0f, 1e-4f);
}

TEST_F(DrawQuads, TheWholeTextureSplitKindUsesPaletteZeroAndTheCentreDepthUnsplit) {
  EffectInstance* e = make(7, 0, 0, 200, 3);  // its image number is never read
  e->scale = 1000;
  e->palette = 5;
  draw();
  const std::vector<Record> rs = records();
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rd16(rs[0].at, 22), 0);
  EXPECT_EQ(rs[0].bucket, bucket_at(200));
  const float u[4] = {0, 1, 0, 1}, v[4] = {0, 0, 1, 1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(vertex(rs[0], k).s, u[k], 1e-6f) << k;
    EXPECT_NEAR(vertex(rs[0], k).t, v[k], 1e-6f) << k;
  }
}

TEST_F(DrawQuads, TheFamilyQuadRejectsOnAnyCornerAndTakesTheLargestCornerDepth) {
  struct Case {
    const char* name;
    bool family;
    std::vector<Vec4> corners;
    size_t records;
    uint32_t bytes;
    uint32_t bucket;
  };
  const std::vector<Case> cases = {
      {"kind 2 projects its corners without rejection", false, kLostCorner, 1, 104,
       bucket_at(82.5f)},
      {"the family quad does not", true, kLostCorner, 0, 0, 0},
      {"the family quad with every corner in view",
       true,
       {{-20, 0, 100, 1}, {20, 0, 100, 1}, {-20, 0, 140, 1}, {20, 0, 40, 1}},
       1,
       120,
       bucket_at(40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    EffectInstance* e = make(2, 0, 0, 82.5f);
    corners(e, c.corners);
    if (c.family)
      effect_draw_extra_c(e, 1, 2, 3, 0xdeadbeef);
    else
      draw();
    const std::vector<Record> rs = records();
    ASSERT_EQ(rs.size(), c.records);
    EXPECT_EQ(written(), c.bytes);
    if (c.records == 0) continue;
    EXPECT_EQ(rs[0].bucket, c.bucket);
    if (c.family) {
      EXPECT_EQ(prim_kind(rs[0].code()), 35u);
      EXPECT_EQ(rd32(rs[0].at, 104), 1u);
      EXPECT_EQ(rd32(rs[0].at, 116), 0xdeadbeefu);
    }
  }
}

TEST_F(DrawQuads, AQuadWithACornerBeyondSixteenBitsIsNotDrawn) {
  EffectInstance* e = make(2, 0, 0, 100);
  corners(e, {{-20, 0, 100, 1}, {20, 0, 100, 1}, {-20, 0, 140, 1}, {2000, 0, 15, 1}});
  draw();
  EXPECT_EQ(written(), 0u);
}

// A ring in the x-y plane at z = 1000 (all angles 0): the point at angle a and radius R lies at
// (R sin a, R cos a).
EffectInstance* ring(DrawQuads& t, uint8_t kind, uint8_t exponent, float inner, float width,
                     uint16_t flags = 0) {
  EffectInstance* e = t.make(kind, 0, 0, 1000, 1);
  e->flags |= flags;
  e->blend = 9;
  EXPECT_EQ(effect_draw_buffer_create(e, kind), 1);
  auto* b = emu::to_ptr<RingBuffer>(e->buffer);
  b->segment_exponent = exponent;
  b->inner_radius = inner;
  b->width = width;
  return e;
}

TEST_F(DrawQuads, ARingOfQuadsClosesAtAFullTurn) {
  ring(*this, 12, 3, 20, 50);
  draw();
  const std::vector<Record> rs = records();
  ASSERT_EQ(rs.size(), 8u);
  // Inner start, inner end, outer start, outer end: the last segment ends where the first began.
  EXPECT_EQ(vertex(rs[7], 1).xy, vertex(rs[0], 0).xy);
  EXPECT_EQ(vertex(rs[7], 3).xy, vertex(rs[0], 2).xy);
  EXPECT_EQ(vertex(rs[0], 1).xy, vertex(rs[1], 0).xy);
  EXPECT_NEAR(seen_x(vertex(rs[1], 3)), screen(70, 1000), 1.0f);  // a quarter turn, outer
  // The image runs one texel in from each end, mirrored in every other segment (image 1, u 32
  // to 192, v 48 to 176, without a texture record a unit texel).
  EXPECT_NEAR(vertex(rs[0], 0).s, 48.0f / 16, 1e-4f);
  EXPECT_NEAR(vertex(rs[0], 1).s, 176.0f / 16, 1e-4f);
  EXPECT_NEAR(vertex(rs[1], 0).s, 176.0f / 16, 1e-4f);
  EXPECT_NEAR(vertex(rs[1], 1).s, 48.0f / 16, 1e-4f);
  EXPECT_NEAR(vertex(rs[0], 0).t, 48.0f / 16, 1e-4f);
  EXPECT_NEAR(vertex(rs[0], 2).t, 176.0f / 16, 1e-4f);
}

TEST_F(DrawQuads, TheRingsOuterRadiusAndEdges) {
  struct Case {
    const char* name;
    uint16_t flags;
    uint8_t inner_bottom;
    float outer;
  };
  const std::vector<Case> cases = {
      {"inner + width", 0, 0, 70},
      {"the width itself", kEffectDrawOption, 0, 50},
      {"inner edge at the bottom", 0, 1, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    EffectInstance* e = ring(*this, 12, 2, 20, 50, c.flags);
    emu::to_ptr<RingBuffer>(e->buffer)->inner_bottom = c.inner_bottom;
    draw();
    const std::vector<Record> rs = records();
    ASSERT_EQ(rs.size(), 4u);
    EXPECT_NEAR(seen_y(vertex(rs[0], 0)), screen(20, 1000), 1.0f);
    EXPECT_NEAR(seen_y(vertex(rs[0], 2)), screen(c.outer, 1000), 1.0f);
    EXPECT_NEAR(vertex(rs[0], 0).t, (c.inner_bottom ? 176.0f : 48.0f) / 16, 1e-4f);
    EXPECT_NEAR(vertex(rs[0], 2).t, (c.inner_bottom ? 48.0f : 176.0f) / 16, 1e-4f);
  }
}

TEST_F(DrawQuads, ARingStripIsOneRecordWithTwoVerticesAPoint) {
  struct Case {
    uint8_t exponent;
    uint32_t vertices;
  };
  // The code word counts at most 127 vertices: a finer ring ends there.
  for (const Case& c : {Case{2, 10}, Case{5, 66}, Case{7, 126}, Case{40, 126}}) {
    SCOPED_TRACE(int(c.exponent));
    SetUp();
    ring(*this, 13, c.exponent, 20, 50);
    draw();
    const std::vector<Record> rs = records();
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].code(), (0x64000154u + (c.vertices << 19)) | 0x64u << 11);
    EXPECT_EQ(written(), 24 + 16 * c.vertices);
    const uint8_t* v = rs[0].at + 24;
    EXPECT_EQ(rd16(v, 12), 48);
    EXPECT_EQ(rd16(v, 14), 48);
    EXPECT_EQ(rd16(v + 16, 14), 176);
    EXPECT_EQ(rd16(v + 32, 12), 176);
    EXPECT_EQ(rd16(v + 64, 12), 48);
    EXPECT_EQ(rd32(v + 16, 0), xy_at(0, 70, 1000));
  }
}

EffectInstance* dome(DrawQuads& t, uint8_t rings, uint8_t points, uint8_t ramp = 0) {
  EffectInstance* e = t.make(15, 0, 0, 1000);
  e->blend = 1;
  EXPECT_EQ(effect_draw_buffer_create(e, 15), 1);
  auto* b = emu::to_ptr<DomeBuffer>(e->buffer);
  b->ring_exponent = rings;
  b->segment_exponent = points;
  b->colour_ramp = ramp;
  b->height = 40;
  b->base_radius = 60;
  b->axis = Vec4{0, 1, 0, 0};
  return e;
}

TEST_F(DrawQuads, ADomeIsACrownOfTrianglesAndStripsUpItsSides) {
  EffectInstance* e = dome(*this, 1, 2);
  e->colour = 0x80402010;
  draw();
  const std::vector<Record> rs = records();
  ASSERT_EQ(rs.size(), 8u);
  // Two rings at latitudes 0 and 512; four points a ring at longitudes 0, 1024, ...
  for (int m = 0; m < 4; ++m) {
    SCOPED_TRACE(m);
    const Record& tri = rs[m];
    EXPECT_EQ(tri.code(), 0x4c28004bu | 0x44u << 11);
    EXPECT_EQ(rd32(tri.at, 8), 0x40402010u);  // the top ring, half alpha
    EXPECT_EQ(rd32(tri.at, 16), 0x40402010u);
    EXPECT_EQ(rd32(tri.at, 20), 0x80402010u);  // the apex
    EXPECT_EQ(rd32(tri.at, 40), xy_at(0, 40, 1000));
    const Record& side = rs[4 + m];
    EXPECT_EQ(side.code(), (0x7000004cu + (4u << 19)) | 0x44u << 11);
    EXPECT_EQ(rd32(side.at, 16 + 8), 0x00402010u);  // the base ring: no alpha
    EXPECT_EQ(rd32(side.at, 48 + 8), 0x40402010u);
  }
  EXPECT_EQ(written(), 4 * 48u + 4 * (16 + 4 * 16u));
  // Point 1 of the base ring: longitude 1024, radius 60.
  EXPECT_EQ(rd32(rs[5].at, 16), xy_at(60, 0, 1000));
  const float c45 = std::sqrt(0.5f);
  EXPECT_NEAR(float(rd32(rs[0].at, 32) & 0xffff), screen(60 * c45, 1000), 1.0f);
  EXPECT_NEAR(float(rd32(rs[0].at, 32) >> 16), screen(40 * c45, 1000), 1.0f);
}

TEST_F(DrawQuads, ASideStripStartsAtTheLowestRingWhoseQuadProjects) {
  // Four rings (radius 150 cos latitude) about z = 120: at longitude 1024 the two lowest rings
  // lie outside the view, at 2048 they lie behind the camera or outside it, and so does ring 2.
  EffectInstance* e = dome(*this, 2, 2);
  e->position = Vec4{0, 0, 120, 1};
  e->colour = 0x80402010;
  emu::to_ptr<DomeBuffer>(e->buffer)->base_radius = 150;
  draw();
  const std::vector<Record> rs = records();
  ASSERT_EQ(rs.size(), 6u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(prim_kind(rs[k].code()), 19u) << k;
  for (int k = 4; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(prim_kind(rs[k].code()), 28u);
    EXPECT_EQ(prim_size(rs[k].code()), 4u);
    EXPECT_EQ(rd32(rs[k].at, 16 + 8), 0x40402010u);  // ring 2
    EXPECT_EQ(rd32(rs[k].at, 48 + 8), 0x60402010u);  // ring 3
  }
}

TEST_F(DrawQuads, TheColourRampScalesTheColourInsteadOfTheAlpha) {
  EffectInstance* e = dome(*this, 1, 2, 1);
  e->colour = 0x80402010;
  draw();
  const std::vector<Record> rs = records();
  ASSERT_EQ(rs.size(), 8u);
  EXPECT_EQ(rd32(rs[0].at, 8), 0x80201008u);
  EXPECT_EQ(rd32(rs[4].at, 16 + 8), 0x80000000u);
}

TEST_F(DrawQuads, LargeDomeExponentsAreThoseOfTheScratchGrid) {
  struct Case {
    uint8_t rings, points;
  };
  std::vector<uint32_t> bytes;
  for (const Case& c : {Case{4, 5}, Case{9, 200}}) {
    SetUp();
    dome(*this, c.rings, c.points);
    draw();
    const std::vector<Record> rs = records();
    ASSERT_EQ(rs.size(), 64u);
    EXPECT_EQ(prim_size(rs[63].code()), 32u);
    bytes.push_back(written());
  }
  EXPECT_EQ(bytes[0], bytes[1]);
}

TEST_F(DrawQuads, DrawBuffersAreMadeForTheRingAndDomeKindsOnly) {
  struct Case {
    uint8_t kind;
    int32_t result;
    uint32_t bytes;
  };
  for (const Case& c : {Case{11, 0, 0}, Case{12, 1, 16}, Case{13, 1, 16}, Case{14, 1, 16},
                        Case{15, 1, 32}, Case{16, 0, 0}}) {
    SCOPED_TRACE(int(c.kind));
    SetUp();
    // A block left dirty where the buffer will be carved.
    void* dirty = heap_alloc(game_heap(), 64, 16);
    std::memset(dirty, 0xee, 64);
    heap_free(game_heap(), dirty);
    EffectInstance* e = make(0, 0, 0, 1000);
    e->buffer = 0x1230;
    const uint32_t before = heap_largest_free(game_heap());
    EXPECT_EQ(effect_draw_buffer_create(e, c.kind), c.result);
    if (c.result == 0) {
      EXPECT_EQ(e->buffer, 0x1230u);
      EXPECT_EQ(e->draw_kind, 0);
      EXPECT_EQ(heap_largest_free(game_heap()), before);
      continue;
    }
    EXPECT_EQ(e->draw_kind, c.kind);
    const uint8_t* b = emu::to_ptr<uint8_t>(e->buffer);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(e->buffer % 16, 0u);
    for (uint32_t i = 0; i < c.bytes; ++i) ASSERT_EQ(b[i], 0) << i;
  }
}

TEST_F(DrawQuads, ABufferFromAFullHeapIsNull) {
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapAt), 64);
  while (heap_alloc(game_heap(), 16, 16)) {
  }
  EffectInstance* e = make(0, 0, 0, 1000);
  e->buffer = 0x1230;
  EXPECT_EQ(effect_draw_buffer_create(e, 12), 0);
  EXPECT_EQ(e->buffer, 0u);
}

}  // namespace

/*
 * Builds effect instances in a fresh frame, draws them and checks the packet records that result,
 * byte by byte. An instance comes from make(), a particle pool or trail is attached where its kind
 * needs one, and draw() runs the program's pass. records() then walks the main list and returns
 * what was written in address order, so expectations are listed in drawing order. Two routines
 * outside that pass, and the test of the arena's end, are called directly. Tests with a table run
 * SetUp() again for each case, which restarts the arena and lists, so instances and record
 * pointers must not be carried from one case to the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "effect_draw_support.h"
#include "game/effect/trail_buffer.h"

namespace {

using namespace drawtest;

// Pool of `type` with one particle per point list, points from `points` (all particles alike).
ParticlePool* pool_with(EffectInstance* e, uint8_t type, uint16_t count) {
  EXPECT_EQ(particle_pool_create(e, type, count), 1);
  // The instance keeps its buffer as a console address, which has to be translated before the host
  // can use it.
  return emu::to_ptr<ParticlePool>(e->buffer);
}

// Takes one particle from the pool and fills in its life and points. The copy has no bound of its
// own, so the list must not be longer than the pool's type holds: the tests here give 2 points for
// type 0, 3 for type 1, 5 for type 2 and 9 for type 3.
StreakParticle* streak(ParticlePool* pool, uint8_t life, const std::vector<Vec4>& points) {
  auto* p = reinterpret_cast<StreakParticle*>(particle_alloc(pool));
  p->head.life = life;
  Vec4* at = p->point;
  for (size_t k = 0; k < points.size(); ++k) at[k] = points[k];
  return p;
}

// Fills a sprite particle with fixed defaults, palette 3 and scale 4096 among them, and returns it
// so that a test can override a single field afterwards. `frame` is a console address, normally
// from frame_list(). Later checks rely on the palette value.
SpriteParticle* sprite(ParticlePool* pool, uint32_t frame, const Vec4& at, uint32_t colour,
                       uint8_t turned = 0, uint8_t blend = 1) {
  auto* p = reinterpret_cast<SpriteParticle*>(particle_alloc(pool));
  p->turned = turned;
  p->blend = blend;
  p->palette = 3;
  p->frame = emu::cptr<EffectFrameRecord>(frame);
  p->colour = colour;
  p->scale = 4096;
  p->rotation = 0;
  p->position = at;
  return p;
}

class DrawKinds : public EffectDraw {};

TEST_F(DrawKinds, RecordsFromTheDrawPassCarryTheirCodeFixedAlphaSizeAndBucket) {
  struct Expect {
    uint32_t code;
    // The fixed alpha is compared with byte 15 of the record.
    uint8_t fixed;
    uint32_t size;
    uint32_t bucket;
  };
  struct Case {
    const char* name;
    std::function<void(DrawKinds&)> make;
    std::vector<Expect> records;
  };
  constexpr uint32_t kSel9 = 0x64u << 11;  // mode 9: selector 0x64, fixed 0x70
  constexpr uint32_t kSel1 = 0x44u << 11;  // mode 1: selector 0x44, fixed 0
  const uint32_t b1000 = bucket_at(1000);
  const std::vector<Case> cases = {
      {"kind 0, mode 9",
       [](DrawKinds& t) { t.make(0, 0, 0, 1000)->blend = 9; },
       {{0x24380156 | kSel9, 0x70, 56, b1000}}},
      {"kind 1, mode 1",
       [](DrawKinds& t) { t.make(1, 0, 0, 1000)->blend = 1; },
       {{0x28380154 | kSel1, 0, 56, b1000}}},
      {"kind 8",
       [](DrawKinds& t) {
         EffectInstance* e = t.make(8, 0, 0, 0);
         e->blend = 9;
         // The expected bucket is that of the first point, at z 1000, although the second point at
         // 500 is nearer.
         streak(pool_with(e, 0, 4), 100, {{0, 0, 1000, 1}, {10, 0, 500, 1}});
       },
       {{0x48200049 | kSel9, 0x70, 40, b1000}}},
      {"kind 9",
       [](DrawKinds& t) {
         EffectInstance* e = t.make(9, 0, 0, 0);
         e->blend = 9;
         // The head again decides the bucket, not the nearest point at z 100. The size is a
         // 16-byte header and 16 bytes for each of the three vertices.
         streak(pool_with(e, 1, 4), 100, {{0, 0, 1000, 1}, {0, 0, 200, 1}, {0, 0, 100, 1}});
       },
       {{0x6c18004a | kSel9, 0x70, 16 + 3 * 16, b1000}}},
      {"kind 11, one upright and one turned particle",
       [](DrawKinds& t) {
         // The instance's own blend is not set here, since each particle brings its own: 9 and 1
         // give the two different selectors below. The turned particle takes the same code as kind
         // 1.
         EffectInstance* e = t.make(11, 0, 0, 0);
         ParticlePool* pool = pool_with(e, 6, 4);
         sprite(pool, t.frame_list(1), {0, 0, 1000, 1}, 0x80ffffff, 0, 9);
         sprite(pool, t.frame_list(1), {0, 0, 100, 1}, 0x80ffffff, 1, 1);
       },
       {{0x24380156 | kSel9, 0x70, 56, b1000}, {0x28380154 | kSel1, 0, 56, bucket_at(100)}}},
      // Near the camera the centre and the nearest corner fall in different buckets: kind 2
      // takes the centre's, kind 6 the largest corner depth.
      {"kind 2 at the centre's depth",
       [](DrawKinds& t) {
         EffectInstance* e = t.make(2, 0, 0, 200);
         e->blend = 9;
         e->scale = 1000;
       },
       {{0x3c400054 | kSel9, 0x70, 104, bucket_at(200)}}},
      {"kind 6 at the nearest corner's depth",
       [](DrawKinds& t) {
         // The nearest corner lies at z 200 - 88.3875 = 111.6125, a depth of about 5734 and so
         // bucket 89, while the centre's depth of 3200 would give bucket 50.
         EffectInstance* e = t.make(6, 0, 0, 200);
         e->blend = 9;
         e->scale = 1000;
       },
       {{0x3c400054 | kSel9, 0x70, 104, bucket_at(200 - 1000 * 0.0883875f)}}},
      {"kind 12, four segments",
       [](DrawKinds& t) {
         EffectInstance* e = t.make(12, 0, 0, 1000);
         e->blend = 9;
         ASSERT_EQ(effect_draw_buffer_create(e, 12), 1);
         auto* b = emu::to_ptr<RingBuffer>(e->buffer);
         // The exponent is a power of two: 2 gives four segments and so four quad records. The
         // ring is flat at z 1000, which puts them in one bucket.
         b->segment_exponent = 2;
         b->inner_radius = 10;
         b->width = 10;
       },
       std::vector<Expect>(4, {0x3c400054 | kSel9, 0x70, 104, b1000})},
      // One ring of four points at z 260, 200, 140 and 200 below an apex at z 200: each crown
      // triangle at its nearest point.
      {"kind 15, a crown of four triangles",
       [](DrawKinds& t) {
         EffectInstance* e = t.make(15, 0, 0, 200);
         e->blend = 9;
         ASSERT_EQ(effect_draw_buffer_create(e, 15), 1);
         auto* b = emu::to_ptr<DomeBuffer>(e->buffer);
         // Triangle m joins ring points m and m + 1 to the apex. With the points at z 260, 200,
         // 140 and 200, the nearest depths are 200, 140, 140 and 200, in the order expected below.
         b->segment_exponent = 2;
         b->height = 40;
         b->base_radius = 60;
         b->axis = Vec4{0, 1, 0, 0};
       },
       {{0x4c28004b | kSel9, 0x70, 48, bucket_at(200)},
        {0x4c28004b | kSel9, 0x70, 48, bucket_at(140)},
        {0x4c28004b | kSel9, 0x70, 48, bucket_at(140)},
        {0x4c28004b | kSel9, 0x70, 48, bucket_at(200)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture has already been set up once for the test. Running it again empties the arena
    // and lists, so record counts and written() start from zero for this case.
    SetUp();
    c.make(*this);
    draw();
    const std::vector<Record> rs = records();
    ASSERT_EQ(rs.size(), c.records.size());
    uint32_t total = 0;
    for (size_t i = 0; i < rs.size(); ++i) {
      // A record's size is measured as the distance to the next one, or to the packet cursor for
      // the last. This works because records() sorts by address.
      const uint32_t next = i + 1 < rs.size() ? rs[i + 1].addr : g_System.packet_cursor;
      EXPECT_EQ(rs[i].code(), c.records[i].code) << i;
      EXPECT_EQ(rs[i].at[15], c.records[i].fixed) << i;
      EXPECT_EQ(next - rs[i].addr, c.records[i].size) << i;
      EXPECT_EQ(rs[i].bucket, c.records[i].bucket) << i;
      // The link word carries its top bit as a flag, which records() masks off before following
      // the link.
      EXPECT_EQ(rd32(rs[i].at, 0) >> 31, 1u);
      total += c.records[i].size;
    }
    // The distances above start at the first record, so this total also catches bytes written
    // ahead of it.
    EXPECT_EQ(written(), total);
  }
}

TEST_F(DrawKinds, ASpriteRecordHoldsTheImageWordsScaleAngleAndScreenPoint) {
  EffectInstance* e = make(0, 100, -50, 1000, 1);
  e->palette = 7;
  e->scale = 0x1234;
  e->rotation = 1;
  e->texture = emu::cptr<TextureRecord>(0x123450);
  draw();
  const std::vector<Record> rs = records();
  ASSERT_EQ(rs.size(), 1u);
  const uint8_t* r = rs[0].at;
  EXPECT_EQ(rd32(r, 8), e->colour);
  EXPECT_EQ(rd32(r, 16), 0x123450u);
  EXPECT_EQ(rd16(r, 20), 0);
  EXPECT_EQ(rd16(r, 22), 7);
  const uint8_t* img = image_record(1);
  // The image's three words change order in the record: words 1 and 2 come first and word 0
  // follows them.
  EXPECT_EQ(rd32(r, 24), rd32(img, 4));
  EXPECT_EQ(rd32(r, 28), rd32(img, 8));
  EXPECT_EQ(rd32(r, 32), rd32(img, 0));
  EXPECT_EQ(rd16(r, 36), 0x1234);
  EXPECT_EQ(rd16(r, 38), 1);
  EXPECT_EQ(int32_t(rd32(r, 40)), at(100, -50, 1000).x);
  EXPECT_EQ(int32_t(rd32(r, 44)), at(100, -50, 1000).y);
  // The exact checks use the program's own projection, so this one works the point out separately:
  // (512 * 100 / 1000 + 2048) * 16 = 33587.2.
  EXPECT_NEAR(int32_t(rd32(r, 40)), screen(100, 1000), 1);
  EXPECT_EQ(int32_t(rd32(r, 48)), depth_at(1000));
  EXPECT_NEAR(rdf(r, 52), 0.001f, 1e-6f);
}

TEST_F(DrawKinds, TheFamilySpritesAppendTheirFourWords) {
  struct Case {
    void (*routine)(EffectInstance*, uint32_t, uint32_t, uint32_t, uint32_t);
    uint32_t code;
  };
  for (const Case& c : {Case{effect_draw_extra_a, 0x94380156u | 0x44u << 11},
                        Case{effect_draw_extra_b, 0x98380154u | 0x44u << 11}}) {
    SetUp();
    EffectInstance* e = make(0, 0, 0, 1000);
    e->blend = 1;
    // The four words differ from one another, so a swapped pair would show. They follow the usual
    // 56-byte sprite, which makes 72 bytes.
    c.routine(e, 0x00010002, 0xfffe0003, 4, 5);
    const std::vector<Record> rs = records();
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].code(), c.code);
    EXPECT_EQ(written(), 72u);
    EXPECT_EQ(rd32(rs[0].at, 56), 0x00010002u);
    EXPECT_EQ(rd32(rs[0].at, 60), 0xfffe0003u);
    EXPECT_EQ(rd32(rs[0].at, 64), 4u);
    EXPECT_EQ(rd32(rs[0].at, 68), 5u);
  }
}

TEST_F(DrawKinds, CullsWriteNothingAndLeaveTheCursor) {
  struct Case {
    const char* name;
    float x, z;
    uint16_t flags;
    bool drawn;
  };
  // The distance is measured over x and z together: (60, 90) is about 108 from the eye and (60,
  // 70) about 92. Both stay on their side of the range of 100 even if the culling radius of 2 is
  // added or taken away.
  const std::vector<Case> cases = {
      {"behind the camera", 0, -200, 0, false},
      {"in front", 0, 200, 0, true},
      {"wholly outside the view", 5000, 200, 0, false},
      {"60 east, 90 north of the eye, range 100", 60, 90, kEffectDistanceCull, false},
      {"60 east, 70 north of the eye, range 100", 60, 70, kEffectDistanceCull, true},
      {"the same beyond the range without the flag", 60, 90, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    effect_set_draw_range(100);
    EffectInstance* e = make(0, c.x, 0, c.z);
    e->flags |= c.flags;
    e->scale = 64;  // a culling radius of 2
    draw();
    EXPECT_EQ(records().size(), c.drawn ? 1u : 0u);
    EXPECT_EQ(written(), c.drawn ? 56u : 0u);
  }
}

TEST_F(DrawKinds, StripVertexAlphasFallFromTheLifeToNothing) {
  struct Case {
    uint8_t kind, type;
    uint32_t n;
    uint8_t life;
    std::vector<uint32_t> alphas;
  };
  // Vertex k of n has alpha life * (n - 1 - k) / (n - 1), rounded down. For kind 17 with life 255,
  // vertex 1 gets 255 * 7 / 8 = 223.
  const std::vector<Case> cases = {
      {9, 1, 3, 200, {200, 100, 0}},
      {10, 2, 5, 200, {200, 150, 100, 50, 0}},
      {17, 3, 9, 255, {255, 223, 191, 159, 127, 95, 63, 31, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    SetUp();
    EffectInstance* e = make(c.kind, 0, 0, 0);
    std::vector<Vec4> points;
    for (uint32_t k = 0; k < c.n; ++k) points.push_back({float(k), 0, 500.0f + 10 * k, 1});
    streak(pool_with(e, c.type, 2), c.life, points);
    draw();
    const std::vector<Record> rs = records();
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(prim_size(rs[0].code()), c.n);
    EXPECT_EQ(rs[0].bucket, bucket_at(500));
    for (uint32_t k = 0; k < c.n; ++k) {
      // Vertices follow a 16-byte header and take 16 bytes each: xy, depth, then colour at offset
      // 8. The colour keeps the instance's low 24 bits, but its alpha comes from the particle's
      // life.
      const uint8_t* v = rs[0].at + 16 + 16 * k;
      EXPECT_EQ(rd32(v, 8), (e->colour & 0xffffff) | c.alphas[k] << 24) << k;
      EXPECT_EQ(rd32(v, 0), xy_at(float(k), 0, 500.0f + 10 * k)) << k;
      EXPECT_EQ(int32_t(rd32(v, 4)), depth_at(500.0f + 10 * k)) << k;
    }
  }
}

TEST_F(DrawKinds, AStripWithAnyPointRejectedIsSkipped) {
  EffectInstance* e = make(9, 0, 0, 0);
  ParticlePool* pool = pool_with(e, 1, 3);
  streak(pool, 90, {{0, 0, 500, 1}, {0, 0, 400, 1}, {0, 0, -10, 1}});
  streak(pool, 90, {{0, 0, 500, 1}, {0, 0, 400, 1}, {0, 0, 300, 1}});
  draw();
  EXPECT_EQ(records().size(), 1u);
  // One strip of 16 + 3 * 16 bytes: the rejected one leaves no partial record in the arena, even
  // though its first two points project.
  EXPECT_EQ(written(), 64u);
}

TEST_F(DrawKinds, ALineFadesFromTheLifeAtItsHeadToBlackAtItsTail) {
  struct Case {
    uint16_t area;
    size_t lines;
  };
  // The area decides whether lines are drawn at all: the same three particles give nothing in
  // areas 0x100 and 0x101.
  for (const Case& c : {Case{0x100, 0}, Case{0x101, 0}, Case{0x102, 2}}) {
    SCOPED_TRACE(c.area);
    SetUp();
    g_AreaState.area = c.area;
    EffectInstance* e = make(8, 0, 0, 0);
    ParticlePool* pool = pool_with(e, 0, 4);
    streak(pool, 77, {{0, 0, 1000, 1}, {0, 0, -50, 1}});  // a tail behind the camera still draws
    streak(pool, 10, {{0, 0, -5, 1}, {0, 0, 400, 1}});    // a rejected head does not
    streak(pool, 33, {{20, 0, 500, 1}, {40, 0, 400, 1}});
    draw();
    const std::vector<Record> rs = records();
    ASSERT_EQ(rs.size(), c.lines);
    if (c.lines == 0) continue;
    EXPECT_EQ(rd32(rs[0].at, 32), (e->colour & 0xffffff) | 77u << 24);
    EXPECT_EQ(rd32(rs[0].at, 36), 0u);
    // Record 1 belongs to the third particle, because the second was rejected and wrote nothing.
    EXPECT_EQ(rd32(rs[1].at, 16), xy_at(20, 0, 500));
    EXPECT_EQ(int32_t(rd32(rs[1].at, 20)), depth_at(500));
    EXPECT_EQ(rd32(rs[1].at, 24), xy_at(40, 0, 400));
    EXPECT_EQ(int32_t(rd32(rs[1].at, 28)), depth_at(400));
  }
}

TEST_F(DrawKinds, PoolSpritesTakeTheirOwnLookAndSkipTheHiddenAndTheBroken) {
  EffectInstance* e = make(11, 0, 0, 0);
  e->texture = emu::cptr<TextureRecord>(0x123450);
  ParticlePool* pool = pool_with(e, 4, 8);
  // Each particle has its own alpha and depth, so the records that come out can be traced to the
  // particles that made them.
  sprite(pool, frame_list(1), {0, 0, 1000, 1}, 0x00ffffff);                   // alpha 0
  sprite(pool, frame_list(1), {0, 0, 900, 1}, 0x10ffffff, 0, 16);             // no such blend
  sprite(pool, frame_list(3), {0, 0, 800, 1}, 0x20ffffff);                    // image past the blob
  sprite(pool, frame_list(1) - 4000, {0, 0, 700, 1}, 0x30ffffff);             // frame off the blob
  sprite(pool, frame_list(1), {0, 0, 600, 1}, 0x40ffffff, 1, 9)->scale = 77;  // drawn, turned
  sprite(pool, frame_list(2), {0, 0, 500, 1}, 0x50ffffff, 0, 1);              // drawn, upright
  draw();
  const std::vector<Record> rs = records();
  ASSERT_EQ(rs.size(), 2u);
  EXPECT_EQ(prim_kind(rs[0].code()), 10u);
  EXPECT_EQ(rd32(rs[0].at, 8), 0x40ffffffu);
  EXPECT_EQ(rs[0].at[15], 0x70);
  // Palette 3 is the particle's, as set by sprite(), whereas the texture checked next is the
  // instance's.
  EXPECT_EQ(rd16(rs[0].at, 22), 3);
  EXPECT_EQ(rd32(rs[0].at, 16), 0x123450u);
  EXPECT_EQ(rd16(rs[0].at, 36), 77);
  EXPECT_EQ(rd32(rs[0].at, 28), rd32(image_record(1), 8));
  EXPECT_EQ(prim_kind(rs[1].code()), 9u);
  EXPECT_EQ(rd32(rs[1].at, 28), rd32(image_record(2), 8));
  EXPECT_EQ(int32_t(rd32(rs[1].at, 48)), depth_at(500));
}

TEST_F(DrawKinds, NoRecordPassesTheArenaEnd) {
  EffectInstance* e = make(11, 0, 0, 0);
  ParticlePool* pool = pool_with(e, 6, 1024);
  for (int i = 0; i < 1024; ++i) sprite(pool, frame_list(1), {0, 0, 1000, 1}, 0x80ffffff);
  // Room for 17 records and 48 spare bytes: an eighteenth would end at 18 * 56 = 1008, past the
  // limit of 1000.
  const uint32_t end = arena_start + 1000;
  g_System.packet_end = end;
  // The bytes after the limit are painted before drawing, so that a write beyond the end shows up
  // even if the cursor is left where it should be.
  std::memset(emu::to_ptr<uint8_t>(end), 0xa5, 256);
  effect_draw_pool_sprites(e);
  EXPECT_EQ(records().size(), 17u);  // 17 x 56 = 952
  EXPECT_EQ(g_System.packet_cursor, arena_start + 17 * 56);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(emu::to_ptr<uint8_t>(end)[i], 0xa5) << i;
}

TEST_F(DrawKinds, ABlendModeAboveFifteenOrAnImagePastTheBlobDrawsNothing) {
  struct Case {
    const char* name;
    uint8_t kind, blend;
    uint32_t list;
  };
  const std::vector<Case> cases = {
      {"kind 0, mode 15", 0, 15, 0},   {"kind 0, mode 16", 0, 16, 0},
      {"kind 1, mode 200", 1, 200, 0}, {"kind 0, image 7 of 3", 0, 1, 3},
      {"kind 2, mode 16", 2, 16, 0},   {"kind 2, image 7 of 3", 2, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    EffectInstance* e = make(c.kind, 0, 0, 1000, c.list);
    e->blend = c.blend;
    draw();
    // Mode 15 is the last one that draws. The image cases use the valid mode 1, so it is the image
    // number alone that stops them.
    EXPECT_EQ(records().size(), c.blend == 15 ? 1u : 0u);
  }
}

TEST_F(DrawKinds, KindFourteenDrawsNothing) {
  EffectInstance* e = make(14, 0, 0, 1000);
  // The buffer has to exist for the test to mean anything: kind 14 draws nothing even when it has
  // one.
  ASSERT_EQ(effect_draw_buffer_create(e, 14), 1);
  draw();
  EXPECT_EQ(written(), 0u);
}

// A spline trail of n points whose drawn count is c, points 0..n along +x at z = 1000.
TrailBuffer* spline_trail(EffectInstance* e, uint8_t n, uint8_t c, uint8_t tail) {
  // The settings are packed a byte each: kind 21 lowest, then n, then the tail, then 1. For n = 5
  // and no tail the word is 0x01000515.
  EXPECT_EQ(trail_create(e, 21u | uint32_t(n) << 8 | uint32_t(tail) << 16 | 1u << 24), 1);
  auto* t = emu::to_ptr<TrailBuffer>(e->buffer);
  // The bound is inclusive because a trail of n segments has n + 1 points.
  for (uint32_t k = 0; k <= n; ++k) t->points.get()[k] = Vec4{30.0f * float(k), 0, 1000, 1};
  t->drawn = c;
  return t;
}

TEST_F(DrawKinds, KindTwentyOneStringsTenTurnedSpritesASegment) {
  EffectInstance* e = make(21, 0, 0, 0);
  e->colour = 0x80102030;
  e->rotation = 100;
  spline_trail(e, 5, 3, 0);
  draw();
  const std::vector<Record> rs = records();
  ASSERT_EQ(rs.size(), 30u);
  // The points lie on a line, so the cubic is the line: segment i covers x from 30 i.
  const int32_t alphas[4] = {128, 85, 42, 0};
  // Three drawn segments of ten sprites each. The alphas at the segment ends fall by thirds from
  // the instance's 128, rounded down, and the last is 0.
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    const int seg = i / 10, k = i % 10;
    EXPECT_EQ(prim_kind(rs[i].code()), 10u);
    // The angle grows by the instance's rotation with every sprite and does not start again at a
    // new segment.
    EXPECT_EQ(rd16(rs[i].at, 38), 100 * i);
    // The alpha is blended in integers between the segment's two ends. Sprite 15 is halfway along
    // segment 1: (5 * 42 + 5 * 85) / 10 = 63.
    const uint32_t a = uint32_t((k * alphas[seg + 1] + (10 - k) * alphas[seg]) / 10);
    EXPECT_EQ(rd32(rs[i].at, 8), 0x102030u | a << 24);
  }
  EXPECT_EQ(int32_t(rd32(rs[0].at, 40)), at(0, 0, 1000).x);
  // Sprites 10 and 20 open segments 1 and 2, a third and two thirds along the 90 units drawn. The
  // tolerance covers the rounded fractions.
  EXPECT_NEAR(int32_t(rd32(rs[10].at, 40)), screen(0.333f * 90, 1000), 2);
  EXPECT_NEAR(int32_t(rd32(rs[20].at, 40)), screen(0.666f * 90, 1000), 2);
}

TEST_F(DrawKinds, KindTwentyOneWithoutADrawnCountDrawsNothing) {
  EffectInstance* e = make(21, 0, 0, 0);
  // All the points are filled in as before, so only the drawn count of 0 keeps the trail from
  // appearing.
  spline_trail(e, 5, 0, 0);
  draw();
  EXPECT_EQ(written(), 0u);
}

}  // namespace

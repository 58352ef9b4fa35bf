/*
 * Checks the two kinds of streamers, the player's ribbons and the enemy's strands: how their
 * points are set up and moved, and which strip records they draw. The fixture builds a scene with
 * simple screen and clip matrices, a player skeleton and registered texture sets, so that screen
 * positions can be worked out by hand. An update pins the first points to joint 12 of the model
 * and steps the rest. A draw links one record into a depth bucket of the main primitive list, and
 * the tests read its bytes from there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_pause.h"
#include "class/c_pchain.h"
#include "class/c_prim_list.h"
#include "class/c_trail.h"
#include "class/c_vram.h"
#include "expect_near.h"
#include "pchain_skeleton.h"
#include "sdk/vu0_math.h"

namespace {

using namespace pchain_test;

constexpr uint32_t kEnemyAt = 0x00340000;
constexpr uint32_t kEnemyBufferAt = 0x00350000;
constexpr uint32_t kEnemyChunkAt = 0x00280000;
constexpr uint32_t kSetAt = 0x00600000;
constexpr uint16_t kCharacterBytes = 0x0102;  // character 2, the byte after it 1
// Buckets are 64 depth units wide, so depth 125 falls into bucket 1.
constexpr uint32_t kBucket = 125 >> 6;        // of depth (0 + 1000) / 8
constexpr float kQ = 0.125f;

// The records are raw bytes, so the readers copy values out instead of casting the pointer.
float rd_f(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}
uint32_t rd32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
// Read as unsigned and widened, since 12.4 screen positions lie around 32768 and would turn
// negative as signed 16-bit values. The result can be subtracted without wrapping.
int32_t rd16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

class TrailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(system_reset());
    install_scene();
    trails_reset();
    for (PrimList& l : g_PrimLists) prim_list_clear(&l);
    // The set-up draws random numbers; a fixed seed makes each run the same.
    mt_seed(1234);
    player = skeleton(16, Vec4{0, -4, 0, 0});
    g_scene.player_model = kModelAt;
    g_scene.focal = 430.7f;
    g_scene.character_bytes = kCharacterBytes;
    // Screen: (x + 16384) / 8 + (2048 in 12.4: 32768), depth (z + 1000) / 8, w = 8 (q =
    // 0.125); clip box of +-1000.
    Vu0SetMatrixRows(CameraScreenMatrix, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},
                     {16384, 16384, 1000, 8});
    Vu0SetMatrixRows(CameraClipMatrix, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1000});
    CameraDepthRow = Vec4{};
    vram_init();
    vram_clut_area_define(0, 0xe70, 0x3c);
    vram_clut_area_define(1, 0xf80, 0x180);
    vram_tex_area_define(8, 0x1180, 0x300, 0);
    vram_tex_area_define(1, 0x2480, 0x1b80, 1);
    const fixture::Bytes set = fixture::texture_set({{{4, 4}, {4, 4}, {4, 4}, {4, 4}}});
    for (uint32_t i = 0; i < 4; ++i) {
      std::memcpy(emu::to_ptr<uint8_t>(kSetAt + 0x1000 * i), set.data(), set.size());
      const uint32_t area = i == 0 ? 8 : 1;
      // Set 0 gets the id 0x10200, made from the character bytes. The other three get 0x80000D,
      // 0x81000D and 0x82000D.
      const uint32_t id = i == 0 ? uint32_t(kCharacterBytes) << 8 : 0x80000D + (i - 1) * 0x10000;
      textures[i] =
          vram_register_set(emu::to_ptr<uint8_t>(kSetAt + 0x1000 * i), area, id, kVramLookUpOnly);
      ASSERT_NE(textures[i], nullptr);
    }
  }
  void TearDown() override { physics_scene_install(nullptr); }
  // Builds a second skeleton at its own addresses and makes it the scene's object. The fixture
  // leaves it out, so a test that needs strands has to call this.
  Model* enemy() {
    Model* m = skeleton(16, Vec4{0, -4, 0, 0}, kEnemyAt, kEnemyBufferAt, kEnemyChunkAt);
    g_scene.object_model = kEnemyAt;
    return m;
  }
  // The record drawn at a bucket, or null.
  static const uint8_t* record_at(uint32_t bucket) {
    const uint32_t* b = emu::to_ptr<uint32_t>(g_PrimLists[kPrimListMain].current);
    const uint32_t word = b[bucket];
    // An empty bucket holds the address of the bucket after it: bucket 1 then holds the list start
    // + 8. Another value is the address of a record.
    if (word == g_PrimLists[kPrimListMain].current + 4 * (bucket + 1)) return nullptr;
    return emu::to_ptr<uint8_t>(word);
  }
  // Counts buckets in use, not records: two records in the same bucket count as one.
  static int drawn() {
    int n = 0;
    for (uint32_t i = 0; i < 1024; ++i) n += record_at(i) != nullptr;
    return n;
  }
  template <int N>
  static void line(TrailPoints<N>& t, float spacing, float z = 0.0f) {
    for (int i = 0; i < N; ++i) t.points[i] = Vec4{spacing * i, 0.0f, z, 1.0f};
  }
  Model* player = nullptr;
  TextureRecord* textures[4] = {};
};

TEST_F(TrailTest, AnchorPointsFollowJoint12WithoutVelocity) {
  ribbon_init_all(0);
  ribbon_player_on();
  for (int i = 0; i < kRibbonCount; ++i) {
    // The length repeats after four ribbons: 1.7, 2.2, 2.7, 3.2, then 1.7 again.
    EXPECT_FLOAT_EQ(g_Ribbons[i].segment, float((i & 3) + 1) * 0.5f + 1.2f);
    EXPECT_NEAR(calc_vec_length(g_Ribbons[i].direction), 8.0f, 1e-4f);
    EXPECT_GE(g_Ribbons[i].anchor.y, 6.0f);
    EXPECT_EQ(g_Ribbons[i].count, 20);
  }
  Mat4& m = world(player, 12);
  for (int frame = 0; frame < 5; ++frame) {
    g_System.frame_count = uint32_t(frame);
    // The joint turns and moves in each frame, so a point left at its old place would miss the
    // expected position.
    Vu0RotateMatrixY(m, m, 0.3f);
    m.row[3] = Vec4{10.0f * frame, -20.0f, 5.0f, 1.0f};
    ribbon_update_all();
    for (const TrailRibbon& r : g_Ribbons) {
      Vec4 p0, b;
      Vu0ApplyMatrix(p0, m, r.anchor);
      Vu0ApplyMatrix(b, m, r.direction);
      test::expect_vec_near(r.points[0], Vec4{p0.x, p0.y, p0.z, 1});
      // The turned direction is added to point 0 as an offset. The velocities stay zero although
      // the points travel, because both are placed and not stepped.
      test::expect_vec_near(r.points[1], Vec4{p0.x + b.x, p0.y + b.y, p0.z + b.z, 1});
      EXPECT_EQ(r.velocities[0], Vec4{});
      EXPECT_EQ(r.velocities[1], Vec4{});
    }
  }
  EXPECT_NE(g_Ribbons[0].velocities[5], Vec4{});
  // While the world is frozen they are carried but not stepped.
  pause_source_set(kPauseE, kFreezeWorld);
  const Vec4 p5 = g_Ribbons[3].points[5];
  // Point 0 must follow this jump even in the frozen world, while point 5 stays where it was.
  m.row[3].x += 50.0f;
  ribbon_update_all();
  EXPECT_EQ(g_Ribbons[3].points[5], p5);
  // Without the joint's position, what remains is the anchor turned by the joint's three axis
  // rows.
  EXPECT_NEAR(g_Ribbons[3].points[0].x - m.row[3].x,
              (m.row[0].x * g_Ribbons[3].anchor.x + m.row[1].x * g_Ribbons[3].anchor.y +
               m.row[2].x * g_Ribbons[3].anchor.z),
              1e-3f);
  pause_source_clear(kPauseE, kFreezeWorld);
}

TEST_F(TrailTest, RibbonStripRecord) {
  ribbon_init_all(0);
  ribbon_player_on();
  TrailRibbon& r = g_Ribbons[0];
  // Replaces the points with a straight line along x, 10 units apart, so the results do not depend
  // on the random set-up.
  line(r, 10.0f);
  ribbon_draw(&r);
  // Point 0's depth: (0 + 1000) / 8 = 125, bucket 125 >> 6.
  const uint8_t* rec = record_at(kBucket);
  ASSERT_NE(rec, nullptr);
  // The top bits count the vertices: 20 points with two vertices each are 40.
  EXPECT_EQ(rd32(rec + 4), (40u << 20) | 0x68022054u);
  EXPECT_EQ(rd32(rec + 8), 0x7f808080u);
  EXPECT_EQ(rec[15], 0);
  EXPECT_EQ(rd32(rec + 16), emu::to_addr(textures[0]));
  EXPECT_EQ(rd16(rec + 20), 3);
  EXPECT_EQ(rd16(rec + 22), 1);  // the enable value 0 picks palette 1
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    // After a 24-byte head come 48 bytes per point, vertex A and then vertex B. Within a vertex, x
    // is at 0, y at 2, depth at 4, q at 12 and the texture coordinates at 16 and 20.
    const uint8_t* a = rec + 24 + 48 * i;
    const uint8_t* b = a + 24;
    const float q = rd_f(a + 12);
    EXPECT_NEAR(q, kQ, 1e-6f);
    // Texture coordinates are stored multiplied by q, so they are divided by it before the check.
    EXPECT_NEAR(rd_f(a + 16) / q, 0.2f, 1e-6f);
    EXPECT_NEAR(rd_f(b + 16) / q, 1.0f, 1e-6f);
    // The first point is a special case with 0. From there the value jumps to 0.5213 at point 1
    // and climbs to 0.995 at point 19.
    const float t = i == 0 ? 0.0f : (1.0f + i / 19.0f - 0.01f) * 0.5f;
    EXPECT_NEAR(rd_f(a + 20) / q, t, 1e-6f);
    EXPECT_NEAR(rd_f(b + 20) / q, t, 1e-6f);
    EXPECT_NEAR(int32_t(rd32(a + 4)), 125, 1);
    // Across a segment along +x the strip opens along y: A below, B above, x on the point.
    const int32_t x = 2048 * 16 + 20 * i;
    // The focal length 430.7 counts as 430 here, giving 4128. The full value would give about
    // 4134, outside the tolerance of 1.
    const int32_t h = int32_t(430 * kQ * 4.8f * 16.0f);
    EXPECT_NEAR(rd16(a), x, 1);
    EXPECT_NEAR(rd16(b), x, 1);
    EXPECT_NEAR(rd16(a + 2), 2048 * 16 - h, 1);
    EXPECT_NEAR(rd16(b + 2), 2048 * 16 + h, 1);
  }
  EXPECT_NEAR(rd_f(rec + 24 + 48 + 20) / rd_f(rec + 24 + 48 + 12), 0.5213f, 1e-4f);
  EXPECT_NEAR(rd_f(rec + 24 + 48 * 19 + 20) / rd_f(rec + 24 + 48 * 19 + 12), 0.995f, 1e-6f);
}

// The width depends on the focal length, q and the strand scale, not on how far apart the
// points lie on the screen; points on one pixel keep the direction before them.
TEST_F(TrailTest, DrawnWidthIgnoresTheSegmentsScreenLength) {
  enemy();
  strands_on();
  struct Case {
    float spacing;
    float scale;
    float half_width;  // in 12.4 units
  };
  constexpr float w = 430 * kQ * 4.8f * 57.6f;
  // The scale is not a plain factor: 0.5 narrows the strip to 0.75 of its width, while 2 doubles
  // it.
  const Case cases[] = {{1.0f, 1.0f, w},
                        {25.0f, 1.0f, w},
                        {25.0f, 0.5f, w * 0.75f},
                        {25.0f, 2.0f, w * 2.0f},
                        {0.0f, 1.0f, 0.0f}};  // every point on one pixel: no direction at all
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.spacing << " x " << c.scale);
    // Emptied for each case, so that record_at finds the record of this strand and not an earlier
    // one.
    for (PrimList& l : g_PrimLists) prim_list_clear(&l);
    strands_set_scale(c.scale);
    TrailStrand s{};
    s.count = 16;
    s.index = 4;
    line(s, c.spacing);
    // The segment from point 6 to 7 has no direction of its own and must take over the one before
    // it, or the width check fails at this point.
    s.points[7] = s.points[6];  // one segment on one pixel
    strand_draw(&s);
    const uint8_t* rec = record_at(kBucket);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rd32(rec + 4), (32u << 20) | 0x68034054u);
    EXPECT_EQ(rec[15], 127);
    EXPECT_EQ(rd32(rec + 16), emu::to_addr(textures[2]));  // index 4: 0x80000D + 0x10000
    EXPECT_EQ(rd16(rec + 20), 0);
    EXPECT_EQ(rd16(rec + 22), 0);
    for (int i = 0; i < 16; ++i) {
      SCOPED_TRACE(i);
      const uint8_t* a = rec + 24 + 48 * i;
      const uint8_t* b = a + 24;
      const float dy = float(rd16(b + 2) - rd16(a + 2)), dx = float(rd16(b) - rd16(a));
      // The distance from A to B is the full width, whichever way the strip opens. When all points
      // share a pixel, A and B coincide.
      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 2.0f * c.half_width, 2.0f);
      const float q = rd_f(a + 12);
      // Here s runs along the strand, up to 0.99 at point 15, and t runs across it from 0 to 1.
      // The ribbons have it the other way round.
      const float along = i == 0 ? 0.0f : i / 15.0f - 0.01f;
      EXPECT_NEAR(rd_f(a + 16) / q, along, 1e-6f);
      EXPECT_NEAR(rd_f(b + 16) / q, along, 1e-6f);
      EXPECT_EQ(rd_f(a + 20), 0.0f);
      EXPECT_NEAR(rd_f(b + 20) / q, 1.0f, 1e-6f);
    }
  }
}

TEST_F(TrailTest, PointOutsideTheClipVolumeDrawsNothing) {
  ribbon_init_all(1);
  TrailRibbon& r = g_Ribbons[2];
  line(r, 10.0f);
  // A single point beyond the box limit of 1000 drops the whole strip. The 130 further down puts
  // it back on the line, as 13 x 10.
  r.points[13].x = 5000.0f;
  ribbon_draw(&r);
  EXPECT_EQ(drawn(), 0);
  r.points[13].x = 130.0f;
  ribbon_draw(&r);
  EXPECT_EQ(drawn(), 1);
  EXPECT_EQ(rd16(record_at(kBucket) + 22), 0);  // enable value 1: palette 0
  // Disabled ribbons are not drawn at all.
  for (PrimList& l : g_PrimLists) prim_list_clear(&l);
  // These ribbons were never switched on. ribbon_draw above drew one all the same, so the enable
  // check counts for drawing them all and not for drawing one.
  ribbon_draw_all();
  EXPECT_EQ(drawn(), 0);
}

TEST_F(TrailTest, StrandsNeedTheirEnemy) {
  // Without an enemy, none of these calls may set up a strand, so the counts stay 0.
  strands_on();
  strands_init();
  strands_reinit();
  strands_update();
  strands_draw();
  for (const TrailStrand& s : g_Strands) EXPECT_EQ(s.count, 0);
  EXPECT_EQ(drawn(), 0);

  Model* m = enemy();
  world(m, 12).row[3] = Vec4{0, 0, 100, 1};
  strands_update();  // the requested set-up runs first
  for (int i = 0; i < kStrandCount; ++i) {
    const TrailStrand& s = g_Strands[i];
    EXPECT_EQ(s.count, 16);
    // Runs from 2.2 x 5.6 = 12.32 up to 5.2 x 5.6 = 29.12 and then repeats.
    EXPECT_FLOAT_EQ(s.segment, (float(i & 3) + 2.2f) * 5.6f);
    EXPECT_NEAR(calc_vec_length(s.direction), 9.6f, 1e-4f);
    EXPECT_EQ(s.points[0], (Vec4{s.anchor.x, s.anchor.y, s.anchor.z + 100, 1}));
  }
  // Status bit 0x200 stops the re-anchoring, not the step.
  g_scene.object_status = 0x200;
  // The joint moves on by 100, yet point 0 has to stay at its old place while point 9 still moves.
  world(m, 12).row[3] = Vec4{0, 0, 200, 1};
  const Vec4 p0 = g_Strands[0].points[0], p9 = g_Strands[0].points[9];
  strands_update();
  EXPECT_EQ(g_Strands[0].points[0], p0);
  EXPECT_NE(g_Strands[0].points[9], p9);
  // Without the enemy nothing moves.
  g_scene.object_model = 0;
  const Vec4 q9 = g_Strands[0].points[9];
  strand_update(&g_Strands[0]);
  EXPECT_EQ(g_Strands[0].points[9], q9);
}

// Streamers whose points lie on one spot stay finite: the corrections that divide by a
// distance are skipped.
TEST_F(TrailTest, PointsOnOneSpotStayFinite) {
  ribbon_init_all(0);
  ribbon_player_on();
  for (TrailRibbon& r : g_Ribbons) {
    // With a zero anchor, point 0 lands on the joint itself, where the other points are put as
    // well. With the zero direction, the distances between neighbours start at 0.
    r.anchor = Vec4{0, 0, 0, 1};
    r.direction = Vec4{};
    for (Vec4& p : r.points) p = world(player, 12).row[3];
  }
  for (int f = 0; f < 3; ++f) ribbon_update_all();
  // One sum is enough per point, as an infinite or NaN component makes the sum non-finite too.
  for (const TrailRibbon& r : g_Ribbons)
    for (const Vec4& p : r.points) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z + p.w));
}

}  // namespace

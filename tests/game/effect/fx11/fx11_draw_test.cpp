// What family 11's own draws put in the main primitive list.
#include "../effect_draw_support.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx11_beacon.h"

namespace {

using drawtest::records;

// Where the record's vertex lies on screen, against the camera's projection worked by hand.
void expect_at(const uint8_t* vertex, float x, float y, float z) {
  const uint32_t xy = drawtest::rd32(vertex, 0);
  EXPECT_NEAR(float(xy & 0xffff), drawtest::screen(x, z), 2.0f);
  EXPECT_NEAR(float(xy >> 16), drawtest::screen(y, z), 2.0f);
}

class Fx11Draw : public drawtest::EffectDraw {
 protected:
  void fresh() {
    effect_kill_mask(0xffffffff);
    effect_update_all(0);
    effect_frame_reset();
    prim_lists_init();
  }
  // A flash (kind 12) of the registered blob with its layers and bucket, stepped once.
  EffectInstance* flash(uint8_t layers, uint32_t bucket, uint8_t dome) {
    EffectInstance* e = effect_create(0x0c0b0009u, 1);
    EXPECT_NE(e, nullptr);
    e->colour = 0x7f7f7f;
    e->blend = 4;
    e->parameters[2] = 79;  // top
    e->parameters[4] = dome;
    e->parameters[5] = layers;
    const uint32_t z = 0xffffff;
    std::memcpy(e->parameters + 16, &z, 4);
    std::memcpy(e->parameters + 20, &bucket, 4);
    effect_update_all(0);
    return e;
  }
};

TEST_F(Fx11Draw, FlashFillsTheScreenOncePerLayerInItsBucket) {
  EffectInstance* e = flash(2, 1022, 0);
  ASSERT_TRUE(e->drawn);
  draw();
  const auto r = records();
  ASSERT_EQ(r.size(), 2u);
  for (const auto& rec : r) {
    EXPECT_EQ(rec.bucket, 1022u);
    EXPECT_EQ(drawtest::rd32(rec.at, 8) >> 24, 79u);  // the flash's alpha
    EXPECT_EQ(drawtest::rd16(rec.at, 24), 512 * 16);
    EXPECT_EQ(drawtest::rd16(rec.at, 26), 224 * 16);
  }
}

TEST_F(Fx11Draw, FlashWithoutLayersOrInADomeDrawsNothing) {
  struct Case {
    uint8_t layers, dome;
  };
  for (const Case c : {Case{0, 0}, Case{2, 1}}) {
    effect_kill_mask(0xffffffff);
    effect_frame_reset();
    prim_lists_init();
    EXPECT_TRUE(flash(c.layers, 1022, c.dome)->drawn);
    draw();
    EXPECT_TRUE(records().empty()) << int(c.layers) << " " << int(c.dome);
  }
}

TEST_F(Fx11Draw, BucketZeroDrawPutsTheDrawKindsRecordsInBucketZero) {
  struct Case {
    uint8_t kind;
    bool draws;
  };
  for (const Case c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{3, false}}) {
    effect_kill_mask(0xffffffff);
    effect_update_all(0);
    prim_lists_init();
    make(c.kind, 0, 0, 100);
    draw();
    const auto before = records();
    effect_kill_mask(0xffffffff);
    effect_update_all(0);
    prim_lists_init();
    EffectInstance* e = make(c.kind, 0, 0, 100);
    e->draw = effect_routine_id(fx11_bucket0_draw);
    draw();
    const auto after = records();
    if (!c.draws) {
      EXPECT_TRUE(after.empty());
      continue;
    }
    ASSERT_FALSE(before.empty()) << int(c.kind);
    EXPECT_NE(before[0].bucket, 0u);
    ASSERT_EQ(after.size(), before.size()) << int(c.kind);
    for (const auto& r : after) EXPECT_EQ(r.bucket, 0u) << int(c.kind);
  }
}

// The column stands on the beacon's ring of radius 45: six rings 35.34 apart, ten 78.54 apart
// when tall; up for the even modes, down for the odd ones; each ring fainter than the last and
// the far one clear. The textured column draws each band twice.
TEST_F(Fx11Draw, BeaconColumnStacksItsRingsUpOrDownByModeAndHeight) {
  struct Case {
    uint8_t mode, tall;
    bool textured;
    uint32_t bands;
    float spacing;  // signed: down for the odd modes
  };
  const Case cases[] = {{2, 0, false, 6, 35.34f},
                        {3, 0, false, 6, -35.34f},
                        {2, 1, false, 10, 78.54f},
                        {3, 1, false, 10, -78.54f},
                        {3, 1, true, 10, -78.54f}};  // last: bank 35 stays registered
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << int(c.mode) << " tall " << int(c.tall) << " textured " << c.textured);
    fresh();
    if (c.textured) place.reg(fx11::kBeaconTexturedBank, 0, blob);
    fx11::BeaconSetup s;
    s.mode = c.mode;
    s.tall = c.tall;
    s.no_ring = 1;
    // A beacon of the fixture's bank, or of bank 35 for the textured column.
    const uint8_t bank = c.textured ? fx11::kBeaconTexturedBank : 9;
    EffectInstance* e = effect_create(uint32_t(bank) | 11u << 16, 1);
    ASSERT_NE(e, nullptr);
    std::memcpy(e->parameters, &s, sizeof s);
    e->position = Vec4{0, 0, 1000, 1};
    effect_update_all(0);  // the set-up: shown at 96 for modes 2 and 3
    ASSERT_EQ(e->colour >> 24, 96u);
    draw();
    const auto r = records();
    const uint32_t passes = c.textured ? 2 : 1;
    ASSERT_EQ(r.size(), 4 * passes * c.bands);  // four strips of eight segments per band
    const uint32_t head = c.textured ? 24 : 16, stride = c.textured ? 24 : 16;
    const uint32_t top = c.textured ? 72 : 96;  // the textured column at 3/4
    const float x = calc_sin(e->angle_y) * 45, z = 1000 + calc_cos(e->angle_y) * 45;
    for (uint32_t j : {0u, c.bands - 1}) {
      const uint8_t* v = r[j * 4 * passes].at + head;
      expect_at(v, x, c.spacing * float(j), z);               // point 0 of the lower ring
      expect_at(v + stride, x, c.spacing * float(j + 1), z);  // and of the upper one
      EXPECT_EQ(drawtest::rd32(v + stride, 8) >> 24, top * (c.bands - j - 1) / c.bands) << j;
    }
  }
}

// A dome of 4 columns and 2 rings of radius 500: the quads between the ground ring and the one
// at latitude 512, each drawn once per layer in its farthest corner's bucket; a quad with a
// corner outside the view is left out and the others stay.
TEST_F(Fx11Draw, DomeFlashDrawsEveryQuadWhoseCornersShowOncePerLayer) {
  struct Case {
    float centre_x;
    std::vector<int32_t> quads;  // by first column
  };
  for (const Case& c : {Case{0, {0, 1, 2, 3}}, Case{600, {3}}}) {
    SCOPED_TRACE(c.centre_x);
    fresh();
    EffectInstance* e = flash(2, 1022, 1);
    e->parameters[6] = 2;  // 1 << 2 columns
    e->parameters[7] = 1;  // 1 << 1 rings
    const float radius = 500;
    std::memcpy(e->parameters + 24, &radius, 4);
    e->velocity = Vec4{c.centre_x, 0, 1000, 1};
    draw();
    const auto r = records();
    ASSERT_EQ(r.size(), 2 * c.quads.size());
    for (size_t q = 0; q < c.quads.size(); ++q) {
      Vec4 corner[4];
      for (int n = 0; n < 4; ++n) {
        const int32_t column = (c.quads[q] + n / 2) % 4, latitude = (n & 1) * 512;
        const float across = calc_cos(latitude) * radius;
        corner[n] = Vec4{c.centre_x + calc_sin(column * 1024) * across, calc_sin(latitude) * radius,
                         1000 + calc_cos(column * 1024) * across, 1};
      }
      int32_t deepest = 0;
      for (const Vec4& p : corner) deepest = std::max(deepest, drawtest::at(p.x, p.y, p.z).z);
      for (int layer = 0; layer < 2; ++layer) {
        const drawtest::Record& rec = r[2 * q + size_t(layer)];
        EXPECT_EQ(rec.code() & 0x7ffu, effect_draw::kCodeShadedStrip & 0x7ffu);
        EXPECT_EQ((rec.code() >> 19) & 0x7f, 4u);
        EXPECT_EQ(rec.bucket, uint32_t(deepest >> 6));
        for (int n = 0; n < 4; ++n) {
          expect_at(rec.at + 16 + 16 * n, corner[n].x, corner[n].y, corner[n].z);
          EXPECT_EQ(drawtest::rd32(rec.at + 16 + 16 * n, 8), e->colour);
        }
      }
    }
  }
}

}  // namespace

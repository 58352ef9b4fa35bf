// What family 11's own draws put in the main primitive list.
#include "../effect_draw_support.h"
#include "game/effect/effect_services.h"

namespace {

using drawtest::records;

class Fx11Draw : public drawtest::EffectDraw {
 protected:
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

}  // namespace

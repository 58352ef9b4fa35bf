#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "box_recorder.h"
#include "class/c_vram.h"
#include "game/stage/stage_frame.h"
#include "game/stage/texanim.h"
#include "stage_slot_fixture.h"

namespace {

using stage_slot_test::StageSlotTest;

constexpr uint32_t kTexturesAt = 0x00500000;

PaletteAnimTable& flips() { return view_object()->palette_anim; }
UvScrollTable& scrolls() { return view_object()->uv_scroll; }

// Texture 0: 8 x 4 texels, three palettes; texture 1: one palette.
void place_textures() {
  auto* t = emu::to_ptr<TextureRecord>(kTexturesAt);
  t[0] = TextureRecord{};
  t[0].tex0 = 0x100;
  t[0].width_log2 = 3;
  t[0].height_log2 = 2;
  t[0].palette_count = 3;
  t[1] = t[0];
  t[1].palette_count = 1;
}

class TexAnim : public StageSlotTest {
 protected:
  void SetUp() override {
    StageSlotTest::SetUp();
    place_textures();
    texanim_clear_all();
  }
  void TearDown() override {
    StageSlotTest::TearDown();
    model_set_texanim_hooks(nullptr);
  }

  // A one-part stage model whose record asks for the animation the flags name.
  Model* build(fixture::ModelPartSpec part) {
    fixture::ModelChunkSpec spec;
    spec.parts = {part};
    EXPECT_NE(load(fixture::stage_model_chunk(spec), stage_slot_test::kChunkAt, kTexturesAt), 0u);
    return &scr_slot_model(0)->base;
  }
  static UvScrollStep* steps_of(const Model* m) {
    return emu::to_ptr<UvScrollStep>(model_part_record(model_part(m, 0))->scroll_steps);
  }
  static uint16_t u_of(const Model* m, uint32_t b, uint32_t vertex = 1) {
    const StripDescriptor* d = model_strip(model_part(m, 0), 0, b);
    return emu::to_ptr<uint16_t>(d->texcoords)[2 * vertex];
  }
  static void frame() {
    texanim_flipbooks_step();
    texanim_uv_scrolls_step();
    g_System.buffer_index ^= 1;
  }
  static fixture::ModelPartSpec scrolling() {
    fixture::ModelPartSpec p;
    p.flags = 0x80;
    p.scroll_table = true;  // room for two steps
    p.scroll_mask_b = 1;    // step count
    p.scroll_mask_a = 0;    // texture number
    return p;
  }
};

// One step, mode 0, frames 0, du 16: one texel a frame, wrapping at the width (8 texels).
TEST_F(TexAnim, OneStepScrollMovesOneTexelAFrameAndWraps) {
  Model* m = build(scrolling());
  ASSERT_EQ(scrolls().count, 1);
  *steps_of(m) = UvScrollStep{16, 0, 0, 0, 0};
  const uint16_t base = 16;  // vertex 1 of the chunk's coordinates
  for (uint32_t f = 1; f <= 10; ++f) {
    const uint32_t b = g_System.buffer_index;
    frame();
    EXPECT_EQ(u_of(m, b), uint16_t(base + (16 * f) % 128)) << "frame " << f;
  }
}

// A step is applied on its first frame and held frames + 1 frames; mode 1 jumps, mode 2 ends.
TEST_F(TexAnim, StepsHoldFramesPlusOneThenMoveOn) {
  fixture::ModelPartSpec p = scrolling();
  p.scroll_mask_b = 2;
  Model* m = build(p);
  UvScrollStep* s = steps_of(m);
  s[0] = UvScrollStep{16, 0, 2, 0, 0};
  s[1] = UvScrollStep{32, 0, 0, 2, 0};
  // u offset after each frame: step 0 for 3 frames, then step 1 for 1 frame, then ended.
  const uint16_t want[] = {16, 16, 16, 48, 48, 48};
  for (uint32_t f = 0; f < 6; ++f) {
    frame();
    const UvScrollEntry& e = scrolls().entries[0];
    if (f < 4) {
      EXPECT_EQ(e.u, want[f]) << f;
    }
    EXPECT_EQ(e.active, f < 3 ? 1 : 0) << f;
  }
  EXPECT_EQ(scrolls().count, 0);
  // Both buffers keep the last coordinates.
  EXPECT_EQ(u_of(m, 0), 16 + 48);
  EXPECT_EQ(u_of(m, 1), 16 + 48);
}

TEST_F(TexAnim, FrozenScrollsRewriteWithoutAdvancingAndFlipsStandStill) {
  fixture::ModelPartSpec p = scrolling();
  p.flags |= 0x40;
  p.flip_a = 0;  // texture
  p.flip_b = 0;  // start palette
  p.flip_c = 0;  // delay
  Model* m = build(p);
  *steps_of(m) = UvScrollStep{16, 0, 0, 0, 0};
  ASSERT_EQ(flips().count, 1);
  frame();
  const uint8_t palette = flips().entries[0].palette;
  const uint32_t u = scrolls().entries[0].u;
  g_System.freeze[0] |= 0x2000000;
  // Spoil both buffers' coordinates: the frozen step writes them back.
  for (uint32_t b = 0; b < 2; ++b) {
    const StripDescriptor* d = model_strip(model_part(m, 0), 0, b);
    emu::to_ptr<uint16_t>(d->texcoords)[2] = 999;
  }
  for (int f = 0; f < 4; ++f) frame();
  EXPECT_EQ(flips().entries[0].palette, palette);
  EXPECT_EQ(scrolls().entries[0].u, u);
  EXPECT_EQ(u_of(m, 0), 16 + u);
  EXPECT_EQ(u_of(m, 1), 16 + u);
}

// The first palette change on the first stepped frame, then every delay + 1 frames, wrapping.
TEST_F(TexAnim, FlipChangesOnFirstFrameThenEveryDelayPlusOne) {
  fixture::ModelPartSpec p;
  p.flags = 0x40;
  p.flip_a = 0;
  p.flip_b = 1;
  p.flip_c = 2;
  build(p);
  ASSERT_EQ(flips().count, 1);
  const uint8_t want[] = {2, 2, 2, 0, 0, 0, 1};
  for (uint32_t f = 0; f < 7; ++f) {
    frame();
    EXPECT_EQ(flips().entries[0].palette, want[f]) << "frame " << f;
  }
}

TEST_F(TexAnim, FlipWithoutAPacketNamingItsTextureIsNotAdded) {
  fixture::ModelPartSpec p;
  p.flags = 0x40;
  p.flip_a = 1;  // the part's only packet uses texture 0
  build(p);
  EXPECT_EQ(flips().count, 0);
}

// The 65th add is refused; an add after an ended entry takes that entry, not a live one.
TEST_F(TexAnim, TablesRefuseThe65thAndReuseEndedEntries) {
  test::BoxRecorder boxes;
  Model* m = build(scrolling());
  *steps_of(m) = UvScrollStep{16, 0, 0, 0, 0};
  for (uint32_t i = 1; i < kTexAnimEntries; ++i)
    texanim_scroll_add(0, 0, 1, emu::to_addr(steps_of(m)), m);
  ASSERT_EQ(scrolls().count, 64);
  texanim_scroll_add(0, 0, 1, emu::to_addr(steps_of(m)), m);
  EXPECT_EQ(scrolls().count, 64);
  EXPECT_EQ(boxes.reports("texanim", 2), 1u);
  scrolls().entries[5].active = 0;
  --scrolls().count;
  scrolls().entries[63].u = 77;
  texanim_scroll_add(0, 0, 1, emu::to_addr(steps_of(m)), m);
  EXPECT_EQ(scrolls().entries[5].active, 1);
  EXPECT_EQ(scrolls().entries[63].u, 77);
  // A clear ends every entry, so none of the old area's runs on.
  texanim_clear_all();
  texanim_scroll_add(0, 0, 1, emu::to_addr(steps_of(m)), m);
  EXPECT_EQ(scrolls().count, 1);
  EXPECT_EQ(scrolls().entries[1].active, 0);
}

}  // namespace

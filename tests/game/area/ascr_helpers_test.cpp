// The shared area-script helpers: colour cycles, the turn about Y and the scroll-layer rects.
#include "game/area/ascr_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "class/c_vram.h"
#include "emu/memory/console_memory.h"

namespace {

TEST(AscrColorCycle, StepsByTheDelayAndEndsByTheLoopBit) {
  uint32_t* table = emu::console_static<uint32_t>(256);
  ASSERT_NE(table, nullptr);
  for (uint32_t i = 0; i < 256; ++i) table[i] = 0xAB000000u | i * 0x010101u;
  struct Case {
    uint8_t flags, step, countdown, index;
    int calls;
    uint8_t index_after, flags_after, countdown_after;
  } cases[] = {
      // Delay 2: a change on every second call.
      {0x42, 1, 2, 0, 1, 0, 0x42, 1},
      {0x42, 1, 2, 0, 2, 1, 0x42, 2},
      {0x42, 1, 2, 0, 4, 2, 0x42, 2},
      // Delay 0 changes every call: the countdown passes below 0 and reloads.
      {0x40, 3, 0, 0, 3, 9, 0x40, 0},
      // 32 entries (n = 3): past entry 31 a one-shot cycle stops on it, a looping one restarts.
      {0x71, 5, 1, 30, 1, 31, 0x31, 1},
      {0xF1, 5, 1, 30, 1, 0, 0xF1, 1},
      {0xF1, 1, 1, 31, 1, 0, 0xF1, 1},
      // 256 entries: the index never passes 255.
      {0x41, 200, 1, 100, 1, 255, 0x01, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "flags " << int(c.flags) << " index " << int(c.index) << " calls " << c.calls);
    ColorCycle cycle{c.flags, c.step, c.countdown, c.index, table};
    uint32_t colour = 0;
    for (int i = 0; i < c.calls; ++i) colour = ascr_color_cycle_step(&cycle);
    EXPECT_EQ(cycle.index, c.index_after);
    EXPECT_EQ(cycle.flags, c.flags_after);
    EXPECT_EQ(cycle.countdown, c.countdown_after);
    EXPECT_EQ(colour, c.index_after * 0x010101u);  // the alpha byte never comes back
  }
}

TEST(AscrVecRotY, TurnsAboutTheVerticalAxis) {
  struct Case {
    int16_t angle;
    Vec4 out;
  } cases[] = {
      {0, {1, 2, 3, 4}},
      {1024, {3, 2, -1, 4}},
      {-1024, {-3, 2, 1, 4}},  // only the low 12 bits count
      {2048 + 4096, {-1, 2, -3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    Vec4 v{1, 2, 3, 4};
    ascr_vec_rot_y(v, v, c.angle);  // in place
    EXPECT_NEAR(v.x, c.out.x, 1e-5f);
    EXPECT_EQ(v.y, c.out.y);
    EXPECT_NEAR(v.z, c.out.z, 1e-5f);
    EXPECT_EQ(v.w, c.out.w);
  }
}

TEST(AscrUvRect, InitFillsAScrollRectAndLinkAppendsAtTheTail) {
  UvRect* rects = emu::console_static<UvRect>(3);
  TextureRecord* texture = emu::console_static<TextureRecord>(1);
  ASSERT_NE(rects, nullptr);
  std::memset(static_cast<void*>(rects), 0x5a, 3 * sizeof(UvRect));  // an earlier owner's bytes
  ascr_uv_rect_init(&rects[0], texture, 0, 72, 128, 56, -512, 384);
  const UvRect& r = rects[0];
  EXPECT_EQ(r.texture_set.get(), texture);
  EXPECT_FALSE(r.copy_target_set);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 72);
  EXPECT_EQ(r.w, 128);
  EXPECT_EQ(r.h, 56);
  EXPECT_EQ(r.du, -512);
  EXPECT_EQ(r.dv, 384);
  EXPECT_EQ(r.u_accumulator | r.v_accumulator, 0);
  EXPECT_FALSE(r.link);
  EXPECT_EQ(r.texture_index | r.target_index, 0);
  EXPECT_EQ(r.target_x, 0x5a5a);  // a scroll rect has no target: left as it was

  UvRectList list{};
  for (UvRect* each : {&rects[0], &rects[1], &rects[2]}) ascr_uv_rect_link(&list, each);
  EXPECT_EQ(list.head.get(), &rects[0]);
  EXPECT_EQ(list.tail.get(), &rects[2]);
  EXPECT_EQ(rects[0].link.get(), &rects[1]);
  EXPECT_EQ(rects[1].link.get(), &rects[2]);
  EXPECT_FALSE(rects[2].link);
}

}  // namespace

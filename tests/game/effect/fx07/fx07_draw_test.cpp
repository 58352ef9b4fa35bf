// Family 7's own draw routines: the hand glow's head and its sprites along the marked history,
// and the laser's beam and dot.
#include "../effect_draw_support.h"
#include "game/effect/fx07_glow.h"
#include "game/effect/fx07_gun.h"
#include "game/effect/fx07_params.h"
#include "game/effect/trail_buffer.h"

namespace {

using drawtest::rd16;
using drawtest::rd32;
using drawtest::Record;

// Calls the glow and laser draw routines directly on hand-built instances, with no update step,
// and checks the primitives they queue. Each test fills in the position, colour and buffer that
// the routine reads, then decodes raw fields of the queued records by byte offset.
class Fx07Draw : public drawtest::EffectDraw {
 protected:
  EffectInstance* instance(uint8_t kind) {
    EffectInstance* e = effect_create(fx07::id(kind, 9, 0), 1);
    EXPECT_NE(e, nullptr);
    e->frame = emu::cptr<EffectFrameRecord>(frame_list(0));
    e->scale = 4096;
    return e;
  }
};

TEST_F(Fx07Draw, AGlowDrawsItsHeadAndSpacedSpritesAlongItsMarks) {
  EffectInstance* e = instance(3);
  ASSERT_TRUE(trail_create(e, 21u | 12u << 8));
  auto* t = emu::to_ptr<TrailBuffer>(e->buffer);
  // Length 12 needs 13 points, one more than its segments; they run along x from 0 to 120.
  for (int i = 0; i < 13; ++i) t->points.get()[i] = Vec4{10.0f * float(i), 0, 100, 1};
  t->tail_alpha = 0;
  e->position = t->points.get()[0];
  e->colour = 0x3a402320;
  fx07::params(e).glow_marks = 0;
  fx07_draw_glow(e);
  std::vector<Record> head = drawtest::records();
  ASSERT_EQ(head.size(), 2u);
  EXPECT_EQ(rd32(head[0].at, 8) >> 24, 88u);
  EXPECT_EQ(rd16(head[0].at, 36), 32u);
  EXPECT_EQ(rd32(head[1].at, 8) >> 24, 56u);
  EXPECT_EQ(rd16(head[1].at, 36), 128u);

  // One bit for each of the 12 segments. The lists are not cleared after the first draw, so its
  // two records stay in front of the new ones.
  fx07::params(e).glow_marks = 0x0fff;
  fx07_draw_glow(e);
  std::vector<Record> all = drawtest::records();
  ASSERT_GT(all.size(), 2u + 2u + 10u);
  // Past the second head pair: sprites more than 16 screen units apart, fading to the tail.
  uint32_t last_alpha = 0x3a;
  // Records 0 to 3 are the two head pairs and 4 is the first sprite, so 5 is the first with a
  // sprite before it. The shift by 4 drops the fraction bits of the screen coordinates.
  for (size_t i = 5; i < all.size(); ++i) {
    const int32_t dx = (int32_t(rd32(all[i].at, 40)) - int32_t(rd32(all[i - 1].at, 40))) >> 4;
    const int32_t dy = (int32_t(rd32(all[i].at, 44)) - int32_t(rd32(all[i - 1].at, 44))) >> 4;
    EXPECT_GT(dx * dx + dy * dy, 16 * 16) << i;
    const uint32_t a = rd32(all[i].at, 8) >> 24;
    EXPECT_LE(a, last_alpha) << i;
    last_alpha = a;
  }
  EXPECT_LT(last_alpha, 0x3au / 4);
}

TEST_F(Fx07Draw, ALaserDrawsItsBeamAndItsDotWhereItHits) {
  EffectInstance* e = instance(8);
  e->position = Vec4{0, 0, 100, 1};
  e->prev_position = Vec4{40, 0, 120, 1};
  void* dot = heap_alloc(game_heap(), 4 * sizeof(Vec4), 16);
  ASSERT_NE(dot, nullptr);
  e->buffer = emu::to_addr(dot);
  auto* corners = static_cast<Vec4*>(dot);
  // A diamond reaching 15 units in x and z around the beam's end at (40, 0, 120).
  const Vec4 c[4] = {{55, 0, 120, 1}, {40, 0, 135, 1}, {25, 0, 120, 1}, {40, 0, 105, 1}};
  for (int i = 0; i < 4; ++i) corners[i] = c[i];
  struct Case {
    uint8_t dot;
    std::vector<uint32_t> colours;
  };
  const Case cases[] = {{0, {0x2000007f}}, {1, {0x2000007f, 0x4000007f}}};
  for (const Case& k : cases) {
    // Empties the lists so that each case sees only its own records.
    ot_clear_all();
    ot_begin_frame(0);
    prim_lists_init();
    fx07::gun(e).dot = k.dot;
    fx07_draw_laser(e);
    std::vector<uint32_t> colours;
    for (const Record& r : drawtest::records()) colours.push_back(rd32(r.at, 8));
    EXPECT_EQ(colours, k.colours) << int(k.dot);
  }
}

}  // namespace

/*
 * Checks trails, which are point histories kept in a heap block hung on an effect instance.
 * Creation takes its settings from one packed word. Each shifting push then makes the instance's
 * position the newest point and moves the older ones back; a ribbon does the same in a second row
 * with prev_position as the tip. The first push after a default creation only fills the history
 * with the current point, and the second spreads points between the two positions, so a test has
 * to push twice before anything counts as drawn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect_buffer_support.h"
#include "game/effect/trail_buffer.h"

namespace {

uint32_t trail_parameters(uint8_t kind, uint8_t n, uint8_t tail_alpha, uint8_t start_mode) {
  // Kind is the low byte, followed by length, tail alpha and start mode: (3, 7, 0x40, 0) packs to
  // 0x400703. The start mode is widened first, since 128 or more shifted by 24 would not fit an
  // int.
  return kind | n << 8 | tail_alpha << 16 | uint32_t(start_mode) << 24;
}

class TrailBufferTest : public EffectBufferTest {
 protected:
  TrailBuffer* make(uint8_t kind, uint8_t n, uint8_t start_mode = 0) {
    EXPECT_EQ(trail_create(e, trail_parameters(kind, n, 0x40, start_mode)), 1);
    return emu::to_ptr<TrailBuffer>(e->buffer);
  }
  // Moves the instance (the tip 100 above it) and pushes.
  void push_at(float x, uint32_t mode = kTrailShift) {
    e->position = {x, 0, 0, 1};
    e->prev_position = {x, 100, 0, 1};
    trail_push(e, mode);
  }
  Vec4 at(TrailBuffer* t, uint32_t k) const { return t->points.get()[k]; }
};

// a + f (b - a) as the trail computes it, w = 1.
Vec4 part_way(const Vec4& a, const Vec4& b, float f) {
  // Results are compared exactly, so the order of the float operations matters as much as the
  // formula.
  return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z), 1};
}

TEST_F(TrailBufferTest, KindsChooseTheCurveAndRibbonsKeepATipRow) {
  struct Case {
    uint8_t kind, spline;
  };
  for (const Case& c :
       std::vector<Case>{{3, 0}, {16, 0}, {18, 0}, {19, 0}, {4, 1}, {5, 1}, {20, 1}, {21, 1}}) {
    SCOPED_TRACE(std::to_string(c.kind));
    SetUp();
    e->position = {1, 2, 3, 1};
    e->prev_position = {4, 5, 6, 1};
    const uint32_t before = heap_free_bytes();
    TrailBuffer* t = make(c.kind, 5);
    const uint32_t used = before - heap_free_bytes();
    EXPECT_EQ(e->draw_kind, c.kind);
    EXPECT_EQ(e->buffer % 16, 0u);
    EXPECT_EQ(t->points.addr, e->buffer + 16);
    EXPECT_EQ(t->spline, c.spline);
    EXPECT_EQ(t->n, 5);
    EXPECT_EQ(t->tail_alpha, 0x40);
    EXPECT_EQ(t->start_mode, 0);
    EXPECT_EQ(t->filled, 0);
    EXPECT_EQ(t->drawn, 0);
    EXPECT_EQ(t->refill, 1);
    // Length 5 means six points, 0 to 5, all at the creation position; a ribbon's tips follow as
    // points 6 to 11.
    for (uint32_t k = 0; k <= 5; ++k) EXPECT_EQ(at(t, k), e->position) << k;
    if (c.kind == kTrailRibbonKind) {
      for (uint32_t k = 6; k <= 11; ++k) EXPECT_EQ(at(t, k), e->prev_position) << k;
    }
    // Against a curved trail of the same length, a ribbon takes one more row.
    SetUp();
    const uint32_t before5 = heap_free_bytes();
    make(5, 5);
    const uint32_t used5 = before5 - heap_free_bytes();
    EXPECT_EQ(used - used5, c.kind == kTrailRibbonKind ? 6 * sizeof(Vec4) : 0u);
  }
}

TEST_F(TrailBufferTest, RefusedKindsAndShortTrailsAllocateNothing) {
  struct Case {
    uint8_t kind, n;
  };
  // A plain trail needs a length of at least 2 and a curved one at least 3, because the spread on
  // the push after a refill writes points up to that index.
  for (const Case& c : std::vector<Case>{{6, 8},
                                         {0, 8},
                                         {2, 8},
                                         {17, 8},
                                         {22, 8},
                                         {255, 8},  // not trail kinds
                                         {3, 0},
                                         {3, 1},
                                         {19, 1},  // plain: point 2 must exist
                                         {5, 2},
                                         {21, 1},
                                         {4, 2},
                                         {4, 0}}) {  // curved: point 3 must exist
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.n));
    const uint32_t before = heap_free_bytes();
    EXPECT_EQ(trail_create(e, trail_parameters(c.kind, c.n, 0, 0)), 0);
    EXPECT_EQ(heap_free_bytes(), before);
    EXPECT_EQ(e->buffer, 0u);
    EXPECT_EQ(e->draw_kind, 1);
  }
  // The shortest that the start-up fills fit.
  EXPECT_EQ(trail_create(e, trail_parameters(3, 2, 0, 0)), 1);
  EXPECT_EQ(trail_create(e, trail_parameters(4, 3, 0, 0)), 1);
}

TEST_F(TrailBufferTest, NoHeapRoomRefuses) {
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kBufferHeapAt), 256);
  EXPECT_EQ(trail_create(e, trail_parameters(3, 40, 0, 0)), 0);
  EXPECT_EQ(e->buffer, 0u);
  EXPECT_EQ(e->draw_kind, 1);
}

TEST_F(TrailBufferTest, PlainTrailSpreadsItsFirstPushesThenCountsThem) {
  TrailBuffer* t = make(3, 7);
  // The push at k = 0 only refills, as a new trail has its refill flag set. From k = 1 on, the
  // value is the number of pushes since then, held between 2 and the length of 7.
  const std::vector<uint8_t> drawn = {0, 2, 2, 3, 4, 5, 6, 7, 7, 7};
  for (size_t k = 0; k < drawn.size(); ++k) {
    push_at(float(10 * k));
    EXPECT_EQ(t->drawn, drawn[k]) << k;
    EXPECT_EQ(t->filled, k == 0 ? 0 : std::min<size_t>(k, 7)) << k;
    if (k == 1) {
      EXPECT_EQ(at(t, 0), (Vec4{10, 0, 0, 1}));
      EXPECT_EQ(at(t, 1), (Vec4{5, 0, 0, 1}));
      EXPECT_EQ(at(t, 2), (Vec4{0, 0, 0, 1}));
    }
  }
  // Newest first, the oldest dropped.
  EXPECT_EQ(at(t, 0).x, 90);
  EXPECT_EQ(at(t, 7).x, 20);
}

TEST_F(TrailBufferTest, SplineTrailPutsItsFirstPointsAtTheFactors) {
  TrailBuffer* t = make(5, 6);
  push_at(0);
  push_at(30);
  const Vec4 p0{30, 0, 0, 1}, old{0, 0, 0, 1};
  EXPECT_EQ(t->drawn, 3);
  EXPECT_EQ(at(t, 0), p0);
  EXPECT_EQ(at(t, 1), part_way(p0, old, 0.333f));
  EXPECT_EQ(at(t, 2), part_way(p0, old, 0.666f));
  EXPECT_EQ(at(t, 3), old);
  EXPECT_NE(at(t, 1).x, 20.0f);  // not two thirds of the way

  // The third push: point 1 at 0.666 of the way back to the last position, point 2 a third of
  // the way from it to the old point 1.
  const Vec4 s1 = at(t, 1);
  push_at(60);
  // In numbers, point 1 is 60 - 0.666 * 30 = 40.02 and point 3 is the former point 1, at 20.01.
  // The former point 2, at 10.02, is gone, and the oldest point now sits at index 4.
  const Vec4 n1 = part_way(Vec4{60, 0, 0, 1}, p0, 0.666f);
  EXPECT_EQ(t->drawn, 3);
  EXPECT_EQ(at(t, 1), n1);
  EXPECT_EQ(at(t, 2), part_way(n1, s1, 0.333f));
  EXPECT_EQ(at(t, 3), s1);
  EXPECT_EQ(at(t, 4), old);
  push_at(90);
  EXPECT_EQ(t->drawn, 3);
  push_at(120);
  EXPECT_EQ(t->drawn, 4);
}

TEST_F(TrailBufferTest, RibbonFillsBothRowsFromPositionAndTip) {
  TrailBuffer* t = make(4, 4);
  push_at(0);
  push_at(30);
  EXPECT_EQ(t->drawn, 3);
  const Vec4 tip0{30, 100, 0, 1}, tip_old{0, 100, 0, 1};
  EXPECT_EQ(at(t, 1), part_way(Vec4{30, 0, 0, 1}, Vec4{0, 0, 0, 1}, 0.333f));
  // The tip row starts at 4 + 1 = 5 and uses the same factors as the position row, so the two
  // edges of the ribbon stay matched point by point.
  EXPECT_EQ(at(t, 5), tip0);
  EXPECT_EQ(at(t, 6), part_way(tip0, tip_old, 0.333f));
  EXPECT_EQ(at(t, 7), part_way(tip0, tip_old, 0.666f));
  EXPECT_EQ(at(t, 8), tip_old);
}

TEST_F(TrailBufferTest, RefillReplacesTheHistoryWithoutShifting) {
  TrailBuffer* t = make(4, 5);
  for (float x : {0.0f, 10.0f, 20.0f, 30.0f}) push_at(x);
  ASSERT_EQ(t->drawn, 3);
  // With both bits set the refill wins: no older point survives, and the counts return to 0.
  push_at(500, kTrailShift | kTrailRefill);
  EXPECT_EQ(t->filled, 0);
  EXPECT_EQ(t->drawn, 0);
  EXPECT_EQ(t->refill, 0);
  for (uint32_t k = 0; k <= 5; ++k) EXPECT_EQ(at(t, k), (Vec4{500, 0, 0, 1})) << k;
  for (uint32_t k = 6; k <= 11; ++k) EXPECT_EQ(at(t, k), (Vec4{500, 100, 0, 1})) << k;
  // The next push starts the spread again.
  push_at(530);
  EXPECT_EQ(t->filled, 1);
  EXPECT_EQ(t->drawn, 3);
}

TEST_F(TrailBufferTest, FullStartShiftsFromTheFirstPush) {
  e->position = {7, 0, 0, 1};
  TrailBuffer* t = make(3, 4, 1);
  // Start mode 1 counts the creation points as history: the trail is full at once, no refill is
  // pending, and the first push moves the creation position, x = 7, to point 1.
  EXPECT_EQ(t->filled, 4);
  EXPECT_EQ(t->drawn, 4);
  EXPECT_EQ(t->refill, 0);
  push_at(20);
  EXPECT_EQ(t->drawn, 4);
  EXPECT_EQ(at(t, 0).x, 20);
  EXPECT_EQ(at(t, 1).x, 7);
  // A push without the shift bit leaves it alone; so does one on an instance without a buffer.
  push_at(40, 0);
  EXPECT_EQ(at(t, 0).x, 20);
  e->buffer = 0;
  push_at(60);
}

}  // namespace

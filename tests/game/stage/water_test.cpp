/*
 * Drives the water surfaces through set-up, wave step, impulses and level lookup, and reads their
 * grids straight out of console memory. A test lays its records with place(), runs the set-up,
 * then lets frames() step and flip the buffer index. With the index at 0 a step reads buffer 1 and
 * writes buffer 0, so an impulse added before that step goes into buffer 1. The wave grids are
 * indexed with padding: data cell (i, j) sits at row i + 1, column j + 4. The cell, colour and
 * timer tables are indexed without it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "box_recorder.h"
#include "water_test_fixture.h"

namespace {

using test::WaterFixture;

// y stays 0 although the surfaces lie at 50 or higher: the lookups these points are used for go by
// x and z.
Vec4 pt(float x, float z) { return Vec4{x, 0, z, 1}; }

// A 4 x 3 grid over (0, 0)-(300, 200): cell steps of 100 in both directions.
WaterSurface small() { return WaterFixture::make(0, 0, 300, 200, 50, 4, 3); }

TEST_F(WaterFixture, AnImpulseSpreadsToItsNeighboursAndThePaddingStaysZero) {
  WaterSurface* s = place({small()});
  ASSERT_TRUE(water_grid_setup(s));
  set_buffer(0);  // the impulse goes into buffer 1, which this frame's step reads
  ASSERT_EQ(water_add_impulse(pt(100, 100), 10.0f), s);
  EXPECT_FLOAT_EQ(v(s, 0, 2, 5), 0.0f);
  EXPECT_FLOAT_EQ(v(s, 1, 2, 5), 10.0f);  // column 1 of data row 2

  frames(s, 1);  // buffer 0 from buffer 1
  // Damping comes first, then speed: velocity 10 * 0.99 = 9.9 and height 0 + 9.9 * 0.5 = 4.95. The
  // neighbours stay at 0 this frame because the heights being read are still flat.
  EXPECT_FLOAT_EQ(v(s, 0, 2, 5), 9.9f);
  EXPECT_FLOAT_EQ(h(s, 0, 2, 5), 4.95f);
  EXPECT_FLOAT_EQ(h(s, 0, 2, 6), 0.0f);

  frames(s, 1);  // buffer 1 from buffer 0
  // The pull is the average of the four neighbours minus the cell's own height, here 0 - 4.95.
  // Velocity becomes 9.801 - 4.95 = 4.851 and height 4.95 + 2.4255 = 7.3755.
  EXPECT_FLOAT_EQ(v(s, 1, 2, 5), 9.9f * 0.99f - 4.95f);
  EXPECT_FLOAT_EQ(h(s, 1, 2, 5), 4.95f + (9.9f * 0.99f - 4.95f) * 0.5f);
  for (auto [r, k] : {std::pair{1, 5}, {3, 5}, {2, 4}, {2, 6}}) {
    // A neighbour sees one raised cell out of four: 4.95 / 4 = 1.2375 of velocity, and half of
    // that, 0.61875, as height.
    EXPECT_FLOAT_EQ(v(s, 1, r, k), 4.95f * 0.25f) << r << "," << k;
    EXPECT_FLOAT_EQ(h(s, 1, r, k), 4.95f * 0.25f * 0.5f) << r << "," << k;
  }
  EXPECT_FLOAT_EQ(h(s, 1, 1, 4), 0.0f);  // diagonal: not reached yet
  // Slopes of the new heights: x left minus right, z above minus below.
  const float* x = grid(s->grid.slope_x[1]);
  const float* z = grid(s->grid.slope_z[1]);
  const uint32_t S = s->grid.stride;
  EXPECT_FLOAT_EQ(x[2 * S + 6], h(s, 1, 2, 5) - h(s, 1, 2, 7));
  // Row 0 is padding with height 0, so this slope is 0 - 7.3755. The stepped rows need the padding
  // so that edge cells can read a neighbour too.
  EXPECT_FLOAT_EQ(z[1 * S + 5], h(s, 1, 0, 5) - h(s, 1, 2, 5));

  frames(s, 60);
  for (uint32_t b : {0u, 1u})
    for (uint32_t r = 0; r < s->grid.padded_rows; ++r)
      for (uint32_t k = 0; k < S; ++k) {
        // The stride of 12 is four data columns between four padding columns on either side. After
        // 62 frames the wave has long reached the edges of the 4 x 3 grid, so a height written
        // past them would show here.
        const bool data = r >= 1 && r <= 3 && k >= 4 && k <= 7;
        if (!data) {
          EXPECT_EQ(h(s, b, r, k), 0.0f) << b << " " << r << "," << k;
        }
      }
}

TEST_F(WaterFixture, DampingWearsTheWavesDown) {
  WaterSurface rec = small();
  rec.damping = 0.9f;
  WaterSurface* s = place({rec});
  ASSERT_TRUE(water_grid_setup(s));
  set_buffer(0);
  water_add_impulse(pt(100, 100), 10.0f);
  // Looks at both buffers because a step rewrites one of them and the other still holds the frame
  // before.
  auto peak = [&] {
    float m = 0;
    for (uint32_t r = 1; r <= 3; ++r)
      for (uint32_t k = 4; k < 8; ++k)
        m = std::max({m, std::fabs(h(s, 0, r, k)), std::fabs(h(s, 1, r, k))});
    return m;
  };
  frames(s, 10);
  const float early = peak();
  EXPECT_GT(early, 0.1f);
  frames(s, 300);
  // The limit is relative to the earlier peak, which had to be above 0.1, so a grid that never
  // moved cannot pass as a damped one.
  EXPECT_LT(peak(), early * 0.001f);
}

// List order decides where rectangles overlap: (150, 100) lies in both and answers 50, while x =
// 300.5 is just past the first edge and gets 70 from the second record.
TEST_F(WaterFixture, LevelAtAnswersTheFirstSurfaceWithBoundsIncluded) {
  WaterSurface* s = place({make(0, 0, 300, 200, 50, 4, 3), make(0, 0, 1000, 1000, 70, 4, 3)});
  struct Case {
    Vec4 p;
    float level;
  } cases[] = {
      {pt(150, 100), 50},
      {pt(300, 100), 50},
      {pt(0, 0), 50},
      {pt(300, 200), 50},
      {pt(300.5f, 100), 70},
      {pt(500, 900), 70},
      {pt(1000.5f, 10), kWaterNoLevel},
      {pt(-1, 10), kWaterNoLevel},
  };
  for (const Case& c : cases) EXPECT_EQ(water_level_at(c.p), c.level) << c.p.x << "," << c.p.z;
  // Not set up: answered from the record all the same.
  EXPECT_FALSE(water_grid_ready(s));
  // The records are still in memory, but without a list there is nothing to search.
  water_surface_list_set(nullptr);
  EXPECT_EQ(water_level_at(pt(150, 100)), kWaterNoLevel);
}

TEST_F(WaterFixture, ImpulseFactorsByArea) {
  struct Case {
    uint16_t area;
    float factor;
  } cases[] = {{0x00f, 5},    {0x014, 2},    {0x030, 1.5f}, {0x718, 1.5f}, {0x702, 1.2f},
               {0x70b, 1.2f}, {0x70c, 1.8f}, {0x123, 1},    {0x309, 0},    {0x039, 0}};
  for (const Case& c : cases) {
    // A set-up takes its grids from the heap, so each case begins with a fresh one.
    make_heap(kHeapSize);
    set_area(c.area);
    WaterSurface* s = place({make(0, 0, 300, 200, 50, 4, 3)});
    ASSERT_TRUE(water_grid_setup(s)) << std::hex << c.area;
    set_buffer(0);
    // The maximum corner: the last column, the last data row.
    EXPECT_EQ(water_add_impulse(pt(300, 200), 2.0f), s);
    // (300, 200) maps to column 300 / 100 = 3 and row 200 / 100 = 2, padded to row 3, column 7.
    // Area 0x00f stores 2 * 5 = 10; with a factor of 0 the surface is still returned but the
    // velocity stays 0.
    EXPECT_FLOAT_EQ(v(s, 1, 3, 7), 2.0f * c.factor) << std::hex << c.area;
    EXPECT_FLOAT_EQ(v(s, 0, 3, 7), 0.0f);
  }
}

TEST_F(WaterFixture, ImpulseAnswersTheEndRecordOffTheSurfacesAndNullWithoutAList) {
  EXPECT_EQ(water_add_impulse(pt(1, 1), 1.0f), nullptr);
  WaterSurface* s = place({small()});
  ASSERT_TRUE(water_grid_setup(s));
  // s + 1 is the blank record place() puts behind the list, so a non-null answer alone does not
  // mean that a surface was hit.
  EXPECT_EQ(water_add_impulse(pt(5000, 1), 1.0f), s + 1);
}

TEST_F(WaterFixture, TheWorldPauseCopiesTheOtherBufferAndNothingMoves) {
  WaterSurface* s = place({small()});
  ASSERT_TRUE(water_grid_setup(s));
  set_buffer(0);
  water_add_impulse(pt(100, 100), 10.0f);
  frames(s, 5);
  const uint32_t frame = s->grid.frame;
  pause_source_set(kPauseM, 0x2000000);
  // Five frames have left the index at 1, so this one copies buffer 0 over buffer 1. From then on
  // the two are equal and further flips show the same water.
  frames(s, 1);
  const uint32_t bytes = s->grid.padded_rows * s->grid.stride * 4;
  for (auto field :
       {&WaterGrid::velocity, &WaterGrid::height, &WaterGrid::slope_x, &WaterGrid::slope_z})
    EXPECT_EQ(std::memcmp(grid((s->grid.*field)[0]), grid((s->grid.*field)[1]), bytes), 0);
  const std::vector<float> held(grid(s->grid.height[0]), grid(s->grid.height[0]) + bytes / 4);
  frames(s, 7);
  EXPECT_EQ(std::memcmp(grid(s->grid.height[0]), held.data(), bytes), 0);
  EXPECT_EQ(std::memcmp(grid(s->grid.height[1]), held.data(), bytes), 0);
  EXPECT_EQ(s->grid.frame, frame);
  pause_source_clear(kPauseM, 0x2000000);
  frames(s, 1);
  // frames() has already flipped, so index ^ 1 is the buffer that the resumed step wrote.
  EXPECT_NE(std::memcmp(grid(s->grid.height[g_System.buffer_index ^ 1]), held.data(), bytes), 0);
}

TEST_F(WaterFixture, StopBitsAndThePausedWordStopTheStep) {
  WaterSurface* s = place({small()});
  ASSERT_TRUE(water_grid_setup(s));
  set_buffer(0);
  water_add_impulse(pt(100, 100), 10.0f);
  state_word_a() = 0x8000000;
  frames(s, 1);
  state_word_a() = 0;
  state_word_0() = 0x20000;
  frames(s, 1);
  // Either stop bit ends the step before it counts. The two frames also flipped the index back to
  // 0, so the impulse in buffer 1 is again what the next step would read.
  EXPECT_EQ(s->grid.frame, 0u);
  state_word_0() = 0;
  s->grid.paused = 1;
  frames(s, 2);
  EXPECT_EQ(s->grid.frame, 2u);  // the frame counter still runs
  // The impulse was stored as velocity; heights of 0 show that no step turned it into movement.
  for (uint32_t b : {0u, 1u}) EXPECT_EQ(h(s, b, 2, 5), 0.0f);
}

TEST_F(WaterFixture, InArea204ADropFallsEverySixteenFrames) {
  set_area(0x204);
  WaterSurface* s = place({make(0, 0, 1500, 300, 50, 16, 4)});
  ASSERT_TRUE(water_grid_setup(s));
  std::vector<uint32_t> drops;
  for (int k = 0; k < 64; ++k) {
    frames(s, 1);
    const uint32_t p = g_System.buffer_index;  // the buffer the step read
    // The drop lands in row M - 1 within columns S / 2 + 1 .. S / 2 + 4 of the buffer read.
    bool dropped = false;
    // The stride is 16 + 8 = 24, so the columns run from 24 / 2 + 1 = 13 to 16, and M - 1 is 3.
    // The exact comparison holds because the drop sets the height to 16 whatever waves are there.
    for (uint32_t col = 13; col <= 16; ++col) dropped |= h(s, p, 3, col) == 16.0f;
    if (dropped) drops.push_back(s->grid.frame);
  }
  EXPECT_EQ(drops, (std::vector<uint32_t>{16, 32, 48, 64}));
}

TEST_F(WaterFixture, AreaColourRules) {
  struct Case {
    uint16_t area;
    uint32_t i, j;
    uint32_t colour;
    bool no_draw;
  } cases[] = {
      {0x123, 5, 5, 0x80606060, false},   {0x309, 5, 5, 0x80808080, false},
      {0x00f, 0, 5, 0x00302820, false},   {0x00f, 3, 119, 0x00302820, false},
      {0x00f, 3, 5, 0x20302820, false},   {0x072, 5, 0, 0x00505050, false},
      {0x072, 5, 1, 0x20505050, false},   {0x072, 5, 2, 0x24505050, false},
      {0x072, 5, 117, 0x20505050, false}, {0x072, 5, 118, 0x10505050, false},
      {0x072, 5, 5, 0x48505050, false},   {0x072, 1, 0, 0x20505050, false},  // rows win
      {0x072, 99, 5, 0x00505050, false},  {0x110, 10, 42, 0x18707070, false},
      {0x110, 10, 43, 0x00ffffff, false}, {0x110, 99, 43, 0x18707070, false},
      {0x110, 99, 44, 0x08ffffff, false}, {0x110, 99, 46, 0x00ffffff, false},
      {0x07c, 99, 111, 0x80504848, true}, {0x07c, 99, 112, 0x80504848, false},
      {0x07c, 50, 0, 0x80504848, true},
  };
  for (const Case& c : cases) {
    make_heap(kHeapSize);
    set_area(c.area);
    // 120 columns over 1190 and 100 rows over 990 put the cells 10 apart and make the grid big
    // enough for the edge cases, such as column 118 and row 99.
    WaterSurface* s = place({make(0, 0, 1190, 990, 50, 120, 100)});
    ASSERT_TRUE(water_grid_setup(s));
    EXPECT_EQ(colour(s, c.i, c.j), c.colour)
        << std::hex << c.area << " " << std::dec << c.i << "," << c.j;
    // The conditional binds more loosely than ||, so this reads (no_draw || j == 0) ? 1 : 0. The
    // 0x072 case at (5, 0) expects 1 although its own no_draw is false.
    EXPECT_EQ(cell(s, c.i, c.j).no_draw, c.no_draw || c.j == 0 ? 1 : 0);  // column 0 never draws
  }
}

TEST_F(WaterFixture, CellTableHoldsColumnsRowsAndRandomPhases) {
  g_System.fast_random[0] = 0x12345678;
  WaterSurface* s = place({small()});
  ASSERT_TRUE(water_grid_setup(s));
  uint32_t word = 0x12345678;
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t j = 0; j < 4; ++j) {
      // One draw per cell, row by row: rotate left by one, add 1, xor. The seed gives 0xa3540514
      // first, and 0xa35405 % 24 = 21 is the phase of cell (0, 0). Another visiting order would
      // shift the phases.
      word = ((word << 1 | word >> 31) + 1) ^ 0x873ca9e5;
      const WaterCell& c = cell(s, i, j);
      EXPECT_EQ(c.column, j);
      EXPECT_EQ(c.row, i);
      EXPECT_EQ(c.phase, (word >> 8) % 24);
      EXPECT_EQ(c.no_draw, j == 0 ? 1 : 0);
    }
}

TEST_F(WaterFixture, ABlockTooSmallLeavesTheSurfaceNotReadyWithOneReport) {
  test::BoxRecorder boxes;
  make_heap(0x1000);
  const uint32_t free_before = heap_largest_free(heap());
  WaterSurface* s = place({small(), make(1000, 0, 1300, 200, 80, 4, 3)});
  water_surfaces_setup();
  EXPECT_FALSE(water_grid_ready(s));
  EXPECT_FALSE(water_grid_ready(s + 1));
  // Two surfaces go without memory, but the set-up reports it once.
  EXPECT_EQ(boxes.reports("class\\c_water", 566), 1u);
  EXPECT_EQ(heap_largest_free(heap()), free_before);  // nothing kept
  const WaterGridPackets none = water_grid_packets(s, 0);
  EXPECT_EQ(none.begin | none.texture | none.draw | none.end, 0u);
  EXPECT_EQ(water_add_impulse(pt(100, 100), 5.0f), s);  // found, nothing added
  water_wave_step(s);
  EXPECT_EQ(s->grid.frame, 0u);
  EXPECT_EQ(water_level_at(pt(1100, 100)), 80.0f);
}

TEST_F(WaterFixture, TheSetUpKeepsWhatItUsesAndGivesTheRestBack) {
  const uint32_t free_before = heap_largest_free(heap());
  WaterSurface* s = place({small(), make(1000, 0, 1300, 200, 80, 8, 5)});
  water_surfaces_setup();
  ASSERT_TRUE(water_grid_ready(s));
  ASSERT_TRUE(water_grid_ready(s + 1));
  // Both grids, their tables and packets: well under the block taken at first.
  EXPECT_GT(heap_largest_free(heap()), free_before - 0x4000);
  // The second surface's memory follows the first's, nothing overlaps.
  EXPECT_GT(s[1].grid.velocity[0], s[0].grid.packets[1].end);
}

TEST_F(WaterFixture, BadRecordsAreReportedAndMakeNoSurface) {
  test::BoxRecorder boxes;
  // A list whose record runs past the end of main memory.
  WaterSurface* cut = reinterpret_cast<WaterSurface*>(emu::to_ptr<uint8_t>(emu::kMainSize - 200));
  // The list starts 200 bytes before the end of memory. After the set-up the lookups below answer
  // as they do with no list at all.
  water_surface_list_set(cut);
  water_surfaces_setup();
  EXPECT_EQ(water_level_at(pt(0, 0)), kWaterNoLevel);
  EXPECT_EQ(water_add_impulse(pt(0, 0), 1.0f), nullptr);
  EXPECT_EQ(boxes.reports("class\\c_water", 567), 1u);

  // Dimensions that make no grid: columns not a multiple of 4, one row, a flat rectangle.
  WaterSurface odd = small(), one = small(), flat = small();
  odd.columns = 6;
  one.rows = 1;
  flat.max[2] = flat.min[2];
  WaterSurface* s = place({odd, one, flat});
  water_surfaces_setup();
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(water_grid_ready(s + k)) << k;
  // One report covers the three bad records.
  EXPECT_EQ(boxes.reports("class\\c_water", 568), 1u);
}

TEST_F(WaterFixture, BitThirtyOneOfTheCountsIsIgnored) {
  WaterSurface rec = small();
  rec.columns |= 0x80000000;
  rec.rows |= 0x80000000;
  WaterSurface* s = place({rec});
  // 0x80000004 is read as 4, which gives the stride 4 + 8 = 12.
  ASSERT_TRUE(water_grid_setup(s));
  EXPECT_EQ(s->grid.columns, 4u);
  EXPECT_EQ(s->grid.rows, 3u);
  EXPECT_EQ(s->grid.stride, 12u);
}

TEST_F(WaterFixture, ImpulseRadiusCountsTimersOfCellsInReach) {
  set_area(0x306);
  // 5 x 5 cells, 100 apart.
  WaterSurface* s = place({make(0, 0, 400, 400, 50, 8, 5)});
  ASSERT_TRUE(water_grid_setup(s));
  ASSERT_NE(s->grid.timer, 0u);
  const float step_x = 400.0f / 7;
  water_add_impulse_radius(pt(2 * step_x, 200), 110.0f, 30.0f);
  const int32_t* t = emu::to_ptr<int32_t>(s->grid.timer);
  for (uint32_t r = 0; r < 5; ++r)
    for (uint32_t c = 0; c < 8; ++c) {
      const float dx = c * step_x - 2 * step_x, dz = r * 100.0f - 200;
      // Steps are 57.14 in x and 100 in z. A reach of 110 takes in one column or one row away, but
      // not two columns (114.29) or a diagonal (115.2), so five cells get the count of 30.
      const bool in = dx * dx + dz * dz <= 110.0f * 110.0f;
      EXPECT_EQ(t[r * 8 + c], in ? 30 : 0) << r << "," << c;
    }
  // The step counts them down and tints their cells.
  frames(s, 1);
  EXPECT_EQ(t[2 * 8 + 2], 29);
  const uint32_t w = 128 - 29;
  // With the timer at 29, w is 99: the lowest byte is (29 * 128 + 72 * 99) / 128 = 84 and the next
  // 56 * 157 / 128 = 68. A timer of 0 means w = 128, which gives the resting 72 and 56 expected of
  // cell (0, 0).
  EXPECT_EQ(colour(s, 2, 2), (((128 - w) * 128 + 72 * w) / 128) | (56 * (256 - w) / 128) << 8 |
                                 0x30u << 16 | 0x80u << 24);
  EXPECT_EQ(colour(s, 0, 0), 72u | 56u << 8 | 0x30u << 16 | 0x80u << 24);
}

TEST_F(WaterFixture, DisturbancesAimedPastASmallGridTouchNothingOutsideIt) {
  test::BoxRecorder boxes;
  for (uint16_t area : {0x070, 0x110, 0x400, 0x403, 0x204, 0x075, 0x014, 0x053}) {
    make_heap(kHeapSize);
    set_area(area);
    g_System.fast_random[0] = 0x1234;
    WaterSurface rec = small();
    rec.min[0] = -6000;
    WaterSurface* s = place({rec});
    ASSERT_TRUE(water_grid_setup(s));
    // The tables lie right behind the grids: a stray write would land in them.
    const std::vector<uint8_t> tables(emu::to_ptr<uint8_t>(s->grid.cells),
                                      emu::to_ptr<uint8_t>(s->grid.cells) + 12 * 12);
    // 80 frames cover five due times of the 16-frame drop in area 0x204. Its columns, from 12 / 2
    // + 1 = 7 to 10, reach past the last data column, 7.
    frames(s, 80);
    EXPECT_EQ(std::memcmp(emu::to_ptr<uint8_t>(s->grid.cells), tables.data(), tables.size()), 0)
        << std::hex << area;
  }
  EXPECT_EQ(boxes.reports("class\\c_water", 570), 1u);
}

}  // namespace

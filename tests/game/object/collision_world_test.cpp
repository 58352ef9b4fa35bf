/*
 * Checks how a collision chunk becomes the world's lists: triangles are sorted by their flags and
 * copied once for each cell they touch, with a plane worked out for each. Chunks that are cut
 * short, lie about their counts or do not fit the heap must leave the world empty. The fixture's
 * load() resets the world before it hands a chunk over, so one test can load several in a row. The
 * last tests turn segments and spheres into cell masks on the same 1024-unit grid.
 */
#include <cmath>

#include "game/object/collision_group.h"
#include "game/object/collision_world_fixture.h"

namespace {

using colltest::CollisionFixture;
using colltest::flat_triangle;
using fixture::CollisionChunkSpec;
using fixture::CollisionTriSpec;

class CollisionWorldTest : public CollisionFixture {};

// One bit for each cell, row by row: cell(1, 1) is bit 9, the same number that indexes the
// per-cell counts and lists.
uint64_t cell(int x, int z) { return uint64_t(1) << (z * 8 + x); }

TEST_F(CollisionWorldTest, ChunkIsReadBackIntoPerCellEntriesWithTheirPlanes) {
  CollisionChunkSpec s;
  // A sloped floor spanning cells (0,0), (1,0) and (2,0), and a wall in cell (1,1).
  s.vertices = {{100, 10, 100},  {100, 10, 900},    {2100, 50, 100},
                {1100, 0, 1100}, {1100, 200, 1100}, {1500, 0, 1100}};
  CollisionTriSpec floor;
  floor.v[0] = 0, floor.v[1] = 1, floor.v[2] = 2;
  floor.flags = 0x1;
  floor.words[0] = 0x11111111, floor.words[1] = 0x22222222, floor.words[2] = 0x33333333;
  CollisionTriSpec wall;
  wall.v[0] = 3, wall.v[1] = 4, wall.v[2] = 5;
  wall.flags = 0x100;
  s.triangles = {floor, wall};
  // This count and the tail bytes describe no triangles; the count is stored as it is, and the
  // tail has to stay outside the triangle range.
  s.third_count = 7;
  s.tail = {1, 2, 3, 4};
  const fixture::Bytes bytes = fixture::collision_chunk(s);
  load(bytes);

  EXPECT_EQ(world->vertex_count, 6);
  EXPECT_EQ(world->triangle_count, 2);
  EXPECT_EQ(world->third_count, 7);
  EXPECT_EQ(world->chunk_size, bytes.size());
  EXPECT_EQ(world->vertices, world->chunk + 8);
  // The vertices follow an 8-byte header and take 12 bytes each, so the triangles start 8 + 6 * 12
  // = 80 bytes into the chunk.
  EXPECT_EQ(world->triangles, world->chunk + 8 + 6 * 12);
  EXPECT_EQ(world->triangles_end, world->chunk + bytes.size() - s.tail.size());
  // The slots are set up even when no triangle belongs to a group.
  EXPECT_EQ(world->group_slot_count, 24);
  EXPECT_EQ(world->has_groups, 0);

  const uint64_t floor_cells = cell(0, 0) | cell(1, 0) | cell(2, 0);
  for (uint32_t n = 0; n < 64; ++n) {
    const bool in = (floor_cells >> n) & 1;
    // Exactly the three cells from x = 0 to 2 hold the floor, once each; every copy carries the
    // full mask, not just its own cell.
    ASSERT_EQ(world->lists[kCollisionListFloor].count[n], in ? 1 : 0) << n;
    if (!in) continue;
    const CollisionPolygon& e = entry(kCollisionListFloor, n);
    EXPECT_EQ(e.cells, floor_cells);
    EXPECT_EQ(e.words[0], 0x11111111u);
    EXPECT_EQ(e.words[1], 0x22222222u);
    EXPECT_EQ(e.word20, 0x33333333u);
    EXPECT_EQ(e.flags, 0x1u);
    EXPECT_EQ(e.visit, 0u);
    EXPECT_EQ(e.vertex[2], (Vec4{2100, 50, 100, -1}));
  }
  // The three copies lie back to back in cell order.
  EXPECT_EQ(world->lists[kCollisionListFloor].first[1].get(),
            world->lists[kCollisionListFloor].first[0].get() + 1);
  EXPECT_EQ(world->lists[kCollisionListFloor].first[0], world->storage[kCollisionStoreFloor]);
  EXPECT_EQ(world->storage[kCollisionStoreFloor].addr % 16, 0u);

  // Plane: unit normal of (B - A) x (C - B), w = -(n . A).
  const CollisionPolygon& f = entry(kCollisionListFloor, 0);
  // The cross product of (0, 0, 800) and (2000, 40, -800) is (-32000, 1600000, 0). It points up
  // and leans slightly toward -x, against the slope.
  const float nx = -800.0f * 40.0f, ny = 800.0f * 2000.0f;  // (0,0,800) x (2000,40,-800)
  const float len = std::sqrt(nx * nx + ny * ny);
  EXPECT_NEAR(f.plane.x, nx / len, 1e-6);
  EXPECT_NEAR(f.plane.y, ny / len, 1e-6);
  EXPECT_NEAR(f.plane.z, 0.0f, 1e-6);
  EXPECT_NEAR(f.plane.w, -(f.plane.x * 100 + f.plane.y * 10), 1e-4);

  // Cell (1, 1) is number 1 * 8 + 1 = 9.
  EXPECT_EQ(world->lists[kCollisionListWall].count[9], 1);
  EXPECT_EQ(total(kCollisionListWall), 1u);
  EXPECT_EQ(total(kCollisionListThird), 0u);
  EXPECT_FALSE(world->storage[kCollisionStoreThird]);  // empty kinds take no block
  // A loaded chunk sets this to 500; the test without a chunk finds it still at 0.
  EXPECT_FLOAT_EQ(g_AreaState.collision_default, 500.0f);
}

TEST_F(CollisionWorldTest, FlagsSortTrianglesInTheGivenOrder) {
  // A triangle ends up in one kind at most. The group bit is looked at first, then the rest of the
  // top byte, the low byte, the second byte and the third.
  struct Case {
    uint32_t flags;
    int32_t kind;   // CollisionStorageKind, -1 none
    int32_t group;  // for groups
    uint8_t has_groups;
  };
  const Case cases[] = {
      {0x00000001, kCollisionStoreFloor, -1, 0},
      {0x00000080, kCollisionStoreFloor, -1, 0},
      {0x00000101, kCollisionStoreFloor, -1, 0},  // the low byte before the second
      {0x00000100, kCollisionStoreWall, -1, 0},
      {0x01000001, kCollisionStoreWall, -1, 0},  // a top-byte bit before the low byte
      {0x00010100, kCollisionStoreWall, -1, 0},
      {0x00010000, kCollisionStoreThird, -1, 0},
      {0x00000000, -1, -1, 0},
      {0x90000004, kCollisionStoreGroup, 1, 1},  // group before the other top-byte bits
      {0x10000c00, kCollisionStoreGroup, 4, 1},  // second byte (2 + 3) when the low byte is 0
      {0x10000081, -1, -1, 1},                   // group sum 0: counted nowhere
  };
  for (const Case& c : cases) {
    // The triangle lies within a single cell, so one entry in total is the most a case can
    // produce.
    load(fixture::collision_chunk(flat_triangle(10, 10, 500, 500, 0, c.flags)));
    SCOPED_TRACE(testing::Message() << std::hex << c.flags);
    // The mark follows the group bit alone: the last case sets it although its triangle lands in
    // no list.
    EXPECT_EQ(world->has_groups, c.has_groups);
    for (uint32_t k = 0; k < kCollisionStoreGroup; ++k)
      EXPECT_EQ(total(k), int32_t(k) == c.kind ? 1u : 0u) << k;
    uint32_t in_groups = 0;
    for (uint32_t g = 0; g < kCollisionGroups; ++g) {
      in_groups += world->group_lists[g].count;
      if (world->group_lists[g].count) {
        // The expected group is -1 for the other kinds, so a stray entry in any group list fails
        // here.
        EXPECT_EQ(int32_t(g), c.group);
      }
    }
    EXPECT_EQ(in_groups, c.kind == kCollisionStoreGroup ? 1u : 0u);
    EXPECT_EQ(bool(world->storage[kCollisionStoreGroup]), c.kind == kCollisionStoreGroup);
  }
}

TEST(CollisionGroupNumber, SumsTheChosenBits) {
  struct Case {
    uint32_t flags;
    int32_t group;
    int32_t floor_group;
  };
  // The bits of a byte count by their place from 1 to 6, and the group is their sum less one. Bits
  // 1 and 3 in 0x0a give 1 + 3 - 1 = 3, and a sum of 0 gives -1 for no group.
  const Case cases[] = {
      {0x10000002, 0, 0},    // bit 1
      {0x1000007e, 20, 20},  // 1 + 2 + ... + 6
      {0x10000081, -1, -1},  // bits 0 and 7 do not count
      {0x10000200, 0, -1},   // bit 9 counts 1; a carrying floor looks at bits 1..6 only
      {0x10007e00, 20, -1}, {0x10008100, -1, -1},  // bits 8 and 15 do not count
      {0x10000c02, 0, 0},                          // a non-zero low byte decides alone
      {0x0000000a, 3, 3},
  };
  // Both functions look only at the bit sums: 0x0a gets its number without the group bit, so
  // telling whether a triangle is a group's at all is left to the caller.
  for (const Case& c : cases) {
    EXPECT_EQ(collision_group_of_flags(c.flags), c.group) << std::hex << c.flags;
    EXPECT_EQ(collision_floor_group_of_flags(c.flags), c.floor_group) << std::hex << c.flags;
  }
}

TEST_F(CollisionWorldTest, GridExponentTableGivesEachRowsCodesAndTenElsewhere) {
  struct Case {
    uint16_t area;
    uint8_t exponent;
  };
  // The exponent gives the side of a cell as a power of two: 7 makes cells of 128 units and 15
  // cells of 32768. An area without a row gets 10, the 1024 units the other tests use.
  const Case cases[] = {
      {0x052, 7},  {0x709, 7},  {0x002, 8},  {0x719, 8},  {0x004, 9},  {0x50a, 9},  {0x925, 9},
      {0x014, 11}, {0xa02, 11}, {0xe01, 11}, {0x00d, 12}, {0xe02, 12}, {0xd03, 13}, {0x910, 14},
      {0x00e, 15}, {0x000, 10}, {0x001, 10}, {0x053, 10}, {0xffe, 10}, {0xfff, 10},
  };
  // The reset rewrites the whole table, whatever was stored in it.
  for (uint8_t& e : world->grid_exponents) e = 0;
  collision_world_reset();
  for (const Case& c : cases)
    EXPECT_EQ(collision_grid_exponent(c.area), c.exponent) << std::hex << c.area;
}

TEST_F(CollisionWorldTest, ResetClearsCountsChunkAndRadiusSlots) {
  load(fixture::collision_chunk(flat_triangle(10, 10, 500, 500, 0, 0x1)));
  // A slot far from the start is filled while the count says 1, so the reset has to clear the
  // slots themselves and not just as many as were counted.
  world->radius_bodies[31] = &world->probe;
  world->radius_count = 1;
  collision_world_reset();
  EXPECT_EQ(world->vertex_count, 0);
  EXPECT_EQ(world->triangle_count, 0);
  EXPECT_EQ(world->chunk_size, 0u);
  EXPECT_EQ(world->vertices, 0u);
  EXPECT_EQ(world->triangles_end, 0u);
  EXPECT_FALSE(world->radius_bodies[31]);
  EXPECT_EQ(world->radius_count, 0);
}

TEST_F(CollisionWorldTest, TruncatedChunkIsReportedOnceAndLeavesNoData) {
  CollisionChunkSpec s = flat_triangle(10, 10, 500, 500, 0, 0x10000002);
  const fixture::Bytes bytes = fixture::collision_chunk(s);
  load(bytes);
  // The good load comes first, so the refusal below has real group lists to get rid of.
  ASSERT_EQ(world->has_groups, 1);
  const int boxes = os::message_box_count();
  // The bytes are whole and only the stated size is one short, so the refusal must come from
  // comparing the counts with that size.
  load(bytes, int64_t(bytes.size()) - 1);  // the last triangle's last byte is missing
  EXPECT_EQ(os::message_box_count(), boxes + 1);
  EXPECT_EQ(world->vertex_count, 0);
  EXPECT_EQ(world->has_groups, 0);
  EXPECT_EQ(world->group_lists[0].count, 0u);
  EXPECT_FALSE(world->group_lists[0].first);
  // The groups have nothing to move or switch, and no request is taken.
  CollisionGroupRequest r{};
  r.frames = 1;
  EXPECT_EQ(collision_group_move(&r), 1);
  // The slots exist, so the update reports 0 as usual and finds nothing to move.
  EXPECT_EQ(collision_groups_update(), 0);
}

TEST_F(CollisionWorldTest, LyingChunksLeaveTheWorldWithoutData) {
  struct Case {
    // For the counts and the size, -1 keeps the true value; for the index, 0 keeps the valid index
    // 2.
    const char* what;
    int32_t vertices = -1, triangles = -1;
    int16_t index = 0;
    int64_t size = -1;
  };
  // Seven bytes are one short of the header. The chunk has three vertices, so index 3 is the first
  // past the end, and -1 checks that the index is read as signed.
  const Case cases[] = {
      {"shorter than its header", -1, -1, 0, 7},
      {"vertex count past the end", 4, -1, 0, -1},
      {"triangle count past the end", -1, 2, 0, -1},
      {"negative vertex index", -1, -1, -1, -1},
      {"vertex index equal to the count", -1, -1, 3, -1},
      {"largest counts", 0xffff, 0xffff, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A valid chunk is loaded before each bad one, which shows that the refused load leaves
    // nothing of the earlier world behind.
    load(fixture::collision_chunk(flat_triangle(10, 10, 500, 500, -20, 0x1)));
    ASSERT_EQ(world->vertex_count, 3);
    CollisionChunkSpec s = flat_triangle(10, 10, 500, 500, -20, 0x1);
    s.vertex_count_override = c.vertices;
    s.triangle_count_override = c.triangles;
    s.triangles[0].v[2] = c.index ? c.index : 2;
    load(fixture::collision_chunk(s), c.size);
    EXPECT_EQ(world->vertex_count, 0);
    EXPECT_EQ(world->triangle_count, 0);
    EXPECT_EQ(total(kCollisionListFloor), 0u);
    EXPECT_FALSE(world->lists[kCollisionListFloor].first[0]);
    EXPECT_FALSE(world->storage[kCollisionStoreFloor]);
  }
}

TEST_F(CollisionWorldTest, HeapTooSmallForTheListsRefusesTheChunk) {
  CollisionChunkSpec s;
  // The corners at 0 and 8000 fall in cells 0 and 7, so the rectangle around the triangle takes in
  // all 64 cells, and each triangle costs 64 * 112 = 7168 bytes.
  s.vertices = {{0, 0, 0}, {0, 0, 8000}, {8000, 0, 0}};
  CollisionTriSpec t;
  s.triangles.assign(40, t);  // 40 triangles x 64 cells: 286,720 bytes of floors
  const uint32_t free_before = heap_largest_free(game_heap());
  const int boxes = os::message_box_count();
  load(fixture::collision_chunk(s));
  // One message for the whole chunk, however many triangles did not fit.
  EXPECT_EQ(os::message_box_count(), boxes + 1);
  EXPECT_EQ(world->vertex_count, 0);
  EXPECT_EQ(total(kCollisionListFloor), 0u);
  EXPECT_EQ(heap_largest_free(game_heap()), free_before);
}

TEST_F(CollisionWorldTest, HeapRefusalGivesBackTheBlocksAlreadyTaken) {
  // Floors fit, the walls after them do not: the floors' block goes back.
  CollisionChunkSpec s;
  s.vertices = {{0, 0, 0}, {0, 0, 8000}, {8000, 0, 0}};
  CollisionTriSpec floor;
  CollisionTriSpec wall;
  wall.flags = 0x100;
  s.triangles = {floor};
  // The walls need 258,048 bytes and the floor 7,168, together 265,216 against a heap of 262,144.
  // It is the floor's block that tips the balance, so fewer walls could let the chunk load.
  s.triangles.insert(s.triangles.end(), 36, wall);  // 36 x 64 x 112 bytes > the heap
  const uint32_t free_before = heap_largest_free(game_heap());
  load(fixture::collision_chunk(s));
  EXPECT_EQ(world->vertex_count, 0);
  EXPECT_FALSE(world->storage[kCollisionStoreFloor]);
  // The largest free block is compared instead of a total, so the returned memory must also have
  // joined up again.
  EXPECT_EQ(heap_largest_free(game_heap()), free_before);
}

TEST_F(CollisionWorldTest, LeastHeightKeepsTheLeastFloorVertexAndTreatsZeroAsUnset) {
  struct Case {
    float stored;
    std::vector<float> floor_y;  // one flat floor triangle at each height
    float wall_y;                // a wall lower than every floor does not count
    float least;
  };
  // In the first case 40 replaces the unset 0, -30 replaces 40, and 15 is no lower. In the third,
  // the floor at 0 stores a 0 that still reads as unset, so 30 is taken after it.
  const Case cases[] = {
      {0.0f, {40, -30, 15}, -500, -30},
      {5.0f, {40, 20}, -500, 5},
      {0.0f, {0, 30}, -500, 30},  // a floor at 0.0 leaves the height unset
      {-7.0f, {0, 30}, -500, -7},
  };
  for (const Case& c : cases) {
    CollisionChunkSpec s;
    for (float y : c.floor_y) {
      // Each triangle adds three vertices of its own, so its indices start at the count so far.
      const int16_t b = int16_t(s.vertices.size());
      s.vertices.push_back({10, y, 10});
      s.vertices.push_back({10, y, 500});
      s.vertices.push_back({500, y, 10});
      CollisionTriSpec t;
      t.v[0] = b, t.v[1] = int16_t(b + 1), t.v[2] = int16_t(b + 2);
      s.triangles.push_back(t);
    }
    const int16_t b = int16_t(s.vertices.size());
    s.vertices.push_back({10, c.wall_y, 10});
    s.vertices.push_back({10, c.wall_y + 100, 10});
    s.vertices.push_back({500, c.wall_y, 10});
    CollisionTriSpec wall;
    wall.v[0] = b, wall.v[1] = int16_t(b + 1), wall.v[2] = int16_t(b + 2);
    wall.flags = 0x100;
    s.triangles.push_back(wall);
    // Written before the load, which takes up from the stored value and does not start afresh.
    g_AreaState.least_height = c.stored;
    load(fixture::collision_chunk(s));
    EXPECT_FLOAT_EQ(g_AreaState.least_height, c.least) << c.stored;
  }
}

TEST_F(CollisionWorldTest, WithoutAChunkTheWorldHoldsNoDataButItsSlots) {
  // The result is 1 until the slots have been set up. After the reset and the load of a null chunk
  // below it is 0, even though there is still no data.
  EXPECT_EQ(collision_groups_update(), 1);  // nothing built yet
  collision_world_reset();
  collision_data_load(0, 1234);
  EXPECT_EQ(world->vertex_count, 0);
  EXPECT_EQ(world->chunk_size, 0u);  // a null chunk stores no size
  EXPECT_EQ(world->group_slot_count, 24);
  EXPECT_EQ(collision_groups_update(), 0);
  EXPECT_FLOAT_EQ(g_AreaState.collision_default, 0.0f);
}

TEST_F(CollisionWorldTest, SegmentCellsCoverTheRectangleBetweenTheEnds) {
  struct Case {
    Vec4 a, b;
    uint64_t mask;
  };
  // Each axis is divided by 1024 and the cells between the two ends are all taken: x from 2500 to
  // 100 gives columns 2 to 0 and z from 100 to 1100 gives rows 0 and 1, six cells in all. Height
  // plays no part. At -1024 the lower index becomes -1 and the mask is empty.
  const Case cases[] = {
      {{10, 0, 10, 1}, {900, 50, 20, 1}, cell(0, 0)},
      {{2500, 0, 100, 1},
       {100, 0, 1100, 1},
       cell(0, 0) | cell(1, 0) | cell(2, 0) | cell(0, 1) | cell(1, 1) | cell(2, 1)},
      // Beyond the grid the index is held at 7.
      {{7500, 0, 100, 1}, {20000, 0, 100, 1}, cell(7, 0)},
      // Truncation toward zero puts the first 1023 units below 0 in cell 0.
      {{-1000, 0, -5, 1}, {10, 0, 10, 1}, cell(0, 0)},
      // A lower corner below 0: no cells at all.
      {{-1024, 0, 100, 1}, {3000, 0, 100, 1}, 0},
      {{100, 0, 100, 1}, {100, 0, -2000, 1}, 0},
      {{NAN, 0, 100, 1}, {100, 0, 100, 1}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(collision_cells_of_segment(c.a, c.b), c.mask) << c.a.x << " " << c.b.x;
  g_AreaState.grid_size = 0;  // no grid before an area starts: no cells
  EXPECT_EQ(collision_cells_of_segment({10, 0, 10, 1}, {10, 0, 10, 1}), 0u);
}

TEST_F(CollisionWorldTest, SphereCellsAddTheFourPointsTwoRadiiAway) {
  CollisionBody body{};
  body.radius = 30;
  struct Case {
    Vec4 p;
    int32_t mode;
    uint64_t mask;
  };
  // With a radius of 30 the extra points lie 60 away along x and z. From 1000 they reach 1060,
  // past the border at 1024, in one axis at a time, so cell (1, 1) is not added; from 1100 they
  // reach back only to 1040 and stay in it. Mode 0 looks at the centre alone. A point outside the
  // grid is dropped, not held at column 7: 8200 - 60 = 8140 is still inside 8192, while 8300 - 60
  // = 8240 is not.
  const Case cases[] = {
      {{1000, 0, 1000, 1}, 0, cell(0, 0)},
      {{1000, 0, 1000, 1}, 1, cell(0, 0) | cell(1, 0) | cell(0, 1)},
      {{1100, 0, 1100, 1}, 1, cell(1, 1)},
      {{8200, 0, 500, 1}, 1, cell(7, 0)},  // the centre outside; x - 60 is inside
      {{8200, 0, 500, 1}, 0, 0},
      {{8300, 0, 500, 1}, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(collision_cells_of_sphere(&body, c.p, c.mode), c.mask);
}

}  // namespace

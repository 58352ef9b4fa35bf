/*
 * Checks the collision queries against small worlds built from floor squares and wall rectangles.
 * A test loads a chunk, sets up the shared body as a vertical, segment or sphere probe, and runs a
 * query that returns a result and may fill a height, plane, hit point or mask. The body keeps its
 * ends, mask and results between calls, so set-up has to come before the query and some tests
 * reuse an earlier set-up. Other tests cover moving floor groups, the off switches and gradual
 * radius changes. Return values differ from query to query: the floor probe answers 1 or -1,
 * ground height 0 or 1.
 */
#include "game/object/collision_probe.h"

#include <gtest/gtest.h>

#include <cmath>

#include "class/c_pause.h"
#include "collision_probe_world.h"
#include "game/object/collision_group.h"
#include "game/object/game_object.h"

namespace {

using namespace probetest;

// A floor at y = 20 over [0, 1024]^2 and a wall at x = 500 over z 0..1024, y 0..200.
fixture::CollisionChunkSpec floor_and_wall() {
  fixture::CollisionChunkSpec spec;
  add_floor(spec, 0, 0, 1024, 20);
  add_wall_x(spec, 500, 0, 1024, 0, 200);
  return spec;
}

TEST_F(ProbeWorld, FloorProbeFindsTheFloorOnlyFromAboveAndInsideTheGrid) {
  load(floor_and_wall());
  struct Case {
    const char* what;
    Vec4 p;
    // Offsets from the point's y. The first row searches from 150 down to -50 and crosses the
    // floor at 20; the second ends exactly at 20, which does not count as a hit.
    float top, bottom;
    int32_t result;
  } cases[] = {
      {"from above", pt(60, 50, 180), 100, -100, 1},
      {"the floor at the probe's bottom end", pt(60, 120, 180), 0, -100, -1},
      {"probe wholly above", pt(60, 300, 180), 100, -100, -1},
      {"from below", pt(60, -150, 180), 100, -100, -1},
      {"beside the floor, in the grid", pt(1500, 50, 100), 100, -100, -1},
      {"outside the grid, -x", pt(-300, 50, 100), 100, -100, -1},
      {"outside the grid, +z", pt(100, 50, 2100), 100, -100, -1},
  };
  for (const auto& c : cases) {
    // Starts at a value no floor in this test has, so a write on a miss would show.
    float h = -1.0f;
    Vec4 plane{};
    EXPECT_EQ(probe(c.p, &h, &plane, c.top, c.bottom), c.result) << c.what;
    if (c.result == 1) {
      EXPECT_FLOAT_EQ(h, 20.0f) << c.what;
      EXPECT_NEAR(plane.y, 1.0f, 1e-6f);
      // The plane holds y + w = 0 on the floor, so w is the height negated.
      EXPECT_NEAR(plane.w, -20.0f, 1e-4f);
      // The point has z greater than x and lies over the first of the square's two triangles,
      // entry 0.
      EXPECT_EQ(body->floor, emu::to_addr(floor_entry(0, 0)));
    } else {
      EXPECT_FLOAT_EQ(h, -1.0f) << c.what << ": height written without a floor";
      EXPECT_EQ(body->floor, 0u);
    }
  }
}

TEST_F(ProbeWorld, FloorBelowZeroIsReportedAtZero) {
  fixture::CollisionChunkSpec spec;
  add_floor(spec, 0, 0, 256, -50);
  load(spec);
  float h = 7.0f;
  Vec4 plane;
  ASSERT_EQ(probe(pt(100, -20, 100), &h, &plane), 1);
  // The floor is found at -50, but the height handed back is never below 0 here.
  EXPECT_EQ(h, 0.0f);
}

TEST_F(ProbeWorld, OfTwoFloorsAtOneHeightTheLaterEntryWins) {
  fixture::CollisionChunkSpec spec;
  add_floor(spec, 0, 0, 256, 20);
  add_floor(spec, 0, 0, 256, 20);
  load(spec);
  float h;
  Vec4 plane;
  ASSERT_EQ(probe(pt(60, 50, 180), &h, &plane), 1);  // over the first triangle of each square
  // Each square makes two triangles, so entry 2 is the first triangle of the second square.
  EXPECT_EQ(body->floor, emu::to_addr(floor_entry(0, 2)));
}

TEST_F(ProbeWorld, GroundHeightSearchesFrom150AboveTo1000Below) {
  load(floor_and_wall());
  float h = -1.0f;
  Vec4 plane;
  // The search runs from 1050 to -100 and meets the floor at 20. From y 1100 it stops at 100,
  // still above it, and from y -140 it starts at 10, already below it. Here 0 means found and 1
  // not found.
  EXPECT_EQ(collision_ground_height(world, pt(100, 900, 100), &h, &plane), 0);
  EXPECT_FLOAT_EQ(h, 20.0f);
  h = -1.0f;
  EXPECT_EQ(collision_ground_height(world, pt(100, 1100, 100), &h, &plane), 1);
  EXPECT_EQ(collision_ground_height(world, pt(100, -140, 100), &h, &plane), 1);
  EXPECT_EQ(collision_ground_height(world, pt(-500, 100, 100), &h, &plane), 1);
  EXPECT_FLOAT_EQ(h, -1.0f);
}

// Objects and effects that want only the height pass no plane; a caller asking only whether
// there is ground passes no height.
TEST_F(ProbeWorld, GroundHeightTakesEitherOutMissing) {
  load(floor_and_wall());
  float h = -1.0f;
  EXPECT_EQ(collision_ground_height(world, pt(100, 900, 100), &h, nullptr), 0);
  EXPECT_FLOAT_EQ(h, 20.0f);
  Vec4 plane{};
  EXPECT_EQ(collision_ground_height(world, pt(100, 900, 100), nullptr, &plane), 0);
  // Takes a level plane facing either way.
  EXPECT_FLOAT_EQ(std::fabs(plane.y), 1.0f);
  EXPECT_EQ(collision_ground_height(world, pt(100, 1100, 100), nullptr, nullptr), 1);
}

TEST_F(ProbeWorld, SegmentThroughTheWallHitsItAndOneThatStopsShortMisses) {
  load(floor_and_wall());
  struct Case {
    const char* what;
    Vec4 a, b;
    uint32_t mask;
    int32_t hit;
  } cases[] = {
      {"through the wall", pt(400, 100, 300), pt(600, 100, 300), 0x100, 1},
      {"stops short", pt(400, 100, 300), pt(499, 100, 300), 0x100, 0},
      {"ends on the wall's plane", pt(400, 100, 300), pt(500, 100, 300), 0x100, 0},
      {"over the wall", pt(400, 250, 300), pt(600, 250, 300), 0x100, 0},
      {"walls not asked for", pt(400, 100, 300), pt(600, 100, 300), 0x1, 0},
      {"down through the floor", pt(100, 60, 100), pt(100, -60, 100), 0x1, 1},
  };
  for (const auto& c : cases) {
    collision_probe_set_start(body, c.a);
    collision_probe_set_end(body, c.b);
    Vec4 hit{}, plane{};
    // The test takes the mask by pointer and can rewrite it, so a copy is passed and compared with
    // the original afterwards.
    uint32_t mask = c.mask;
    EXPECT_EQ(collision_segment_test(body, world, &hit, &plane, &mask) != 0, c.hit == 1) << c.what;
    if (c.hit && c.mask == 0x100) {
      EXPECT_NEAR(hit.x, 500.0f, 1e-3f);
      // The normal faces back toward the start of the segment.
      EXPECT_NEAR(plane.x, -1.0f, 1e-6f);
    }
    EXPECT_EQ(mask, c.mask) << c.what;
  }
}

TEST_F(ProbeWorld, SegmentTestTakesTheNearestThirdListHitAndRewritesTheMask) {
  fixture::CollisionChunkSpec spec;
  add_wall_x(spec, 700, 0, 256, 0, 200, 0x10000);  // third list, farther
  // Placed after the farther wall, so that the hit at 300 shows a choice by distance and not by
  // first entry.
  add_wall_x(spec, 300, 0, 256, 0, 200, 0x10000);  // third list, nearer, a later entry
  load(spec);
  collision_probe_set_start(body, pt(100, 100, 100));
  collision_probe_set_end(body, pt(900, 100, 100));
  Vec4 hit, plane;
  uint32_t mask = 0x10000;
  ASSERT_EQ(collision_segment_test(body, world, &hit, &plane, &mask), 1);
  EXPECT_NEAR(hit.x, 300.0f, 1e-3f);
  EXPECT_EQ(mask, 0x10000u);
  // The body still has the ends set above. On return the mask names the list that was hit, so
  // 0x10100 comes back as 0x10000.
  mask = 0x10100;  // asked for walls too: the third list is still the only hit
  ASSERT_EQ(collision_segment_test(body, world, &hit, &plane, &mask), 1);
  EXPECT_EQ(mask, 0x10000u);
}

TEST_F(ProbeWorld, SwitchesAndMissingDataGiveEveryQueryItsNothingFoundValue) {
  struct Case {
    const char* what;
    uint32_t state_a;
    bool no_data;
  } cases[] = {{"floors off", kCollisionOffFloors, false},
               {"walls off", kCollisionOffWalls, false},
               {"no data", 0, true}};
  for (const auto& c : cases) {
    // Loads afresh for each case, since the last case throws the world's data away.
    load(floor_and_wall());
    if (c.no_data) {
      collision_world_reset();
      collision_data_load(0, 0);
    }
    state_word_a() = c.state_a;
    Vec4 hit, plane;
    uint32_t mask = 0x101;
    collision_probe_set_start(body, pt(400, 100, 300));
    collision_probe_set_end(body, pt(600, 100, 300));
    // The segment crosses the wall at x 500, yet either switch alone makes the segment queries
    // report nothing, even when floors are off and the wall is what it would meet.
    EXPECT_EQ(collision_segment_test(body, world, &hit, &plane, &mask), 0) << c.what;
    EXPECT_FALSE(collision_segment_blocked(body, world)) << c.what;
    // Here the raised test answers 0, the same value it gives when a wall is in the way, and not
    // the -1 of a clear path.
    EXPECT_EQ(collision_segment_test_raised(world, pt(400, 0, 300), pt(600, 0, 300)), 0) << c.what;
    EXPECT_EQ(collision_wall_depth(world, pt(600, 0, 300), pt(400, 0, 300), 0), 0.0f) << c.what;
    // The floor queries depend on the floor switch and on data being present; switching walls off
    // leaves them working.
    const bool floors = c.state_a != kCollisionOffFloors && !c.no_data;
    float h;
    EXPECT_EQ(probe(pt(100, 50, 100), &h, &plane), floors ? 1 : -1) << c.what;
    EXPECT_EQ(collision_ground_height(world, pt(100, 50, 100), &h, &plane), floors ? 0 : 1);
    // Turns the switches back on, as the state word would otherwise carry over into the next case.
    state_word_a() = 0;
  }
}

TEST_F(ProbeWorld, ABodyNeverGivenAPositionFindsNothing) {
  load(floor_and_wall());
  float h = -1.0f;
  Vec4 plane, hit;
  // No set-up call has given the body a position, so both queries must report a miss and leave the
  // height alone.
  EXPECT_EQ(collision_probe_floor(body, world, &h, &plane), -1);
  EXPECT_FALSE(collision_probe_vertical_hit(body, world, &hit));
  EXPECT_EQ(h, -1.0f);
}

TEST_F(ProbeWorld, RaisedAndBlockedTestsSeeTheWall) {
  load(floor_and_wall());
  // Raised by 30 the segment runs at y 30, within the wall's 0 to 200. Starting at y 180 it runs
  // at 210 and clears the top.
  EXPECT_EQ(collision_segment_test_raised(world, pt(400, 0, 300), pt(600, 0, 300)), 0);
  EXPECT_EQ(collision_segment_test_raised(world, pt(100, 0, 300), pt(400, 0, 300)), -1);
  EXPECT_EQ(collision_segment_test_raised(world, pt(400, 180, 300), pt(600, 180, 300)), -1)
      << "raised by 30, the segment passes over the wall";
  collision_probe_set_start(body, pt(100, 60, 100));
  collision_probe_set_end(body, pt(100, -60, 100));
  EXPECT_TRUE(collision_segment_blocked(body, world));  // the floor
  // Moves just the end. The start stays at (100, 60, 100), so the segment now runs level above the
  // floor and stops short of the wall.
  collision_probe_set_end(body, pt(300, 60, 100));
  EXPECT_FALSE(collision_segment_blocked(body, world));
}

TEST_F(ProbeWorld, WallDepthMeasuresHowFarThePointWentPastTheWall) {
  load(floor_and_wall());
  // The point at x 540 lies 40 beyond the wall at 500, seen from the side it came from; a point at
  // 490 has not crossed and gives 0.
  EXPECT_NEAR(collision_wall_depth(world, pt(540, 0, 300), pt(450, 0, 300), 10), 40.0f, 1e-3f);
  EXPECT_EQ(collision_wall_depth(world, pt(490, 0, 300), pt(450, 0, 300), 10), 0.0f);
}

TEST_F(ProbeWorld, SpherePushKeepsTheBodyOutOfTheWallAndItsHeight) {
  load(floor_and_wall());
  collision_probe_set_sphere(body, 30, position, Vec4{}, 0);
  // Comes after the probe's set-up, because a set-up call can clear the class mask, as the segment
  // one does in the last test.
  collision_set_mask(body, 0x100);
  // Far from the seam of the wall's two triangles, so only the face pushes.
  Vec4 next = pt(490, 20, 900);
  ASSERT_TRUE(collision_sphere_push(body, world, &next, pt(460, 20, 900)));
  // The centre ends one radius and a further 1.5 in front of the wall, at 468.5.
  EXPECT_NEAR(next.x, 500.0f - 30.0f - 1.5f, 1e-3f);
  EXPECT_FLOAT_EQ(next.y, 20.0f);
  EXPECT_FLOAT_EQ(next.z, 900.0f);
  EXPECT_EQ(body->result, 0x100u);

  Vec4 clear = pt(300, 20, 300);
  EXPECT_FALSE(collision_sphere_push(body, world, &clear, pt(280, 20, 300)));
  EXPECT_FLOAT_EQ(clear.x, 300.0f);

  // The high bit of result is read before the push, so it must be set ahead of the call. The point
  // is reset too, because the first push moved it.
  body->result = 0x80000000u;  // the owner switched its wall pushes off
  next = pt(490, 20, 900);
  EXPECT_FALSE(collision_sphere_push(body, world, &next, pt(460, 20, 900)));
}

TEST_F(ProbeWorld, SpherePushedAgainstASlopedWallKeepsItsY) {
  fixture::CollisionChunkSpec spec;
  // A wall leaning back from x = 500 at y = 0 to x = 600 at y = 200, facing -x and up.
  spec.vertices = {{500, 0, 0}, {600, 200, 512}, {600, 200, 0}, {500, 0, 512}};
  spec.triangles = {tri(0, 1, 2, 0x100), tri(0, 3, 1, 0x100)};
  load(spec);
  collision_probe_set_sphere(body, 30, position, Vec4{}, 0);
  collision_set_mask(body, 0x100);
  Vec4 next = pt(540, 0, 300);
  ASSERT_TRUE(collision_sphere_push(body, world, &next, pt(480, 0, 300)));
  EXPECT_LT(next.x, 540.0f);
  // The wall's normal points partly up, so a push along it would lift the body; the height must
  // stay while x gives way.
  EXPECT_FLOAT_EQ(next.y, 0.0f);
  EXPECT_FLOAT_EQ(next.z, 300.0f);
}

TEST_F(ProbeWorld, GroupFloorCarriesTheObjectStandingOnIt) {
  fixture::CollisionChunkSpec spec;
  add_floor(spec, 0, 0, 512, 20);
  add_floor(spec, 0, 0, 256, 20, 0x10000003);  // group 0 (bit 1), at the static floor's height
  load(spec);
  // The loaded chunk has a triangle that belongs to a group, and the world must have noticed it
  // for group floors to be searched.
  ASSERT_EQ(world->has_groups, 1);
  GameObject* owner = emu::console_static<GameObject>(1);
  float h;
  Vec4 plane;
  *position = pt(60, 50, 180);  // over the first triangle of each square
  collision_probe_set_vertical(body, 100, -100, position);
  collision_probe_set_owner(body, emu::to_addr(owner));
  ASSERT_EQ(collision_probe_floor(body, world, &h, &plane), 1);
  // Differs from two static floors at one height, where the later entry wins.
  EXPECT_EQ(body->floor, emu::to_addr(floor_entry(0, 0))) << "the static floor wins the tie";
  EXPECT_EQ(plane.w, -20.0f);

  // Raise the group by 10 over one frame, then carry it 100 in x over 10 frames.
  CollisionGroupRequest up{};
  up.group = 0;
  // With a single frame, one update completes the whole move and takes the group's floor from 20
  // to 30, above the static one.
  up.frames = 1;
  up.to = Vec4{0, 10, 0, 0};
  ASSERT_EQ(collision_group_move(&up), 0);
  collision_groups_update();
  ASSERT_EQ(collision_probe_floor(body, world, &h, &plane), 1);
  EXPECT_FLOAT_EQ(h, 30.0f);
  EXPECT_EQ(plane.w, 1.0f) << "a group floor's plane keeps 1.0 there";
  EXPECT_NE(body->group_floor, 0u);
  // The link goes both ways: the body holds the group floor and the owner points back to the body.
  EXPECT_EQ(owner->floor_body.addr, emu::to_addr(body));

  CollisionGroupRequest along = up;
  // Spreads 100 over ten frames, so the single update below moves the floor by 10 and the object
  // is carried from x 100 to 110.
  along.frames = 10;
  along.to = Vec4{100, 0, 0, 0};
  ASSERT_EQ(collision_group_move(&along), 0);
  collision_groups_update();
  owner->position = pt(100, 30, 100);
  collision_floor_flow_move(body, owner);
  EXPECT_FLOAT_EQ(owner->position.x, 110.0f);

  // Stepped off: the search clears the body's group floor and the owner's link.
  *position = pt(400, 50, 400);
  // No new set-up is needed after writing through position, as the body looks there at each query.
  // The point (400, 400) is off the group's 256 square but still over the static floor, so a floor
  // is found while both links are cleared.
  ASSERT_EQ(collision_probe_floor(body, world, &h, &plane), 1);
  EXPECT_EQ(body->group_floor, 0u);
  EXPECT_EQ(owner->floor_body.addr, 0u);
}

TEST_F(ProbeWorld, VerticalHitFindsTheFloorUnderThePosition) {
  load(floor_and_wall());
  Vec4 hit{};
  *position = pt(100, 50, 100);
  collision_probe_set_vertical(body, 10, -100, position);
  ASSERT_TRUE(collision_probe_vertical_hit(body, world, &hit));
  // The probe runs from 60 down to -50 and so crosses the floor at 20.
  EXPECT_FLOAT_EQ(hit.y, 20.0f);
  *position = pt(100, 50, -600);
  EXPECT_FALSE(collision_probe_vertical_hit(body, world, &hit));
}

TEST_F(ProbeWorld, RadiusChangeStepsNTimesThenSnapsAndThe33rdIsRefused) {
  load(floor_and_wall());
  collision_body_init(body, 10, 0, 0, position);
  // Seven steps of 3/7 end just off 13 in float; the snap one update later lands on it.
  ASSERT_EQ(collision_radius_change(body, 7, 13), 1);
  float stepped = 10.0f;
  for (int i = 0; i < 7; ++i) {
    collision_radius_changes_update(world);
    // Adds up in float just as the body does, so that the exact comparison holds at each step.
    stepped += (13.0f - 10.0f) / 7.0f;
    EXPECT_EQ(body->radius, stepped) << "step " << i;
  }
  // Makes sure the rounding really leaves the sum off 13; otherwise the snap below would prove
  // nothing.
  ASSERT_NE(stepped, 13.0f);
  // The slot is still held after the seventh step, since the body leaves it at the eighth update,
  // the one that snaps.
  EXPECT_EQ(world->radius_count, 1u);
  collision_radius_changes_update(world);
  EXPECT_EQ(body->radius, 13.0f);
  EXPECT_EQ(world->radius_count, 0u) << "the body left its slot when it snapped";
  collision_radius_changes_update(world);
  EXPECT_EQ(body->radius, 13.0f);

  CollisionBody* bodies = emu::console_static<CollisionBody>(33);
  for (int i = 0; i < 33; ++i) collision_body_init(&bodies[i], 5, 0, 0, position);
  // Fills all 32 slots, which works because the first body has given its slot back.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(collision_radius_change(&bodies[i], 3, 8), 1) << i;
  EXPECT_EQ(collision_radius_change(&bodies[32], 3, 8), 0);
  EXPECT_EQ(collision_radius_change(body, 3, 13), 0) << "already at that radius";
  CollisionBody* segment = &bodies[32];
  collision_probe_set_vertical(segment, 10, -10, position);
  EXPECT_EQ(collision_radius_change(segment, 3, 8), 0) << "not a sphere probe";
}

TEST_F(ProbeWorld, SetUpCallsClearTheClassMaskAndResults) {
  // Set to non-zero values so that the clearing can be seen.
  body->class_mask = 0x101;
  body->result = 7;
  collision_probe_set_segment(body, Vec4{0, 10, 0, 0}, Vec4{0, -10, 5, 0}, position);
  EXPECT_EQ(body->class_mask, 0u);
  EXPECT_EQ(body->result, 0u);
  EXPECT_EQ(body->kind, kCollisionProbeSegment);
  // The ends are given as offsets and stored with the position added.
  EXPECT_EQ(body->end.z, position->z + 5);
  EXPECT_EQ(body->end.w, 1.0f);
  // Set again because the set-up call above cleared it.
  body->class_mask = 0x101;
  collision_probe_vertical_move(body, 10, -10, position);
  EXPECT_EQ(body->class_mask, 0x101u) << "the move clears nothing";
}

}  // namespace

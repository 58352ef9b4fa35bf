/*
 * Checks the triangle groups of a collision world that can be moved and switched on or off as a
 * whole. A request fills the slot of its group with per-frame steps, each update then moves every
 * entry of that group, and on the last frame the end mode is applied. What stands on a group's
 * floor is carried by the same steps. The tests load one chunk with a lift floor, a gate wall and
 * a static floor, then send requests and run updates by hand, one call for each frame.
 */
#include "class/c_pause.h"
#include "game/object/collision_group.h"
#include "game/object/collision_world_fixture.h"
#include "game/object/game_object.h"

namespace {

using colltest::CollisionFixture;
using fixture::CollisionChunkSpec;
using fixture::CollisionTriSpec;

// The mask holds the 8 by 8 grid row by row, so cell (3, 4) is bit 4 * 8 + 3 = 35. Both arguments
// must be within 0..7.
uint64_t cell(int x, int z) { return uint64_t(1) << (z * 8 + x); }

// Group flag words: bit 1 of the low byte is group 0, bits 1 and 2 group 2.
constexpr uint32_t kGroup0Floor = kCollisionFlagGroup | 0x2 | 0x1;
// The group is the sum of the set bits' numbers less one: bits 1 and 2 give 1 + 2 - 1 = 2. Bit 0,
// set in the lift's word, adds nothing.
constexpr uint32_t kGroup2Wall = kCollisionFlagGroup | 0x6 | 0x100;

// Adds the chunk with the groups and a short way to write requests to the 1024-unit grid of the
// base fixture.
class CollisionGroupTest : public CollisionFixture {
 protected:
  // A lift floor of group 0 in cells (0,0) and (1,0), a gate wall of group 2 in cell (3,3) and
  // a static floor.
  void load_groups() {
    CollisionChunkSpec s;
    // The lift runs from x = 900 to 1100 across the cell border at 1024, so it gets two entries;
    // the gate, from 3200 to 3500, stays within cell 3 (3072 to 4095). Moving these points changes
    // the counts checked below.
    s.vertices = {{900, 100, 100}, {900, 100, 400},   {1100, 100, 100},
                  {3200, 0, 3200}, {3200, 300, 3200}, {3500, 0, 3200},
                  {5000, 0, 5000}, {5000, 0, 5500},   {5500, 0, 5000}};
    CollisionTriSpec lift;
    lift.flags = kGroup0Floor;
    CollisionTriSpec gate;
    gate.v[0] = 3, gate.v[1] = 4, gate.v[2] = 5;
    gate.flags = kGroup2Wall;
    CollisionTriSpec ground;
    ground.v[0] = 6, ground.v[1] = 7, ground.v[2] = 8;
    s.triangles = {lift, gate, ground};
    load(fixture::collision_chunk(s));
    ASSERT_EQ(world->has_groups, 1);
    ASSERT_EQ(world->group_lists[0].count, 2u);  // one entry per touched cell
    ASSERT_EQ(world->group_lists[2].count, 1u);
  }

  static CollisionGroupRequest request(uint32_t group, uint32_t frames, Vec4 from, Vec4 to,
                                       uint16_t end_mode = 0) {
    // Zeroed first, so a request turns nothing unless the test fills in turn itself.
    CollisionGroupRequest r{};
    r.group = group;
    r.frames = frames;
    r.end_mode = end_mode;
    r.from = from;
    r.to = to;
    return r;
  }
};

TEST_F(CollisionGroupTest, WithoutGroupTrianglesEveryRequestIsRefused) {
  CollisionChunkSpec s;
  s.vertices = {{10, 0, 10}, {10, 0, 500}, {500, 0, 10}};
  s.triangles = {CollisionTriSpec{}};
  load(fixture::collision_chunk(s));
  EXPECT_EQ(world->has_groups, 0);
  for (uint32_t g = 0; g < kCollisionGroups; ++g) {
    const CollisionGroupRequest r = request(g, 10, {}, {100, 0, 0, 0});
    // A result of 1 means refused and 0 means taken.
    EXPECT_EQ(collision_group_move(&r), 1) << g;
  }
}

TEST_F(CollisionGroupTest, RequestsAreRefusedForEmptyGroupsZeroFramesAndBadNumbers) {
  load_groups();
  struct Case {
    uint32_t group, frames;
    int32_t result;
  };
  // Groups 1 and 23 are valid numbers without triangles, while 24 is the first number out of
  // range. A single frame is enough, but zero frames are refused, so the division into steps never
  // meets a zero.
  const Case cases[] = {{0, 10, 0}, {2, 1, 0},   {1, 10, 1},         {23, 10, 1},
                        {0, 0, 1},  {24, 10, 1}, {0xffffffff, 10, 1}};
  for (const Case& c : cases) {
    const CollisionGroupRequest r = request(c.group, c.frames, {}, {10, 0, 0, 0});
    EXPECT_EQ(collision_group_move(&r), c.result) << c.group << " " << c.frames;
  }
  EXPECT_EQ(collision_group_move(nullptr), 1);
}

TEST_F(CollisionGroupTest, RequestFillsTheSlotWithPerFrameSteps) {
  load_groups();
  CollisionGroupRequest r = request(2, 7, {10, 20, 30, 1}, {80, -50, 30, 8}, 3);
  r.turn[0] = 100, r.turn[1] = -100, r.turn[2] = 6;
  // Marked as moving beforehand, to show that a new request clears the mark; the next update sets
  // it again.
  world->groups[2].moving = 1;
  ASSERT_EQ(collision_group_move(&r), 0);
  const CollisionGroupMove& s = world->groups[2];
  EXPECT_EQ(s.group, 2);
  EXPECT_EQ(s.frames_left, 7u);
  EXPECT_EQ(s.end_mode, 3u);
  EXPECT_EQ(s.moving, 0);
  EXPECT_EQ(s.turn_step[0], 14);
  EXPECT_EQ(s.turn_step[1], -14);  // integer division toward zero
  EXPECT_EQ(s.turn_step[2], 0);
  EXPECT_EQ(s.start, r.from);
  EXPECT_EQ(s.start_copy[0], r.from);
  EXPECT_EQ(s.start_copy[1], r.from);
  // Each step is (to - from) / frames, w included: 70 / 7 = 10, -70 / 7 = -10, 0 and 7 / 7 = 1.
  EXPECT_FLOAT_EQ(s.delta.x, 10.0f);
  EXPECT_FLOAT_EQ(s.delta.y, -10.0f);
  EXPECT_FLOAT_EQ(s.delta.z, 0.0f);
  EXPECT_FLOAT_EQ(s.delta.w, 1.0f);
}

TEST_F(CollisionGroupTest, MoveOverTenFramesArrivesOnTheTenthAndThenAppliesItsEndMode) {
  load_groups();
  const CollisionGroupRequest r =
      request(0, 10, {0, 0, 0, 0}, {200, 0, 0, 0}, kCollisionEndSwitchOff);
  ASSERT_EQ(collision_group_move(&r), 0);
  // These are references into the world's lists, so the checks below read what each update has
  // written; the plane is copied by value to compare against later.
  const CollisionPolygon& lift = group_entry(0, 0);
  const CollisionPolygon& copy = group_entry(0, 1);
  const Vec4 plane = lift.plane;
  ASSERT_EQ(lift.cells, cell(0, 0) | cell(1, 0));

  EXPECT_EQ(collision_groups_update(), 0);
  // 200 units over 10 frames are 20 a frame, so 900 becomes 920 now and 1100 after the tenth
  // update.
  EXPECT_FLOAT_EQ(lift.vertex[0].x, 920.0f);
  EXPECT_FLOAT_EQ(copy.vertex[0].x, 920.0f);  // every copy moves
  EXPECT_FLOAT_EQ(lift.vertex[2].x, 1120.0f);
  EXPECT_FLOAT_EQ(lift.vertex[0].w, -1.0f);
  EXPECT_EQ(world->groups[0].moving, 1);
  EXPECT_EQ(world->groups[0].frames_left, 9u);
  for (int f = 2; f <= 9; ++f) collision_groups_update();
  EXPECT_EQ(lift.flags & kCollisionFlagOff, 0u);  // still moving: not yet switched
  collision_groups_update();                      // the tenth
  EXPECT_FLOAT_EQ(lift.vertex[0].x, 1100.0f);
  EXPECT_FLOAT_EQ(lift.vertex[2].x, 1300.0f);
  EXPECT_EQ(world->groups[0].moving, 0);
  EXPECT_EQ(world->groups[0].frames_left, 0u);
  // The step is zeroed on arrival, and the slot keeps nothing that a later update could add.
  EXPECT_EQ(world->groups[0].delta, Vec4{});
  EXPECT_NE(lift.flags & kCollisionFlagOff, 0u);
  EXPECT_NE(copy.flags & kCollisionFlagOff, 0u);
  // Cells reached are added, the ones left are kept; the plane is not recomputed.
  EXPECT_EQ(lift.cells, cell(0, 0) | cell(1, 0));
  EXPECT_EQ(lift.plane, plane);
  collision_groups_update();  // idle: nothing moves any further
  EXPECT_FLOAT_EQ(lift.vertex[0].x, 1100.0f);
  // The static floor and the other group were left alone.
  EXPECT_FLOAT_EQ(group_entry(2).vertex[0].x, 3200.0f);
  EXPECT_EQ(group_entry(2).flags, kGroup2Wall);
}

TEST_F(CollisionGroupTest, MovedVerticesAddTheCellsTheyReachAndNothingOutsideTheGrid) {
  load_groups();
  // The gate's z goes from 3200 to 4200, past the border at 4096, so row 4 joins the mask while
  // row 3 stays in it.
  const CollisionGroupRequest down = request(2, 1, {}, {0, 0, 1000, 0});
  ASSERT_EQ(collision_group_move(&down), 0);
  collision_groups_update();
  EXPECT_EQ(group_entry(2).cells, cell(3, 3) | cell(3, 4));
  // An x of 13200 lies beyond the grid's end at 8192. It is not held at column 7 but adds no cell.
  const CollisionGroupRequest away = request(2, 1, {}, {10000, 0, 0, 0});
  ASSERT_EQ(collision_group_move(&away), 0);
  collision_groups_update();
  EXPECT_EQ(group_entry(2).cells, cell(3, 3) | cell(3, 4));
}

TEST_F(CollisionGroupTest, EndModeTwoInPlaceSwitchesOffAndModeOneSwitchesBackOn) {
  load_groups();
  // Only the difference between the two ends moves the vertices. Equal ends leave them where they
  // were loaded and do not bring them to (5, 5, 5), so one frame serves purely to reach the end
  // mode.
  const CollisionGroupRequest off = request(2, 1, {5, 5, 5, 1}, {5, 5, 5, 1}, 2);
  ASSERT_EQ(collision_group_move(&off), 0);
  collision_groups_update();
  const CollisionPolygon& gate = group_entry(2);
  EXPECT_EQ(gate.flags, kGroup2Wall | kCollisionFlagOff);
  EXPECT_EQ(gate.vertex[0], (Vec4{3200, 0, 3200, -1}));
  EXPECT_EQ(gate.vertex[1], (Vec4{3200, 300, 3200, -1}));
  // The end step repeats while the slot is idle.
  const_cast<CollisionPolygon&>(gate).flags &= ~kCollisionFlagOff;
  collision_groups_update();
  EXPECT_EQ(gate.flags, kGroup2Wall | kCollisionFlagOff);

  const CollisionGroupRequest on = request(2, 1, {}, {}, 1);
  ASSERT_EQ(collision_group_move(&on), 0);
  collision_groups_update();
  EXPECT_EQ(gate.flags, kGroup2Wall);
  EXPECT_EQ(gate.vertex[0], (Vec4{3200, 0, 3200, -1}));
}

TEST_F(CollisionGroupTest, FloorFlowCarriesWhatStandsOnAMovingGroupFloor) {
  load_groups();
  // Four frames give a step of (10, 2, -5, 1), the amount added below to the velocity and to the
  // position.
  const CollisionGroupRequest r = request(0, 4, {0, 0, 0, 0}, {40, 8, -20, 4});
  ASSERT_EQ(collision_group_move(&r), 0);
  collision_groups_update();

  CollisionBody* body = &world->probe;
  // The second copy of the lift stands in for the floor; the group is what counts, not which
  // cell's entry was hit.
  body->group_floor = emu::to_addr(&group_entry(0, 1));
  Vec4 velocity{1, 2, 3, 4};
  collision_floor_flow(body, &velocity);
  EXPECT_EQ(velocity, (Vec4{11, 4, -2, 5}));

  auto* object = static_cast<GameObject*>(emu::console_static_bytes(sizeof(GameObject), 16));
  ASSERT_NE(object, nullptr);
  object->position = {100, 200, 300, 1};
  collision_floor_flow_move(body, object);
  // The object's w stays 1 although the step has a w of 1, whereas the velocity above takes all
  // four parts.
  EXPECT_EQ(object->position, (Vec4{110, 202, 295, 1}));

  // Not standing on a group floor: nothing carried.
  body->group_floor = 0;
  collision_floor_flow(body, &velocity);
  collision_floor_flow_move(body, object);
  EXPECT_EQ(velocity, (Vec4{11, 4, -2, 5}));
  EXPECT_EQ(object->position, (Vec4{110, 202, 295, 1}));
  // A null body is accepted and leaves the velocity alone.
  collision_floor_flow(nullptr, &velocity);
  EXPECT_EQ(velocity, (Vec4{11, 4, -2, 5}));
}

TEST_F(CollisionGroupTest, FloorWhoseLowBitsSumToZeroCarriesNothing) {
  load_groups();
  const CollisionGroupRequest r = request(0, 4, {}, {40, 0, 0, 0});
  ASSERT_EQ(collision_group_move(&r), 0);
  CollisionPolygon* odd = emu::console_static<CollisionPolygon>(1);
  ASSERT_NE(odd, nullptr);
  *odd = group_entry(0);
  // Bit 9 would count toward group 0 in the general numbering if the low byte were zero. A floor
  // looks at bits 1 to 6 only, finds a sum of 0 and so belongs to no group, although group 0 has a
  // request.
  odd->flags = kCollisionFlagGroup | 0x0201;  // only the floor bit among bits 0..6
  world->probe.group_floor = emu::to_addr(odd);
  Vec4 velocity{};
  collision_floor_flow(&world->probe, &velocity);
  EXPECT_EQ(velocity, Vec4{});
}

TEST_F(CollisionGroupTest, GroupsAreHeldByTheStageObjectFreezeOrTheSwitchWord) {
  struct Case {
    uint32_t freeze, switch_word;
    bool held;
  };
  // The last row sets every bit except the two that hold the groups, so no other bit may have an
  // effect.
  const Case cases[] = {{0, 0, false},
                        {kCollisionGroupsFreezeBit, 0, true},
                        {0, kCollisionGroupsSwitchBit, true},
                        {~kCollisionGroupsFreezeBit, ~kCollisionGroupsSwitchBit, false}};
  for (const Case& c : cases) {
    g_System.freeze[0] = c.freeze;
    sys_switch_word() = c.switch_word;
    EXPECT_EQ(collision_groups_held(), c.held) << std::hex << c.freeze << " " << c.switch_word;
  }
}

}  // namespace

/*
 * Checks how objects that carry collision spheres are kept apart: how spheres are added, eased and
 * placed, which side gives way in an overlap, and which partners the resolve, segment and stage
 * object tests take. The fixture installs descriptor rows that fix how many spheres an object has
 * room for and fills in a player by hand. A test then makes objects, gives them circles or boxes
 * and calls the collision functions directly. A position written by hand reaches a sphere's centre
 * through a step, and the functions that walk the frame's objects are called after obj_snapshot().
 */
#include <gtest/gtest.h>

#include <vector>

#include "class/c_motion_services.h"
#include "game/object/collision_sphere.h"
#include "object_world.h"

namespace {

constexpr uint8_t kKind = 0x40;
// Has room for one sphere only; the segment and stage object test makes its crate of this kind.
constexpr uint8_t kProbedKind = 0x55;
constexpr uint8_t kBare = 0x01;  // laid out without spheres

ObjectDescriptor sphere_row(uint8_t cls, uint8_t kind, uint8_t spheres) {
  ObjectDescriptor d = objtest::test_row(cls, kind);
  d.spheres = spheres;
  return d;
}

// Gives classes 1 to 5 the same three kinds, with room for two, one and no spheres, and takes the
// installed collision queries out for the length of a test.
class Spheres : public objtest::ObjectWorld {
 protected:
  void SetUp() override {
    ObjectWorld::SetUp();
    // Without a background unless a test installs its own; the program's queries come back after.
    kept_queries = collision_query_hooks();
    collision_set_query_hooks(nullptr);
    for (uint8_t c = 1; c <= 5; ++c) {
      auto& t = tables[c];
      t = {sphere_row(c, kKind, 2), sphere_row(c, kProbedKind, 1), sphere_row(c, kBare, 0),
           objtest::end_row()};
      // Class 2 is installed under the shared slot instead of its own number. The rows are handed
      // over by pointer, so the vectors are members and outlive the test body.
      obj_descriptor_install(c == 2 ? kDescriptorShared : c, t.data());
    }
    // The player does not come from make(), so what the tests rely on is filled in here: the alive
    // mark, the main routine, an array of kPlayerSpheres spheres and a position with w = 1.
    player = emu::console_static<CharacterObject>(1);
    player->alive = 1;
    player->routine = kRoutineMain;
    player->spheres = emu::console_static<CollisionSphere>(kPlayerSpheres);
    player->position = Vec4{0, 0, 0, 1};
    obj_player_set(player);
  }
  void TearDown() override {
    // The player pointer and the swapped queries are put back before the base class takes its
    // world down, so neither carries over into a later test.
    obj_player_set(nullptr);
    collision_set_query_hooks(kept_queries);
    ObjectWorld::TearDown();
  }
  const CollisionQueryHooks* kept_queries = nullptr;

  GameObject* at(uint8_t cls, float x, float z = 0.0f, uint8_t kind = kKind) {
    GameObject* o = make(cls, kind);
    EXPECT_NE(o, nullptr);
    o->routine = kRoutineMain;
    // Both positions start out equal, so an object has no motion behind it unless a test gives it
    // some, as the fast crossing case does.
    o->position = o->prev_position = Vec4{x, 0, z, 1};
    return o;
  }
  // A circular sphere on the object's position; the step places it.
  static CollisionSphere* circle(GameObject* o, float radius, float height = 10.0f,
                                 float base = 0.0f) {
    Vec4 size{radius, height, 0, 0};
    const Vec4 offset{0, base, 0, 1};
    collision_sphere_add(o, &size, nullptr, &offset);
    collision_spheres_step(o);
    // The new sphere is taken to be the last one counted, so the object must still have room: a
    // refused add leaves the count as it was.
    return o->spheres.get() + (o->sphere_count - 1);
  }
  static CollisionSphere* box(GameObject* o, float width, float depth, float height = 10.0f) {
    CollisionSphere* s = circle(o, width, height);
    // The shape flag sits on the object, not on the sphere, so it holds for every sphere the
    // object has.
    o->sphere_flags &= ~kSphereCircular;
    // The target is written along with the size, so a later step has nothing to ease toward but
    // the box itself. Width and depth are full extents: a box of 10 by 4 reaches 5 and 2 from its
    // centre.
    s->size = s->target_size = Vec4{width, height, depth, 1};
    return s;
  }

  CharacterObject* player = nullptr;
  std::vector<ObjectDescriptor> tables[6];
};

TEST_F(Spheres, AddingStopsAtTheCountTheObjectWasLaidOutWith) {
  GameObject* o = at(3, 0);
  ASSERT_EQ(collision_sphere_capacity(o), 2u);
  Vec4 size{1, 2, 3, 0};
  // Four adds meet a capacity of 2: the last two are dropped and the count stays at 2.
  for (int i = 0; i < 4; ++i) collision_sphere_add(o, &size, nullptr, nullptr);
  EXPECT_EQ(o->sphere_count, 2);
  EXPECT_EQ(size.w, 1.0f);  // the caller's vector too
  EXPECT_EQ(o->sphere_flags, kSphereCircular);
  EXPECT_EQ(o->push_weight, 1.0f);
  EXPECT_EQ(o->spheres->base_offset, (Vec4{0, 0, 0, 1}));
  for (int i = 0; i < 7; ++i) collision_sphere_add(player, &size, nullptr, nullptr);
  EXPECT_EQ(player->sphere_count, kPlayerSpheres);
  GameObject* none = at(5, 0, 0, kBare);
  collision_sphere_add(none, &size, nullptr, nullptr);
  EXPECT_EQ(none->sphere_count, 0);
}

TEST_F(Spheres, SizesAndOffsetsEaseTowardTheirTargets) {
  GameObject* o = at(3, 100);
  CollisionSphere* s = circle(o, 10.0f);
  // Going from 10 to 50 with a count of 3 takes four steps of 40 / 4 = 10; the fifth step stays on
  // the target.
  collision_sphere_set(o, 0, Vec4{50, 10, 0, 1}, 3);
  const float radii[] = {20, 30, 40, 50, 50};
  for (float r : radii) {
    collision_spheres_step(o);
    EXPECT_FLOAT_EQ(s->size.x, r);
  }
  // One frame toward the target, then back to the base offset.
  collision_sphere_set_aux(o, 0, Vec4{8, 0, 0, 1}, 1);
  collision_spheres_step(o);
  // With a count of 1 the step covers half the way, 8 / 2 = 4, and the centre follows to 100 + 4.
  EXPECT_FLOAT_EQ(s->offset.x, 4.0f);
  EXPECT_FLOAT_EQ(s->centre.x, 104.0f);
  collision_spheres_step(o);
  EXPECT_FLOAT_EQ(s->offset.x, 0.0f);
  // A longer setting keeps moving by a quarter of what is left while it stays set.
  collision_sphere_set_aux(o, 0, Vec4{8, 0, 0, 1}, 3);
  collision_spheres_step(o);
  collision_spheres_step(o);
  // The first step gives 8 / 4 = 2, the second 2 + (8 - 2) / 4 = 3.5.
  EXPECT_FLOAT_EQ(s->offset.x, 3.5f);
  // A count of 0 lets go of the target, so the next step is back on the base offset.
  collision_sphere_set_aux(o, 0, Vec4{8, 0, 0, 1}, 0);
  collision_spheres_step(o);
  EXPECT_FLOAT_EQ(s->offset.x, 0.0f);
}

TEST_F(Spheres, AJointPlacesTheOffsetAndFlag0x20KeepsItsHeightUnturned) {
  GameObject* o = at(3, 0);
  Mat4* joint = emu::console_static<Mat4>(1);
  // A quarter turn about z (x goes to y) and a move to (10, 20, 30).
  joint->row[0] = {0, 1, 0, 0};
  joint->row[1] = {-1, 0, 0, 0};
  joint->row[2] = {0, 0, 1, 0};
  joint->row[3] = {10, 20, 30, 1};
  Vec4 size{1, 1, 0, 0};
  const Vec4 offset{2, 3, 0, 1};
  collision_sphere_add(o, &size, joint, &offset);
  collision_spheres_step(o);
  // Rows are the images of the axes: 2 * (0, 1, 0) + 3 * (-1, 0, 0) + (10, 20, 30) = (7, 22, 30).
  EXPECT_EQ(o->spheres->centre, (Vec4{7, 22, 30, 1}));
  EXPECT_EQ(o->spheres->prev_centre, o->spheres->centre);  // first active frame
  o->sphere_flags |= kSphereJointFlat;
  collision_spheres_step(o);
  // Only the offset's x and z go through the joint now, giving (10, 22, 30); its height of 3 is
  // then added straight to y, which makes 25.
  EXPECT_EQ(o->spheres->centre, (Vec4{10, 25, 30, 1}));
  EXPECT_EQ(o->spheres->prev_centre, (Vec4{7, 22, 30, 1}));
}

TEST_F(Spheres, CirclePushesShareByWeightAndRespectFixedObjects) {
  // Two radii of 1 at a distance of 1.5 overlap by 0.5. That is shared as 0.25 each only when the
  // player is the mover and the heavier one; otherwise one side takes the whole 0.5, or nobody
  // moves. Heights are 10, so a base of 10.0 still touches and 10.5 does not.
  struct Case {
    const char* what;
    bool mover_is_player, other_is_player;
    uint32_t mover_flags, other_flags;
    float mover_weight, other_weight;
    float other_radius, other_base;
    float mover_x, other_x;  // after the push; they start at 0 and 1.5 with radii 1
  } cases[] = {
      {"player of weight 1.5 on an enemy", true, false, 0, 0, 1.5f, 1.0f, 1, 0, -0.25f, 1.75f},
      {"enemy on the player: never split", false, true, 0, 0, 1.0f, 1.5f, 1, 0, -0.5f, 1.5f},
      {"a heavy enemy on an enemy: never split", false, false, 0, 0, 1.5f, 1.0f, 1, 0, -0.5f, 1.5f},
      {"equal weights: the mover yields", true, false, 0, 0, 1.0f, 1.0f, 1, 0, -0.5f, 1.5f},
      {"fixed mover moves the other", false, false, kSphereFixed, 0, 1, 1, 1, 0, 0.0f, 2.0f},
      {"fixed other: the mover takes it all", true, false, 0, kSphereFixed, 1.5f, 1.0f, 1, 0, -0.5f,
       1.5f},
      {"two fixed objects", false, false, kSphereFixed, kSphereFixed, 1, 1, 1, 0, 0.0f, 1.5f},
      {"a radius of 0.1 pushes nothing", false, false, 0, 0, 1, 1, 0.1f, 0, 0.0f, 1.5f},
      {"heights apart", false, false, 0, 0, 1, 1, 1, 10.5f, 0.0f, 1.5f},
      {"heights touching", false, false, 0, 0, 1, 1, 1, 10.0f, -0.5f, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The player is reused from case to case, unlike the other objects, so its spheres and
    // position are taken back first.
    player->sphere_count = 0;
    player->position = Vec4{0, 0, 0, 1};
    GameObject* mover = c.mover_is_player ? player : at(2, 0);
    GameObject* other = c.other_is_player ? player : at(2, 1.5f);
    if (c.other_is_player) player->position.x = 1.5f;
    circle(mover, 1.0f);
    CollisionSphere* so = circle(other, c.other_radius, 10.0f, c.other_base);
    circle(other, 0.05f);  // a second sphere keeps the single-sphere shortcut out of the case
    mover->sphere_flags |= c.mover_flags;
    other->sphere_flags |= c.other_flags;
    mover->push_weight = c.mover_weight;
    other->push_weight = c.other_weight;
    collision_pair_resolve(mover, other);
    EXPECT_FLOAT_EQ(mover->position.x, c.mover_x);
    EXPECT_FLOAT_EQ(other->position.x, c.other_x);
    // The push carries the sphere's centre along with the object in the same call, without another
    // step.
    EXPECT_FLOAT_EQ(so->centre.x, c.other_x);
    EXPECT_EQ(other->position.z, 0.0f);
  }
}

TEST_F(Spheres, BoxesPushOutAlongTheSmallerPenetrationInTheirOwnAxes) {
  // With half extents of 5 and 2 and a mover of radius 1, the ways out end at x = 6 and z = 3.
  // From x = 4.5 the push is 1.5 along x against 3 along z, so x is chosen; from z = 2.5 it is 0.5
  // along z against 6.
  struct Case {
    const char* what;
    int16_t yaw;
    Vec4 from, to;  // the mover's previous and current positions
    Vec4 after;
  } cases[] = {
      {"out along x", 0, {4.5f, 0, 0, 1}, {4.5f, 0, 0, 1}, {6, 0, 0, 1}},
      {"out along z", 0, {0, 0, 2.5f, 1}, {0, 0, 2.5f, 1}, {0, 0, 3, 1}},
      {"turned a quarter: the depth lies along x",
       1024,
       {2.5f, 0, 0, 1},
       {2.5f, 0, 0, 1},
       {3, 0, 0, 1}},
      {"outside the extents", 0, {6.5f, 0, 0, 1}, {6.5f, 0, 0, 1}, {6.5f, 0, 0, 1}},
      // Through the box in one frame: back on the crossing, then out the side it came from.
      {"fast crossing", 0, {-20, 0, 0.5f, 1}, {20, 0, 0.5f, 1}, {-6, 0, 0.5f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* crate = at(5, 0, 0);
    crate->angles.y = c.yaw;
    box(crate, 10.0f, 4.0f);
    GameObject* e = at(2, 0);
    // Both positions are written before circle(), because its step places the sphere from the
    // current one.
    e->prev_position = c.from;
    e->position = c.to;
    CollisionSphere* s = circle(e, 1.0f);
    EXPECT_EQ(collision_pair_resolve(e, crate), c.after == c.to ? 0u : 1u);
    EXPECT_NEAR(e->position.x, c.after.x, 1e-4f);
    EXPECT_NEAR(e->position.z, c.after.z, 1e-4f);
    EXPECT_NEAR(s->centre.x, c.after.x, 1e-4f);
    EXPECT_EQ(crate->position, (Vec4{0, 0, 0, 1}));
    // With both sides fixed nobody may yield, so the pair reports no push.
    crate->sphere_flags |= kSphereFixed;
    e->sphere_flags |= kSphereFixed;
    EXPECT_EQ(collision_pair_resolve(e, crate), 0u);
  }
}

TEST_F(Spheres, StageObjectPairsChooseWhoYields) {
  // The whole overlap of 0.5 goes to one side. A fixed object never yields here, and a pusher
  // yields only to a fixed stage object; an object with neither flag yields when the stage object
  // is fixed, holds or pushes.
  struct Case {
    const char* what;
    uint32_t object_flags, stage_flags;
    bool stage_moves;
  } cases[] = {
      {"object fixed, stage pusher", kSphereFixed, kSpherePusher, true},
      {"object fixed", kSphereFixed, 0, true},
      {"object pusher, stage fixed", kSpherePusher, kSphereFixed, false},
      {"object pusher", kSpherePusher, 0, true},
      {"stage fixed", 0, kSphereFixed, false},
      {"stage holds", 0, kSphereStageHolds, false},
      {"stage pusher", 0, kSpherePusher, false},
      {"neither", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* o = at(2, 0);
    GameObject* s = at(5, 1.5f);
    circle(o, 1.0f);
    circle(s, 1.0f);
    o->sphere_flags |= c.object_flags;
    s->sphere_flags |= c.stage_flags;
    EXPECT_EQ(collision_pair_test(o, s), 1u);
    EXPECT_FLOAT_EQ(s->position.x, c.stage_moves ? 2.0f : 1.5f);
    EXPECT_FLOAT_EQ(o->position.x, c.stage_moves ? 0.0f : -0.5f);
  }
}

TEST_F(Spheres, TheResolveMeetsThePlayerAndTheListsAndCountsTouches) {
  GameObject* buddy = at(1, 1.5f);
  GameObject* enemy = at(2, -1.5f);
  GameObject* shy = at(2, 0, 1.5f);
  GameObject* gone = at(3, 0, -1.5f);
  for (GameObject* o : {buddy, enemy, shy, gone}) circle(o, 1.0f);
  circle(player, 1.0f);
  shy->sphere_flags |= kSphereNoMutualPush;
  player->sphere_flags |= kSphereNoMutualPush;
  gone->routine = kRoutineFree;
  // The lists are taken after the routines and flags are set, so gone is already free when the
  // snapshot sees it.
  obj_snapshot();
  EXPECT_EQ(collision_object_resolve(player), 1);
  EXPECT_EQ(buddy->touch_count + enemy->touch_count, 2);
  EXPECT_EQ(shy->touch_count + gone->touch_count, 0);
  EXPECT_EQ(player->touch_count, 0);
  EXPECT_EQ(player->spheres->prev_centre, player->spheres->centre);

  // An enemy against the player raises its own count; skipping enemies leaves the others be.
  player->position = Vec4{-1.5f, 0, 1.5f, 1};
  enemy->position = Vec4{-1.5f, 0, 0, 1};
  shy->position = Vec4{-1.5f, 0, -1.5f, 1};
  shy->sphere_flags = kSphereCircular;
  // The player and shy are partners in the next resolve, so their spheres are stepped here to
  // follow the positions just written.
  collision_spheres_step(player);
  collision_spheres_step(shy);
  enemy->sphere_flags |= kSphereSkipEnemies;
  EXPECT_EQ(collision_object_resolve(enemy), 1);
  EXPECT_EQ(enemy->touch_count, 1);
  // The player at z = 1.5 overlaps the enemy at 0 by 0.5 and drives it to -0.5.
  EXPECT_FLOAT_EQ(enemy->position.z, -0.5f);  // shy, just behind it, did not push it back
  // Now shy pushes it back; only the player's pushes count a touch on the partner.
  enemy->sphere_flags &= ~kSphereSkipEnemies;
  EXPECT_EQ(collision_object_resolve(enemy), 1);
  // At -0.5 the enemy is exactly 2 from the player and 1 from shy at -1.5, so only shy pushes, by
  // 1, to 0.5.
  EXPECT_FLOAT_EQ(enemy->position.z, 0.5f);
  EXPECT_EQ(shy->touch_count, 0);
  enemy->sphere_flags |= kSphereOff;
  EXPECT_EQ(collision_object_resolve(enemy), 0);
}

// Stands in for the floor query: it checks the length of the vertical probe it is handed and
// reports a floor at 7 wherever the probe is.
int32_t floor_at_7(CollisionBody* body, CollisionWorld*, float* height, Vec4*) {
  EXPECT_FLOAT_EQ(body->start.y - body->end.y, 1150.0f);
  *height = 7.0f;
  return 1;
}

TEST_F(Spheres, GroundFollowingSpheresStandOnTheFloorFound) {
  GameObject* o = at(3, 0);
  o->position.y = 40.0f;
  CollisionSphere* s = circle(o, 1.0f, 10.0f, 5.0f);
  o->sphere_flags |= kSphereOnGround;
  obj_snapshot();
  collision_object_resolve(o);
  EXPECT_FLOAT_EQ(s->centre.y, 45.0f);  // no floor: the offset's height
  const CollisionQueryHooks hooks{floor_at_7, nullptr};
  collision_set_query_hooks(&hooks);
  collision_object_resolve(o);
  // The floor height replaces the centre's y outright; the base offset of 5 is not added to it.
  EXPECT_FLOAT_EQ(s->centre.y, 7.0f);
}

TEST_F(Spheres, SegmentAndStageObjectTestsSeeTheFramesStageObjects) {
  GameObject* crate = at(5, 0, 0, kProbedKind);
  box(crate, 10.0f, 4.0f);
  GameObject* e = at(2, 5.5f);
  circle(e, 1.0f);
  obj_snapshot();
  EXPECT_TRUE(collision_objects_segment_test(Vec4{-20, 0, 0, 1}, Vec4{20, 0, 0, 1}));
  // A segment that starts inside and leaves through the side at z = 2 counts, while the one at z =
  // 3 passes beside the box.
  EXPECT_TRUE(collision_objects_segment_test(Vec4{0, 0, 0, 1}, Vec4{0, 0, 9, 1}));
  EXPECT_FALSE(collision_objects_segment_test(Vec4{-20, 0, 3, 1}, Vec4{20, 0, 3, 1}));
  // Both ends lie inside the box, so no side is crossed and nothing is reported.
  EXPECT_FALSE(collision_objects_segment_test(Vec4{-1, 0, 0, 1}, Vec4{1, 0, 0, 1}));
  // The probed kind's sphere is read as a circle of radius 10.
  crate->sphere_flags |= kSphereCircular;
  EXPECT_EQ(collision_stage_object_test(e), 1);
  crate->sphere_flags |= kSphereOff;
  EXPECT_FALSE(collision_objects_segment_test(Vec4{-20, 0, 0, 1}, Vec4{20, 0, 0, 1}));
  crate->kind = 0x56;
  EXPECT_EQ(collision_stage_object_test(e), 0);
}

}  // namespace

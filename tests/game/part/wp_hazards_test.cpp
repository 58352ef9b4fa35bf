// The hazard and strike volumes of stage objects, room characters and enemies: when each is on,
// the row it strikes with, and when the one-use kinds end.
#include <gtest/gtest.h>

#include "class/c_jbody.h"
#include "game/object/hit_volume.h"
#include "game/part/wp_hazards.h"
#include "game/player/player_object.h"
#include "part_world.h"

namespace {

using parttest::OwnerFrame;

// Each test builds an owner, attaches a part and runs its first frame, then changes the owner
// between calls to frame() and checks the snapshot that comes back: the mask of active volumes,
// the damage, whether a row was loaded, and the routine. A part reacts only when it is stepped, so
// a change to the owner shows in the next frame() result and not before.
class Hazards : public parttest::PartWorld {
 protected:
  // The default of 27 joints covers joint 26, the highest index the tests here expect a volume to
  // hang on. A smaller model would leave that matrix outside the array.
  GameObject* owner_of(uint8_t cls, uint8_t kind, uint32_t joints = 27) {
    GameObject* o = make(cls, kind);
    EXPECT_NE(o, nullptr);
    if (o != nullptr) o->model = posed_model(joints);
    return o;
  }
  // A part of kind linked to owner, through its first frame.
  PartObject* linked(GameObject* owner, uint8_t kind) {
    // The first frame already runs in here, so the owner's state, number or position must be set
    // before the call if that frame is to see it.
    PartObject* p = part_create_linked(owner, kind, 0, 0, 0, 0);
    EXPECT_NE(p, nullptr);
    if (p != nullptr) part_dispatch(p);
    return p;
  }
  static const Mat4* joint(const GameObject* o, uint32_t j) {
    // Tests compare this address with a volume's frame pointer. Equality shows that the volume
    // uses the owner's live joint matrix, not a copy taken at creation.
    return emu::to_ptr<Mat4>(o->model->world) + j;
  }
  // A joint-body set whose body 0 moves at the speed set by speed_set.
  JointBodySet* bodies_for(GameObject* o) {
    // The set and its one body come from console memory because the owner refers to them through
    // an emulated pointer. The body is also kept in the fixture so that speed_set can reach it
    // later.
    auto* set = emu::console_static<JointBodySet>(1);
    body = emu::console_static<RigidBody>(1);
    EXPECT_TRUE(set && body);
    *set = JointBodySet{};
    *body = RigidBody{};
    set->bodies = body;
    o->joint_bodies = emu::cptr<JointBodySet>(set);
    return set;
  }
  // Needs bodies_for first, since body is null until then. Only x is set, so the length of the
  // velocity equals v for the positive values used here.
  void speed_set(float v) { body->linear_velocity = Vec4{v, 0, 0, 0}; }

  RigidBody* body = nullptr;
};

TEST_F(Hazards, CrushingPropKillsOnlyInItsStateTwo) {
  GameObject* prop = owner_of(5, 0x1a);
  PartObject* p = linked(prop, 0x70);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->hit_volume_count, 2u);
  EXPECT_EQ(p->hit_volumes[0]->frame.get(), joint(prop, 0));
  // The closing 2 follows a 3, which shows that the strike is not spent by its first use: both
  // volumes come on again and the row is loaded again.
  for (uint8_t state : {0, 1, 2, 3, 2}) {
    SCOPED_TRACE(testing::Message() << "state " << int(state));
    prop->state = state;
    const auto f = frame(p, {});
    EXPECT_EQ(f.active, state == 2 ? 0b11u : 0u);
    EXPECT_EQ(f.row_loaded, state == 2);
    if (state == 2) EXPECT_EQ(f.damage, 32767);
    EXPECT_EQ(f.routine, kRoutineMain);
  }
}

TEST_F(Hazards, ThrownObjectStrikesOnlyInFlightAndMarksItsOwnerOnItsFirstHit) {
  for (uint8_t kind : {0x74, 0x7b, 0x7d}) {
    SCOPED_TRACE(testing::Message() << "kind " << int(kind));
    GameObject* rock = owner_of(5, 0x80);
    auto* a = static_cast<ActorObject*>(rock);
    PartObject* p = linked(rock, kind);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(frame(p, {}).active, 0u);  // resting
    // Bit 0x2 of grab_flags is what switches the strike on, and bit 0x4 is the part's answer,
    // written back to the owner once a hit has been dealt. The check of 0x4 before the hit shows
    // that flight alone does not set it.
    a->grab_flags = 0x2;
    const auto f = frame(p, {});
    EXPECT_EQ(f.active, 1u);
    EXPECT_EQ(f.damage, kind == 0x7b ? 300 : 500);
    EXPECT_EQ(a->grab_flags & 0x4, 0);
    frame(p, OwnerFrame{.hits_dealt = 1});
    EXPECT_EQ(a->grab_flags & 0x4, 0x4);
    a->grab_flags = 0x1;  // landed
    EXPECT_EQ(frame(p, {}).active, 0u);
    // Destroying is done in two steps, marking and then removing. The part is stepped only after
    // both, so it finds its owner gone and has to end by itself.
    obj_destroy(rock);
    obj_remove_marked_all();
    EXPECT_EQ(frame(p, {}, p).routine, kRoutineEnd);
  }
  // Without its owner at its first frame it ends there.
  PartObject* orphan = part_spawn(nullptr, 0x74, 0, 0, 0, 0);
  // The spawn itself succeeds without an owner. It is the first dispatch that notices and ends the
  // part.
  ASSERT_NE(orphan, nullptr);
  part_dispatch(orphan);
  EXPECT_EQ(orphan->routine, kRoutineEnd);
}

TEST_F(Hazards, LandingStrikeArmsTenFramesAfterItsFirstMainFrameFor128Frames) {
  PartObject* p = part_spawn(nullptr, 0x78, 0, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  p->position = Vec4{100, 5, -40, 1};
  part_dispatch(p);  // init
  ASSERT_EQ(p->routine, kRoutineMain);
  uint32_t first_on = 0, ended = 0;
  // The init frame ran before the loop, so f = 1 is the first main frame. The volume comes on at f
  // = 11, ten frames later, and the routine changes at f = 139, which is 128 after that. The limit
  // of 200 stops the loop if the part does not end.
  for (uint32_t f = 1; f <= 200 && ended == 0; ++f) {
    const auto r = frame(p, {});
    if (r.active && first_on == 0) first_on = f;
    if (r.routine != kRoutineMain) ended = f;
  }
  EXPECT_EQ(first_on, 11u);
  EXPECT_EQ(ended, 11u + 128u);
  // With no owner to follow, the volume stands where the part itself was placed, so its frame
  // carries the part's x of 100.
  EXPECT_FLOAT_EQ(p->hit_volumes[0]->frame->row[3].x, 100.0f);
}

TEST_F(Hazards, LandingStrikeGoesOffAtItsFirstHit) {
  PartObject* p = part_spawn(nullptr, 0x78, 0, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  // Eleven main frames reach the one on which the volume arms, so the check that follows looks at
  // the second armed frame.
  for (int i = 0; i < 11; ++i) frame(p, {});
  EXPECT_EQ(frame(p, {}).active, 1u);
  EXPECT_EQ(frame(p, OwnerFrame{.hits_dealt = 1}).active, 0u);
  EXPECT_EQ(p->routine, kRoutineMain);  // it runs its time out
}

TEST_F(Hazards, RidingVolumeEndsWhenItsBodySlowsOnlyAfterItWasFast) {
  GameObject* rock = owner_of(5, 0xe4);
  bodies_for(rock);
  PartObject* p = wp7c_create_for(rock);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->owner.get(), rock);
  // A slow start must not count as having slowed down. The part has to see a fast body first, or
  // it would end on this frame.
  speed_set(1.0f);  // kicked slowly: it falls first
  part_dispatch(p);
  EXPECT_EQ(active_mask(p), 1u);
  // The matrix is moved after the first frame, so the later check of y = 8 fails if the volume
  // kept the position it started with.
  emu::to_ptr<Mat4>(rock->model->world)[0].row[3] = Vec4{7, 8, 9, 1};
  // The speeds 1.0 and 2.5 are harmless because the body has not been fast yet. After 6.0 it has,
  // and 3.5 is still enough to go on, while 2.9 ends the part. The limit therefore lies above 2.9
  // and no higher than 3.5.
  for (float v : {1.0f, 2.5f, 3.0f, 6.0f, 3.5f}) {
    speed_set(v);
    ASSERT_EQ(frame(p, {}).routine, kRoutineMain) << v;
  }
  EXPECT_FLOAT_EQ(p->hit_volumes[0]->frame->row[3].y, 8.0f);  // it rides on the body
  speed_set(2.9f);
  EXPECT_EQ(frame(p, {}).routine, kRoutineEnd);
}

TEST_F(Hazards, RidingVolumeEndsOnAStrikeAStateChangeOrAnOwnerGone) {
  enum End { kStrike, kState, kGone };
  for (End e : {kStrike, kState, kGone}) {
    SCOPED_TRACE(int(e));
    GameObject* rock = owner_of(5, 0xe4);
    PartObject* p = wp7c_create_for(rock);
    ASSERT_NE(p, nullptr);
    part_dispatch(p);
    // This quiet frame proves that the part would go on running, so the end seen below comes from
    // the one cause set for that pass.
    EXPECT_EQ(frame(p, {}).routine, kRoutineMain);  // no joint bodies: speed 0, never fast
    OwnerFrame f{};
    if (e == kStrike) f.hits_dealt = 1;
    if (e == kState) rock->state = 1;
    if (e == kGone) {
      obj_destroy(rock);
      obj_remove_marked_all();
    }
    EXPECT_EQ(frame(p, f, p).routine, kRoutineEnd);
  }
}

TEST_F(Hazards, RoomFightersStrikeEndsAfterItsWindowOrWhenStruckAtItsFirstFrame) {
  GameObject* fighter = owner_of(3, 0x01);
  PartObject* p = part_create(fighter, 0x88, 0, 1, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  ASSERT_EQ(p->hit_volume_count, 1u);
  EXPECT_EQ(p->hit_volumes[0]->frame.get(), joint(fighter, 17));
  EXPECT_EQ(p->hit_volumes[0]->kind, 5);
  EXPECT_NE(p->trail_points.get(), nullptr);
  // Frame 0 has no key and must not end the part, because its window has not opened yet. Frame 1
  // opens it and row 7 gives damage 2, frame 2 holds it, and frame 3, with the key released,
  // closes it and ends the part.
  const auto frames =
      run(p, {{}, {.keys = 0x80000000, .action_code = 7}, {.keys = 0x80000000}, {}});
  EXPECT_EQ(frames[0].routine, kRoutineMain);
  EXPECT_EQ(frames[1].active, 1u);
  EXPECT_EQ(frames[1].damage, 2);
  EXPECT_EQ(frames[2].routine, kRoutineMain);
  EXPECT_EQ(frames[3].routine, kRoutineEnd);

  PartObject* struck = part_create(fighter, 0x88, 0, 1, 0, 0, 0);
  ASSERT_NE(struck, nullptr);
  // The hit is planted before the first dispatch, so the part ends during its init frame without
  // opening a window.
  struck->hits_taken = 1;
  part_dispatch(struck);
  EXPECT_EQ(struck->routine, kRoutineEnd);
}

TEST_F(Hazards, StrikeVolumeByOwnerAndNoneForAnOwnerWithoutOne) {
  struct Case {
    uint8_t cls, kind;
    // The last case has no volume but still expects its row to load with damage 90. Loading the
    // row and switching a volume on are thus separate steps, and a missing volume must not stop
    // the window from being tracked.
    uint32_t joint;  // 0: no volume
    uint8_t hit_kind;
    uint8_t row;
    int32_t damage;
  } cases[] = {
      {3, 0x08, 8, 5, 3, 500},  {2, 0x07, 26, 2, 0, 110}, {2, 0x1e, 26, 2, 0, 130},
      {2, 0x21, 12, 2, 3, 130}, {2, 0x2f, 12, 2, 1, 90},  {2, 0x02, 0, 0, 1, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.cls) << "/" << int(c.kind));
    GameObject* owner = owner_of(c.cls, c.kind);
    PartObject* p = part_create(owner, c.cls == 2 ? 0x89 : 0x88, 0, 1, 0, 0, 0);
    ASSERT_NE(p, nullptr);
    part_dispatch(p);
    if (c.joint != 0) {
      EXPECT_EQ(p->hit_volumes[0]->frame.get(), joint(owner, c.joint));
      EXPECT_EQ(p->hit_volumes[0]->kind, c.hit_kind);
    }
    const auto f = frame(p, {.keys = 0x80000000, .action_code = c.row});
    EXPECT_EQ(f.active, c.joint != 0 ? 1u : 0u);
    EXPECT_TRUE(f.row_loaded);
    EXPECT_EQ(f.damage, c.damage);
    EXPECT_EQ(frame(p, {}).routine, kRoutineEnd);  // ends after its window all the same
  }
}

TEST_F(Hazards, StrikeOfAnOwnerFreedInTheFrameEndsWithoutReadingIt) {
  GameObject* enemy = owner_of(2, 0x07);
  PartObject* p = part_create(enemy, 0x89, 0, 1, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  frame(p, {.keys = 0x80000000});
  // The owner pointer still leads to a record, so a null check would not catch this. The part has
  // to notice that the kind is no longer the 0x07 it was made for, and it must not strike although
  // the key is still set.
  enemy->kind = 0x08;  // its record now holds another enemy
  const auto f = frame(p, {.keys = 0x80000000}, p);
  EXPECT_EQ(f.routine, kRoutineEnd);
  EXPECT_EQ(f.active, 0u);
}

TEST_F(Hazards, AlwaysOnAndStateVolumes) {
  struct Case {
    uint8_t kind;
    uint8_t owner_state;
    uint8_t number;
    bool on;
    int32_t damage;
  } cases[] = {
      {0x71, 1, 0, true, 300}, {0x71, 0, 0, false, 0},  {0x73, 0, 0, true, 350},
      {0x76, 0, 3, true, 100}, {0x76, 0, 8, true, 250}, {0x79, 3, 0, true, 100},
      {0x79, 2, 0, false, 0},
  };
  // Kinds 0x71 and 0x79 depend on the owner's state, striking in 1 and 3 respectively. Kind 0x76
  // takes its damage from the owner's number: 3 gives 100 and 8 gives 250.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind));
    GameObject* owner = owner_of(5, 0x84);
    owner->state = c.owner_state;
    owner->number = c.number;
    PartObject* p = linked(owner, c.kind);
    ASSERT_NE(p, nullptr);
    const auto f = frame(p, {});
    EXPECT_EQ(f.active, c.on ? 1u : 0u);
    if (c.on) EXPECT_EQ(f.damage, c.damage);
  }
}

}  // namespace

namespace {

TEST_F(Hazards, SlidingWallsStrikeHandsThePlayerItsPushBack) {
  part_world_install(startup_world);
  GameObject* wall = owner_of(6, 0x4d);
  wall->position.x = 2100;
  PartObject* p = linked(wall, 0x79);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->grab_partner.get(), wall);
  EXPECT_NE(p->attack_table->second_flags & 0x40, 0u);  // its row grabs
  // The part carries its push as a code in grab_action. The player's interact_record is given the
  // same code below, and pl_interact_routine turns it into the function that is stepped here by
  // hand.
  const auto step = pl_interact_routine(p->grab_action);
  ASSERT_NE(step, nullptr);

  player->kind = 1;
  player->sub_state = 0;
  player->position = Vec4{2000, 0, 0, 1};
  pl_block_of(player)->interact_record = p->grab_action;
  // A result of 0 means that the interaction goes on. This first step only sets up the push: it
  // turns the player, sets the sphere flag and moves x from 2000 back to 1792, which is 2100 -
  // 308.
  EXPECT_EQ(step(player), 0);
  EXPECT_EQ(player->angles.y, 1024);
  EXPECT_EQ(player->sub_state, 1);
  EXPECT_EQ(player->countdown, 10);
  EXPECT_NE(player->sphere_flags & 0x1, 0u);
  EXPECT_FLOAT_EQ(player->position.x, 2100 - 308);  // no nearer the wall than its room
  EXPECT_FLOAT_EQ(player->prev_position.x, 1600);
  // Counting starts at 1 for the set-up step above. Eight moves of 16 lead from 1792 to 1664,
  // still not below 1660, and the ninth reaches 1648 and returns non-zero. That last call is not
  // counted, so the total is 9.
  int frames = 1;
  while (step(player) == 0 && frames < 100) ++frames;
  EXPECT_EQ(frames, 9);  // 16 a frame from 1792 to below 1660
  EXPECT_LT(player->position.x, 1660);
  EXPECT_EQ(player->countdown, 60);
  EXPECT_EQ(player->sphere_flags & 0x1, 0u);
  EXPECT_EQ(pl_block_of(player)->interact_record, 0u);  // the interaction is over
}

}  // namespace

namespace {

TEST_F(Hazards, HeldStaffStrikesInItsHoldersWindowAndEndsWhenTheHolderIsNoLongerThere) {
  GameObject* holder = owner_of(3, 0x00);
  PartObject* p = part_create(holder, 0x80, 1, 1, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  // The staff's volume hangs on joint 0 of its own model, not on a joint of the holder, so the
  // model must be in place before the first frame binds the volume.
  p->model = posed_model(1);
  part_dispatch(p);
  ASSERT_EQ(p->routine, kRoutineMain);
  EXPECT_EQ(p->hit_volumes[0]->frame.get(), joint(p, 0));
  EXPECT_NE(p->trail_points.get(), nullptr);
  const auto frames = run(p, {{.keys = 0x80000000, .action_code = 7}, {}});
  EXPECT_EQ(frames[0].active, 1u);
  EXPECT_EQ(frames[0].damage, 2);
  EXPECT_EQ(frames[1].active, 0u);
  holder->kind = 0x05;  // its record now holds another character
  EXPECT_EQ(frame(p, {.keys = 0x80000000}, p).routine, kRoutineEnd);
}

}  // namespace

namespace {

TEST_F(Hazards, RoomFightersKickStrikesInItsOwnWindowAndEndsAfterIt) {
  GameObject* fighter = owner_of(3, 0x01);
  PartObject* p = part_create(fighter, 0x83, 0, 1, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  EXPECT_EQ(p->hit_volumes[0]->frame.get(), joint(fighter, 3));
  // Frame 0 uses the strike key of the other fighter part. It must neither switch the volume on
  // nor count as a window that has passed, or the part would end before its own key, 0x08000000,
  // arrives.
  const auto frames = run(p, {{.keys = 0x80000000, .action_code = 4},
                              {.keys = 0x08000000, .action_code = 4},
                              {.keys = 0x08000000, .action_code = 4},
                              {}});
  EXPECT_EQ(frames[0].active, 0u);  // the fighters' strike key is not the kick's
  EXPECT_EQ(frames[0].routine, kRoutineMain);
  EXPECT_EQ(frames[1].active, 1u);
  EXPECT_EQ(frames[1].damage, 1);
  EXPECT_EQ(frames[2].routine, kRoutineMain);
  EXPECT_EQ(frames[3].routine, kRoutineEnd);
}

}  // namespace

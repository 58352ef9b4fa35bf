// The bow's arrow: its release and aim, its flight time, what an enemy hit makes of it (flying
// on, sticking in the nearest bone for its type's time, turning aside), walls, and the shooter
// it needs.
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_pause.h"
#include "game/flow/item_inventory.h"
#include "game/object/object_code.h"
#include "game/part/wp06_arrow.h"
#include "game/player/character_records.h"
#include "game/player/player_flow.h"
#include "game/record/game_record.h"
#include "ranged_world.h"

namespace {

using parttest::kFireKey;

// Steps one arrow part through part_dispatch and follows its state: 0 nocked, 1 flying, 2 stuck, 3
// dropping, 4 and 5 fading, then the end routine. nocked() makes the part and runs its set-up,
// released() adds the frame with the shot action and the fire key, and strike() writes the hit
// fields by hand for one frame. The player has to be aiming while an arrow is nocked, which SetUp
// arranges. The difficulty is put back in TearDown, the challenge bit by the case that sets it.
constexpr uint8_t kArrow = 0x06;
// These go into different fields: kAiming is the player's state, kShot its action code.
constexpr uint8_t kAiming = 8, kShot = 155;
constexpr Vec4 kNock{100, 100, 0, 1};

class BowArrow : public parttest::RangedWorld {
 protected:
  void SetUp() override {
    RangedWorld::SetUp();
    player->routine = kRoutineMain;
    // A nocked arrow ends once the player leaves this state, so it is set before a case makes one.
    player->state = kAiming;
    player->position = Vec4{100, 0, -100, 1};
    // The game record outlives the case, and one case steps its difficulty from 0 to 3.
    saved_difficulty_ = game_record().difficulty;
  }
  void TearDown() override {
    game_record().difficulty = saved_difficulty_;
    RangedWorld::TearDown();
  }
  CharacterBlock* block() { return pl_block_of(player); }
  static BowShotWork* work(PartObject* p) {
    return reinterpret_cast<BowShotWork*>(p->extra_work.get());
  }
  // Row 3 of joint 0's world matrix is where the arrow stands; cases write it to place the arrow
  // before a release.
  static Mat4& frame(PartObject* p) { return *emu::to_ptr<Mat4>(p->model->world); }

  // An arrow of the type nocked at kNock with its axis along +z, past its set-up.
  PartObject* nocked(uint8_t type) {
    PartObject* p = part_spawn(player, kArrow, 0, 2, 6, 0);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    // Model, position, shooter and type all go in before the first part_dispatch, because that is
    // the set-up frame.
    p->model = posed_model(2);
    frame(p).row[3] = kNock;
    wp06_shooter_set(p, player);
    p->number = type;
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineMain);
    return p;
  }
  // The arrow let go this frame from z.
  PartObject* released(uint8_t type, float z = kNock.z) {
    PartObject* p = nocked(type);
    if (p == nullptr) return nullptr;
    frame(p).row[3].z = z;
    act(kShot, kFireKey);
    part_dispatch(p);
    // The key lasts one frame. The release frame does not move the arrow: it is still at z here
    // and at z + 50 after the next dispatch.
    act(kShot, 0);
    EXPECT_EQ(p->state, 1);
    return p;
  }
  // An enemy of the kind whose two joints stand ahead of the arrow on its axis, the second one the
  // child of the first: the bone between them runs through where the arrow strikes.
  GameObject* enemy(uint8_t kind, uint32_t joints = 2) {
    GameObject* e = actor(2);
    if (e == nullptr) return nullptr;
    // The object is created as the class-2 kind that actor() picks and gets the case's kind
    // afterwards, so a case can name a kind without creating an object from its row.
    e->kind = kind;
    Model* m = posed_model(joints);
    auto* j = emu::console_static<ModelJoint>(joints);
    EXPECT_NE(j, nullptr);
    for (uint32_t i = 0; i < joints; ++i) j[i] = ModelJoint{};
    // 255 lies outside the model's joints, so joint 0 has no parent; the others hang on it.
    j[0].parent = 255;
    for (uint32_t i = 1; i < joints; ++i) j[i].parent = 0;
    m->joints = emu::to_addr(j);
    Mat4* world = emu::to_ptr<Mat4>(m->world);
    // An arrow released at z 0 and flown one frame has its origin at z 50 and its point at 70,
    // between these joints at 130 and 30.
    world[0].row[3] = Vec4{100, 100, 130, 1};
    for (uint32_t i = 1; i < joints; ++i) world[i].row[3] = Vec4{100, 100, 30, 1};
    e->model = m;
    return e;
  }
  // One frame in which the flying arrow strikes the enemy.
  static void strike(PartObject* p, GameObject* e, uint32_t flags = 0) {
    p->hits_dealt = 1;
    p->struck = e;
    p->struck_volume_flags = flags;
    part_dispatch(p);
    // Cleared so that the next dispatch does not count the same hit again.
    p->hits_dealt = 0;
  }
  // Frames until the arrow leaves the state, at most limit.
  static int frames_in(PartObject* p, uint8_t state, int limit = 2000) {
    int n = 0;
    // The dispatch that leaves the state is counted too, so a stay of 120 frames gives 121. The
    // routine is checked as well because an ended arrow may keep its last state number.
    while (p->state == state && p->routine == kRoutineMain && n < limit) {
      part_dispatch(p);
      ++n;
    }
    return n;
  }

  uint8_t saved_difficulty_ = 0;
};

TEST_F(BowArrow, ReleasedOnTheKeyItFliesFiftyAFrameForOneHundredEightyFramesThenFades) {
  PartObject* p = nocked(0);
  ASSERT_NE(p, nullptr);
  act(0, kFireKey);
  part_dispatch(p);
  EXPECT_EQ(p->state, 0) << "the key counts only in the shot action";
  // The other half of the condition: the shot action without the key does not release it either.
  act(kShot, 0);
  part_dispatch(p);
  EXPECT_EQ(p->state, 0);
  act(kShot, kFireKey);
  part_dispatch(p);
  ASSERT_EQ(p->state, 1);
  EXPECT_EQ(p->attack.damage, 0x46);
  EXPECT_EQ(p->attack.param20, 0x200070fu) << "the hit sound written into the row";
  EXPECT_FLOAT_EQ(work(p)->velocity.z, 50.0f);
  act(kShot, 0);
  for (int f = 1; f <= 180; ++f) {
    part_dispatch(p);
    ASSERT_EQ(p->state, 1) << "flight frame " << f;
    EXPECT_EQ(active_mask(p), 1u);
  }
  EXPECT_NEAR(p->position.z, 180 * 50.0f, 1e-2);
  part_dispatch(p);
  EXPECT_EQ(p->state, 4) << "the 181st frame";
  EXPECT_EQ(active_mask(p), 0u);
  EXPECT_EQ(frames_in(p, 4) + frames_in(p, 5), 65) << "64 frames of fading, from 128 by 2";
  EXPECT_EQ(p->routine, kRoutineEnd);
}

TEST_F(BowArrow, ItFliesAtTheLockPointOnlyWhenThatLiesAhead) {
  // The arrow starts at (100, 100, 0) facing +z. The first point is off by (300, 0, 300), so the
  // speed of 50 splits into about 35.36 on x and z. The second is off by (300, 0, -300), against
  // the axis, and the arrow keeps (0, 0, 50).
  struct Case {
    const char* what;
    Vec4 lock;
    float vx, vz;
  } cases[] = {
      {"ahead", {400, 100, 300, 1}, 50 / std::sqrt(2.0f), 50 / std::sqrt(2.0f)},
      {"behind", {400, 100, -300, 1}, 0, 50},
  };
  auto* point = emu::console_static<Vec4>(1);
  ASSERT_NE(point, nullptr);
  block()->face_step = 4096;  // the shooter faces any point
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *point = c.lock;
    block()->lock_point = point;
    PartObject* p = released(0);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(work(p)->velocity.x, c.vx, 1e-3);
    EXPECT_NEAR(work(p)->velocity.y, 0.0f, 1e-3);
    EXPECT_NEAR(work(p)->velocity.z, c.vz, 1e-3);
  }
  block()->lock_point = nullptr;
}

TEST_F(BowArrow, EachReleaseSpendsOneOfTheEquippedArrows) {
  block()->equip_slot = 0;
  const uint16_t item = pl_equip_item_id(player);
  // 0xffff stands for no item; the counts below need a real one.
  ASSERT_NE(item, 0xffff);
  item_count_set(item, player->kind, 3);
  pl_equip_refresh(player);
  ASSERT_NE(released(1), nullptr);
  EXPECT_EQ(item_get(item, player->kind), 2);
  // The inventory is not part of the arrow, so the count and the slot are emptied again here.
  item_count_set(item, player->kind, 0);
  pl_equip_refresh(player);
  block()->equip_slot = 0xff;
}

TEST_F(BowArrow, AnEnemyHitFliesOnSticksOrTurnsItAsideByTypeGuardAndEnemy) {
  // Neighbouring rows isolate one cause: the guarded hits of type 0 and type 1 differ only in type
  // and give 3 and 2, and the same type 1 hit on kind 0x2b instead of 0x27 turns 2 into 3.
  struct Case {
    const char* what;
    uint8_t type;
    bool special_bow;
    uint8_t kind;
    uint32_t struck_flags;
    uint32_t enemy_flags;
    uint8_t state;  // 1 flies on, 2 stuck, 3 dropping
  } cases[] = {
      {"special bow, type 1", 1, true, 0x27, 0, 0, 1},
      {"special bow, type 4", 4, true, 0x27, 0, 0, 2},
      {"plain hit", 0, false, 0x27, 0, 0, 2},
      {"guarded, type 0 (row without 0x400)", 0, false, 0x27, 0x8, 0, 3},
      {"guarded, type 1 (row with 0x400)", 1, false, 0x27, 0x8, 0, 2},
      {"guarded, kind 0x2b", 1, false, 0x2b, 0x8, 0, 3},
      {"guarded, kind 0x0a", 4, false, 0x0a, 0x8, 0, 3},
      {"enemy that turns arrows", 1, false, 0x27, 0, 0x2000, 3},
      {"hit not counted", 4, false, 0x27, 0x40, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    block()->player_flags = c.special_bow ? 0x80 : 0;
    // Bit 0x200 is checked after the strike, so a mark left by the previous row has to go first.
    block()->action_flags[0] = 0;
    GameObject* e = enemy(c.kind);
    ASSERT_NE(e, nullptr);
    static_cast<ActorObject*>(e)->actor_flag_word = c.enemy_flags;
    PartObject* p = released(c.type);
    ASSERT_NE(p, nullptr);
    part_dispatch(p);
    const float z = p->position.z;
    strike(p, e, c.struck_flags);
    EXPECT_EQ(p->state, c.state);
    if (c.state == 1) EXPECT_NEAR(p->position.z, z + 50.0f, 1e-3) << "it flew on";
    // Struck flag 0x40 alone suppresses the mark; guarded and turned hits still set it.
    const bool counted = c.struck_flags != 0x40;
    EXPECT_EQ((block()->action_flags[0] & 0x200) != 0, counted) << "the shooter's struck mark";
    EXPECT_EQ(work(p)->stuck, c.state == 2 ? 1 : 0);
  }
  block()->player_flags = 0;
}

TEST_F(BowArrow, StuckInAnEnemyItStaysForItsTypesTime) {
  struct Case {
    uint8_t type, difficulty;
    int frames;
  } cases[] = {{3, 0, 480}, {3, 1, 360}, {3, 2, 240}, {4, 2, 600}, {0, 2, 120}, {2, 3, 120}};
  // Type 3 is the one tried at several difficulties: 480, 360 and 240 frames at 0, 1 and 2, 120
  // fewer for each step.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "type " << int(c.type) << ", difficulty " << int(c.difficulty));
    game_record().difficulty = c.difficulty;
    GameObject* e = enemy(0x27);
    ASSERT_NE(e, nullptr);
    PartObject* p = released(c.type);
    ASSERT_NE(p, nullptr);
    part_dispatch(p);
    strike(p, e);
    ASSERT_EQ(p->state, 2);
    EXPECT_EQ(frames_in(p, 2), c.frames + 1) << "its frames, then the one that starts the fade";
    EXPECT_EQ(p->state, 4);
  }
}

TEST_F(BowArrow, ItSticksOnTheBoneThroughItsPointFollowsItAndFallsAwayWhenShed) {
  GameObject* e = enemy(0x27);
  ASSERT_NE(e, nullptr);
  PartObject* p = released(0);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);  // the origin at z 50, its point 20 ahead
  strike(p, e);
  ASSERT_EQ(p->state, 2);
  // The point (100, 100, 70) is nearest joint 1 (z 30) and lies on the bone to it from joint 0
  // (z 130): the arrow stands there, 10 back along its axis, riding on the bone's parent joint 0.
  EXPECT_NEAR(frame(p).row[3].z, 60.0f, 1e-3);
  Mat4* bones = emu::to_ptr<Mat4>(e->model->world);
  bones[0].row[3] = Vec4{300, 150, 130, 1};
  // Following the bone is the frame hook's work, so it is called directly, without a dispatch.
  // Joint 0 moved by (200, 50, 0), which takes the arrow from (100, 100, 60) to (300, 150, 60).
  obj_code_call(p->frame_hook, p);
  EXPECT_NEAR(frame(p).row[3].x, 300.0f, 1e-3);
  EXPECT_NEAR(frame(p).row[3].y, 150.0f, 1e-3);
  EXPECT_NEAR(frame(p).row[3].z, 60.0f, 1e-3);
  part_dispatch(p);
  EXPECT_EQ(p->state, 2);
  // A shed enemy ends the arrow in the next frame, without the fade states.
  e->shed_flag = 1;
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineEnd);
}

TEST_F(BowArrow, InAFullBodiedKindWithFewJointsOnlyItsOwnJointsAreRead) {
  GameObject* e = enemy(0x01, 2);
  ASSERT_NE(e, nullptr);
  Mat4* bones = emu::to_ptr<Mat4>(e->model->world);
  // The arrow's point is at z 70, 5 short of this joint. The arrow is set by the joint, not by its
  // own point: 75 - 10 gives 65, where its own point would give 60.
  bones[1].row[3] = Vec4{100, 100, 75, 1};  // the nearest joint; no bone passes near the point
  bones[0].row[3] = Vec4{100, 500, 75, 1};
  PartObject* p = released(0);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  strike(p, e);
  ASSERT_EQ(p->state, 2);
  EXPECT_NEAR(frame(p).row[3].z, 65.0f, 1e-3) << "at joint 1, 10 back";
}

TEST_F(BowArrow, WithNoJointWithinReachItDropsAsATurnedArrow) {
  GameObject* e = enemy(0x27);
  ASSERT_NE(e, nullptr);
  Mat4* bones = emu::to_ptr<Mat4>(e->model->world);
  // Both joints are thousands of units from the arrow's point, so a hit that would otherwise stick
  // finds nothing to hold on to.
  for (uint32_t j = 0; j < 2; ++j) bones[j].row[3] = Vec4{5000, 100, 5000, 1};
  PartObject* p = released(1);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  strike(p, e);
  EXPECT_EQ(p->state, 3);
  EXPECT_EQ(work(p)->stuck, 0);
  EXPECT_FLOAT_EQ(work(p)->velocity.y, 10.0f);
}

TEST_F(BowArrow, AWallAheadHoldsItThirtyBackFromTheHitForOneHundredTwentyFrames) {
  stage(0x10000);
  // From z 25 the origin is at 575 after frame 11 and its point at 595, both short of the wall;
  // frame 12 would carry the origin to 625.
  PartObject* p = released(0, 25);
  ASSERT_NE(p, nullptr);
  // Drops the requests made up to the release, so the sound found below comes from the flight or
  // the wall.
  sound_manager().request_count = 0;
  const int flown = frames_in(p, 1, 100);
  EXPECT_EQ(flown, 12) << "the segment of frame 12 meets the wall at z 600";
  EXPECT_EQ(p->state, 2);
  EXPECT_NEAR(frame(p).row[3].z, parttest::kWallZ - 30.0f, 1e-2);
  EXPECT_TRUE(sounded(0x300070f));
  EXPECT_EQ(frames_in(p, 2), 121);
}

TEST_F(BowArrow, InTheTimedChallengeAStageObjectHitDropsHoldsOrCountsIt) {
  struct Case {
    const char* what;
    uint8_t kind;
    int32_t hp;
    uint8_t state;  // 1 flies on, 2 stuck, 3 dropping
    uint8_t hits;
  } cases[] = {
      {"the turning kind", 0xef, 0, 3, 0},
      {"the kind with hit points, still whole", 0xed, 10, 2, 0},
      {"the kind with hit points, broken", 0xed, 0, 1, 1},
      {"any other", 0x20, 0, 1, 1},
  };
  // This bit of the shared state word turns the timed challenge on; it must be set before the
  // release, which picks the speed of 60, and is cleared after the loop.
  state_word_a() |= 0x8000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* o = actor(5);
    ASSERT_NE(o, nullptr);
    o->kind = c.kind;
    o->model = posed_model(1);
    o->position = Vec4{300, 0, 200, 1};
    static_cast<ActorObject*>(o)->hp = c.hp;
    PartObject* p = released(0);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(work(p)->velocity.z, 60.0f) << "the challenge's speed";
    part_dispatch(p);
    // Measured before the strike, which moves the arrow. From (100, 60) to the object at (300,
    // 200) dx is -200 and dz -140, a distance of about 244.1, so in is about 0.221 and the held
    // arrow ends near x 255.8, z 159.0.
    const float dx = frame(p).row[3].x - o->position.x, dz = frame(p).row[3].z - o->position.z;
    const float in = 54.0f / std::sqrt(dx * dx + dz * dz);
    strike(p, o);
    EXPECT_EQ(p->state, c.state);
    EXPECT_EQ(work(p)->hits, c.hits);
    if (c.state == 2) {
      // Pulled in to 54 of the object's centre, then 10 back along its axis.
      EXPECT_NEAR(frame(p).row[3].x, o->position.x + dx * in, 1e-2);
      EXPECT_NEAR(frame(p).row[3].z, o->position.z + dz * in - 10.0f, 1e-2);
      EXPECT_EQ(work(p)->stuck, 1);
      EXPECT_EQ(frames_in(p, 2), 121);
    }
  }
  state_word_a() &= ~0x8000u;
}

TEST_F(BowArrow, ReleasedInsideAWallItSticksWhereItIs) {
  stage(0x10000);
  PartObject* p = nocked(0);
  ASSERT_NE(p, nullptr);
  // The arrow's point, 20 ahead, is already at the wall. It sticks in the release frame and stays
  // at 580, not moved to 570 as a flying arrow would be. released() is not used because it expects
  // state 1.
  frame(p).row[3] = Vec4{100, 100, parttest::kWallZ - 20.0f, 1};
  act(kShot, kFireKey);
  part_dispatch(p);
  EXPECT_EQ(p->state, 2);
  EXPECT_NEAR(frame(p).row[3].z, parttest::kWallZ - 20.0f, 1e-3);
}

TEST_F(BowArrow, ANockedArrowEndsWhenItsShooterStopsAimingOrIsGone) {
  PartObject* p = nocked(0);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineMain);
  player->state = 0;
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineEnd);
  // The player aims again, so its state cannot be what ends the second arrow.
  player->state = kAiming;
  PartObject* q = nocked(0);
  ASSERT_NE(q, nullptr);
  wp06_shooter_set(q, actor(1));
  // The work block holds the shooter as a console address, which to_ptr turns back into the object
  // to destroy.
  obj_destroy(emu::to_ptr<GameObject>(work(q)->shooter));
  part_dispatch(q);
  EXPECT_EQ(q->routine, kRoutineEnd);
}

}  // namespace

// em08: the combination's next cut while the target stays in reach, and the drop-in of em08 and
// em09 that finds a floor or none.
#include <cstring>

#include "base/rand.h"
#include "class/c_model.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em08.h"
#include "game/enemy/kinds/em09.h"
#include "game/enemy/kinds/em0c.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/thrown_part_work.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

using enemytest::script_rand;

constexpr uint16_t kCutLength = 120;
constexpr float kPastTheFloor = 7000.0f;

std::vector<MotionScript> long_cuts() {
  std::vector<MotionScript> m = every_motion(kMotionFrames);
  for (uint16_t cut = 0x50; cut <= 0x53; ++cut) m[cut].length = kCutLength;
  return m;
}

class Em08 : public KindWorld {
 protected:
  void SetUp() override {
    KindWorld::SetUp();
    motion = FakeMotion{long_cuts()};
  }
  // Runs until the running motion's frame is `frame` after a frame.
  bool run_to(EnemyObject* e, int32_t frame) {
    for (uint32_t n = 0; n < 400; ++n) {
      if (act::motion_frame(e) == frame) return true;
      run();
    }
    return false;
  }
};

struct ReachCase {
  float distance;
  bool next_cut;
};

// Straight ahead of the player's line the facing is 200 off: outside the group-2 window of 113,
// inside the reach window of 284.
TEST_F(Em08, TheCombinationCutsAgainOnlyWhileTheTargetStaysInReach) {
  for (const ReachCase c : {ReachCase{250.0f, true}, ReachCase{251.0f, false}}) {
    EnemyObject* e = spawn(kEm08Kind, 0, 300.0f);
    ASSERT_NE(e, nullptr);
    player->position = e->position;
    player->position.z += c.distance;
    obj_set_yaw_matrix(e, 4096 - 200);
    e->target = player;
    e->target_point = &player->position;
    enemy_think_set(e, 1);
    e->busy = 1;
    enemy_state_set(e, 2, 1);
    script_rand({0});  // hand 0
    run();
    ASSERT_EQ(motion_of(e), 0x50u) << "group 0, hand 0";
    ASSERT_TRUE(run_to(e, 70));  // the step reads the frame the last one left
    script_rand({0, 1});  // the 1 in 2 at frame 70 taken
    run();
    if (c.next_cut) {
      EXPECT_EQ(motion_of(e), 0x51u) << "the other hand";
      EXPECT_EQ(e->kind_bits, kEm08Hand);
      EXPECT_EQ(e->hit_param, kEm08Hand);
      EXPECT_NEAR(act::motion_frame(e), 40, 1);
    } else {
      EXPECT_EQ(motion_of(e), 0x50u);
      uint32_t n = 0;
      for (; n < kCutLength && e->busy != 0; ++n) run();
      EXPECT_EQ(e->busy, 0);
      EXPECT_EQ(e->hit_state, 0u);
      EXPECT_EQ(motion_of(e), 0x50u) << "no new cut started";
    }
    enemy_remove(e);
    frame(2);
  }
}

struct DropCase {
  uint8_t kind;
  bool pit;
};

// A drop over a pit ends with the enemy's death once the fall motion ends (em09 as em08 does,
// rather than waiting in its falling step, out of reach of hits).
TEST_F(Em08, ADropInLandsOrDiesWithoutAHitWhenItsFallFindsNoFloor) {
  const DropCase cases[] = {{kEm08Kind, false}, {kEm08Kind, true}, {kEm09Kind, false},
                            {kEm09Kind, true}};
  for (const DropCase& c : cases) {
    EnemyObject* e = spawn(c.kind, 3, 150.0f);
    ASSERT_NE(e, nullptr);
    if (c.pit) {
      // Past the floor's edge, the player with it.
      e->position.x += kPastTheFloor;
      place_player(e, 150.0f);
    }
    uint32_t n = 0;
    for (bool dropping = false; n < 300 && e->routine == kRoutineMain; ++n) {
      run();
      if (dropping && e->state != 4) break;
      dropping |= e->state == 4;
    }
    EXPECT_EQ(e->hits_taken, 0);
    if (!c.pit) {
      EXPECT_EQ(e->routine, kRoutineMain) << int(c.kind);
      EXPECT_NE(e->state, 4) << "landed and thinks";
      EXPECT_NEAR(e->position.y, 0.0f, 0.01f);
      EXPECT_EQ(e->target_level, 3);
    } else {
      EXPECT_LT(n, 300u) << int(c.kind) << " never stays in its falling step";
      EXPECT_EQ(e->hp, -1) << int(c.kind);
      EXPECT_EQ(e->routine, 2) << "its death has started";
    }
    if (listed(e)) enemy_remove(e);
    frame(2);
  }
}

}  // namespace
}  // namespace kindtest

namespace kindtest {
namespace {

// Thrown by attack 0x63, 0x64 or any other: the parameter picks the thrown motion.
TEST_F(Em08, AThrowPicksItsMotionByTheAttack) {
  const struct {
    uint8_t attack, parameter;
    uint32_t motion;
  } cases[] = {{0x63, 0, 0xad}, {0x64, 1, 0xae}, {0x10, 2, 0xaf}};
  for (const auto& c : cases) {
    EnemyObject* e = spawn(kEm08Kind, 0, 150.0f);
    ASSERT_NE(e, nullptr);
    hit(e, HitSpec{player, 0, 7, c.attack, 0});
    e->last_hit.param20 = uint32_t(-1);
    e->hits_taken = 0;
    e->busy = 1;
    e->hit_stop = 0;
    enemy_state_set(e, 3, 7);
    frame();
    EXPECT_EQ(e->parameter, c.parameter) << int(c.attack);
    EXPECT_EQ(motion_of(e), c.motion) << int(c.attack);
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
}  // namespace kindtest

namespace kindtest {
namespace {

// The thrown parts of em08 (0xee), em09 (0xcb) and em0c (0xe9), from the program's part rows: the
// part's work takes the launching joint's matrix (and em08's its thrower), the part's own
// velocity em08's and em09's (0, 0, 20) turned by the yaw.
TEST_F(Em08, ThrownPartsKeepTheirJointsMatrixOwnerAndVelocity) {
  struct Case {
    uint8_t kind, sub_state;
    uint32_t part, key;
    uint8_t joint;
    bool owner, velocity;
  } cases[] = {
      {kEm08Kind, 2, 0xee, 0x20, 12, true, true},
      {kEm09Kind, 1, 0xcb, 0x20, 12, false, true},
      {kEm0cKind, 2, 0xe9, 0x8000000, 21, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    std::vector<MotionScript> m = every_motion(kMotionFrames);
    m[0x54].length = 30;
    m[0x54].keys.assign(30, 0);
    m[0x54].keys[10] = c.key;
    motion = FakeMotion{m};
    EnemyObject* e = spawn(c.kind, 0, 300.0f);
    ASSERT_NE(e, nullptr);
    e->target = player;
    e->target_point = &player->position;
    e->angles.y = 1024;
    enemy_state_set(e, 2, c.sub_state);
    e->parameter = 0;
    e->busy = 1;
    PartObject* part = nullptr;
    for (uint32_t n = 0; n < 40 && part == nullptr; ++n) {
      run();
      for (GameObject* o = obj_first(4); o; o = obj_next())
        if (o->kind == c.part) part = static_cast<PartObject*>(o);
    }
    ASSERT_NE(part, nullptr);
    const ThrownPartWork* w = thrown_part_work(part);
    ASSERT_NE(w, nullptr);
    const Mat4* joint = model_world_matrix(e->model.get(), c.joint);
    ASSERT_NE(joint, nullptr);
    for (int r = 0; r < 3; ++r) {
      EXPECT_FLOAT_EQ(w->matrix.row[r].x, joint->row[r].x) << r;
      EXPECT_FLOAT_EQ(w->matrix.row[r].w, joint->row[r].w) << r;
    }
    EXPECT_EQ(w->owner, c.owner ? emu::to_addr(e) : 0u);
    if (c.velocity) {
      EXPECT_NEAR(w->velocity.x, 20.0f, 1e-3f);  // yaw 1024 turns +z onto +x
      EXPECT_NEAR(w->velocity.z, 0.0f, 1e-3f);
    }
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
}  // namespace kindtest

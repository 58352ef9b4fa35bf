// The routine main's work around the kind's main on a scripted motion: footsteps, water, the
// floor and walls; the parameter set-up's draws and model; the look at the player and the default
// hit callback.
#include <gtest/gtest.h>

#include <string>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "enemy_harness.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

using enemytest::EnemyHarness;
using enemytest::FakeMotion;
using enemytest::g_seams;
using enemytest::KindSpec;
using enemytest::MotionScript;

// A kind that starts the scripted motion in its set-up and keeps it every frame, as its action
// steps would.
FakeMotion* g_motion = nullptr;
// The set-up callback receives just the object, so the motion and its start word reach it through
// these globals. They hold a pointer to the test's own FakeMotion, which has to live as long as
// the enemy that plays it.
uint16_t g_start_word = 0;
void motion_init(GameObject* o) {
  ASSERT_TRUE(g_motion->install(o));
  ASSERT_TRUE(g_motion->start(o, g_start_word));
}
// Renews the current controller each frame through its own operation table, so the same main
// serves the kinds with a per-frame controller too.
void motion_main(GameObject* o) {
  MotionController* c = o->motion_links.motion_current.get();
  motion_ops(c).keep(c, 0);
}
const KindSpec kMoving{0x00, motion_init, motion_main, nullptr};

void nothing(GameObject*) {}
const KindSpec kStill{0x00, nothing, nothing, nothing};

constexpr float kAt = 1000.0f;

class EnemyFrame : public EnemyHarness {
 protected:
  void TearDown() override {
    g_motion = nullptr;
    EnemyHarness::TearDown();
  }
  // Stores the motion before creating the enemy, because motion_init reads it later, when the
  // first frame runs the set-up. The model check also happens here, ahead of that frame.
  EnemyObject* make(uint8_t kind, uint8_t variant, FakeMotion* motion, uint16_t word = 0) {
    g_motion = motion;
    g_start_word = word;
    EnemyObject* e = make_enemy(kind, variant, &kMoving);
    EXPECT_NE(e, nullptr);
    if (e == nullptr) return nullptr;
    e->position = Vec4{kAt, 0, kAt, 1};
    // A per-frame controller moves the enemy through its model.
    if (e->motion_links.motion_current->kind == 2) {
      EXPECT_NE(give_model(e, 4), nullptr);
    }
    return e;
  }
  // Freeing an enemy takes two frames, so the next case starts without this one in the class list.
  void end(EnemyObject* e) {
    enemy_remove(e);
    frame(2);
  }
};

// The footstep keys of frames 2 and 4.
FakeMotion walk() { return FakeMotion({{0x0000, 8, {0, 0, 0x200, 0, 0x100}, {}}}); }

struct FootCase {
  const char* name;
  uint8_t kind, variant;
  bool water, sparks;
  uint8_t dispose_phase;
  // Kind in the top byte, variant in the next, and 1 in the low half when a water kind stands in
  // water: kind 0x08, variant 1 gives 0x08010001, while kind 0x05, variant 3 in water stays
  // 0x05030000.
  int32_t key;
};

TEST_F(EnemyFrame, FootstepsAskTheKeySoundsTheSurfaceAndTheSparksOfEachFoot) {
  const FootCase cases[] = {
      {"dry", 0x00, 2, false, true, 0, 0x00020000},
      {"water kind in water", 0x08, 1, true, true, 0, 0x08010001},
      {"second water kind", 0x09, 0, true, true, 0, 0x09000001},
      {"other kind in water", 0x05, 3, true, true, 0, 0x05030000},
      {"per-frame controller", 0x07, 1, false, true, 0, 0x07010000},
      {"no spark set", 0x00, 0, false, false, 0, 0x00000000},
      {"disposing", 0x00, 0, false, true, 1, 0},
  };
  for (const FootCase& c : cases) {
    const uint8_t* spark_set = emu::console_static<uint8_t>(16);
    // Recorded calls and the water list outlive a case, so both are cleared; otherwise a dry case
    // would inherit the previous surface and the counts of two would be off.
    g_seams = enemytest::Seams{};
    water_surface_list_set(nullptr);
    if (c.water) water_surface(50.0f);
    FakeMotion motion = walk();
    EnemyObject* e = make(c.kind, c.variant, &motion);
    frame();
    e->hit_effect = emu::cptr<uint8_t>(c.sparks ? emu::to_addr(spark_set) : 0u);
    e->dispose.phase = c.dispose_phase;
    // Five more frames carry the walk past both keys, the last of which lies on frame 4.
    frame(5);
    // A nonzero dispose phase silences the feet completely: neither the key sound nor the surface
    // is asked for, although the motion still plays.
    if (c.dispose_phase != 0) {
      EXPECT_TRUE(g_seams.motion_keys.empty()) << c.name;
      EXPECT_TRUE(g_seams.surfaces.empty()) << c.name;
      end(e);
      continue;
    }
    ASSERT_EQ(g_seams.motion_keys.size(), 2u) << c.name;
    // The calls carry the enemy as its address in an integer, which ties each record to this enemy
    // and not to another object.
    const auto owner = int32_t(emu::to_addr(e));
    for (const auto& k : g_seams.motion_keys) {
      EXPECT_EQ(k.list, 2u) << c.name;
      EXPECT_EQ(k.param, owner) << c.name;
      EXPECT_EQ(k.key, c.key) << c.name;
      // 0x300 joins the 0x200 and 0x100 keys of walk().
      EXPECT_NE(k.key_flags & 0x300, 0u) << c.name << ": the motion's own keys";
    }
    ASSERT_EQ(g_seams.surfaces.size(), 2u) << c.name;
    for (const auto& f : g_seams.surfaces) {
      EXPECT_EQ(f.table, 0) << c.name;
      EXPECT_EQ(f.kind, c.kind) << c.name;
      EXPECT_EQ(f.param, owner) << c.name;
    }
    EXPECT_EQ(g_seams.surfaces[0].joint, 0) << c.name << ": key 0x200 is foot 0";
    EXPECT_EQ(g_seams.surfaces[1].joint, 1) << c.name;
    if (c.sparks) {
      // The two codes differ in one byte, 2 for foot 0 and 1 for foot 1, and both feet draw on the
      // set stored in hit_effect.
      ASSERT_EQ(g_seams.sparks.size(), 2u) << c.name;
      EXPECT_EQ(g_seams.sparks[0].code, 0x10201u) << c.name;
      EXPECT_EQ(g_seams.sparks[1].code, 0x10101u) << c.name;
      EXPECT_EQ(g_seams.sparks[0].table, spark_set) << c.name;
    } else {
      EXPECT_TRUE(g_seams.sparks.empty()) << c.name;
    }
    end(e);
  }
}

// The expected movement is the root motion times the 0.5 scale where water slows it. The impulse
// is a fifth of what was really moved, up to 16: a root of 200 moves 100, whose fifth would be 20,
// so 16 is expected.
struct WaterCase {
  const char* name;
  uint8_t kind;
  float root;  // per frame, along z
  uint32_t coll_flags;
  uint16_t obj_flags;
  float moved;
  float impulse;
};

// Adds up both velocity buffers over the whole padded grid, so the total does not depend on which
// buffer or cells took the wake.
float velocity_sum(const WaterSurface* s) {
  const WaterGrid& g = s->grid;
  float sum = 0;
  for (uint32_t b = 0; b < 2; ++b) {
    const float* v = emu::to_ptr<float>(g.velocity[b]);
    for (uint32_t i = 0; i < g.padded_rows * g.stride; ++i) sum += v[i];
  }
  return sum;
}

TEST_F(EnemyFrame, WaterSlowsTheRootMotionAndTakesAWakeOfWhatWasMoved) {
  const WaterCase cases[] = {
      {"slowed", 0x00, 10.0f, 0, 0, 5.0f, 1.0f},
      {"wake at most 16", 0x00, 200.0f, 0, 0, 100.0f, 16.0f},
      {"not slowed", 0x00, 10.0f, 0x4, 0, 10.0f, 2.0f},
      {"no wake at 1.0 or less", 0x00, 2.0f, 0, 0, 1.0f, 0.0f},
      {"ignores water", 0x00, 10.0f, 0, 0x400, 10.0f, 0.0f},
      {"per-frame controller", 0x07, 10.0f, 0, 0, 5.0f, 1.0f},
  };
  for (const WaterCase& c : cases) {
    WaterSurface* s = water_surface(50.0f);
    ASSERT_TRUE(water_grid_ready(s));
    g_AreaState.motion_scale = 0.5f;
    FakeMotion motion({{0x0000, 30, {}, {0, 0, c.root, 0}}});
    EnemyObject* e = make(c.kind, 0, &motion);
    frame(2);  // set up, then the motion's first step, which has no root motion yet
    // The two flags differ: collision flag 0x4 lifts the slowing but still leaves a wake of 2.0
    // for 10 moved, while object flag 0x400 removes both.
    e->coll_flags = c.coll_flags;
    e->flags |= c.obj_flags;
    // Sum and position are read right before a single frame, so the differences below belong to
    // that frame alone.
    const float before = velocity_sum(s);
    const float z = e->position.z;
    frame();
    EXPECT_NEAR(e->position.z - z, c.moved, 1e-3f) << c.name;
    EXPECT_NEAR(velocity_sum(s) - before, c.impulse, 1e-3f) << c.name;
    end(e);
  }
}

TEST_F(EnemyFrame, FloorCarriesTheEnemyAndWallsStopItUnlessItsPushIsOff) {
  flat_floor(50.0f);
  // The enemy starts at x 1000 and walks 20 a frame along x, so this wall, beginning at x 1100,
  // lies directly in its path.
  wall_box(1100.0f, 900.0f, 1300.0f, 1100.0f);
  struct Case {
    uint32_t coll_flags;
    bool stopped;
  };
  for (const Case c : {Case{0, true}, Case{0x2, false}}) {
    FakeMotion motion({{0x0000, 40, {}, {20, 0, 0, 0}}});
    EnemyObject* e = make(0x00, 0, &motion);
    give_body(e);
    // Starts 30 above the floor, so standing at 50 shows that the floor moved it.
    e->position.y = 80.0f;
    frame();
    e->coll_flags = c.coll_flags;
    frame();
    EXPECT_FLOAT_EQ(e->position.y, 50.0f) << "stands on the floor";
    EXPECT_EQ(e->hit_state & 1u, 0u);
    EXPECT_EQ(e->fall_height, 0.0f) << "a found floor leaves the fall height alone";
    // Fifteen steps of 20 cover about 300, enough to pass x 1150 when flag 0x2 turns the push off
    // and to press against the wall when it is on.
    frame(15);
    if (c.stopped) {
      EXPECT_LT(e->position.x, 1100.0f) << "pushed out of the wall";
    } else {
      EXPECT_GT(e->position.x, 1150.0f) << "no sphere push";
    }
    end(e);
  }
}

struct HpDrawCase {
  uint32_t draw;
  int32_t hp;
};

// The upper bits are filled with noise to show that they are masked off: 0x12345607 picks entry 7,
// still 300, and 0xfffffff8 picks entry 8, the first 340. 13 and 14 test the other border.
TEST_F(EnemyFrame, HpIsTheEntryOfTheDrawsLowFourBits) {
  // Kind 0x02 at difficulty 0: entries 0-7 300, 8-13 340, 14 and 15 360.
  const HpDrawCase cases[] = {
      {0x12345607, 300}, {0xfffffff8, 340}, {0x0000000d, 340}, {0x8000000e, 360}};
  game_record().difficulty = 0;
  for (const HpDrawCase& c : cases) {
    EnemyObject* e = make_enemy(0x02, 0, &kStill);
    // The draw is taken in the set-up, so the word must be scripted before the first frame.
    enemytest::script_rand({c.draw});
    frame();
    EXPECT_EQ(e->hp, c.hp) << std::hex << c.draw;
    end(e);
  }
  // Checks the script itself: a word built for 0.75 comes back as that real number, and the
  // following word is handed out next, unchanged.
  enemytest::script_rand({enemytest::rand_word_of(0.75), 7});
  EXPECT_DOUBLE_EQ(rand_real2(), 0.75);
  EXPECT_EQ(rand_int32(), 7u);
}

// The timer is 180 plus bits 8 to 13 of the stepped word. 0x3f00 adds 63; 0xffffc0ff has those six
// bits clear and adds nothing; 0x12345678 has 0x56 in that byte, which masks to 0x16.
TEST_F(EnemyFrame, DownTimerTakesSixBitsOfTheInPlaceStep) {
  struct Case {
    uint32_t next;
    int16_t down_timer;
  };
  for (const Case c : {Case{0x00000000, 180}, Case{0x00003f00, 243}, Case{0xffffc0ff, 180},
                       Case{0x12345678, 180 + 0x16}}) {
    EnemyObject* e = make_enemy(0x00, 0, &kStill);
    enemytest::script_fast_random(c.next);
    frame();
    EXPECT_EQ(e->down_timer, c.down_timer) << std::hex << c.next;
    EXPECT_EQ(g_System.fast_random[0], c.next) << "stepped once";
    end(e);
  }
}

struct ModelCase {
  uint8_t kind;
  uint8_t joint;
  float size;
};

TEST_F(EnemyFrame, SetUpPointsTheModelAtItsReferenceJoint) {
  const ModelCase cases[] = {{0x00, 0, 130}, {0x08, 1, 120}, {0x26, 2, 100}, {0x0f, 6, 180}};
  for (const ModelCase& c : cases) {
    EnemyObject* e = make_enemy(c.kind, 0, &kStill);
    // The model has to be there before the first frame, since the set-up binds the sphere. Eight
    // joints cover the highest index used here, 6.
    Model* m = give_model(e, 8);
    ASSERT_NE(m, nullptr);
    frame();
    // The centre is the address of the matrix's translation row, not a copy, so the sphere moves
    // with the joint.
    EXPECT_EQ(m->bound_centre, emu::to_addr(&model_world_matrix(m, c.joint)->row[3]))
        << "kind " << int(c.kind);
    EXPECT_FLOAT_EQ(m->bound_radius, c.size) << "kind " << int(c.kind);
    EXPECT_TRUE(m->flags & 0x20) << "kind " << int(c.kind);
    end(e);
  }
}

TEST_F(EnemyFrame, LookAtPlayerAimsBothJointsAtThePlayersHead) {
  EnemyObject* e = make_enemy(0x05, 0, &kStill);
  ASSERT_NE(give_model(e, 14), nullptr);
  frame();
  enemy_look_at_player(e, 13, 12);
  EXPECT_EQ(e->look_at.active, 0) << "a player without a model gives no point";

  Model* head = give_model(player, 13);
  ASSERT_NE(head, nullptr);
  // Two different heights show which joint is read: the target must be 160 from joint 12, not 150
  // from joint 11.
  model_world_matrix(head, 12)->row[3] = Vec4{5, 160, -7, 1};
  model_world_matrix(head, 11)->row[3] = Vec4{5, 150, -7, 1};
  enemy_look_at_player(e, 13, 12);
  EXPECT_EQ(e->look_at.active, 1);
  // The stored joint numbers are one above the arguments, 13 and 12.
  EXPECT_EQ(e->look_at.aim_joint, 14);
  EXPECT_EQ(e->look_at.ref_joint, 13);
  EXPECT_EQ(e->look_at.target, (Vec4{5, 160, -7, 1}));
  end(e);
}

struct CallbackCase {
  const char* name;
  bool contact;
  int32_t grab;
  int32_t want;
};

// The return value alone cannot tell a refused grab from one that was not offered, so the number
// of checks is compared as well: one for a received hit whatever the answer, none without a hit.
TEST_F(EnemyFrame, DefaultHitCallbackOffersTheGrabOnlyForAReceivedHit) {
  const CallbackCase cases[] = {
      {"hit, grab offered", true, 1, 1},
      {"hit, no grab", true, 0, 0},
      {"no hit", false, 1, 0},
  };
  for (const CallbackCase& c : cases) {
    g_seams = enemytest::Seams{};
    EnemyObject* e = make_enemy(0x00, 0, &kStill);
    GameObject* part = obj_create(ObjectCreateParams{4, 0x10, 0, 1, 0, 0, 0});
    ASSERT_NE(part, nullptr);
    part->position = Vec4{3, 0, 4, 1};
    frame();
    if (c.contact) {
      ASSERT_TRUE(record_contact(e, part));
    }
    g_seams.grab_check = c.grab;
    EXPECT_EQ(enemy_hit_callback_default(e), c.want) << c.name;
    EXPECT_EQ(g_seams.grab_checks.size(), c.contact ? 1u : 0u) << c.name;
    if (c.contact) {
      EXPECT_EQ(e->last_hit.attacker.get(), part) << c.name;
      // Routine 0 installed the same callback as the object's hit reaction.
      obj_code_call(e->hit_reaction, e);
      EXPECT_EQ(g_seams.grab_checks.size(), 2u) << c.name;
    }
    obj_destroy(part);
    end(e);
  }
}

}  // namespace
